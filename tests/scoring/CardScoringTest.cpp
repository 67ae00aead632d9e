#include "scoring/CardScoring.h"

#include "scoring/AnswerKey.h"

#include "KeyFiles.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

AnswerKeys LoadExample() {
    ProgramFolder folder;
    folder.write("Exam.DA", JoinLines(ExampleKeyLines()));
    AnswerKeys keys;
    int count = 0;
    QString error;
    EXPECT_TRUE(LoadAnswerKeys(folder.file("Exam.DA"), &keys, &count, &error)) << error.toStdString();
    return keys;
}

std::string_view View(const QByteArray &bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// Questions of every kind of scoring, one per position.
const PaperKey kMixedKey = {
    {1, 'B', 2, 'S', 0}, // single choice
    {2, 'G', 4, 'M', 1}, // ABC
    {3, 'W', 4, 'M', 2}, // ABCE
    {4, '.', 3, 'M', 1}, // multiple choice without key answer
    {5, '.', 5, 'S', 0}, // single choice without key answer
    {6, 'H', 8, 'X', 3}, // another kind: only an exact match counts
    {7, '>', 6, 'S', 0}, // a key mark naming no option
};

} // namespace

TEST(CardScoring, ScoresTheExampleCard) {
    const AnswerKeys keys = LoadExample();
    const QByteArray line = "A123456789----CAH.G";
    const QByteArray paperType = CardPaperType(line);
    const QByteArray answers = CardAnswers(line);
    EXPECT_EQ(paperType, "A");
    EXPECT_EQ(answers, "CAH.G");

    EXPECT_EQ(ScoreRange(keys.paperA, View(answers), 0, 0), 6);
    EXPECT_EQ(ScoreRange(keys.paperA, View(answers), 1, 3), 4);
    EXPECT_EQ(ScoreRange(keys.paperA, View(answers), 4, 5), 2);
    EXPECT_EQ(ScoreRange(keys.paperA, View(answers), 5, 3), 0);

    const PaperKey &kindKey = ColumnKeyFor(keys, View(paperType));
    const QByteArray columns[] = {"C", "A", "H", ".", "ABC"};
    for (int q = 1; q <= 5; ++q)
        EXPECT_EQ(QuestionColumnValue(kindKey, View(answers), q), columns[q - 1]) << "T" << q;

    struct Cut {
        int mode;
        int width;
        QString examNumber;
    };
    const Cut cuts[] = {
        {0, 9, "123456789"}, {0, 8, "12345678"},   {0, 13, "123456789----"}, {0, 0, ""}, {0, -3, ""},
        {1, 6, "456789"},    {1, 12, "123456789"}, {1, 9, "123456789"},      {1, 0, ""}, {7, 2, "89"},
    };
    for (const Cut &cut : cuts)
        EXPECT_EQ(CutExamNumber(line, ExamNumberMode(cut.mode), cut.width), cut.examNumber)
            << cut.mode << "/" << cut.width;
}

// Each question's marks as the run earns them: full, partial or none, and their sum the run's total to
// the last bit (scores like 0.1 do not add up exactly in another order).
TEST(CardScoring, QuestionMarksAddUpToTheTotal) {
    PaperKey key = kMixedKey;
    key[0].score = 0.1;
    key[1].partialScore = 0.7;
    key[2].partialScore = 0.2;
    const struct {
        const char *answers;
        std::vector<double> marks;
    } cards[] = {
        // Question 4 has no key answer but is multiple choice: its blank matches the blank key
        // letter by letter and earns the partial score, as the run gives it.
        {"BGW.BH>", {0.1, 4, 4, 1, 0, 8, 6}},
        {"AHG.....", {0, 0.7, 0.2, 1, 0, 0, 0}}, // AB within ABC, ABC within ABCE: partial credit
        {"BA", {0.1, 0.7, 0, 0, 0, 0, 0}},       // A within ABC; the answers end early
        {"B.AE", {0.1, 0, 0.2, 0, 0, 0, 0}},     // A within ABCE; E against a blank key: nothing
        {"..C..F", {0, 0, 0.2, 1, 0, 0, 0}},     // BC against AB of kind X: nothing
    };
    for (const auto &card : cards) {
        const std::vector<double> marks = QuestionMarks(key, card.answers);
        EXPECT_EQ(marks, card.marks) << card.answers;
        double sum = 0;
        for (const double mark : marks)
            sum += mark;
        EXPECT_EQ(sum, ScoreRange(key, card.answers, 0, 0)) << card.answers;
    }
}

TEST(CardScoring, PaperBIsShownWithTheKindsOfKeyB) {
    const AnswerKeys keys = LoadExample();
    const QByteArray answers = "ACHDW"; // paper B's key
    const PaperKey &kindKey = ColumnKeyFor(keys, "B");
    EXPECT_EQ(QuestionColumnValue(kindKey, View(answers), 3), "AB"); // kind M in paperB, S in paperA
    EXPECT_EQ(QuestionColumnValue(kindKey, View(answers), 4), "D");
    EXPECT_EQ(QuestionColumnValue(ColumnKeyFor(keys, "A"), View(answers), 3), "H");
    EXPECT_EQ(&ColumnKeyFor(keys, "a"), &keys.paperB);
    EXPECT_EQ(&ColumnKeyFor(keys, ""), &keys.paperB);
}

