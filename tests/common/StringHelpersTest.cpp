#include "common/ControlCharacters.h"
#include "common/StringHelpers.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

TEST(StringHelpers, IsBlankTreatsEveryControlCharacterAsBlank) {
    EXPECT_TRUE(IsBlank(QString()));
    EXPECT_TRUE(IsBlank(QStringLiteral(" \t\r\n\x01\x1f ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" \t a \n")));
    EXPECT_FALSE(IsBlank(QStringLiteral("\u3000"))); // the full-width space is no control character
}

TEST(ControlCharacters, WithoutStrayControlsKeepsTabsAndLineBreaksOnly) {
    const struct {
        QString text, kept;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("张三")},
        {QStringLiteral("张\x01三\x1b[0m\x07"), QStringLiteral("张三[0m")},
        {QString(QChar(0)) + QStringLiteral("a") + QChar(0x1f) + QChar(0x7f) + QChar(0x85) + QChar(0x9f),
         QStringLiteral("a")},
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("a\tb\r\nc")},
        // Spaces, the ideographic space and characters beyond U+FFFF stay.
        {QStringLiteral(" \u3000\U00020000\u00a0 "), QStringLiteral(" \u3000\U00020000\u00a0 ")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithoutStrayControls(c.text), c.kept) << c.text.toStdString();
}

TEST(StringHelpers, CutsCountCharactersNotBytes) {
    struct Case {
        const char *what;
        QString result;
        QString expected;
    };
    const QString mixed = QStringLiteral("考号123");
    const Case cases[] = {
        {"right 4 of 考号123", RightChars(mixed, 4), QStringLiteral("号123")},
        {"left 2 of 考号123", LeftChars(mixed, 2), QStringLiteral("考号")},
        {"right beyond length", RightChars(mixed, 40), mixed},
        {"left beyond length", LeftChars(mixed, 40), mixed},
        {"left 0", LeftChars(mixed, 0), QString()},
        {"right -1", RightChars(mixed, -1), QString()},
        {"mid from 0", MidChars(QStringLiteral("abc"), 0, 2), QStringLiteral("ab")},
        {"mid past end", MidChars(QStringLiteral("abc"), 4, 2), QString()},
        {"mid runs out", MidChars(mixed, 2, 10), QStringLiteral("号123")},
        {"mid count 0", MidChars(mixed, 1, 0), QString()},
        {"surrogate pair is one character", LeftChars(QStringLiteral("\U00020000x"), 1),
         QStringLiteral("\U00020000")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(StringHelpers, CharacterCountCountsAsTheDatabaseDoes) {
    EXPECT_EQ(CharacterCount(QString()), 0);
    EXPECT_EQ(CharacterCount(QStringLiteral("考号123")), 5);
    EXPECT_EQ(CharacterCount(QStringLiteral("\U00020000x")), 2);
}

TEST(StringHelpers, StripEdgeCommasTrimsInPlaceAndDropsOneCommaAtEachEnd) {
    struct Case {
        QString input;
        QString trimmed;
        QString result;
    };
    const Case cases[] = {
        {QStringLiteral("  ,T1 varchar(5) ,T2 varchar(5)  "), QStringLiteral(",T1 varchar(5) ,T2 varchar(5)"),
         QStringLiteral("T1 varchar(5) ,T2 varchar(5)")},
        {QStringLiteral(",,a,,"), QStringLiteral(",,a,,"), QStringLiteral(",a,")},
        {QStringLiteral(","), QStringLiteral(","), QString()},
        {QStringLiteral("\t选择,"), QStringLiteral("选择,"), QStringLiteral("选择")},
        {QStringLiteral(",填空"), QStringLiteral(",填空"), QStringLiteral("填空")},
        {QStringLiteral("a,b"), QStringLiteral("a,b"), QStringLiteral("a,b")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        QString text = c.input;
        EXPECT_EQ(StripEdgeCommas(text), c.result) << c.input.toStdString();
        EXPECT_EQ(text, c.trimmed) << c.input.toStdString();
    }
}

TEST(StringHelpers, EnsureTrailingSeparatorAddsOneSeparator) {
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral(" /srv/exam ")), QStringLiteral("/srv/exam/"));
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral("/srv/exam/")), QStringLiteral("/srv/exam/"));
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral("  ")), QString());
}
