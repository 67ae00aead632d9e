/*
 * Checks atomic writes against the real file system: bytes go to a temporary beside the target,
 * and a commit puts that in the target's place. Tests either take an AtomicFile through open,
 * write, finish and commit, or hand a writer to WriteFileAtomically, then compare the target's
 * bytes and the folder's listing, where a leftover temporary shows as an extra entry. Tests that
 * need a killed writer, a rival writer or a low descriptor limit fork a child and read its outcome
 * from the wait status.
 */
#include "common/AtomicFile.h"

#include "FileSizeLimit.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr char kOldBytes[] = "the good workbook of yesterday";

// Hidden entries must be included: the temporaries' names begin with a dot, and without the flag a
// leftover would go unnoticed.
QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The mask 07777 drops the file type and keeps the permission bits with setuid, setgid and sticky:
// a regular file's 0100640 becomes 0640.
mode_t Mode(const QString &path) {
    struct stat status;
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Sets the process's umask while it lives.
class Umask {
public:
    // umask() returns the mask it replaces, so one call both sets the new one and saves the old.
    // The mask belongs to the whole process, hence the restore in the destructor.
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
    // A rename is atomic only within one file system, so the temporary has to lie in the target's
    // own folder.
    EXPECT_EQ(QFileInfo(file.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
    const QByteArray bytes(200000, 'n');
    EXPECT_EQ(file.device()->write(bytes), bytes.size());
    ASSERT_TRUE(file.finish(&error)) << error.toStdString();
    // finish() completes the temporary but must not touch the target; the old bytes stay readable
    // until commit().
    EXPECT_EQ(FileBytes(target), kOldBytes);
    ASSERT_TRUE(file.commit(&error)) << error.toStdString();

    EXPECT_EQ(FileBytes(target), bytes);
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("成绩表.xls")});
}

TEST(AtomicFile, WhatIsNotCommittedLeavesTheOldBytesAndNoTemporary) {
    // Each way returns false (or nothing) and, where it reports, names the file and the reason.
    const struct {
        const char *what;
        // Makes one attempt on the target and returns whether it succeeded; every case here must
        // end in false.
        std::function<bool(const QString &target, QString *error)> write;
        const char *reason; // nullptr: the way gives no message
    } cases[] = {
        {"a write fails on a full disk",
         [](const QString &target, QString *error) {
             AtomicFile file(target);
             EXPECT_TRUE(file.open(error));
             // The limit comes after open(), so that opening succeeds and the write is what fails:
             // 10000 bytes do not fit into 4096.
             FileSizeLimit limit(4096);
             EXPECT_EQ(file.device()->write(QByteArray(10000, 'x')), -1);
             // The commit must refuse because of the earlier write, and report that write's reason
             // rather than one of its own.
             return file.commit(error);
         },
         "File too large"},
        {"the writer ignores the failed write",
         [](const QString &target, QString *error) {
             FileSizeLimit limit(4096);
             return WriteFileAtomically(
                 target,
                 [](QIODevice &device, QString *) {
                     // Both results are dropped and the writer still claims success, so the
                     // failure has to be remembered outside the writer. The short second write
                     // must not hide the first one's error.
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
                     // With false, the writer's own text takes the place of a system reason in the
                     // message.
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
             // The temporary is complete on disk at this point, so discard() has a finished file
             // to remove, not just an open one.
             file.discard();
             return false;
         },
         nullptr},
        {"destroyed without commit",
         [](const QString &target, QString *) {
             AtomicFile file(target);
             EXPECT_TRUE(file.open(nullptr));
             EXPECT_EQ(file.device()->write("complete"), 8);
             // Leaving the scope is the only cleanup here: the destructor must remove the
             // temporary without replacing the target.
             return false;
         },
         nullptr},
    };
    for (const auto &c : cases) {
        // Each case gets a folder of its own, so a temporary left by one cannot be blamed on the
        // next.
        ProgramFolder folder;
        const QString target = folder.file(QStringLiteral("成绩表.xls"));
        folder.write(QStringLiteral("成绩表.xls"), kOldBytes);
        QString error;
        EXPECT_FALSE(c.write(target, &error)) << c.what;
        if (c.reason) {
            // The message holds the target's path, not the temporary's, followed by the reason.
            EXPECT_EQ(error, QStringLiteral("无法写入文件 %1：%2").arg(target, QString::fromUtf8(c.reason)))
                << c.what;
        }
        EXPECT_EQ(FileBytes(target), kOldBytes) << c.what;
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("成绩表.xls")}) << c.what;
    }
}

TEST(AtomicFile, ANewFileFollowsTheUmaskAndAReplacedFileKeepsItsMode) {
    ProgramFolder folder;
    // Set before either write, because a new file's mode is worked out from the mask: 0666 without
    // the bits of 027 gives 0640.
    const Umask mask(027);
    const QString fresh = folder.file(QStringLiteral("new.html"));
    const QString kept = folder.file(QStringLiteral("kept.html"));
    folder.write(QStringLiteral("kept.html"), kOldBytes);
    // chmod() ignores the umask, so the file really has 0604. That differs from 0640, the mode of
    // a new file under this mask, so a replacement that lost the old mode would show.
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
    // A plain rename onto the link's path would put a regular file where the link was and leave
    // reports/real.pdf with its old bytes. The link must be followed first, and the listing of
    // reports shows that no temporary stays beside the real file either.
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
    // A commit after a failed open must fail as well, and the empty listing below shows that the
    // missing folder was not created on the way.
    EXPECT_FALSE(file.commit(&error));
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
}

namespace {

// Runs `work` in a child process, which ends as `work` returns (0 for true); the child's pid.
pid_t InChild(const std::function<bool()> &work) {
    const pid_t child = fork();
    // The child leaves by _exit(), which skips the exit handlers and the buffered output inherited
    // from the test program; otherwise both could run or print twice. Objects local to `work` are
    // destroyed before that, when `work` returns.
    if (child == 0)
        _exit(work() ? 0 : 1);
    return child;
}

// Returns the raw wait status, which callers must take apart with WIFEXITED, WEXITSTATUS,
// WIFSIGNALED or WTERMSIG.
int WaitFor(pid_t child) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
}

QStringList HiddenTemporaries(const QString &folder) {
    // Lists plain files only, so a folder with such a name is not counted.
    return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// A write killed halfway leaves its temporary; the next write of the same target removes it, and nothing
// that is not a temporary of that target.
TEST(AtomicFile, TheNextWriteRemovesTheTemporaryAKilledWriteLeft) {
    ProgramFolder folder;
    const QString target = folder.file(QStringLiteral("报表.pdf"));
    folder.write(QStringLiteral("报表.pdf"), kOldBytes);
    const pid_t killed = InChild([&] {
        AtomicFile file(target);
        if (!file.open(nullptr) || file.device()->write("half a report") < 0)
            return false;
        // SIGKILL cannot be caught, so the AtomicFile's destructor never runs and the temporary
        // stays. Had the open or the write failed, the child would exit with 1 and the signal
        // check below would stop the test.
        raise(SIGKILL);
        return true;
    });
    const int status = WaitFor(killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const QStringList left = HiddenTemporaries(folder.path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".报表.pdf."))) << left.first().toStdString();

    // Temporaries of other targets, and names that only look like one, are not this write's to remove.
    const QStringList others = {QStringLiteral(".报表.pdf.tmp"), QStringLiteral(".报表.pdf.ABCDEFGH.tmp"),
                                QStringLiteral(".报表.pdf.abc.tmp"), QStringLiteral(".成绩.pdf.k3j4h5g6.tmp"),
                                QStringLiteral(".报表.pdf.k3j4h5g6.tmp.pdf")};
    for (const QString &name : others)
        folder.write(name, "someone else's");
    // This name ends in eight characters and .tmp as a temporary's may, but it belongs to a
    // folder, which must stay too.
    folder.makeFolder(QStringLiteral(".报表.pdf.zzzzzzzz.tmp"));

    QString error;
    ASSERT_TRUE(WriteFileAtomically(
        target, [](QIODevice &device, QString *) { return device.write("%PDF") == 4; }, &error))
        << error.toStdString();
    EXPECT_EQ(FileBytes(target), "%PDF");
    QStringList expected =
        others + QStringList{QStringLiteral(".报表.pdf.zzzzzzzz.tmp"), QStringLiteral("报表.pdf")};
    // Both lists are sorted the same way, so the comparison does not depend on the order entryList
    // gives. Seven names remain: the five others, the folder and the target; the killed write's
    // temporary is gone.
    expected.sort();
    QStringList entries = Entries(folder.path());
    entries.sort();
    EXPECT_EQ(entries, expected);
}

// Two writes of one target at once, in this process or another: neither takes the other's temporary for
// a stale one, and each completes.
TEST(AtomicFile, ATemporaryThatIsStillBeingWrittenIsLeftAlone) {
    ProgramFolder folder;
    const QString target = folder.file(QStringLiteral("成绩表.xls"));
    QString error;
    {
        AtomicFile first(target);
        ASSERT_TRUE(first.open(&error)) << error.toStdString();
        ASSERT_EQ(first.device()->write("first"), 5);
        ASSERT_TRUE(first.finish(&error)) << error.toStdString();
        // The first temporary is finished but not committed when the second write opens, the
        // moment at which it could be mistaken for a stale one.
        AtomicFile second(target);
        ASSERT_TRUE(second.open(&error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(first.temporaryPath()));
        ASSERT_TRUE(first.commit(&error)) << error.toStdString();
        EXPECT_EQ(second.device()->write("second"), 6);
        // The commits run in the order first, second, so the later one decides the content.
        ASSERT_TRUE(second.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(FileBytes(target), "second");

    // Two pipes fix the order between the processes: `opened` tells the parent that the child has
    // written, and `proceed` holds the child back until the parent has finished its own write.
    int opened[2];
    int proceed[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(proceed), 0);
    const pid_t other = InChild([&] {
        AtomicFile file(target);
        char go = 0;
        const bool written = file.open(nullptr) && file.device()->write("the other program's") == 19;
        // The && chain is the child's script: announce the written temporary, block until the
        // parent answers, then commit. Any step that fails makes the child exit with 1.
        return written && write(opened[1], "o", 1) == 1 && read(proceed[0], &go, 1) == 1 &&
               file.commit(nullptr);
    });
    char ready = 0;
    // Blocks until the child's byte arrives, so its temporary surely exists when it is listed
    // next.
    ASSERT_EQ(read(opened[0], &ready, 1), 1);
    const QStringList writing = HiddenTemporaries(folder.path());
    ASSERT_EQ(writing.size(), 1);

    EXPECT_TRUE(WriteFileAtomically(
        target, [](QIODevice &device, QString *) { return device.write("ours") == 4; }, &error))
        << error.toStdString();
    // The same single name as before: the child's temporary survived, and our own write left none
    // behind.
    EXPECT_EQ(HiddenTemporaries(folder.path()), writing);
    ASSERT_EQ(write(proceed[1], "g", 1), 1);
    const int status = WaitFor(other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child commits after the parent's write, so its text replaces "ours".
    EXPECT_EQ(FileBytes(target), "the other program's");
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("成绩表.xls")});
    for (int end : {opened[0], opened[1], proceed[0], proceed[1]})
        close(end);
}

// A report of many page files keeps every page's temporary until all are complete: that must not use up
// the process's descriptors, however low its limit.
TEST(AtomicFile, ManyFilesWaitingForTheirRenameNeedNoDescriptorEach) {
    ProgramFolder folder;
    // The limit is lowered in a child because it holds for the whole process, and an unprivileged
    // one cannot raise its hard limit again.
    const pid_t child = InChild([&] {
        const struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return false;
        // Keeps all 200 files alive and uncommitted until the second loop. With a descriptor held
        // for each, the limit of 64 would be reached long before the last page.
        std::vector<std::unique_ptr<AtomicFile>> files;
        for (int page = 1; page <= 200; ++page) {
            files.push_back(std::make_unique<AtomicFile>(folder.file(QStringLiteral("页_%1.png").arg(page))));
            if (!files.back()->open(nullptr) || files.back()->device()->write("png") != 3)
                return false;
            // Drawing a page needs descriptors too (a font, a spill file).
            QFile other(folder.file(QStringLiteral("字体")));
            // Opened before the page is finished, so there must be room for the page's own
            // descriptor and one more.
            if (!other.open(QIODevice::ReadWrite) || !files.back()->finish(nullptr))
                return false;
        }
        for (const std::unique_ptr<AtomicFile> &file : files) {
            if (!file->commit(nullptr))
                return false;
        }
        return true;
    });
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // 200 pages and the one file 字体, which every round reopens.
    EXPECT_EQ(Entries(folder.path()).size(), 201);
    EXPECT_EQ(HiddenTemporaries(folder.path()), QStringList());
}
