/*
 * Runs the status command on a scratch folder and judges it by exit code, output and error text.
 * Each test fills the folder first, since the expected text follows from what lies there. One test
 * covers a folder that works, the other a broken database, a missing folder and an unknown option.
 */
#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

TEST(StatusCommand, StartsUpLikeTheWindowAndPrintsWhatItFinds) {
    ProgramFolder folder;
    folder.write(QStringLiteral("Class1.Txt"), "A123456789----CAH.G\r\n");
    folder.write(QStringLiteral("Exam.DA"), "k");

    const ProgramRun first =
        RunQuillmark({QStringLiteral("status"), QStringLiteral("--folder"), folder.path()});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The test wrote no DB.mdb, so finding one here shows that the run created it.
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("DB.mdb"))));
    const QStringList lines = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({QStringLiteral("程序文件夹: ") + folder.path(),
                                  QStringLiteral("读卡文件: Class1.Txt"), QStringLiteral("标答文件: Exam.DA"),
                                  QStringLiteral("考号提取: 左取 9 位"), QStringLiteral("数据表:"),
                                  QStringLiteral("  KHSet 1 行"), QStringLiteral("  XMK 0 行")}));

    // Without --folder the current folder is the program folder.
    const ProgramRun second = RunQuillmark({QStringLiteral("status")}, folder.path());
    EXPECT_EQ(second.exitCode, 0);
    // The database now exists already; equal output shows that a second start adds no rows, so
    // KHSet still has 1.
    EXPECT_EQ(second.out, first.out);
}

TEST(StatusCommand, FailsWithTheMessageWhenTheDatabaseIsUnusable) {
    ProgramFolder folder;
    const QByteArray junk(5000, 'j');
    folder.write(QStringLiteral("DB.mdb"), junk);

    const ProgramRun run =
        RunQuillmark({QStringLiteral("status"), QStringLiteral("--folder"), folder.path()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(folder.file(QStringLiteral("DB.mdb")))) << run.err.toStdString();
    QFile db(folder.file(QStringLiteral("DB.mdb")));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // The whole content is compared, so a failed start may not repair, truncate or replace the
    // file.
    EXPECT_EQ(db.readAll(), junk);

    const ProgramRun missing = RunQuillmark(
        {QStringLiteral("status"), QStringLiteral("--folder"), folder.file(QStringLiteral("nope"))});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("nope")));

    const ProgramRun usage = RunQuillmark({QStringLiteral("status"), QStringLiteral("--bogus")});
    EXPECT_EQ(usage.exitCode, 2);
}
