/*
 * Checks the way from card text files to the rows of the table CJK. The fixture loads a
 * five-question key in SetUp, and its Score method creates the table for the given groups and then
 * runs StoreCardScores over the given files. The tests read the rows back with QueryRows or look
 * at the error left in the fixture. The CardLine test stands apart and calls IsCompleteCard
 * directly, the rule for which lines are cards at all.
 */
#include "scoring/CardFiles.h"

#include "app/StatisticsRun.h"
#include "scoring/AnswerKey.h"
#include "store/Schema.h"

#include "Database.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

namespace {

// The five-question key loaded and an empty CJK shaped for it.
class CardFilesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test scores cards against a key
    // that did not load.
    void SetUp() override {
        program.folder.write(QStringLiteral("Exam.DA"), FiveQuestionKey());
        int count = 0;
        QString loadError;
        ASSERT_TRUE(
            LoadAnswerKeys(program.folder.file(QStringLiteral("Exam.DA")), &keys, &count, &loadError));
        ASSERT_EQ(count, 5);
    }

    // Returns what StoreCardScores returns and leaves the card count and the message in the
    // members. Mode 0 cuts the exam number from the left and mode 1 from the right; the default of
    // 9 takes the whole field in columns 2 to 10.
    bool Score(const std::vector<QuestionGroup> &groups, const QStringList &files, int mode = 0,
               int width = 9) {
        QString createError;
        // Has to come before the scoring, which writes into this table. Each call starts with an
        // empty one: ExamNumberFollowsTheSetting scores four times in a row and finds a single row
        // each time. The check is not fatal because ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(CreateScoreTable(program.database, groups, 5, &createError));
        ScoreRequest request;
        // The order is kept, since the rows of CJK follow the order of the files.
        for (const QString &file : files)
            request.cardFiles.append(program.folder.file(file));
        request.mode = ExamNumberMode(mode);
        request.width = width;
        return StoreCardScores(program.database, keys, groups, 5, request, ProgressCallback(), &cards, {},
                               &error);
    }

    RecordingDialogs dialogs;
    // Built from dialogs, which must therefore stay declared above it: members are constructed in
    // the order of their declaration.
    StartedProgram program{dialogs};
    AnswerKeys keys;
    qint64 cards = 0;
    QString error;
};

} // namespace

// The first card answers CAH.G to the key CADHW: C and A earn 2 each, H and the blank nothing, and
// G (ABC) lies within W (ABCE) for a partial 2, together 6. The first group covers questions 1 to
// 3 and gets 4, the second gets 2. The third group ends at 0, which means the whole paper whatever
// its start. The second card only matches the W and gets 4, so it ranks second.
TEST_F(CardFilesTest, TheExampleCardsGetEveryColumnAndTheirRanks) {
    program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nB123456790----ACHDW\r\n");
    const std::vector<QuestionGroup> groups = {
        {QStringLiteral("前"), 1, 3}, {QStringLiteral("后"), 4, 5}, {QStringLiteral("全"), 9, 0}};
    ASSERT_TRUE(Score(groups, {QStringLiteral("a.Txt")})) << error.toStdString();
    EXPECT_EQ(cards, 2);
    const QList<QVariantList> rows = QueryRows(
        program.database, QStringLiteral("select 试卷类型, 考号, 姓名, 成绩, 前, 后, 全, 名次, 答案, T1, "
                                         "T2, T3, T4, T5 from CJK order by ID"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QVariantList({"A", "123456789", QVariant(), 6.0, 4.0, 2.0, 6.0, 1, "CAH.G", "C", "A",
                                     "H", ".", "ABC"}));
    // Paper B scores against paperA but takes its column kinds from paperB (S S M S M).
    EXPECT_EQ(rows[1], QVariantList({"B", "123456790", QVariant(), 4.0, 0.0, 4.0, 4.0, 2, "ACHDW", "A", "C",
                                     "AB", "D", "ABCE"}));
}

// Blank lines, and lines that end before the first answer column, are no cards.
TEST_F(CardFilesTest, EveryLineOfEveryFileInOrderAndBlankLinesAreNoCards) {
    program.folder.write(QStringLiteral("1.Txt"),
                         "A000000001----C\r\nA000000002----CA\n\r\nA000000002----CA\r");
    program.folder.write(QStringLiteral("2.Txt"),
                         "B000000003----\r\n   \r\nB000000005---- \r\nA000000004----CADHW");
    // The files are passed in reverse, so the rows must follow the request and not the names. The
    // card of 000000005 has a blank in column 15, which makes it a card with no answers and a
    // score of 0, whereas 000000003 ends at column 14 and is skipped. The two identical lines of
    // 000000002 both become rows.
    ASSERT_TRUE(Score({}, {QStringLiteral("2.Txt"), QStringLiteral("1.Txt")})) << error.toStdString();
    EXPECT_EQ(cards, 5);
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select 考号, 成绩, 答案, T2 from CJK order by ID")),
              QList<QVariantList>({{"000000005", 0.0, "", ""},
                                   {"000000004", 14.0, "CADHW", "A"},
                                   {"000000001", 2.0, "C", ""},
                                   {"000000002", 4.0, "CA", "A"},
                                   {"000000002", 4.0, "CA", "A"}}));
}

