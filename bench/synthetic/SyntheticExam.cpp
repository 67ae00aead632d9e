/*
 * Generates an answer key and the card files that go with it from a single random stream. The
 * key's codes are drawn first and kept, and each card then copies, blanks or redraws them question
 * by question. The order of the draws is part of the result: one draw more or less changes
 * everything after it. The first file that cannot be opened ends the work and leaves the earlier
 * ones in the folder.
 */
#include "SyntheticExam.h"

#include <QFile>
#include <QStringList>

#include <random>

namespace {

// 26 codes running from 'F' to '_' in ASCII order, all above the single choice codes A to E, so
// one comparison with 'F' tells the two kinds apart.
const char kMultipleCodes[] = "FGHIJKLMNOPQRSTUVWXYZ[\\]^_";

bool WriteAll(const QString &path, const QByteArray &bytes, QString *error) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

// Every fifth question takes `multiple`: five questions with "2" and "4" add ",2,2,2,2,4" after
// the leading zeros.
QByteArray ScoreLine(int questions, const QByteArray &single, const QByteArray &multiple) {
    QByteArray line = "0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    for (int q = 1; q <= questions; ++q)
        line += ',' + (q % 5 == 0 ? multiple : single);
    return line + "\r\n";
}

} // namespace

bool WriteSyntheticExam(const QString &folder, const SyntheticExam &exam, QString *error) {
    std::mt19937 random(20231215);
    QByteArray codes;
    QByteArray kinds;
    for (int q = 1; q <= exam.questions; ++q) {
        const bool multiple = q % 5 == 0;
        codes += multiple ? kMultipleCodes[random() % 26] : "ABCDE"[random() % 5];
        kinds += multiple ? 'M' : 'S';
    }
    const QByteArray head(14, '-');
    QByteArray key;
    for (int paper = 0; paper < 2; ++paper) {
        key += head + codes + "\r\n" + head + kinds + "\r\n";
        key += ScoreLine(exam.questions, "2", "4") + ScoreLine(exam.questions, "0", "2");
    }
    for (int line = 0; line < 8; ++line)
        key += head + "\r\n";
    if (!WriteAll(folder + QStringLiteral("/Synthetic.DA"), key, error))
        return false;

    // Counts on across the files, so no two cards of the exam share a number.
    qint64 number = 100000000;
    for (int file = 1; file <= exam.files; ++file) {
        // The first files take the remainder, one card each: 10 cards in 4 files become 3, 3, 2
        // and 2.
        const qint64 cards = exam.cards / exam.files + (file <= exam.cards % exam.files ? 1 : 0);
        QFile out(folder + QStringLiteral("/Cards%1.Txt").arg(file));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("%1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
        QByteArray block;
        for (qint64 card = 0; card < cards; ++card) {
            block += random() % 2 ? 'A' : 'B';
            block += QByteArray::number(number++) + "0000";
            for (int q = 0; q < exam.questions; ++q) {
                // Of 100 rolls, 3 leave a blank, 62 copy the key and 35 draw a code of the
                // question's kind, which may hit the key's again.
                const unsigned roll = random() % 100;
                if (roll < 3)
                    block += '.';
                else if (roll < 65)
                    block += codes.at(q);
                else
                    block += codes.at(q) >= 'F' ? kMultipleCodes[random() % 26] : "ABCDE"[random() % 5];
            }
            block += "\r\n";
            // Written out in pieces of about a mebibyte, so memory does not grow with the number
            // of cards.
            if (block.size() > (1 << 20)) {
                out.write(block);
                block.clear();
            }
        }
        if (out.write(block) != block.size()) {
            *error = QStringLiteral("%1: %2").arg(out.fileName(), out.errorString());
            return false;
        }
    }
    return true;
}
