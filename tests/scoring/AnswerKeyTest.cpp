/*
 * Checks how an answer key file becomes the per-question entries of papers A and B, and which
 * files are refused. The tests go from small to large: splitting bytes into lines, cutting the
 * code field out of a line, counting questions, then whole loads through LoadAnswerKeys. The
 * loader tests take ExampleKeyLines, overwrite single lines, write the result into a ProgramFolder
 * and load it from there. Indices 0 to 3 hold the codes, kinds, full scores and partial scores of
 * paper A, and 4 to 7 hold the same for paper B.
 */
#include "scoring/AnswerKey.h"

#include "KeyFiles.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <optional>
#include <string>

namespace {

// Expected values of one question. The number is left out because ExpectKey derives it from the
// position. KeyEntry has the score before the kind, here it is the other way round, and constants
// such as 'S' and 2 convert in both directions, so a swapped pair can still compile.
struct Entry {
    char answer;
    char kind;
    double score;
    double partialScore;
};

// Compares the scores with plain equality, so expected values must be the exact doubles that the
// key text parses to.
void ExpectKey(const PaperKey &key, const std::vector<Entry> &expected, const char *name) {
    // A fatal check: with a wrong size the function returns here, before key[i] could run past the
    // end.
    ASSERT_EQ(key.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << name << " question " << i + 1);
        EXPECT_EQ(key[i].number, int(i + 1));
        EXPECT_EQ(key[i].answer, expected[i].answer);
        EXPECT_EQ(key[i].kind, expected[i].kind);
        EXPECT_EQ(key[i].score, expected[i].score);
        EXPECT_EQ(key[i].partialScore, expected[i].partialScore);
    }
}

// Builds 13 lines for CountQuestions with the four code lines given by their file numbers: 1, 5, 9
// and 13 are indices 0, 4, 8 and 12. An argument left out makes its line completely empty, without
// even the fourteen unread columns, so the count must also cope with lines shorter than the
// field's start.
QList<QByteArray> Lines13(const QByteArray &line1, const QByteArray &line5 = {}, const QByteArray &line9 = {},
                          const QByteArray &line13 = {}) {
    QList<QByteArray> lines(13, CodeLine(""));
    lines[0] = line1;
    lines[4] = line5;
    lines[8] = line9;
    lines[12] = line13;
    return lines;
}

} // namespace

TEST(ReadTextLines, EndsLinesAtCrLfOrCrLf) {
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\n\r", {"a", ""}}, // LF then CR: two terminators, not one
        {"\n\n", {"", ""}},
        {"x\xB1\xEA\r\n", {"x\xB1\xEA"}},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        folder.write("t.txt", c.bytes);
        // The old content must be gone afterwards: the case of an empty file expects an empty
        // list, which fails if lines are only appended.
        QList<QByteArray> lines = {"stale"};
        QString error;
        ASSERT_TRUE(ReadTextLines(folder.file("t.txt"), QStringLiteral("标答文件"), &lines, &error))
            << error.toStdString();
        EXPECT_EQ(lines, c.lines) << c.bytes.toStdString();
    }
}

// The path has to be in the message so that the user can tell which of several files is meant.
TEST(ReadTextLines, MissingFileNamesTheFile) {
    ProgramFolder folder;
    QList<QByteArray> lines;
    QString error;
    EXPECT_FALSE(ReadTextLines(folder.file("nope.DA"), QStringLiteral("标答文件"), &lines, &error));
    EXPECT_TRUE(error.contains(folder.file("nope.DA"))) << error.toStdString();
}

