#include "app/SlipsFlow.h"

#include "Database.h"
#include "FolderCommands.h"
#include "SlipExam.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The slips of a PDF as poppler reads them back: each slip starts at its title line; a line is named by
// its first word; the first line and the groups' line are label and value side by side.
QList<ExpectedSlip> ReadPdfSlips(const QString &pdf) {
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList infoLabels = {"考号", "姓名", "班级", "成绩", "班级名次", "名次"};
    const QStringList gridLabels = {"题号", "作答", "答案", "得分"};
    QList<ExpectedSlip> slips;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // The title, with the legend beside it.
        if (words.contains(QStringLiteral("成绩单"))) {
            slips.append(ExpectedSlip());
            continue;
        }
        if (slips.isEmpty())
            continue;
        ExpectedSlip &slip = slips.last();
        const qsizetype grid = gridLabels.indexOf(words.first());
        if (grid > 0) {
            QStringList *lists[] = {nullptr, &slip.answers, &slip.keys, &slip.marks};
            *lists[grid] += words.mid(1);
        } else if (words.first() == infoLabels.first() || kSlipGroups.contains(words.first())) {
            for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
                QString *fields[] = {&slip.examNumber, &slip.name,      &slip.className,
                                     &slip.total,      &slip.classRank, &slip.rank};
                const qsizetype info = infoLabels.indexOf(words[i]);
                if (info >= 0)
                    *fields[info] = words[i + 1];
                else
                    slip.groupScores.append(words[i + 1]);
            }
        }
    }
    return slips;
}

// The slip exam with its groups, scored by the program, and the roster's names; the program runs in
// the exam folder, where the slips' relative names lead.
class SlipsCommandTest : public FolderCommandTest {
protected:
    void SetUp() override {
        m_workingFolder = m_folder.path();
        WriteSlipExam(m_folder);
        ASSERT_NO_FATAL_FAILURE(
            RunQuillmarkStepsOn(m_folder, {{"groups", "--add", kSlipGroups[0], "1", "2"},
                                           {"groups", "--add", kSlipGroups[1], "3", "4"},
                                           {"run", "--key", kSlipKeyFile, "--all-cards"}}));
        ProgramDatabase database(m_folder.path());
        QString error;
        ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
        AddSlipRoster(database);
    }
};

} // namespace

