/*
 * Opens report files through PreviewSavedReport and answers the modal dialogs from a callback
 * registered beforehand with WhenModal, since the call returns only after they close. The first
 * test takes a good file, with recorded dialogs, and tries to save over the exam's database. The
 * second goes through missing, empty and altered files with real message boxes.
 */
#include "app/widgets/SavedReportPreview.h"

#include "common/widgets/WidgetDialogs.h"
#include "output/widgets/ReportPreview.h"

#include "ModalDialogs.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMessageBox>

#include <optional>

namespace {

// A report saved by the program: three pages, the score report's first.
QByteArray SavedReport() {
    // An unset variable leaves a path that begins at /tests, so both tests check the bytes before
    // they use them.
    return FileBytes(qEnvironmentVariable("QUILLMARK_SOURCE_DIR") +
                     QStringLiteral("/tests/output/FirstNamesReport.qmr"));
}

// What a message box showed, copied while it is open so that it can be checked after the box is
// gone.
struct Box {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

} // namespace

// The report opens in the preview, its first page shown; the dialogs start in the given folder with the
// file's name, and a save never replaces the exam's database there.
TEST(SavedReportPreview, ASavedReportOpensInThePreviewAndTheExamsFilesStayProtected) {
    ProgramFolder folder;
    ASSERT_FALSE(SavedReport().isEmpty());
    folder.write(QStringLiteral("期中.qmr"), SavedReport());
    folder.write(QStringLiteral("DB.mdb"), "the results");
    RecordingDialogs dialogs;
    // The first save is answered with the protected database file. The refusal leads to a second
    // request, which the empty name ends as a cancelled dialog would.
    dialogs.answerFile(folder.file(QStringLiteral("DB.mdb")));
    dialogs.answerFile(QString());
    int pages = 0;
    QString firstText;
    // The callback writes to local variables by reference, so the watch is deleted as soon as the
    // call has returned.
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (!preview)
            return false;
        pages = int(preview->document().pages.size());
        if (!preview->shownPage().items.empty())
            firstText = preview->shownPage().items.front().text;
        if (QAction *save = preview->findChild<QAction *>(QStringLiteral("Save")))
            save->trigger();
        // Closing the preview ends its modal loop; without this PreviewSavedReport would not
        // return.
        preview->accept();
        return true;
    });
    EXPECT_TRUE(PreviewSavedReport(folder.file(QStringLiteral("期中.qmr")), folder.path(), dialogs));
    delete watch;

    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(firstText.contains(QStringLiteral("考试成绩表"))) << firstText.toStdString();
    // Each file request is recorded as three entries; entry 2 is the path the first request starts
    // with.
    ASSERT_EQ(dialogs.fileRequests().size(), 2 * 3);
    EXPECT_EQ(dialogs.fileRequests().at(2), folder.file(QStringLiteral("期中.qmr")));
    ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown().at(0).text.startsWith(QStringLiteral("“DB.mdb”是")))
        << dialogs.shown().at(0).text.toStdString();
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), "the results");
}

// A file that cannot be read, or is not whole, is told in an error box in the program's words, and no
// preview opens.
TEST(SavedReportPreview, AnUnreadableOrDamagedFileIsToldInAnErrorBox) {
    ProgramFolder folder;
    const QByteArray saved = SavedReport();
    ASSERT_GT(saved.size(), 100);
    QByteArray tooManyStyles = saved;
    // Overwrites bytes 8 to 11 in place, so the size stays the same and the refusal cannot come
    // from the length.
    tooManyStyles.replace(8, 4, QByteArray(4, '\xff'));
    QByteArray laterVersion = saved;
    laterVersion[7] = 9;
    const struct {
        const char *name;
        std::optional<QByteArray> bytes; // none: not written
        bool unreadable;                 // said as a file that cannot be read, not as another kind of file
    } cases[] = {
        {"missing.qmr", std::nullopt, true},
        {"folder.qmr", std::nullopt, true},
        {"empty.qmr", QByteArray(), false},
        {"zip.qmr", QByteArray("PK\x03\x04 not a report", 21), false},
        {"cut.qmr", saved.left(saved.size() / 2), false},
        {"longer.qmr", saved + '\0', false},
        {"styles.qmr", tooManyStyles, false},
        {"version.qmr", laterVersion, false},
    };
    folder.makeFolder(QStringLiteral("folder.qmr"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QString::fromUtf8(c.name));
        // An empty QByteArray is still a value and gives an empty file; only nullopt leaves the
        // path unwritten.
        if (c.bytes)
            folder.write(QString::fromUtf8(c.name), *c.bytes);
        WidgetDialogs dialogs;
        QList<Box> boxes;
        bool previewed = false;
        QObject *watch = WhenModal([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes.append({box->icon(), box->windowTitle(), box->text()});
                box->accept();
            } else if (auto *preview = qobject_cast<ReportPreview *>(modal)) {
                // A preview that opens against expectation is closed too, so the test fails at the
                // check below instead of hanging.
                previewed = true;
                preview->accept();
            }
            return false;
        });
        EXPECT_FALSE(PreviewSavedReport(path, folder.path(), dialogs));
        delete watch;
        EXPECT_FALSE(previewed);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].caption, kErrorCaption);
        // The message for an unreadable file goes on after the colon, so just its start is
        // compared; the other text is compared whole.
        if (c.unreadable)
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("无法读取文件 %1：").arg(path)))
                << boxes[0].text.toStdString();
        else
            EXPECT_EQ(boxes[0].text, QStringLiteral("文件 %1 不是本程序保存的报表").arg(path));
    }
}
