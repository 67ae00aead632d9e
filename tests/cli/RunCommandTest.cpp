/*
 * Runs the quillmark program on exam folders and checks its exit code, its two output streams and
 * the tables it leaves in DB.mdb. Successful runs must put the result lines on standard output and
 * the progress on standard error. Failed runs must exit nonzero, name the cause on standard error
 * and leave the earlier tables as they were. Most tests share the sample exam of their fixture,
 * while the concurrent runs and the many-file run build folders of their own. ProgramDatabase
 * reads the tables directly, and startUp() has to succeed before a query.
 */
#include "store/sqlite/SqliteHandle.h"

#include "Database.h"
#include "SampleExam.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <vector>

namespace {

class RunCommandTest : public SampleExamCommandTest {};

} // namespace

TEST_F(RunCommandTest, GroupsAndARunOnTheSampleExam) {
    // The third group ends at question 0, which stands for the whole paper: the query on CJK below
    // expects its column to equal the total score on each of the 120 rows.
    for (const QStringList &group :
         {QStringList{"单选", "1", "30"}, {"多选", "31", "40"}, {"全卷", "1", "0"}}) {
        const ProgramRun added =
            quillmark(QStringList{QStringLiteral("groups"), QStringLiteral("--add")} + group);
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    }
    const ProgramRun listed = quillmark({QStringLiteral("groups"), QStringLiteral("--list")});
    EXPECT_EQ(listed.out, QStringLiteral("单选 1 30\n多选 31 40\n全卷 1 0\n"));

    const ProgramRun run = quillmark({QStringLiteral("run"), QStringLiteral("--key"),
                                      QStringLiteral("Exam.DA"), QStringLiteral("--all-cards")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines and no more: status and progress text must not leak into standard output.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0), QStringLiteral("统计完毕!"));
    // Only the start of the summary is compared, so the average itself is not pinned here.
    EXPECT_TRUE(out.at(1).startsWith(QStringLiteral("卡数 120，题数 40，平均分 ")))
        << out.at(1).toStdString();
    for (const char *status :
         {"正在创建成绩表...", "正在装载标准答案...", "正在生成成绩数据...", "正在计算正答率..."})
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(status))) << status;
    EXPECT_TRUE(run.err.contains(QStringLiteral("120 / 120")));

    // An SQLite comparison yields 1 or 0, so the sum counts the rows where both scores agree. A
    // null score would add nothing and make the sum fall below 120. The filter on 姓名 still has to
    // match all 120 rows, so no card may have got a name.
    EXPECT_EQ(rows(QStringLiteral("select count(*), sum(全卷 = 成绩) from CJK where 姓名 is null")),
              QList<QVariantList>({{120, 120}}));
    // One row for each of the 40 questions, however many cards were read.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ZdlTmp")), QList<QVariantList>({{40}}));
    // The run above named neither mode nor width, so these are the values a plain run leaves
    // behind.
    EXPECT_EQ(rows(QStringLiteral("select ModeIndex, Ws from KHSet")), QList<QVariantList>({{0, 9}}));
}

