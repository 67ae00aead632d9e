/*
 * Runs the statistics on a small exam, builds the score slips from the stored results and compares
 * them with the expected ones. ReadSlips turns laid-out pages back into slips from text and
 * position alone, so the checks cover what the pages show. Run has to come before Build, which
 * reads the tables the run stored. Other tests skip Run, drop tables or change data between the
 * steps, and check the message or that the slips stay the same.
 */
#include "app/SlipsFlow.h"

#include "app/NameCopyFlow.h"
#include "app/StatisticsRun.h"
#include "output/PageFooter.h"
#include "settings/GroupChanges.h"

#include "output/ReportWriters.h"

#include "Database.h"
#include "LaidOutPages.h"
#include "RecordingDialogs.h"
#include "SlipExam.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <map>

namespace {

// ReadSlips uses a label's index here to choose from its lists array, so both must keep the same
// order.
const QStringList kGridLabels = {QStringLiteral("题号"), QStringLiteral("作答"), QStringLiteral("答案"),
                                 QStringLiteral("得分")};

// The slips of a document read back from where their cells lie: each slip starts at its title; a row
// of cells is named by its first cell; the first row and the groups' rows are label and value side by side.
QList<ExpectedSlip> ReadSlips(const PreparedReport &document, QStringList *numbers = nullptr) {
    QList<ExpectedSlip> slips;
    for (const PreparedPage &page : LaidOutPages(document)) {
        // Cells are keyed by y, then x, so they are read top to bottom and left to right whatever
        // the order of the items. Items still have to follow their slip's title, and the
        // collection starts anew on each page, so a slip has to lie on one page.
        std::vector<std::map<int, std::map<int, QString>>> rowsOfSlips;
        for (const PreparedItem &item : page.items) {
            if (InBottomMargin(page, item))
                continue;
            if (item.text.endsWith(QStringLiteral("成绩单")))
                rowsOfSlips.emplace_back();
            else if (item.text.contains(QStringLiteral("未作答")))
                continue; // the legend beside the title
            else if (!rowsOfSlips.empty())
                rowsOfSlips.back()[item.rect.y()][item.rect.x()] = item.text;
        }
        for (const auto &rows : rowsOfSlips) {
            ExpectedSlip slip;
            QStringList gridNumbers;
            for (const auto &[y, cells] : rows) {
                QStringList texts;
                for (const auto &[x, text] : cells)
                    texts.append(text);
                const QString label = texts.takeFirst();
                const qsizetype grid = kGridLabels.indexOf(label);
                if (grid >= 0) {
                    // The cells are appended, so a slip whose grid is broken over several bands
                    // still gives one list: two answer rows are joined from top to bottom.
                    QStringList *lists[] = {&gridNumbers, &slip.answers, &slip.keys, &slip.marks};
                    *lists[grid] += texts;
                    continue;
                }
                texts.prepend(label);
                // Cells are taken in pairs, and a label outside infoLabels counts as a question
                // group. The group's name is dropped, so its score is checked by position alone.
                for (qsizetype i = 0; i + 1 < texts.size(); i += 2) {
                    const QString &name = texts[i];
                    const QString &value = texts[i + 1];
                    // Same order as infoLabels below, whose index selects the field.
                    QString *fields[] = {&slip.examNumber, &slip.name,      &slip.className,
                                         &slip.total,      &slip.classRank, &slip.rank};
                    const QStringList infoLabels = {"考号", "姓名", "班级", "成绩", "班级名次", "名次"};
                    if (infoLabels.contains(name))
                        *fields[infoLabels.indexOf(name)] = value;
                    else
                        slip.groupScores.append(value);
                }
            }
            // Each slip replaces the list, so the caller gets the question numbers of the last
            // slip.
            if (numbers)
                *numbers = gridNumbers;
            slips.append(slip);
        }
    }
    return slips;
}

class SlipsFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSlipExam(program.folder);
        // The groups cover questions 1 to 4 of six, so the group scores on a slip need not add up
        // to its total.
        ASSERT_TRUE(AddGroup(program.database, {kSlipGroups[0], 1, 2}, &error));
        ASSERT_TRUE(AddGroup(program.database, {kSlipGroups[1], 3, 4}, &error));
        AddSlipRoster(program.database);
        request.keyFile = kSlipKeyFile;
        request.cardFiles = kSlipCardFiles;
    }

    bool Run() { return RunStatistics(program.database, request, RunObserver(), nullptr, &error); }

    ReportOutcome Build(const QString &className = QString()) {
        // Starts from an empty document, so pages found after a refused build could only come from
        // that build.
        document = PreparedReport();
        return BuildSlips(program.database, dialogs, className, &document);
    }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    RunRequest request;
    QString error;
    PreparedReport document;
};

