/*
 * Pins down the text helpers at their edges: what counts as blank, which control characters are
 * removed, how characters are counted and cut, and how a folder path gets its closing separator.
 * Most expectations sit in tables of input and result. The cutting tests combine CharacterCount
 * and CharacterOffset, which must agree that a surrogate pair is one character although QString
 * stores it as two units.
 */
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
    // Only the control characters themselves go: the escape before "[0m" is removed, but those
    // three printable characters stay. 0x7f and the range up to 0x9f count as controls too, while
    // U+00A0, just above it, is kept.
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
    // The cuts production makes: the first characters of a refused roster value, the last of an exam
    // number.
    const auto first = [](const QString &text, qsizetype count) {
        // QString::left() returns the whole string for a negative length, so a count of -1 gives
        // an empty result only because CharacterOffset turns it into 0.
        return text.left(CharacterOffset(text, count));
    };
    const auto last = [](const QString &text, qsizetype count) {
        // The last 4 of 考号123 start at character 5 - 4 = 1, which leaves 号123. Asking for 40 gives
        // 5 - 40 = -35, whose offset is 0, so the whole text stays.
        return text.mid(CharacterOffset(text, CharacterCount(text) - count));
    };
    struct Case {
        const char *what;
        QString result;
        QString expected;
    };
    const QString mixed = QStringLiteral("考号123");
    const Case cases[] = {
        {"last 4 of 考号123", last(mixed, 4), QStringLiteral("号123")},
        {"first 2 of 考号123", first(mixed, 2), QStringLiteral("考号")},
        {"last beyond length", last(mixed, 40), mixed},
        {"first beyond length", first(mixed, 40), mixed},
        {"first 0", first(mixed, 0), QString()},
        {"first -1", first(mixed, -1), QString()},
        {"surrogate pair is one character", first(QStringLiteral("\U00020000x"), 1),
         QStringLiteral("\U00020000")},
        {"last keeps a surrogate pair whole", last(QStringLiteral("x\U00020000"), 1),
         QStringLiteral("\U00020000")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // The offset is in QString's units: one character outside the basic plane takes two. A count
    // past the end stops at the length, here 0.
    EXPECT_EQ(CharacterOffset(QStringLiteral("\U00020000x"), 1), 2);
    EXPECT_EQ(CharacterOffset(QString(), 3), 0);
}

TEST(StringHelpers, CharacterCountCountsAsTheDatabaseDoes) {
    EXPECT_EQ(CharacterCount(QString()), 0);
    EXPECT_EQ(CharacterCount(QStringLiteral("考号123")), 5);
    EXPECT_EQ(CharacterCount(QStringLiteral("\U00020000x")), 2);
}

TEST(StringHelpers, EnsureTrailingSeparatorAddsOneSeparator) {
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral(" /srv/exam ")), QStringLiteral("/srv/exam/"));
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral("/srv/exam/")), QStringLiteral("/srv/exam/"));
    // A blank path stays empty; a separator alone would name the root folder.
    EXPECT_EQ(EnsureTrailingSeparator(QStringLiteral("  ")), QString());
}