TEST_F(RunCommandTest, NamedCardsModeAndWidthAreStored) {
    const ProgramRun run =
        quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                   QStringLiteral("--mode"), QStringLiteral("right"), QStringLiteral("--width"),
                   QStringLiteral("4"), QStringLiteral("Class2.Txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Mode "right" is stored as 1, where the plain run in the test above stores 0.
    EXPECT_EQ(rows(QStringLiteral("select ModeIndex, Ws from KHSet")), QList<QVariantList>({{1, 4}}));
    // With width 4 the stored number is four characters long. It is compared as text, so the
    // leading zeros must survive.
    EXPECT_EQ(rows(QStringLiteral("select 考号 from CJK order by ID limit 1")),
              QList<QVariantList>({{"0059"}}));
}

TEST_F(RunCommandTest, AFailedRunKeepsThePreviousResults) {
    ASSERT_EQ(quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                         QStringLiteral("Class1.Txt")})
                  .exitCode,
              0);
    // The first file named is readable and the second is missing, so the run has to fail as a
    // whole although part of its input is good.
    const ProgramRun failed =
        quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                   QStringLiteral("Class1.Txt"), QStringLiteral("Nope.Txt")});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.isEmpty());
    EXPECT_TRUE(failed.err.contains(m_folder.file(QStringLiteral("Nope.Txt")))) << failed.err.toStdString();
    // This connection stays open to the end of the test, because the stored width is changed
    // through it further down.
    ProgramDatabase database(m_folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    EXPECT_EQ(QueryRows(database, QStringLiteral("select count(*) from CJK")), QList<QVariantList>({{59}}));

    const ProgramRun noKey = quillmark({QStringLiteral("run"), QStringLiteral("--all-cards")});
    EXPECT_NE(noKey.exitCode, 0);
    EXPECT_TRUE(noKey.err.contains(QStringLiteral("请选择答案文件!")));
    const ProgramRun badWidth =
        quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                   QStringLiteral("--width"), QStringLiteral("x"), QStringLiteral("--all-cards")});
    EXPECT_NE(badWidth.exitCode, 0);
    EXPECT_TRUE(badWidth.err.contains(QStringLiteral("考号位数“x”不是整数")));
    // A stored width that is no number, or no width at all, is refused in the same words.
    Exec(database, QStringLiteral("update KHSet set Ws = 'abc'"));
    // With no option the run falls back on the stored "abc". With 0 or -1 the option takes
    // precedence, so the message must name that number and not the stored text.
    for (const QStringList &width :
         {QStringList(), QStringList({"--width", "0"}), QStringList({"--width", "-1"})}) {
        const ProgramRun refused =
            quillmark(QStringList({"run", "--key", "Exam.DA"}) + width + QStringList({"--all-cards"}));
        EXPECT_EQ(refused.exitCode, 1) << width.join(' ').toStdString();
        // width.at(1) is reached only when the list is not empty, since the conditional evaluates
        // one branch.
        EXPECT_TRUE(refused.err.contains(width.isEmpty()
                                             ? QStringLiteral("考号位数“abc”不是整数")
                                             : QStringLiteral("考号位数 %1 太小").arg(width.at(1))))
            << refused.err.toStdString();
    }
}

TEST_F(RunCommandTest, AFailedRunKeepsTheStoredSetting) {
    // The sort orders make two snapshots comparable row by row. The setting comes first in the
    // list, which the check on before.at(0) relies on.
    const auto results = [this] {
        return QList<QList<QVariantList>>{rows(QStringLiteral("select ModeIndex, Ws from KHSet")),
                                          rows(QStringLiteral("select * from CJK order by ID")),
                                          rows(QStringLiteral("select * from ZdlTmp order by 题号"))};
    };
    // Mode 1 and width 4 differ from the 0 and 9 of a plain run, so a setting reset by the failed
    // run would show up as well as one overwritten by it.
    const ProgramRun run =
        quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                   QStringLiteral("--mode"), QStringLiteral("right"), QStringLiteral("--width"),
                   QStringLiteral("4"), QStringLiteral("Class2.Txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<QList<QVariantList>> before = results();
    ASSERT_EQ(before.at(0), QList<QVariantList>({{1, 4}}));

    // Left mode with width 19 cuts an exam number longer than the score table holds at the first card.
    const ProgramRun failed =
        quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                   QStringLiteral("--mode"), QStringLiteral("left"), QStringLiteral("--width"),
                   QStringLiteral("19"), QStringLiteral("Class1.Txt")});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.isEmpty());
    // The number quoted is 19 characters long, 13 digits and then the 6 letters ADCAEB that follow
    // them on the card, one more than the 18 allowed.
    EXPECT_TRUE(
        failed.err.contains(QStringLiteral("读卡文件 %1 第 1 行：考号“2023000010101ADCAEB”超过 18 个字符")
                                .arg(m_folder.file(QStringLiteral("Class1.Txt")))))
        << failed.err.toStdString();
    EXPECT_EQ(results(), before);
}