TEST_F(SlipsCommandTest, ThePdfShowsEveryCardAsStoredWithMarksThatAddUpToItsTotal) {
    const ProgramRun run = quillmark({"slips", "--to", "成绩单.pdf"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              QStringLiteral("成绩单共 2 页\n") + m_folder.file(QStringLiteral("成绩单.pdf")) + '\n');
    const QList<ExpectedSlip> slips = ReadPdfSlips(m_folder.file(QStringLiteral("成绩单.pdf")));
    EXPECT_EQ(slips, ExpectedSlips());

    // Totals, subtotals and ranks as CJK has them, classes and class ranks as KSBJ has them, in the order
    // of the class table, then the class rank, then the exam number.
    const QList<QVariantList> stored =
        rows(QStringLiteral("select c.考号, c.姓名, k.班级, c.成绩, k.班级名次, c.名次, c.选择, c.多选 "
                            "from CJK c join KSBJ k using (ID) join BJTJ b on b.班级 = k.班级 "
                            "order by b.rowid, k.班级名次, c.考号"));
    ASSERT_EQ(stored.size(), slips.size());
    for (qsizetype i = 0; i < slips.size(); ++i) {
        const ExpectedSlip &slip = slips[i];
        const QVariantList &row = stored[i];
        EXPECT_EQ(QStringList({slip.examNumber, slip.name, slip.className}),
                  QStringList({row[0].toString(), row[1].toString(), row[2].toString()}));
        EXPECT_EQ(slip.total.toDouble(), row[3].toDouble());
        EXPECT_EQ(slip.classRank.toInt(), row[4].toInt());
        EXPECT_EQ(slip.rank.toInt(), row[5].toInt());
        EXPECT_EQ(slip.groupScores.value(0).toDouble(), row[6].toDouble());
        EXPECT_EQ(slip.groupScores.value(1).toDouble(), row[7].toDouble());
        double sum = 0;
        for (const QString &marks : slip.marks)
            sum += marks.toDouble();
        EXPECT_EQ(sum, row[3].toDouble()) << slip.examNumber.toStdString();
    }
}

TEST_F(SlipsCommandTest, ClassKeepsOnlyThatClassAndAnUnknownClassIsRefused) {
    const ProgramRun one = quillmark({"slips", "--class", "Class10", "--to", "一班.pdf"});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(ReadPdfSlips(m_folder.file(QStringLiteral("一班.pdf"))), ExpectedSlips().mid(5));

    const ProgramRun unknown = quillmark({"slips", "--class", "Class1", "--to", "一班.pdf"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("没有班级“Class1”。统计结果中的班级：Class9、Class10\n")))
        << unknown.err.toStdString();
    // The file written before is left as it was.
    EXPECT_EQ(ReadPdfSlips(m_folder.file(QStringLiteral("一班.pdf"))), ExpectedSlips().mid(5));
}

TEST_F(SlipsCommandTest, ResultsWithoutTheStoredKeyAskForANewRunAndWriteNothing) {
    m_folder.write(QStringLiteral("旧.pdf"), "kept");
    ASSERT_NO_FATAL_FAILURE(exec(QStringLiteral("drop table BZDA")));
    const ProgramRun run = quillmark({"slips", "--to", "旧.pdf"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(kSlipsNeedNewRun)) << run.err.toStdString();
    EXPECT_EQ(FileBytes(m_folder.file(QStringLiteral("旧.pdf"))), "kept");

    const ProgramRun again = quillmark({"run", "--key", kSlipKeyFile, "--all-cards"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    ASSERT_EQ(quillmark({"slips", "--to", "旧.pdf"}).exitCode, 0);
    EXPECT_EQ(ReadPdfSlips(m_folder.file(QStringLiteral("旧.pdf"))), ExpectedSlips());
}

// The slips go through the same refusal as the report: a link to the database, a key, a card file or the
// roster's file is refused in every format, and the file stays a database holding the results.
TEST_F(SlipsCommandTest, ALinkToTheExamsOwnFilesIsRefusedAndTheDatabaseStays) {
    m_folder.makeFolder(QStringLiteral("out"));
    const QList<QVariantList> scores =
        rows(QStringLiteral("select ID, 考号, 成绩, 名次, 答案 from CJK order by ID"));
    const struct {
        QString to;
        QString link; // the file written, in out/
        QString protects;
    } cases[] = {
        {QStringLiteral("s.pdf"), QStringLiteral("s.pdf"), QStringLiteral("DB.mdb")},
        {QStringLiteral("s.xls"), QStringLiteral("s.xls"), QStringLiteral("DB.mdb")},
        {QStringLiteral("s.html"), QStringLiteral("s.html"), kSlipKeyFile},
        {QStringLiteral("s.qmr"), QStringLiteral("s.qmr"), QStringLiteral("DB.mdb-journal")},
        {QStringLiteral("s.jpg"), QStringLiteral("s_01.jpg"), QStringLiteral("DB.mdb")},
    };
    for (const auto &c : cases) {
        const QString link = m_folder.file(QStringLiteral("out/") + c.link);
        ASSERT_TRUE(QFile::link(m_folder.file(c.protects), link));
        const QByteArray before = FileBytes(m_folder.file(c.protects));
        const ProgramRun run = quillmark({"slips", "--to", QStringLiteral("out/") + c.to});
        EXPECT_EQ(run.exitCode, 1) << c.link.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("“%1”是指向 ").arg(c.link))) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (c.protects != QStringLiteral("DB.mdb")) {
            EXPECT_EQ(FileBytes(m_folder.file(c.protects)), before) << c.link.toStdString();
        }
        EXPECT_EQ(
            QDir(m_folder.file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList(c.link));
        QFile::remove(link);
    }
    EXPECT_TRUE(FileBytes(m_folder.file(QStringLiteral("DB.mdb"))).startsWith("SQLite format 3"));
    EXPECT_EQ(rows(QStringLiteral("select ID, 考号, 成绩, 名次, 答案 from CJK order by ID")), scores);
    EXPECT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("DB.mdb-journal"))));
}
