// make_synthetic_exam FOLDER CARDS [QUESTIONS [FILES]]: writes a synthetic exam for trying large runs.
#include "SyntheticExam.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Exits with 2 when arguments are missing and with 1 when the exam could not be written, so a
// script can tell the two apart.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: make_synthetic_exam FOLDER CARDS [QUESTIONS [FILES]]\n");
        return 2;
    }
    SyntheticExam exam;
    exam.cards = args.at(2).toLongLong();
    exam.questions = args.size() > 3 ? args.at(3).toInt() : 100;
    exam.files = args.size() > 4 ? args.at(4).toInt() : 1;
    // The result is not read here: a folder that could not be made shows when the key file fails
    // to open.
    QDir().mkpath(args.at(1));
    QString error;
    if (!WriteSyntheticExam(args.at(1), exam, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
