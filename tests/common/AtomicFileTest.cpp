#include "common/AtomicFile.h"

#include "FileSizeLimit.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

namespace {

constexpr char kOldBytes[] = "the good workbook of yesterday";

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t Mode(const QString &path) {
    struct stat status;
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(umask(mask)) {}
    ~Umask() { umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(AtomicFile, CommitReplacesTheTargetOnlyThenAndLeavesNoTemporary) {
    ProgramFolder folder;
    const QString target = folder.file(QStringLiteral("成绩表.xls"));
    folder.write(QStringLiteral("成绩表.xls"), kOldBytes);

    AtomicFile file(target);
    QString error;
    ASSERT_TRUE(file.open(&error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
    const QByteArray bytes(200000, 'n');
    EXPECT_EQ(file.device()->write(bytes), bytes.size());
    ASSERT_TRUE(file.finish(&error)) << error.toStdString();
    EXPECT_EQ(FileBytes(target), kOldBytes);
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();

    EXPECT_EQ(FileBytes(target), bytes);
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("成绩表.xls")});
}

TEST(AtomicFile, WhatIsNotCommittedLeavesTheOldBytesAndNoTemporary) {
    // Each way returns false (or nothing) and, where it reports, names the file and the reason.
    const struct {
        const char *what;
        std::function<bool(const QString &target, QString *error)> write;
        const char *reason; // nullptr: the way gives no message
    } cases[] = {
        {"a write fails on a full disk",
         [](const QString &target, QString *error) {
             AtomicFile file(target);
             EXPECT_TRUE(file.open(error));
             FileSizeLimit limit(4096);
             EXPECT_EQ(file.device()->write(QByteArray(10000, 'x')), -1);
             return file.commit(error);
         },
         "File too large"},
        {"the writer ignores the failed write",
         [](const QString &target, QString *error) {
             FileSizeLimit limit(4096);
             return WriteFileAtomically(
                 target,
                 [](QIODevice &device, QString *) {
                     device.write(QByteArray(10000, 'x'));
                     device.write("tail");
                     return true;
                 },
                 error);
         },
         "File too large"},
        {"the writer gives up",
         [](const QString &target, QString *error) {
             return WriteFileAtomically(
                 target,
                 [](QIODevice &device, QString *reason) {
                     device.write("half a workbook");
                     *reason = QStringLiteral("工作表名称重复");
                     return false;
                 },
                 error);
         },
         "工作表名称重复"},
        {"discarded after a complete write",
         [](const QString &target, QString *) {
             AtomicFile file(target);
             EXPECT_TRUE(file.open(nullptr));
             EXPECT_EQ(file.device()->write("complete"), 8);
             EXPECT_TRUE(file.finish(nullptr));
             file.discard();
             return false;
         },
         nullptr},
        {"destroyed without commit",
         [](const QString &target, QString *) {
             AtomicFile file(target);
             EXPECT_TRUE(file.open(nullptr));
             EXPECT_EQ(file.device()->write("complete"), 8);
             return false;
         },
         nullptr},
    };
    for (const auto &c : cases) {
        ProgramFolder folder;
        const QString target = folder.file(QStringLiteral("成绩表.xls"));
        folder.write(QStringLiteral("成绩表.xls"), kOldBytes);
        QString error;
        EXPECT_FALSE(c.write(target, &error)) << c.what;
        if (c.reason) {
            EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：%2").arg(target, QString::fromUtf8(c.reason)))
                << c.what;
        }
        EXPECT_EQ(FileBytes(target), kOldBytes) << c.what;
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("成绩表.xls")}) << c.what;
    }
}

TEST(AtomicFile, ANewFileFollowsTheUmaskAndAReplacedFileKeepsItsMode) {
    ProgramFolder folder;
    const Umask mask(027);
    const QString fresh = folder.file(QStringLiteral("new.html"));
    const QString kept = folder.file(QStringLiteral("kept.html"));
    folder.write(QStringLiteral("kept.html"), kOldBytes);
    ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0604), 0);

    QString error;
    for (const QString &target : {fresh, kept})
        ASSERT_TRUE(WriteFileAtomically(
            target, [](QIODevice &device, QString *) { return device.write("<html>") == 6; }, &error))
            << error.toStdString();
    EXPECT_EQ(Mode(fresh), mode_t(0640));
    EXPECT_EQ(Mode(kept), mode_t(0604));
    EXPECT_EQ(FileBytes(kept), "<html>");
}

TEST(AtomicFile, ALinkStaysAndTheFileItNamesIsReplaced) {
    ProgramFolder folder;
    folder.makeFolder(QStringLiteral("reports"));
    folder.write(QStringLiteral("reports/real.pdf"), kOldBytes);
    const QString link = folder.file(QStringLiteral("latest.pdf"));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("reports/real.pdf")), link));

    QString error;
    ASSERT_TRUE(WriteFileAtomically(
        link, [](QIODevice &device, QString *) { return device.write("%PDF") == 4; }, &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("reports/real.pdf"))), "%PDF");
    EXPECT_EQ(Entries(folder.file(QStringLiteral("reports"))), QStringList{QStringLiteral("real.pdf")});
}

TEST(AtomicFile, AMissingFolderIsNamedWithTheSystemsReason) {
    ProgramFolder folder;
    const QString target = folder.file(QStringLiteral("missing/报表.pdf"));
    AtomicFile file(target);
    QString error;
    EXPECT_FALSE(file.open(&error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：No such file or directory").arg(target));
    EXPECT_FALSE(file.commit(&error));
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
}