// CodeLine puts fourteen characters in front, so its argument starts at column 15. Columns 15 to
// 255 hold 241 characters: after 240 times A, the B sits in column 255 and is kept, while the C in
// column 256 is cut off. Control characters at the ends go like blanks, but a blank between two
// codes stays, since removing it would shift the later questions.
TEST(AnswerKey, TrimmedFieldIsColumns15To255WithoutBlanks) {
    struct Case {
        QByteArray line;
        QByteArray field;
    };
    const Case cases[] = {
        {"", ""},
        {QByteArray(14, 'x'), ""},
        {CodeLine("CADHW"), "CADHW"},
        {CodeLine("  \tCA DH\x01 \r"), "CA DH"},
        {QByteArray(13, 'x') + "ZCADHW", "CADHW"},                           // column 14 is not read
        {CodeLine(QByteArray(240, 'A') + "BC"), QByteArray(240, 'A') + "B"}, // column 256 is not read
        {CodeLine(" \xB4\xF0\xB0\xB8"), "\xB4\xF0\xB0\xB8"},                 // GBK bytes are no blanks
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrimmedField(c.line), c.field) << c.line.toStdString();
}

// The count is the position of the last real code in the longest of the four fields. In "CA DH .
// ." the dots and blanks at the end are dropped in any mixture, which leaves "CA DH", and its
// inner blank still holds a position: 5.
TEST(AnswerKey, CountQuestionsTakesTheLongestCodedFieldOfLines1To13) {
    struct Case {
        const char *what;
        QList<QByteArray> lines;
        int count;
    };
    const Case cases[] = {
        {"trailing dots are filler", Lines13(CodeLine("CADHW....")), 5},
        {"inner dot counts", Lines13(CodeLine("CA.DH")), 5},
        {"inner blank counts", Lines13(CodeLine("CA DH . .")), 5},
        {"only dots and blanks", Lines13(CodeLine(". . ..."), CodeLine("...")), 0},
        {"all fields empty", Lines13(CodeLine(""), "", "short"), 0},
        {"leading blanks are dropped", Lines13(CodeLine("  CADHW")), 5},
        {"line 9 longer than lines 1 and 5",
         Lines13(CodeLine(QByteArray(40, 'A') + ".........."), CodeLine(QByteArray(40, 'B') + ".........."),
                 CodeLine(QByteArray(50, 'C'))),
         50},
        {"line 13 counts", Lines13(CodeLine("AB"), CodeLine("ABC"), "", CodeLine("ABCD")), 4},
        {"other lines do not count",
         [] {
             QList<QByteArray> lines = Lines13(CodeLine("AB"));
             lines[1] = CodeLine("SSSSSSSS");
             lines[13 - 2] = CodeLine("ABCDEFGH");
             return lines;
         }(),
         2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountQuestions(c.lines), c.count) << c.what;
}

TEST(AnswerKey, LoadsTheExampleExam) {
    // A UTF-8 byte order mark in front is no part of the first line.
    for (const QByteArray &start : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        ProgramFolder folder;
        folder.write("Exam.DA", start + JoinLines(ExampleKeyLines()));
        AnswerKeys keys;
        // A start value no file can yield, so the 5 below must come from the load.
        int count = -1;
        QString error;
        ASSERT_TRUE(LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error)) << error.toStdString();
        EXPECT_EQ(count, 5);
        ExpectKey(keys.paperA,
                  {{'C', 'S', 2, 0}, {'A', 'S', 2, 0}, {'D', 'S', 2, 0}, {'H', 'M', 4, 2}, {'W', 'M', 4, 2}},
                  "paperA");
        ExpectKey(keys.paperB,
                  {{'A', 'S', 2, 0}, {'C', 'S', 2, 0}, {'H', 'M', 4, 2}, {'D', 'S', 2, 0}, {'W', 'M', 4, 2}},
                  "paperB");
    }
}

