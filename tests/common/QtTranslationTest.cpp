/*
 * Checks that Qt's own captions come out in Chinese once InstallQtChineseTranslation() has run:
 * plain button texts, a message box, the file dialog and the two print dialogs. The one test first
 * confirms the English text, then installs the translator, then builds the widgets and reads their
 * texts. The translator belongs to the whole application, so an owning pointer takes it out at the
 * end, after the widgets declared below it are gone.
 */
#include "common/widgets/QtTranslation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>

#include <memory>

namespace {

QString ThemeText(const char *source) {
    return QCoreApplication::translate("QPlatformTheme", source);
}

// Takes the translation out again, so that other tests see Qt as it starts.
struct RemoveTranslator {
    // Deleting a QObject also detaches it from its parent, so the application will not delete the
    // translator a second time.
    void operator()(QTranslator *translator) const {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
};

} // namespace

TEST(QtTranslation, StandardButtonsAndDialogsSpeakChinese) {
    // Without a translation, translate() returns the source text. A translator left over from
    // elsewhere would stop the test here.
    ASSERT_EQ(ThemeText("Cancel"), QStringLiteral("Cancel"));
    const std::unique_ptr<QTranslator, RemoveTranslator> installed(InstallQtChineseTranslation());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->parent(), QCoreApplication::instance());

    const struct {
        const char *source;
        QString expected;
    } buttons[] = {
        {"OK", QStringLiteral("确定")},     {"Cancel", QStringLiteral("取消")},
        {"&Yes", QStringLiteral("是(&Y)")}, {"&No", QStringLiteral("否(&N)")},
        {"Save", QStringLiteral("保存")},   {"Close", QStringLiteral("关闭")},
    };
    for (const auto &button : buttons)
        EXPECT_EQ(ThemeText(button.source), button.expected) << button.source;

    // The boxes of the window's dialogs are made after start-up, with the translation in place.
    QMessageBox question(QMessageBox::Question, QStringLiteral("确认信息"), QStringLiteral("?"),
                         QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(question.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(question.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    QFileDialog files(nullptr, QStringLiteral("打开"));
    // The labels looked up below are child widgets of Qt's own dialog; a native one would not
    // offer them.
    files.setOption(QFileDialog::DontUseNativeDialog);
    const QLabel *fileName = files.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->text(), QStringLiteral("文件名称(&N)："));
    const QLabel *fileType = files.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(fileType, nullptr);
    EXPECT_EQ(fileType->text(), QStringLiteral("文件类型："));

    // Declared before the dialogs that hold its address, so that it outlives them.
    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), QStringLiteral("打印"));
    QPageSetupDialog pageSetup(&printer);
    EXPECT_EQ(pageSetup.windowTitle(), QStringLiteral("页面设置"));
    const QLabel *paperSize = pageSetup.findChild<QLabel *>(QStringLiteral("pageSizeLabel"));
    ASSERT_NE(paperSize, nullptr);
    EXPECT_EQ(paperSize->text(), QStringLiteral("纸张大小："));
}