TEST_F(RunCommandTest, ARunThatFillsTheDiskLeavesAWholeDatabaseWithTheEarlierResults) {
    ASSERT_EQ(quillmark({QStringLiteral("run"), QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                         QStringLiteral("Class1.Txt")})
                  .exitCode,
              0);
    const auto results = [this] {
        return QList<QList<QVariantList>>{rows(QStringLiteral("select * from CJK order by ID")),
                                          rows(QStringLiteral("select * from ZdlTmp order by 题号"))};
    };
    const QList<QList<QVariantList>> before = results();
    // Enough cards that the database has to grow far beyond what the disk has left.
    m_folder.write(QStringLiteral("Many.Txt"),
                   FileBytes(m_folder.file(QStringLiteral("Class1.Txt"))).repeated(200));
    // The limit is the present size plus 64 KiB, so the existing file fits under it but the rows
    // of 200 copies of Class1.Txt do not.
    const qint64 room = QFileInfo(m_folder.file(QStringLiteral("DB.mdb"))).size() + 64 * 1024;

    const ProgramRun failed = RunQuillmarkWithFileSizeLimit(
        {QStringLiteral("run"), QStringLiteral("--folder"), m_folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("Many.Txt")},
        QString(), room, true);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("无法写入成绩表"))) << failed.err.toStdString();

    // No journal is needed to make sense of DB.mdb: the file alone holds the earlier results.
    EXPECT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("DB.mdb-journal"))))
        << failed.err.toStdString();
    // Opened only after the journal check, because SQLite rolls back and removes a leftover
    // journal when it next reads the database, which would hide it.
    ProgramDatabase database(m_folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    QString problem;
    EXPECT_TRUE(CheckDatabaseFile(database.connection(), &problem)) << problem.toStdString();
    database.disconnect();
    EXPECT_EQ(results(), before);
}

