#include "common/widgets/WidgetDialogs.h"

#include "ModalDialogs.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace {

QList<QProgressDialog *> VisibleProgress() {
    QList<QProgressDialog *> visible;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *progress = qobject_cast<QProgressDialog *>(widget); progress && progress->isVisible())
            visible.append(progress);
    }
    return visible;
}

// Types `name` into the save dialog with file type `type` chosen, as the user would, and saves.
bool TypeInSaveDialog(QWidget *modal, int type, const QString &name) {
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        return false;
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(types, nullptr);
    EXPECT_NE(edit, nullptr);
    if (!types || !edit)
        return true;
    types->setCurrentIndex(type);
    emit types->activated(type);
    emit types->textActivated(types->currentText());
    edit->setText(name);
    // The save button, as the user presses it.
    QMetaObject::invokeMethod(dialog, "accept");
    return true;
}

} // namespace

// The file types reach Qt's dialog, and a name typed without a suffix is saved with the chosen type's.
TEST(WidgetDialogs, ASavedNameTypedWithoutItsTypeGetsTheChosenTypesSuffix) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    ProgramFolder folder;
    WidgetDialogs dialogs;
    const QString filter = QStringLiteral("PDF 文件|*.pdf|JPEG 图片|*.jpg;*.jpeg");
    QStringList offered;
    WhenModal([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            offered = dialog->nameFilters();
        return TypeInSaveDialog(modal, 1, QStringLiteral("期中"));
    });
    EXPECT_EQ(
        dialogs.chooseSaveFile(QStringLiteral("导出报表"), filter, folder.file(QStringLiteral("报表.pdf"))),
        folder.file(QStringLiteral("期中.jpg")));
    EXPECT_EQ(offered,
              QStringList({QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("JPEG 图片 (*.jpg *.jpeg)")}));

    // A file of the completed name is there: the user is asked, and "取消" returns to the dialog.
    folder.write(QStringLiteral("期中.pdf"), "earlier");
    QStringList asked;
    WhenModal([&](QWidget *modal) { return TypeInSaveDialog(modal, 0, QStringLiteral("期中")); });
    WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        asked.append(box->text());
        box->button(QMessageBox::Cancel)->click();
        WhenModal([&](QWidget *again) {
            auto *dialog = qobject_cast<QFileDialog *>(again);
            if (dialog)
                dialog->reject();
            return dialog != nullptr;
        });
        return true;
    });
    EXPECT_EQ(
        dialogs.chooseSaveFile(QStringLiteral("导出报表"), filter, folder.file(QStringLiteral("报表.pdf"))),
        QString());
    EXPECT_EQ(asked, QStringList({QStringLiteral("期中.pdf 已存在。\n要替换它吗？")}));
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("期中.pdf"))), QByteArray("earlier"));
}

// A file to open is chosen starting in the folder given, with the filter's first type chosen.
TEST(WidgetDialogs, AnOpenDialogStartsInItsFolderOnTheFirstType) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    ProgramFolder folder;
    folder.write(QStringLiteral("名单.csv"), "x");
    WidgetDialogs dialogs;
    QString directory;
    QString type;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        directory = dialog->directory().absolutePath();
        type = dialog->selectedNameFilter();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(QStringLiteral("名单.csv"));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    EXPECT_EQ(
        dialogs.chooseOpenFile(QStringLiteral("选择导入的文件"),
                               QStringLiteral("名单|*.xls;*.csv|Excel 97-2003 工作簿|*.xls|CSV 文件|*.csv"),
                               folder.path()),
        folder.file(QStringLiteral("名单.csv")));
    EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
    EXPECT_EQ(type, QStringLiteral("名单 (*.xls *.csv)"));
}

// Nothing shows for a short job; after the delay a dialog with the percentage. A message takes the
// dialog away while it shows, and cancel stops the job.
TEST(WidgetDialogs, TheProgressDialogShowsAfterItsDelayGivesWayToMessagesAndCancels) {
    WidgetDialogs dialogs;
    {
        dialogs.setProgressDelay(60'000);
        std::unique_ptr<JobProgress> job = dialogs.startProgress(QStringLiteral("正在写入工作簿…"), true);
        EXPECT_TRUE(job->advance(1, 2));
        EXPECT_TRUE(VisibleProgress().isEmpty());
    }

    dialogs.setProgressDelay(0);
    std::unique_ptr<JobProgress> job = dialogs.startProgress(QStringLiteral("正在写入工作簿…"), true);
    EXPECT_TRUE(job->advance(1, 4));
    ASSERT_EQ(VisibleProgress().size(), 1);
    EXPECT_EQ(VisibleProgress().first()->value(), 25);
    EXPECT_EQ(VisibleProgress().first()->labelText(), QStringLiteral("正在写入工作簿…"));

    int progressBehindTheBox = -1;
    WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            progressBehindTheBox = int(VisibleProgress().size());
            box->accept();
        }
        return box != nullptr;
    });
    dialogs.showInfo(QStringLiteral("提示"));
    EXPECT_EQ(progressBehindTheBox, 0);

    // The last step always shows: the dialog is back, and its cancel button stops the job.
    EXPECT_TRUE(job->advance(4, 4));
    ASSERT_EQ(VisibleProgress().size(), 1);
    QPushButton *cancel = VisibleProgress().first()->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(job->advance(4, 4));
    job.reset();
    EXPECT_TRUE(VisibleProgress().isEmpty());
}

TEST(WidgetDialogs, TheListOfFilesWrittenOffersTheirFolder) {
    WidgetDialogs dialogs;
    QString text;
    QString button;
    WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        text = box->text();
        if (auto *open = box->findChild<QPushButton *>(QStringLiteral("openFolderButton")))
            button = open->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    dialogs.showFilesWritten(QStringLiteral("导出完毕"), QStringLiteral("/tmp"));
    EXPECT_EQ(text, QStringLiteral("导出完毕"));
    EXPECT_EQ(button, QStringLiteral("打开文件夹(&F)"));
}
