/*
 * Writes a small exam as key and card files and states the slips that a run on it has to give.
 * KeyFile and Card build the text, AddSlipRoster supplies the names, and ExpectedSlips holds the
 * results. These depend on each other: changing one card's answer changes its marks, group scores
 * and total, and perhaps the ranks of other cards.
 */
#include "SlipExam.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Four lines for each paper (answers, question kinds, points, partial points), then eight of
// padding. The 14 dashes, and the 14 zeros in the number lists, stand where a card has its paper,
// number and dashes (1 + 9 + 4), so question 1 lines up in both files. One letter can stand for
// several choices: H is AB and W is ABCE.
QByteArray KeyFile(const QByteArray &codesA, const QByteArray &codesB) {
    const QByteArray pad(14, '-');
    const QByteArray items = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
    QByteArray text = pad + codesA + "\r\n" + pad + "SSMMSS\r\n" + items + "2,2,4,4,2,3\r\n" + items +
                      "0,0,2,1.5,0,0\r\n" + pad + codesB + "\r\n" + pad + "SSMMSS\r\n" + items +
                      "2,2,4,4,2,3\r\n" + items + "0,0,1.5,2,0,0\r\n";
    for (int line = 9; line <= 16; ++line)
        text += pad + "\r\n";
    return text;
}

QByteArray Card(const char *paper, const char *number, const char *answers) {
    return QByteArray(paper) + number + "----" + answers + "\r\n";
}

} // namespace

void WriteSlipExam(const ProgramFolder &folder) {
    folder.write(kSlipKeyFile, KeyFile("BCHW.D", "CBWH.D"));
    folder.write(kSlipCardFiles[0], Card("A", "000000001", "BCHWAD") + Card("B", "000000005", "BC.WBD") +
                                        Card("B", "000000002", "BCAGCD") + Card("A", "000000003", "BC.W.D") +
                                        Card("A", "000000004", "CBHF.A"));
    folder.write(kSlipCardFiles[1], Card("B", "000000006", "BCHWED") + Card("A", "000000007", "......") +
                                        Card("B", "000000008", "BXHW"));
}

// Papers A and B swap their first four answers and the last turns from D to A; the points stay,
// and question 5 still has no answer.
QByteArray ChangedSlipKey() {
    return KeyFile("CBWH.A", "BCHW.A");
}

void AddSlipRoster(ProgramDatabase &database) {
    const char *const names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    // The name at index i belongs to number i + 1, and one digit after eight zeros gives the nine
    // characters that the cards use.
    for (int i = 0; i < 8; ++i)
        Exec(database, QStringLiteral("insert into XMK (考号, 姓名) values ('00000000%1', '%2')")
                           .arg(i + 1)
                           .arg(QString::fromUtf8(names[i])));
}

QList<ExpectedSlip> ExpectedSlips() {
    const QStringList key = {"B", "C", "AB", "ABCE", "无", "D"};
    const QString a = QStringLiteral("Class9");
    const QString b = QStringLiteral("Class10");
    // The groups' scores, the answers and the marks as words apart.
    const auto slip = [&key](const char *number, const char *name, const QString &className,
                             const char *total, const char *classRank, const char *rank,
                             const char *groupScores, const char *answers, const char *marks) {
        // Every question needs a word of its own, "." for no answer, or the lists would be shorter
        // than the six keys.
        const auto words = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
        return ExpectedSlip{QString::fromUtf8(number),
                            QString::fromUtf8(name),
                            className,
                            QString::fromUtf8(total),
                            QString::fromUtf8(classRank),
                            QString::fromUtf8(rank),
                            words(groupScores),
                            words(answers),
                            key,
                            words(marks)};
    };
    // The groups cover questions 1-2 and 3-4, so question 6 counts only in the total: 4 + 8 + 3 =
    // 15. Question 5 gives 0 whatever was answered. Equal totals share a rank and the next one
    // skips: 11, 11, 10.5 rank 2, 2, 4 in the class.
    return {slip("000000001", "张三", a, "15", "1", "1", "4 8", "B C AB ABCE A D", "2 2 4 4 0 3"),
            // Tied in class and run: by exam number, although 000000005 comes first in its file.
            slip("000000003", "王五", a, "11", "2", "3", "4 4", "B C . ABCE . D", "2 2 0 4 0 3"),
            // Paper B, scored against paper A as the run does.
            slip("000000005", "钱七", a, "11", "2", "3", "4 4", "B C . ABCE B D", "2 2 0 4 0 3"),
            // Partial credit on both multiple-choice questions.
            slip("000000002", "李四", a, "10.5", "4", "5", "4 3.5", "B C A ABC C D", "2 2 2 1.5 0 3"),
            slip("000000004", "赵六", a, "5.5", "5", "7", "0 5.5", "C B AB BC . A", "0 0 4 1.5 0 0"),
            slip("000000006", "孙八", b, "15", "1", "1", "4 8", "B C AB ABCE E D", "2 2 4 4 0 3"),
            // Answers that stop before the last question.
            slip("000000008", "吴十", b, "10", "2", "6", "2 8", "B DE AB ABCE . .", "2 0 4 4 0 0"),
            slip("000000007", "周九", b, "0", "3", "8", "0 0", ". . . . . .", "0 0 0 0 0 0")};
}

// GoogleTest finds this by argument-dependent lookup and prints a slip that differs as text
// instead of raw bytes.
void PrintTo(const ExpectedSlip &slip, std::ostream *os) {
    *os << QStringList({slip.examNumber, slip.name, slip.className, slip.total, slip.classRank, slip.rank})
               .join(' ')
               .toStdString()
        << " | " << slip.groupScores.join(' ').toStdString() << " | " << slip.answers.join(' ').toStdString()
        << " | " << slip.keys.join(' ').toStdString() << " | " << slip.marks.join(' ').toStdString();
}