TEST(AnswerKey, EntriesBeyondAShortFieldScoreNothing) {
    // Paper C has three questions, A and B list two: the third entry has no code or kind.
    QList<QByteArray> lines = ExampleKeyLines();
    // The two blanks in front are trimmed, so C is question 1 and A is question 2.
    lines[0] = CodeLine("  CA");
    lines[1] = CodeLine("SM");
    lines[2] = ScoreLine("1,2,3");
    // The comma at the end adds no fourth item, and the line still holds the three that are
    // needed.
    lines[3] = ScoreLine("0,1,0,");
    // The dot at the end is filler for the count, so this line stands for two questions, yet entry
    // 3 of paper B still gets '.' as its answer.
    lines[4] = CodeLine("AC.");
    lines[5] = CodeLine("SSS");
    lines[6] = ScoreLine("1,1,1");
    lines[7] = ScoreLine("0,0,0");
    // Only this line raises the count to 3. Papers A and B then need 14 + 3 = 17 items in each of
    // their score lines.
    lines[8] = CodeLine("ABC");
    ProgramFolder folder;
    // Joined with a bare LF and no terminator after the last line, unlike JoinLines, so the loader
    // meets the other line ending too.
    folder.write("Exam.DA", lines.join("\n"));
    AnswerKeys keys;
    int count = 0;
    QString error;
    ASSERT_TRUE(LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error)) << error.toStdString();
    EXPECT_EQ(count, 3);
    ExpectKey(keys.paperA, {{'C', 'S', 1, 0}, {'A', 'M', 2, 1}, {'.', '.', 3, 0}}, "paperA");
    ExpectKey(keys.paperB, {{'A', 'S', 1, 0}, {'C', 'S', 1, 0}, {'.', 'S', 1, 0}}, "paperB");
}

// Both the Qt default locale and the C library's numeric locale are switched, because number
// parsing can depend on either one.
TEST(AnswerKey, ScoreItemsAreNumbersWithADotWhateverTheLocale) {
    // The machines of the schools use a decimal comma; the key files never do.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previousNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // The name of the German locale differs between systems. If none of the three is installed,
    // LC_NUMERIC stays as it was and only the Qt side is put to the test.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name))
            break;

    struct Case {
        QByteArray items;
        // In "1,5" the comma separates items, so question 1 gets 1 and the 5 is a surplus item
        // that does no harm. A parser that follows the German locale would give itself away on
        // "1.5".
        std::optional<double> score; // of question 1; none when the file is refused
    };
    // The last four: a total must stay finite when the average row adds up the totals of every card.
    const Case cases[] = {
        {"1.5", 1.5},
        {" 2 ", 2},
        {"+3", 3},
        {"-1", -1},
        {"1e1", 10},
        {"25E-1", 2.5},
        {".5", 0.5},
        {"7.", 7},
        {"1.5,", 1.5},
        {"0.25e+2", 25},
        {"", {}},
        {" ", {}},
        {"1,5", 1},
        {"abc", {}},
        {"1.5x", {}},
        {"inf", {}},
        {"nan", {}},
        {"1e", {}},
        {"--1", {}},
        {"0x10", {}},
        {"1 5", {}},
        {"1e999", {}},
        {"+", {}},
        {".", {}},
        {"1.5.", {}},
        {"1e200", 1e200},
        {"-1e200", -1e200},
        {"1e299", {}},
        {"-1e299", {}},
        // The smallest score that is not 0 is a millionth of a point.
        {"0.000001", 0.000001},
        {"-1e-6", -0.000001},
        {"0.0000", 0},
        {"0e-9", 0},
        {"0.0000009", {}},
        {"4e-7", {}},
    };
    ProgramFolder folder;
    for (const Case &c : cases) {
        QList<QByteArray> lines = ExampleKeyLines();
        lines[0] = CodeLine("C");
        lines[1] = CodeLine("S");
        lines[2] = ScoreLine(c.items);
        // Fills the rest of both papers with valid one-question lines: indices 4 and 5 become code
        // lines, 3, 6 and 7 score lines. The item under test is then the only possible reason for
        // a refusal.
        for (int i = 3; i < 8; ++i)
            lines[i] = i % 4 < 2 ? CodeLine("C") : ScoreLine("0");
        folder.write("Exam.DA", JoinLines(lines));
        AnswerKeys keys;
        int count = 0;
        QString error;
        const bool loaded = LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error);
        EXPECT_EQ(loaded, c.score.has_value()) << c.items.toStdString() << ": " << error.toStdString();
        // Both are checked because a file that loads against expectation has no score to compare
        // with.
        if (loaded && c.score) {
            ASSERT_EQ(keys.paperA.size(), 1u);
            EXPECT_EQ(keys.paperA[0].score, *c.score) << c.items.toStdString();
        }
    }

    // Both settings hold for the whole process and would otherwise carry over into tests that run
    // later.
    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
    QLocale::setDefault(previousLocale);
}