TEST(CardScoring, ScoreRangeFollowsTheKindRules) {
    struct Case {
        int question;
        char answer;
        double score;
    };
    const Case cases[] = {
        {1, 'B', 2},
        {1, 'b', 0},
        {1, 'H', 0},
        {1, '.', 0},
        {1, '>', 0},
        // key G (ABC): a card code within the combination earns the partial score
        {2, 'G', 4},
        {2, 'A', 1},
        {2, 'B', 1},
        {2, 'C', 1},
        {2, 'H', 1},
        {2, 'P', 1},
        {2, 'F', 1},
        {2, 'I', 0},
        {2, 'O', 0},
        {2, '.', 0},
        {2, '>', 0},
        {2, 'g', 0},
        {2, 'a', 0},
        // key W (ABCE)
        {3, 'W', 4},
        {3, 'T', 2},
        {3, 'U', 2},
        {3, 'X', 0},
        {3, 'E', 2},
        {3, 'G', 2},
        {3, 'D', 0},
        {3, '_', 0},
        // "." never earns the full score; against a "." key it is a substring, so it earns the partial one
        {4, '.', 1},
        {4, 'A', 0},
        {4, '>', 0},
        {5, '.', 0},
        {5, 'A', 0},
        {6, 'H', 8},
        {6, 'A', 0},
        {6, 'B', 0},
        {7, '>', 6},
        {7, '.', 0},
    };
    for (const Case &c : cases) {
        std::string answers(kMixedKey.size(), '.');
        answers[size_t(c.question - 1)] = c.answer;
        EXPECT_EQ(ScoreRange(kMixedKey, answers, c.question, c.question), c.score)
            << "question " << c.question << " answered " << c.answer;
    }
}

TEST(CardScoring, ScoreRangeStaysWithinTheKeyAndTheAnswers) {
    const std::string full = "BGW..H>"; // 2 + 4 + 4 + 1 + 0 + 8 + 6 = 25
    struct Case {
        std::string answers;
        int first;
        int last;
        double score;
    };
    const Case cases[] = {
        {full, 1, 7, 25},
        {full, 0, 0, 25},
        {full, 5, 0, 25}, // last 0: the whole key whatever first is
        {full, 2, 3, 8},
        {full, 3, 2, 0},   // last below first
        {full, -4, 2, 6},  // positions below 1 add nothing
        {full, 6, 90, 14}, // positions beyond the key add nothing
        {full, 8, 9, 0},
        {full, -3, -1, 0},
        {full + "BGWH", 0, 0, 25}, // characters beyond the key are not scored
        {"BG", 0, 0, 6},           // questions beyond the answers earn nothing
        {"", 0, 0, 0},
        {"", 1, 7, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScoreRange(kMixedKey, c.answers, c.first, c.last), c.score)
            << c.answers << " " << c.first << ".." << c.last;
    EXPECT_EQ(ScoreRange(PaperKey{}, full, 0, 0), 0);
    EXPECT_EQ(ScoreRange(PaperKey{}, full, 1, 3), 0);
}

TEST(CardScoring, QuestionColumnsOfShortAnswersAreEmpty) {
    const PaperKey kindKey = {{1, 'G', 4, 'M', 1}, {2, 'G', 4, 'S', 0}, {3, 'G', 4, 'M', 1}};
    const std::string_view answers = "GG";
    EXPECT_EQ(QuestionColumnValue(kindKey, answers, 1), "ABC");
    EXPECT_EQ(QuestionColumnValue(kindKey, answers, 2), "G");
    EXPECT_EQ(QuestionColumnValue(kindKey, answers, 3), "");
    EXPECT_EQ(QuestionColumnValue(kindKey, "", 1), "");
    EXPECT_EQ(QuestionColumnValue(kindKey, "GGGG", 4), "G"); // no key entry: not multiple choice
}

TEST(CardScoring, CardLinePieces) {
    // 考号 in GBK fills four bytes of the exam number field.
    const QByteArray gbkLine = "B\xBF\xBC\xBA\xC5"
                               "12345 ABCDEFG";
    struct Case {
        const char *what;
        QByteArray line;
        int mode;
        int width;
        QString examNumber;
    };
    const Case cases[] = {
        {"right counts characters", gbkLine, 1, 6, QStringLiteral("号12345")},
        {"right whole field", gbkLine, 1, 9, QStringLiteral("考号12345")},
        {"left counts bytes", gbkLine, 0, 4, QStringLiteral("考号")},
        {"left past the field", gbkLine, 0, 11, QStringLiteral("考号12345 A")},
        {"blanks are kept", "A 12 45   ----ABC", 0, 9, QStringLiteral(" 12 45   ")},
        {"blanks are kept on the right", "A 12 45   ----ABC", 1, 4, QStringLiteral("5   ")},
        {"short line, left", "A123", 0, 9, QStringLiteral("123")},
        {"short line, right", "A123", 1, 2, QStringLiteral("23")},
        {"empty line", "", 0, 9, QString()},
        {"empty line, right", "", 1, 9, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutExamNumber(c.line, ExamNumberMode(c.mode), c.width), c.examNumber) << c.what;

    EXPECT_EQ(CardPaperType(gbkLine), "B");
    EXPECT_EQ(CardPaperType(""), "");
    EXPECT_EQ(CardPaperType("a123"), "a");
    EXPECT_EQ(CardAnswers(gbkLine), "DEFG");
    EXPECT_EQ(CardAnswers("A123456789----  CA H.\t\r"), "CA H.");
    EXPECT_EQ(CardAnswers(""), "");
}
