#include "paper/RosterEntries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The first entry of an exam number gives its name and class; later entries of it are kept in order
// but never found; a name may be missing (NULL) or empty, which are not the same.
TEST(RosterEntries, FindsTheFirstEntryOfAnExamNumber) {
    RosterEntries roster;
    const int one = roster.classIndex(QStringLiteral("一班"));
    const int two = roster.classIndex(QStringLiteral("二班"));
    EXPECT_EQ(roster.classIndex(QStringLiteral("一班")), one);
    roster.append("K01", std::string_view("张三"), one);
    roster.append("K02", std::nullopt, RosterEntries::kNoClass);
    roster.append("K01", std::string_view("李四"), two);
    roster.append("", std::string_view(""), two);
    roster.append("K1", std::string_view("王五"), one);

    ASSERT_EQ(roster.size(), 5u);
    EXPECT_EQ(roster.classNames(), QStringList({QStringLiteral("一班"), QStringLiteral("二班")}));
    struct Case {
        std::string_view number;
        qint64 entry;
        bool named;
        std::string_view name;
        int cls;
    };
    const Case cases[] = {
        {"K01", 0, true, "张三", one},
        {"K02", 1, false, "", RosterEntries::kNoClass},
        {"", 3, true, "", two},
        {"K1", 4, true, "王五", one},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number));
        ASSERT_EQ(roster.find(c.number), c.entry);
        const size_t entry = size_t(c.entry);
        EXPECT_EQ(roster.examNumber(entry), c.number);
        EXPECT_EQ(roster.hasName(entry), c.named);
        EXPECT_EQ(roster.name(entry), c.name);
        EXPECT_EQ(roster.classOf(entry), c.cls);
    }
    EXPECT_EQ(roster.examNumber(2), "K01");
    EXPECT_EQ(roster.name(2), "李四");
    for (const std::string_view missing : {"K0", "K011", "k01", "K03"})
        EXPECT_EQ(roster.find(missing), -1) << missing;
}

// A district's roster: every number is found at its own entry after the table has grown many times.
TEST(RosterEntries, FindsEveryNumberOfALargeRoster) {
    RosterEntries roster;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i) {
        const std::string number = std::to_string(100000000 + i);
        const std::string name = "N" + std::to_string(i);
        roster.append(number, std::string_view(name), RosterEntries::kNoClass);
    }
    for (int i = 0; i < kCount; ++i) {
        const qint64 entry = roster.find(std::to_string(100000000 + i));
        ASSERT_EQ(entry, i);
        ASSERT_EQ(roster.name(size_t(entry)), "N" + std::to_string(i));
    }
    EXPECT_EQ(roster.find(std::to_string(100000000 + kCount)), -1);
}
