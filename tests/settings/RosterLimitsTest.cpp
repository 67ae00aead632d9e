#include "store/ProgramDatabase.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "RosterFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace {

// What the import may take however large or hostile the file: it must refuse in words under this
// much address space, never be killed for want of memory.
constexpr qint64 kMemoryLimit = 300 * 1000 * 1000;
// Far more than any of these imports needs: a run still going then waits for ever.
constexpr int kSeconds = 120;

// The folder's roster is kPrevious before each import.
void StartWithPrevious(const ProgramFolder &folder) {
    ProgramDatabase database(folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    FillPrevious(database);
}

ProgramRun ImportUnderLimit(const ProgramFolder &folder, const QString &path) {
    return RunQuillmarkWithMemoryLimit({QStringLiteral("roster"), QStringLiteral("--folder"), folder.path(),
                                        QStringLiteral("--import"), path, QStringLiteral("--yes")},
                                       kMemoryLimit, kSeconds);
}

// Refused with `words` on stderr, exit status 1, the roster as it was.
void ExpectRefused(const ProgramFolder &folder, const QString &path, const QString &words) {
    const ProgramRun run = ImportUnderLimit(folder, path);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(words)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(FolderRoster(folder), kPrevious);
}

} // namespace

// Packages no office program writes: numbers past a sheet's end that overflowed into an empty roster,
// parts that inflate to gigabytes from a few kilobytes, a directory that lies about a part, markup nested
// deep enough to overflow a recursive reader. Each is refused in words, within the memory a roster may
// take, and the roster stays.
TEST(RosterLimits, HostilePackagesAreRefusedInWordsAndKeepTheRoster) {
    const struct {
        const char *kind;
        const char *argument;
        const char *suffix;
        const char *words;
    } cases[] = {
        {"xlsx-rows", "2147483647,-", "xlsx", "行号 2147483647 超出了工作表的 1048576 行"},
        {"xlsx-rows", "2000000000", "xlsx", "行号 2000000000 超出了工作表的 1048576 行"},
        {"xlsx-cell", "B3", "xlsx", "单元格“B3”不在它所在的第 2 行"},
        {"xlsx-cell", "XFE2", "xlsx", "单元格“XFE2”超出了工作表的范围（1048576 行、16384 列）"},
        {"ods-rows", "2147483647", "ods", "content.xml 中表格 Sheet1 的行超出了工作表的 1048576 行"},
        {"ods-columns", "2147483647", "ods",
         "content.xml 中表格 Sheet1 第 1 行的单元格超出了工作表的 16384 列"},
        {"ods-nested", "60000", "ods", "其中的 content.xml 元素嵌套超过 1000 层"},
        {"xlsx-claims", "4000000000", "xlsx",
         "其中的 xl/worksheets/sheet1.xml 解压后有 4000 MB，名单文件的这一部分最多 512 MB"},
        {"xlsx-blanks", "256", "xlsx", "字节，压缩比超过 1:1000，不是办公软件写出的文件"},
        {"xlsx-lies", "256", "xlsx", "xl/worksheets/sheet1.xml 解压出的数据比目录中写的多"},
        {"xlsx-strings", "67108864", "xlsx",
         "其中的 xl/sharedStrings.xml 解压后有 336 MB，名单文件的这一部分最多 200 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.argument);
        ProgramFolder folder;
        StartWithPrevious(folder);
        const QString path = folder.file(QStringLiteral("hostile.") + QString::fromUtf8(c.suffix));
        RunFixtureScript(QStringLiteral("write_hostile_roster.py"),
                         {path, QString::fromUtf8(c.kind), QString::fromUtf8(c.argument)});
        ExpectRefused(folder, path, QString::fromUtf8(c.words));
    }
}

// A CSV file is read a few rows at a time, so that neither its size nor the length of a line or a cell
// makes the import take more memory; a file that gives no row is refused as any sheet is.
TEST(RosterLimits, LargeCsvFilesAreReadInLittleMemory) {
    const QByteArray commas(20 * 1000 * 1000, ',');
    QByteArray commaLines;
    for (int line = 0; line < 20000; ++line)
        commaLines += QByteArray(999, ',') + '\n';
    const QByteArray header = QStringLiteral("考号,姓名\r\n").toUtf8();
    const struct {
        const char *what;
        QByteArray bytes;
        QString words;
    } refused[] = {
        {"one line of commas", commas, QStringLiteral("工作表 big 中没有可以导入的行")},
        {"lines of commas", commaLines, QStringLiteral("工作表 big 中没有可以导入的行")},
        {"a name of 20 MB", header + "202300009," + QByteArray(20 * 1000 * 1000, 'x') + "\r\n",
         QStringLiteral("第 2 行的姓名“%1…”超过 20 个字符。").arg(QString(50, QLatin1Char('x')))},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        StartWithPrevious(folder);
        folder.write(QStringLiteral("big.csv"), c.bytes);
        ExpectRefused(folder, folder.file(QStringLiteral("big.csv")), c.words);
    }

    // A province's roster: a million candidates in 30 classes.
    ProgramFolder folder;
    StartWithPrevious(folder);
    QByteArray province = QStringLiteral("考号,姓名,班级\r\n").toUtf8();
    for (int n = 0; n < 1000000; ++n)
        province += QStringLiteral("%1,学生%2,%3班\r\n").arg(202300000 + n).arg(n).arg(n % 30 + 1).toUtf8();
    folder.write(QStringLiteral("province.csv"), province);
    const ProgramRun run = ImportUnderLimit(folder, folder.file(QStringLiteral("province.csv")));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("数据导入成功！ 共导入记录数：1000000\n"));
    ProgramDatabase database(folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    EXPECT_EQ(QueryRows(database, QStringLiteral("SELECT count(*), count(DISTINCT 班级) FROM XMBJ")),
              QList<QVariantList>({{1000000, 30}}));
    EXPECT_EQ(QueryRows(database, QStringLiteral(
                                      "SELECT 考号, 姓名 FROM XMK WHERE ID IN (SELECT min(ID) FROM XMK UNION "
                                      "SELECT max(ID) FROM XMK) ORDER BY ID")),
              Pairs({{"202300000", "学生0"}, {"203299999", "学生999999"}}));
}

// A pipe, a device or a folder named like a roster is refused at once: opening a pipe would wait for a
// writer that may never come.
TEST(RosterLimits, OnlyARegularFileIsRead) {
    for (const char *name : {"pipe.csv", "pipe.xlsx", "pipe.ods", "pipe.xls", "folder.csv"}) {
        SCOPED_TRACE(name);
        ProgramFolder folder;
        StartWithPrevious(folder);
        const QString path = folder.file(QString::fromUtf8(name));
        const bool pipe = QString::fromUtf8(name).startsWith(QStringLiteral("pipe"));
        if (pipe)
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            folder.makeFolder(QString::fromUtf8(name));
        ExpectRefused(folder, path,
                      pipe ? QStringLiteral("不能导入 %1：它不是普通文件（是管道、设备或套接字）。").arg(path)
                           : QStringLiteral("不能导入 %1：它是文件夹，不是名单文件。").arg(path));
    }
}
