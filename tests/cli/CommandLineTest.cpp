/*
 * Checks how the command line decides what the program starts and what it answers. The first two
 * tests call ChooseStart directly and compare the mode, the folder and the report file it picks
 * for a list of arguments. The last one runs the program itself without a display and compares
 * exit code, standard output and standard error. The cases are tables, and each failure prints the
 * arguments it belongs to.
 */
#include "cli/CommandLine.h"

#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

TEST(CommandLine, OnlyTheWindowsOwnArgumentsStartTheWindow) {
    struct Case {
        QStringList args; // after the program
        StartMode mode;
        // Empty when no folder is named, and also when the mode is not Window, even if --folder
        // was given.
        QString folder;
    };
    // A relative folder is resolved against the current directory, so exam is expected as an
    // absolute path. A trailing slash is dropped: /srv/exam/ becomes /srv/exam.
    const QString here = QDir::currentPath();
    // Whatever is neither a window argument nor report goes to Console, mistakes included: a
    // misspelt subcommand, an unknown flag or --folder without a value must be answered in text,
    // not by opening a window.
    const QList<Case> cases = {
        {{}, StartMode::Window, QString()},
        {{QStringLiteral("--folder"), QStringLiteral("exam")},
         StartMode::Window,
         here + QStringLiteral("/exam")},
        {{QStringLiteral("--folder=/srv/exam/")}, StartMode::Window, QStringLiteral("/srv/exam")},
        // Qt's own options are QApplication's, not unknown flags.
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
          QStringLiteral("-style=fusion"), QStringLiteral("--folder"), QStringLiteral("/srv/exam")},
         StartMode::Window,
         QStringLiteral("/srv/exam")},
        {{QStringLiteral("report"), QStringLiteral("--to"), QStringLiteral("r.pdf")},
         StartMode::Painting,
         QString()},
        {{QStringLiteral("status")}, StartMode::Console, QString()},
        {{QStringLiteral("run"), QStringLiteral("--bogus")}, StartMode::Console, QString()},
        {{QStringLiteral("help")}, StartMode::Console, QString()},
        {{QStringLiteral("--help")}, StartMode::Console, QString()},
        {{QStringLiteral("--version")}, StartMode::Console, QString()},
        {{QStringLiteral("--folder"), QStringLiteral("/srv/exam"), QStringLiteral("--version")},
         StartMode::Console,
         QString()},
        {{QStringLiteral("statuss")}, StartMode::Console, QString()},
        {{QStringLiteral("--bogus")}, StartMode::Console, QString()},
        {{QStringLiteral("--folder")}, StartMode::Console, QString()},
        {{QStringLiteral("--folder"), QStringLiteral("/srv/exam"), QStringLiteral("status")},
         StartMode::Console,
         QString()},
    };
    for (const Case &c : cases) {
        // ChooseStart expects the program name as the first argument, as in argv, so it is put in
        // front of the case's own arguments.
        const StartChoice start = ChooseStart(QStringList{QStringLiteral("quillmark")} + c.args);
        const std::string shown = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(start.mode, c.mode) << shown;
        EXPECT_EQ(start.folder, c.folder) << shown;
    }
}

// A saved report named on the command line, as the desktop entry passes it, opens in the window's preview;
// its folder is the one the preview's dialogs start in unless --folder names another.
TEST(CommandLine, ASavedReportStartsTheWindowOnIt) {
    ProgramFolder folder;
    // A file without the .qmr suffix that begins with QMRP, for the case where only the content
    // can tell that it is a report.
    folder.write(QStringLiteral("报表"), "QMRP");
    // An existing path that is a folder, not a report: naming it must not start the window.
    folder.makeFolder(QStringLiteral("考试"));
    const QString here = QDir::currentPath();
    // Folders are compared as text, so the expected one has to be in its cleaned form.
    const QString exam = QDir::cleanPath(folder.path());
    struct Case {
        QStringList args; // after the program
        StartMode mode;
        QString folder;
        QString reportFile;
    };
    // The .qmr files are not created here, so the suffix alone has to be enough, in upper case
    // too. Two reports, or a report beside --version or a subcommand, are not a window start, and
    // then both folder and reportFile stay empty.
    const QList<Case> cases = {
        {{QStringLiteral("r.qmr")}, StartMode::Window, here, here + QStringLiteral("/r.qmr")},
        {{QStringLiteral("/srv/exam/期中.QMR")},
         StartMode::Window,
         QStringLiteral("/srv/exam"),
         QStringLiteral("/srv/exam/期中.QMR")},
        {{QStringLiteral("--folder"), QStringLiteral("/srv/exam"), QStringLiteral("/tmp/r.qmr")},
         StartMode::Window,
         QStringLiteral("/srv/exam"),
         QStringLiteral("/tmp/r.qmr")},
        // The file manager knows a report by its content too, whatever its name.
        {{folder.file(QStringLiteral("报表"))}, StartMode::Window, exam, folder.file(QStringLiteral("报表"))},
        {{folder.file(QStringLiteral("考试"))}, StartMode::Console, QString(), QString()},
        {{QStringLiteral("a.qmr"), QStringLiteral("b.qmr")}, StartMode::Console, QString(), QString()},
        {{QStringLiteral("r.qmr"), QStringLiteral("--version")}, StartMode::Console, QString(), QString()},
        {{QStringLiteral("status"), QStringLiteral("r.qmr")}, StartMode::Console, QString(), QString()},
    };
    for (const Case &c : cases) {
        const StartChoice start = ChooseStart(QStringList{QStringLiteral("quillmark")} + c.args);
        const std::string shown = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(start.mode, c.mode) << shown;
        EXPECT_EQ(start.folder, c.folder) << shown;
        EXPECT_EQ(start.reportFile, c.reportFile) << shown;
    }
}