TEST_F(RunCommandTest, RunsStartedTogetherBothComplete) {
    // On a folder without DB.mdb both programs create it and its tables at the same moment.
    for (int round = 0; round < 4; ++round) {
        ProgramFolder fresh;
        fresh.write(QStringLiteral("Exam.DA"), FileBytes(m_folder.file(QStringLiteral("Exam.DA"))));
        fresh.write(QStringLiteral("Class1.Txt"),
                    FileBytes(m_folder.file(QStringLiteral("Class1.Txt"))).repeated(8));
        // Both programs are started before either is waited for. Waiting inside the first loop
        // would run them one after the other.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 2; ++i)
            runs.push_back(StartQuillmark({QStringLiteral("run"), QStringLiteral("--folder"), fresh.path(),
                                           QStringLiteral("--key"), QStringLiteral("Exam.DA"),
                                           QStringLiteral("--all-cards")}));
        for (const std::unique_ptr<QProcess> &run : runs) {
            ASSERT_TRUE(run->waitForFinished(120000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        }
        ProgramDatabase database(fresh.path());
        QString error;
        ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
        // One copy of Class1.Txt gives 59 cards. Eight copies give 8 * 59 - 7 = 465, because at
        // each of the 7 joins the last line of one copy and the first of the next become a single
        // line. A total of 930 would mean that both runs had added their rows.
        EXPECT_EQ(QueryRows(database, QStringLiteral("select count(*) from CJK")),
                  QList<QVariantList>({{8 * 58 + 1}}));
        EXPECT_EQ(QueryRows(database, QStringLiteral("select ModeIndex, Ws from KHSet")),
                  QList<QVariantList>({{0, 9}}));
    }
}

namespace {

// An exam of `files` card files of one card each, `questions` single-choice questions of 2 points, every
// answer right on the even cards and wrong on the odd ones.
void WriteOneCardFiles(const ProgramFolder &folder, int files, int questions) {
    // Fills the 14 positions before the answers. A card has as many there: "A", nine digits and
    // "0000".
    const QByteArray head(14, '-');
    const QByteArray answers(questions, 'A');
    // Fourteen zeros, one for each position of the head, so that the first ",2" lines up with the
    // first answer.
    QByteArray scores = "0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    QByteArray partial = scores;
    for (int q = 0; q < questions; ++q) {
        scores += ",2";
        partial += ",0";
    }
    QByteArray key;
    // Each pass writes four lines: answers, question types, scores and partial scores. Two passes
    // and the eight bare heads below make 16 lines.
    for (int paper = 0; paper < 2; ++paper)
        key += head + answers + "\r\n" + head + QByteArray(questions, 'S') + "\r\n" + scores + "\r\n" +
               partial + "\r\n";
    for (int line = 0; line < 8; ++line)
        key += head + "\r\n";
    folder.write(QStringLiteral("Exam.DA"), key);
    // Padding to five digits makes the order by name equal the order by number, which the checks
    // on the first and last class need. Starting at 100000000 keeps the exam numbers nine digits
    // long and distinct.
    for (int file = 0; file < files; ++file)
        folder.write(QStringLiteral("Card%1.Txt").arg(file, 5, 10, QLatin1Char('0')),
                     "A" + QByteArray::number(100000000 + file) + "0000" +
                         QByteArray(questions, file % 2 ? 'B' : 'A') + "\r\n");
}

} // namespace

// Every card file is a class of its own: a run of many one-card files must hold no rows or sums per class
// (BJTJ, FSD, BJXT), only the files' names. 10,000 files of 200 questions run in about 110 MB of address
// space; holding those rows took about 270 MB and the program was killed under this limit.
TEST(RunCommandManyFiles, OneCardFilesRunUnderAFixedMemoryLimit) {
    constexpr int kFiles = 10000;
    constexpr int kQuestions = 200;
    ProgramFolder folder;
    WriteOneCardFiles(folder, kFiles, kQuestions);
    const ProgramRun run = RunQuillmarkWithMemoryLimit(
        {QStringLiteral("run"), QStringLiteral("--folder"), folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--all-cards")},
        200 * 1000 * 1000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    ProgramDatabase database(folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    // SQLite counts characters from 1, so for Card00042.Txt the substring is 00042 and the class
    // must be Card00042. The sum reaches the row count only if each class matches its file.
    EXPECT_EQ(
        QueryRows(database, QStringLiteral("select count(*), sum(班级 = 'Card' || substr(文件, 5, 5)) from "
                                           "KSBJ")),
        QList<QVariantList>({{kFiles, kFiles}}));
    // Each class's figures and rates are its one card's; 全体 comes last.
    EXPECT_EQ(
        QueryRows(database, QStringLiteral("select count(*), sum(人数), min(平均分), max(平均分) from BJTJ "
                                           "where 班级 <> '全体'")),
        QList<QVariantList>({{kFiles, kFiles, 0.0, 400.0}}));
    // The highest rowid is the row added last. Half the cards score 200 * 2 = 400 and half score
    // 0, hence the average of 200.
    EXPECT_EQ(QueryRows(database,
                        QStringLiteral("select 班级, 人数, 平均分 from BJTJ order by rowid desc limit 1")),
              QList<QVariantList>({{QStringLiteral("全体"), kFiles, 200.0}}));
    // 10,000 classes of 200 questions give 2,000,000 rows. The 5,000 even cards have a rate of 100
    // on each question, so the sum is 100,000,000. Exactly 10,000 distinct classes also means that
    // 全体 has no rows here.
    EXPECT_EQ(
        QueryRows(database, QStringLiteral("select count(*), count(distinct 班级), sum(得分率) from BJXT")),
        QList<QVariantList>({{kFiles * kQuestions, kFiles, 100.0 * kQuestions * kFiles / 2}}));
    // Rows go in class by class and by question within a class, and card 0 is even, so its rates
    // are 100.
    EXPECT_EQ(
        QueryRows(database, QStringLiteral("select 班级, 题号, 得分率 from BJXT order by rowid limit 2")),
        QList<QVariantList>(
            {{QStringLiteral("Card00000"), 1, 100.0}, {QStringLiteral("Card00000"), 2, 100.0}}));
    EXPECT_EQ(QueryRows(database, QStringLiteral("select 班级 from BJXT order by rowid desc limit 1")),
              QList<QVariantList>({{QStringLiteral("Card09999")}}));
}