TEST(AnswerKey, TrailingCommaAddsNoItemButAnEmptyItemIsRefused) {
    QList<QByteArray> lines = ExampleKeyLines();
    lines[0] = CodeLine("CA");
    lines[1] = CodeLine("SS");
    // Fourteen unread items, then 1.5 as item 15 for question 1 and 2 as item 16 for question 2.
    // The last comma opens no item 17.
    lines[2] = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.5,2,";
    lines[3] = ScoreLine("0,0");
    lines[4] = CodeLine("CA");
    lines[5] = CodeLine("SS");
    lines[6] = ScoreLine("1,1");
    lines[7] = ScoreLine("0,0");
    ProgramFolder folder;
    folder.write("Exam.DA", JoinLines(lines));
    AnswerKeys keys;
    int count = 0;
    QString error;
    ASSERT_TRUE(LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error)) << error.toStdString();
    ExpectKey(keys.paperA, {{'C', 'S', 1.5, 0}, {'A', 'S', 2, 0}}, "paperA");

    // Two commas in a row give question 1 an empty item; a trailing comma cannot stand for question 2.
    for (const QByteArray &line :
         {QByteArray("0,0,0,0,0,0,0,0,0,0,0,0,0,0,,2"), QByteArray("0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,")}) {
        // The first line has its 16 items, but item 15 is empty. The second has only 15, because
        // the comma after the 1 adds none, while two questions need 16.
        lines[2] = line;
        folder.write("Exam.DA", JoinLines(lines));
        EXPECT_FALSE(LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error)) << line.toStdString();
    }
}