// From the left, a width of 13 runs past the nine digits into the four dashes. From the right,
// only the nine columns of the field are available, and the last six are "456789". A width of 0
// stores an empty number and is no error.
TEST_F(CardFilesTest, ExamNumberFollowsTheSetting) {
    program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\n");
    struct Case {
        int mode;
        int width;
        const char *number;
    };
    for (const Case &c :
         {Case{0, 8, "12345678"}, Case{1, 6, "456789"}, Case{0, 13, "123456789----"}, Case{1, 0, ""}}) {
        ASSERT_TRUE(Score({}, {QStringLiteral("a.Txt")}, c.mode, c.width)) << error.toStdString();
        EXPECT_EQ(QueryRows(program.database, QStringLiteral("select 考号 from CJK")),
                  QList<QVariantList>({{c.number}}))
            << c.mode << "/" << c.width;
    }
}

TEST_F(CardFilesTest, FailuresNameTheFileAndLine) {
    program.folder.write(QStringLiteral("long.Txt"), "A123456789----CAH.G\r\nA1234567890123456789----\r\n");
    EXPECT_FALSE(Score({}, {QStringLiteral("long.Txt")}, 0, 19));
    EXPECT_TRUE(error.contains(program.folder.file(QStringLiteral("long.Txt")))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("第 2 行"))) << error.toStdString();

    // At the default width the first file gives no error, so the message has to name the second
    // one.
    EXPECT_FALSE(Score({}, {QStringLiteral("long.Txt"), QStringLiteral("missing.Txt")}));
    EXPECT_TRUE(error.contains(program.folder.file(QStringLiteral("missing.Txt")))) << error.toStdString();
}

// A card holds the exam number as the setting cuts it and at least the first answer column (15).
TEST(CardLine, IsCompleteWhenItHoldsTheExamNumberAndAnAnswerPosition) {
    // Without a width that reaches further, column 15 decides: fourteen characters are too few,
    // while a fifteenth is enough even if it is a blank.
    const struct {
        const char *line;
        int mode;
        int width;
        bool complete;
    } cases[] = {
        {"A20230", 0, 9, false},
        {"A123456789----", 0, 9, false},
        {"A123456789----C", 0, 9, true},
        {"A123456789---- ", 0, 9, true},
        {"A123456789----", 1, 6, false},
        {"A123456789----C", 1, 6, true},
        // Left with 15 takes columns 2 to 16: the line must reach column 16.
        {"A123456789----C", 0, 15, false},
        {"A123456789----CA", 0, 15, true},
        // Right takes from columns 2 to 10 whatever the width.
        {"A123456789----C", 1, 30, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCompleteCard(c.line, ExamNumberMode(c.mode), c.width), c.complete)
            << c.line << " " << c.mode << "/" << c.width;
}

// A line longer than any card (a file that is no card file) is refused at that line, whatever its
// length, without reading it all.
TEST_F(CardFilesTest, ALineLongerThanACardIsRefusedWithFileAndLine) {
    program.folder.write(QStringLiteral("a.Txt"), "A123456789----CAH.G\r\nA123456789----" +
                                                      QByteArray(kLongestCardLine, 'A') + "\r\n");
    EXPECT_FALSE(Score({}, {QStringLiteral("a.Txt")}));
    EXPECT_EQ(error, QStringLiteral("读卡文件 %1 第 2 行：这一行超过 %2 个字符，比答题卡的一行长得多")
                         .arg(program.folder.file(QStringLiteral("a.Txt")))
                         .arg(kLongestCardLine));
    // The fourteen characters in front and the answers add up to exactly kLongestCardLine, so the
    // limit itself is still allowed. Answers beyond the five questions are no error either.
    program.folder.write(QStringLiteral("a.Txt"), "A123456789----" + QByteArray(kLongestCardLine - 14, 'A'));
    EXPECT_TRUE(Score({}, {QStringLiteral("a.Txt")})) << error.toStdString();
}