TEST(CommandLine, AnswersWithoutADisplayAndExitsWithTheStatusOfTheOutcome) {
    ProgramFolder folder;
    struct Case {
        QStringList args;
        // 0 when the request was answered, 2 when the command line itself is wrong and the usage
        // follows the message, 1 when a well-formed command fails, as for a folder that does not
        // exist.
        int exitCode;
        QString out; // what standard output starts with; empty: nothing on it
        QString err; // a text standard error holds; empty: nothing on it
    };
    const QString usage = QStringLiteral("usage: quillmark [--folder DIR]");
    // Once run is recognised, its own usage is shown for help and for errors; the general one is
    // for cases where no subcommand was accepted.
    const QString runUsage = QStringLiteral("用法: quillmark run [--folder DIR] --key NAME.DA");
    // A subcommand counts only as the first argument, so --folder DIR status is refused as an
    // unknown subcommand, although status --folder DIR is accepted.
    const QList<Case> cases = {
        {{QStringLiteral("--help")}, 0, usage, QString()},
        {{QStringLiteral("-h")}, 0, usage, QString()},
        {{QStringLiteral("help")}, 0, usage, QString()},
        {{QStringLiteral("run"), QStringLiteral("--help")}, 0, runUsage, QString()},
        {{QStringLiteral("statuss")}, 2, QString(), QStringLiteral("未知的子命令：statuss\n") + usage},
        {{QStringLiteral("--bogus")}, 2, QString(), QStringLiteral("Unknown option 'bogus'.\n") + usage},
        {{QStringLiteral("--folder")},
         2,
         QString(),
         QStringLiteral("Missing value after '--folder'.\n") + usage},
        {{QStringLiteral("--folder"), folder.path(), QStringLiteral("status")},
         2,
         QString(),
         QStringLiteral("未知的子命令：status\n") + usage},
        {{QStringLiteral("run"), QStringLiteral("--bogus")},
         2,
         QString(),
         QStringLiteral("Unknown option 'bogus'.\n") + runUsage},
        {{QStringLiteral("run"), QStringLiteral("--mode"), QStringLiteral("up")},
         2,
         QString(),
         QStringLiteral("--mode 只能是 left 或 right\n") + runUsage},
        // The report paints, on the offscreen platform.
        {{QStringLiteral("report"), QStringLiteral("--folder"), folder.path()},
         2,
         QString(),
         QStringLiteral("用法: quillmark report [--folder DIR] [--only NAME[,NAME...]] --to FILE")},
        {{QStringLiteral("status"), QStringLiteral("--folder"), folder.file(QStringLiteral("nope"))},
         1,
         QString(),
         QStringLiteral("文件夹不存在：") + folder.file(QStringLiteral("nope"))},
        {{QStringLiteral("groups"), QStringLiteral("--folder"), folder.path(), QStringLiteral("--add"),
          QStringLiteral("单选"), QStringLiteral("1"), QStringLiteral("30")},
         0,
         QStringLiteral("单选 1 30\n"),
         QString()},
    };
    for (const Case &c : cases) {
        // Both output streams are checked in every case, so an error text that lands on standard
        // output fails as well.
        const ProgramRun run = RunQuillmarkWithoutDisplay(c.args);
        const std::string shown = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << '\n' << run.err.toStdString();
        // Empty needs its own branch: every text starts with an empty one, so startsWith() would
        // pass whatever was printed.
        if (c.out.isEmpty())
            EXPECT_TRUE(run.out.isEmpty()) << shown << '\n' << run.out.toStdString();
        else
            EXPECT_TRUE(run.out.startsWith(c.out)) << shown << '\n' << run.out.toStdString();
        // The error text may stand anywhere in standard error, so other lines before it do not
        // fail the case; the empty branch is needed for contains() for the same reason as above.
        if (c.err.isEmpty())
            EXPECT_TRUE(run.err.isEmpty()) << shown << '\n' << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.contains(c.err)) << shown << '\n' << run.err.toStdString();
    }

    // Kept out of the table because the number is matched by pattern: any two-part version such as
    // 3.12 passes, so a new release does not break the test, while a third part or a missing line
    // end does.
    const ProgramRun version = RunQuillmarkWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.err.isEmpty());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^quillmark \\d+\\.\\d+\\n$")).match(version.out).hasMatch())
        << version.out.toStdString();
}