// Connects through Qt while it lives, as when Qt's SQLite driver runs on another SQLite library; set
// before the fixture's database starts.
struct ThroughQt {
    // The variable holds for the whole process, so the destructor removes it for the tests that
    // follow.
    ThroughQt() { qputenv("QUILLMARK_NO_SQLITE_HANDLE", "1"); }
    ~ThroughQt() { qunsetenv("QUILLMARK_NO_SQLITE_HANDLE"); }
};

// Base classes are constructed in the order listed. ThroughQt must stay first, so that the
// variable is set before SlipsFlowTest creates its program and is removed only after the program
// is gone.
class SlipsThroughQtTest : private ThroughQt, public SlipsFlowTest {};

} // namespace

TEST_F(SlipsFlowTest, EverySlipShowsItsCardAsStoredWithMarksThatAddUpToItsTotal) {
    ASSERT_TRUE(Run()) << error.toStdString();
    ASSERT_EQ(Build(), ReportOutcome::Built) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
    QStringList numbers;
    const QList<ExpectedSlip> slips = ReadSlips(document, &numbers);
    EXPECT_EQ(slips, ExpectedSlips());
    EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "5", "6"}));

    // Against the stored results: the total, rank and subtotals of CJK, the class and class rank of KSBJ.
    for (const ExpectedSlip &slip : slips) {
        const QList<QVariantList> stored =
            QueryRows(program.database,
                      QStringLiteral("select c.成绩, c.名次, c.选择, c.多选, k.班级, k.班级名次, c.姓名 "
                                     "from CJK c join KSBJ k using (ID) where c.考号 = '%1'")
                          .arg(slip.examNumber));
        // The row is read just below, so a number that is absent or stored twice has to stop the
        // test here.
        ASSERT_EQ(stored.size(), 1) << slip.examNumber.toStdString();
        const QVariantList &row = stored.first();
        EXPECT_EQ(slip.total.toDouble(), row[0].toDouble()) << slip.examNumber.toStdString();
        EXPECT_EQ(slip.rank.toInt(), row[1].toInt());
        EXPECT_EQ(slip.groupScores, QStringList({row[2].toString(), row[3].toString()}));
        EXPECT_EQ(slip.className, row[4].toString());
        EXPECT_EQ(slip.classRank.toInt(), row[5].toInt());
        EXPECT_EQ(slip.name, row[6].toString());
        double sum = 0;
        for (const QString &marks : slip.marks)
            sum += marks.toDouble();
        EXPECT_EQ(sum, slip.total.toDouble()) << slip.examNumber.toStdString();
    }
}

TEST_F(SlipsFlowTest, AKeyFileChangedAfterTheRunChangesNoSlip) {
    ASSERT_TRUE(Run()) << error.toStdString();
    // A build that read the key file again, and not the key stored by the run, would now show
    // other slips.
    program.folder.write(kSlipKeyFile, ChangedSlipKey());
    ASSERT_EQ(Build(), ReportOutcome::Built);
    EXPECT_EQ(ReadSlips(document), ExpectedSlips());
}