// Item numbers in the messages count from the start of the line, so question q is item 14 + q:
// five questions need 19 items, and the bad partial score of question 4 is item 18. Columns also
// count from 1 and include the unread ones, which puts the control byte after "SSMS" at 14 + 4 + 1
// = 19. An item is quoted as decoded GBK text, so the bytes B6 FE appear as 二.
TEST(AnswerKey, AnUnusableKeyFileIsRefusedWithFileLineAndItem) {
    ProgramFolder folder;
    const QString path = folder.file("Exam.DA");
    struct Case {
        const char *what;
        std::optional<QList<QByteArray>> lines; // none: no file at all
        QString message;
    };
    // Takes the line number as the messages print it, counted from 1.
    const auto withLine = [](int lineNumber, const QByteArray &text) {
        QList<QByteArray> lines = ExampleKeyLines();
        lines[lineNumber - 1] = text;
        return lines;
    };
    // Of the partial scores -2e298 and 3e298 the second is refused, although their signed sum is
    // only 1e298 and -2e298 alone passes. Scores of opposite sign therefore do not make room for
    // each other.
    const Case cases[] = {
        {"missing file", std::nullopt, QStringLiteral("无法读取标答文件 %1：").arg(path)},
        {"twelve lines", ExampleKeyLines().mid(0, 12),
         QStringLiteral("标答文件 %1 只有 12 行，至少需要 13 行").arg(path)},
        {"short full scores of A", withLine(3, ScoreLine("2,2,2,4")),
         QStringLiteral("标答文件 %1 第 3 行只有 18 项分数，5 道题需要 19 项").arg(path)},
        {"short partial scores of B", withLine(8, ScoreLine("0,0,2,0")),
         QStringLiteral("标答文件 %1 第 8 行只有 18 项分数，5 道题需要 19 项").arg(path)},
        {"letter after the number", withLine(3, ScoreLine("2,2,2,4,4a")),
         QStringLiteral("标答文件 %1 第 3 行第 19 项“4a”不是数字").arg(path)},
        {"Chinese numeral in the partial scores of A", withLine(4, ScoreLine("0,0,0,\xB6\xFE,2")),
         QStringLiteral("标答文件 %1 第 4 行第 18 项“二”不是数字").arg(path)},
        {"empty item of B", withLine(7, ScoreLine("2,2,,2,4")),
         QStringLiteral("标答文件 %1 第 7 行第 17 项“”不是数字").arg(path)},
        {"infinity", withLine(3, ScoreLine("2,inf,2,4,4")),
         QStringLiteral("标答文件 %1 第 3 行第 16 项“inf”不是数字").arg(path)},
        {"nan", withLine(4, ScoreLine("0,0,0,nan,2")),
         QStringLiteral("标答文件 %1 第 4 行第 18 项“nan”不是数字").arg(path)},
        {"beyond a double", withLine(7, ScoreLine("2,2,1e999,2,4")),
         QStringLiteral("标答文件 %1 第 7 行第 17 项“1e999”超出可以计算的范围").arg(path)},
        {"scores adding up to infinity", withLine(3, ScoreLine("1e308,1e308,2,4,4")),
         QStringLiteral("标答文件 %1 第 3 行第 15 项“1e308”使总分超出可以计算的范围").arg(path)},
        {"partial scores of B adding up too far", withLine(8, ScoreLine("0,0,-2e298,0,3e298")),
         QStringLiteral("标答文件 %1 第 8 行第 19 项“3e298”使总分超出可以计算的范围").arg(path)},
        // The analyses count millionths of a point: a smaller score would count as nothing there.
        {"a full score below a millionth", withLine(3, ScoreLine("2,0.0000004,2,4,4")),
         QStringLiteral("标答文件 %1 第 3 行第 16 项“0.0000004”太小：不是 0 的分数至少是 0.000001")
             .arg(path)},
        {"a negative partial score below a millionth", withLine(8, ScoreLine("0,0,-9e-7,0,2")),
         QStringLiteral("标答文件 %1 第 8 行第 17 项“-9e-7”太小：不是 0 的分数至少是 0.000001").arg(path)},
        {"UTF-16 file",
         [] {
             QList<QByteArray> lines = ExampleKeyLines();
             // The mark goes in front of otherwise valid text, so the first two bytes alone must
             // cause the refusal.
             lines[0].prepend("\xFF\xFE");
             return lines;
         }(),
         QStringLiteral("标答文件 %1 第 1 行：文件是 UTF-16 编码").arg(path)},
        {"NUL byte", withLine(2, CodeLine(QByteArray("SS\0MM", 5))),
         QStringLiteral("标答文件 %1 第 2 行：第 17 列是 NUL 字节").arg(path)},
        {"control byte", withLine(6, CodeLine("SSMS\x08M")),
         QStringLiteral("标答文件 %1 第 6 行：第 19 列是控制字符 0x08").arg(path)},
    };
    for (const Case &c : cases) {
        // Clears the file of the previous case, otherwise a case without lines would find that one
        // instead of no file.
        QFile::remove(path);
        if (c.lines)
            folder.write("Exam.DA", JoinLines(*c.lines));
        // Recognisable old contents: one entry and a count of 42, neither of which the
        // five-question example would produce.
        AnswerKeys keys{{KeyEntry{1, 'X', 9, 'S', 0}}, {}};
        int count = 42;
        QString error;
        EXPECT_FALSE(LoadAnswerKeys(path, &keys, &count, &error)) << c.what;
        // Only the start is compared, because some messages go on, for example with the system's
        // reason after the colon for a missing file.
        EXPECT_TRUE(error.startsWith(c.message)) << c.what << ": " << error.toStdString();
        // A refused file leaves the previous keys as they were.
        EXPECT_EQ(keys.paperA.size(), 1u) << c.what;
        EXPECT_EQ(count, 42) << c.what;
    }
}
