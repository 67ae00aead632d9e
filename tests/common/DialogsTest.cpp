#include "common/Dialogs.h"
#include "common/FileFilter.h"

#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

TEST(Dialogs, TheThreeBoxesCarryTheirCaptionsAndIcons) {
    RecordingDialogs dialogs;
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(false);

    dialogs.showInfo(QStringLiteral("统计完毕!"));
    dialogs.showWarning(QStringLiteral("w"));
    EXPECT_TRUE(dialogs.askConfirm(QStringLiteral("q1")));
    EXPECT_FALSE(dialogs.askConfirm(QStringLiteral("q2")));

    const QList<RecordingDialogs::Shown> &shown = dialogs.shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(shown[0].text, QStringLiteral("统计完毕!"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("警告信息"));
    EXPECT_EQ(shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[2].caption, QStringLiteral("确认信息"));
    EXPECT_EQ(shown[2].icon, MessageIcon::Question);
}

TEST(Dialogs, PipeFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter(QStringLiteral("Excel文件|*.xls")), QStringLiteral("Excel文件 (*.xls)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Excel 文件(*.xls)|*.xls")), QStringLiteral("Excel 文件(*.xls)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("PDF|*.pdf|All|*")), QStringLiteral("PDF (*.pdf);;All (*)"));
}

TEST(Dialogs, ATypeWithSeveralPatternsListsThemAll) {
    const QString filter = QStringLiteral("JPEG 图片|*.jpg;*.jpeg|任意文件|*");
    EXPECT_EQ(QtFileFilter(filter), QStringLiteral("JPEG 图片 (*.jpg *.jpeg);;任意文件 (*)"));
    EXPECT_EQ(FilterSuffixes(filter),
              QList<QStringList>({{QStringLiteral("jpg"), QStringLiteral("jpeg")}, {}}));
}

// A name saved without a suffix of the filter gets the chosen type's first suffix.
TEST(Dialogs, ASavedNameWithoutItsTypeGetsTheChosenTypesSuffix) {
    const QString filter = QStringLiteral("PDF 文件|*.pdf|JPEG 图片|*.jpg;*.jpeg|任意文件|*");
    const struct {
        QString typed;
        int chosen;
        QString saved;
    } cases[] = {
        {QStringLiteral("/考试/期中"), 0, QStringLiteral("/考试/期中.pdf")},
        {QStringLiteral("/考试/期中"), 1, QStringLiteral("/考试/期中.jpg")},
        {QStringLiteral("/考试/期中."), 0, QStringLiteral("/考试/期中.pdf")},
        // A dot in the name is no type.
        {QStringLiteral("/考试/2025.11"), 0, QStringLiteral("/考试/2025.11.pdf")},
        {QStringLiteral("/考试.v2/期中"), 0, QStringLiteral("/考试.v2/期中.pdf")},
        // A suffix of any type of the filter is kept, whatever its case and whichever type is chosen.
        {QStringLiteral("/考试/期中.JPEG"), 0, QStringLiteral("/考试/期中.JPEG")},
        {QStringLiteral("/考试/期中.pdf"), 1, QStringLiteral("/考试/期中.pdf")},
        // A type that matches any name adds nothing; neither does a type the dialog did not know.
        {QStringLiteral("/考试/期中"), 2, QStringLiteral("/考试/期中")},
        {QStringLiteral("/考试/期中"), -1, QStringLiteral("/考试/期中")},
        {QString(), 0, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithChosenSuffix(c.typed, filter, c.chosen), c.saved)
            << c.typed.toStdString() << " as type " << c.chosen;
}