TEST_F(SlipsFlowTest, OneClassKeepsItsSlipsAndAnUnknownClassIsRefusedListingTheClasses) {
    ASSERT_TRUE(Run()) << error.toStdString();
    ASSERT_EQ(Build(QStringLiteral("Class10")), ReportOutcome::Built);
    // The first five expected slips are those of Class9; mid(5) leaves the rest, those of Class10.
    EXPECT_EQ(ReadSlips(document), ExpectedSlips().mid(5));

    QStringList classes;
    ASSERT_TRUE(ListSlipClasses(program.database, dialogs, &classes));
    // Plain text order would put Class10 before Class9.
    EXPECT_EQ(classes, QStringList({"Class9", "Class10"}));

    // Class1 is the beginning of Class10 and is still refused: a class name has to match whole.
    EXPECT_EQ(Build(QStringLiteral("Class1")), ReportOutcome::Failed);
    EXPECT_EQ(dialogs.texts(),
              QStringList({QStringLiteral("没有班级“Class1”。统计结果中的班级：Class9、Class10")}));
    EXPECT_TRUE(document.pages.empty());
}

TEST_F(SlipsFlowTest, ResultsWithoutTheStoredKeyOrTheClassesAskForANewRun) {
    const QStringList cases[] = {{"BZDA"}, {"KSBJ", "BJTJ", "FSD", "SJJC"}};
    for (const QStringList &dropped : cases) {
        // Each case runs the statistics again, which puts back the tables that the case before
        // dropped.
        ASSERT_TRUE(Run()) << error.toStdString();
        for (const QString &table : dropped)
            Exec(program.database, QStringLiteral("drop table %1").arg(table));
        dialogs.clear();
        EXPECT_EQ(Build(), ReportOutcome::Failed) << dropped.join(' ').toStdString();
        QStringList classes;
        EXPECT_FALSE(ListSlipClasses(program.database, dialogs, &classes));
        EXPECT_EQ(dialogs.texts(), QStringList({kSlipsNeedNewRun, kSlipsNeedNewRun}));
    }
}

TEST_F(SlipsFlowTest, BeforeAnyRunItSaysToRunFirst) {
    EXPECT_EQ(Build(), ReportOutcome::Failed);
    QStringList classes;
    EXPECT_FALSE(ListSlipClasses(program.database, dialogs, &classes));
    EXPECT_EQ(dialogs.texts(), QStringList({kNoResultsYet, kNoResultsYet}));
}

// The slips are planned, not held: each page reads its cards when it is laid out, so results changed by
// another program after the slips were built (a run started elsewhere on the folder) are told, never
// printed, and the earlier file stays.
TEST_F(SlipsFlowTest, PagesReadTheirCardsWhenLaidOutAndResultsChangedElsewhereAreTold) {
    ASSERT_TRUE(Run()) << error.toStdString();
    ASSERT_EQ(Build(), ReportOutcome::Built);
    ASSERT_EQ(document.pages.size(), 2u);
    for (const PreparedPage &page : document.pages)
        EXPECT_TRUE(page.items.empty() && page.shapes.empty());
    EXPECT_EQ(ReadSlips(document), ExpectedSlips());

    const QString pdf = program.folder.file(QStringLiteral("成绩单.pdf"));
    // An earlier file at the target shows whether the failed writing empties or replaces it.
    program.folder.write(QStringLiteral("成绩单.pdf"), "old slips");
    {
        // The block ends the life of the query and the connection object before removeDatabase,
        // because Qt wants no object still using a connection when it is removed.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("elsewhere"));
        other.setDatabaseName(program.folder.file(QStringLiteral("DB.mdb")));
        ASSERT_TRUE(other.open());
        QSqlQuery query(other);
        ASSERT_TRUE(query.exec(QStringLiteral("UPDATE CJK SET 成绩 = 0")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
    QStringList written;
    EXPECT_FALSE(WriteReport(document, pdf, &written, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("成绩单打开后，另一个程序改过了统计结果")))
        << error.toStdString();
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old slips"));
}

// Through Qt a statement's numbered parameter cannot be bound once for two places: every slip still reads
// its card and class.
TEST_F(SlipsThroughQtTest, EverySlipIsReadAsOnSqlitesOwnHandle) {
    // Makes sure the variable took effect; otherwise the test would pass on the usual handle and
    // show nothing new.
    ASSERT_TRUE(program.database.isThroughQt());
    ASSERT_TRUE(Run()) << error.toStdString();
    ASSERT_EQ(Build(), ReportOutcome::Built) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(ReadSlips(document), ExpectedSlips());
}
