/*
 * Puts the bundled sample exam into a test's folder and brings it to the state the test needs:
 * copied, scored, or scored and analyzed. The scoring functions copy first, because the commands
 * they run name files in that folder. DropClassAnalysisTables works on a DB.mdb that already holds
 * the four tables.
 */
#include "SampleExam.h"

#include "SourceTree.h"

#include <QFile>

QByteArray SampleExamFile(const QString &name) {
    return FileBytes(SourceFile(QStringLiteral("examples/") + name));
}

void CopySampleExam(const ProgramFolder &folder) {
    for (const QString &name : QStringList{kSampleKeyFile} + kSampleCardFiles) {
        QFile file(SourceFile(QStringLiteral("examples/") + name));
        // A failure leaves only this function: the files after it are not copied, while the caller
        // goes on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        folder.write(name, file.readAll());
    }
}

void ScoreSampleExam(const ProgramFolder &folder) {
    CopySampleExam(folder);
    RunQuillmarkStepsOn(folder, {kSampleRun});
}

void ScoreAndAnalyzeSampleExam(const ProgramFolder &folder) {
    CopySampleExam(folder);
    RunQuillmarkStepsOn(folder, {kSampleRun, {QStringLiteral("analyze")}});
}

void DropClassAnalysisTables(const ProgramFolder &folder) {
    // A table that is missing makes DROP TABLE raise, Python exit with an error and RunTool fail
    // the test.
    RunTool(QStringLiteral(QUILLMARK_PYTHON), {QStringLiteral("-c"),
                                               QStringLiteral("import sqlite3, sys\n"
                                                              "db = sqlite3.connect(sys.argv[1])\n"
                                                              "for t in ('KSBJ', 'BJTJ', 'FSD', 'SJJC'):\n"
                                                              "    db.execute('DROP TABLE ' + t)\n"
                                                              "db.commit()\n"),
                                               folder.file(QStringLiteral("DB.mdb"))});
}
