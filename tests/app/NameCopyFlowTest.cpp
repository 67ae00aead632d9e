#include "app/NameCopyFlow.h"

#include "app/ExcelExportFlow.h"
#include "app/ReportFlow.h"
#include "app/SlipsFlow.h"
#include "output/ReportTemplate.h"
#include "settings/GroupChanges.h"

#include "Database.h"
#include "LaidOutPages.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "SlipExam.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <functional>

namespace {

// The slip exam scored, its roster copied into the results; each output is made by the flow that the
// window and the command line share, and read back as the texts it holds.
class NameCopyFlowTest : public ::testing::Test {
protected:
    struct Output {
        const char *what;
        std::function<QStringList(NameCopyFlowTest &, ProgramDatabase &)> texts;
        const char *note = nullptr;
    };
    const Output outputs[3] = {
        {"report", &NameCopyFlowTest::report},
        {"slips", &NameCopyFlowTest::slips},
        {"export", &NameCopyFlowTest::workbook, "没有写出 成绩分析 和 试卷分析"},
    };

    void SetUp() override {
        WriteSlipExam(program.folder);
        QString error;
        ASSERT_TRUE(AddGroup(program.database, {kSlipGroups[0], 1, 2}, &error));
        ASSERT_TRUE(AddGroup(program.database, {kSlipGroups[1], 3, 4}, &error));
        AddSlipRoster(program.database);
        ASSERT_TRUE(ScoreCards(program.database, kSlipKeyFile, kSlipCardFiles));
        ASSERT_TRUE(CopyNamesTellingTheUser(program.database, dialogs));
        ASSERT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error)) << error.toStdString();
    }

    // Replaces the roster as an import does, with 张三 renamed 张三丰 and the entry named `dropped` left out.
    static void importRoster(ProgramDatabase &database, const QString &dropped = QString()) {
        Exec(database, QStringLiteral("CREATE TEMP TABLE 新名单 AS SELECT 考号, 姓名 FROM XMK ORDER BY ID"));
        Exec(database, QStringLiteral("UPDATE 新名单 SET 姓名 = '张三丰' WHERE 姓名 = '张三'"));
        Exec(database, QStringLiteral("DELETE FROM 新名单 WHERE 姓名 = '%1'").arg(dropped));
        Exec(database, QStringLiteral("DELETE FROM XMK"));
        Exec(database, QStringLiteral("INSERT INTO XMK (考号, 姓名) SELECT 考号, 姓名 FROM 新名单"));
        Exec(database, QStringLiteral("DROP TABLE 新名单"));
    }

    // Every text of the output, or nothing when it failed.
    QStringList report(ProgramDatabase &database) {
        PreparedReport document;
        if (BuildLastRunReport(database, dialogs, reportTemplate, {}, &document, {{}, {}}) !=
            ReportOutcome::Built)
            return {};
        return DocumentTexts(document);
    }
    QStringList slips(ProgramDatabase &database) {
        PreparedReport document;
        if (BuildSlips(database, dialogs, QString(), &document) != ReportOutcome::Built)
            return {};
        return DocumentTexts(document);
    }
    QStringList workbook(ProgramDatabase &database) {
        const QString path = program.folder.file(QStringLiteral("成绩表.csv"));
        QFile::remove(path);
        if (RunExcelExport(database, dialogs, kSlipKeyFile, path, nullptr) != ExportOutcome::Written)
            return {};
        return QString::fromUtf8(FileBytes(path)).split(QRegularExpression(QStringLiteral("[,\r\n]")));
    }
    // Whether anything was shown beyond the note an output always gives (the CSV export's, that the
    // analyses' workbooks are left out).
    bool told(const Output &output) const {
        const QStringList texts = dialogs.texts();
        return !(texts.isEmpty() || (output.note && texts.size() == 1 &&
                                     texts.first().startsWith(QString::fromUtf8(output.note))));
    }
    static QStringList DocumentTexts(const PreparedReport &document) {
        QStringList texts;
        for (int page = 0; page < int(document.pages.size()); ++page) {
            for (const PreparedItem &item : LaidOutPage(document, page).items)
                texts.append(item.text);
        }
        return texts;
    }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    ReportTemplate reportTemplate;
};

} // namespace

// A roster imported after the names were copied decides every output's names: a changed name is the new
// one, and a card the roster no longer holds has none.
TEST_F(NameCopyFlowTest, EveryOutputNamesTheCardsByTheCurrentRoster) {
    for (const Output &output : outputs) {
        SCOPED_TRACE(output.what);
        Exec(program.database, QStringLiteral("DELETE FROM XMK"));
        AddSlipRoster(program.database);
        ASSERT_TRUE(CopyNamesTellingTheUser(program.database, dialogs));
        importRoster(program.database, QStringLiteral("李四"));
        dialogs.clear();

        const QStringList texts = output.texts(*this, program.database);
        EXPECT_TRUE(texts.contains(QStringLiteral("张三丰"))) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("王五"))) << texts.join(' ').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("张三"))) << texts.join(' ').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("李四"))) << texts.join(' ').toStdString();
        EXPECT_FALSE(told(output)) << dialogs.texts().join('\n').toStdString();
    }
}

// Results in a database that can only be read are shown, slipped and exported as long as their names are
// the roster's; when a name would have to change, each output says why it cannot, in words, and the
// database stays as it was.
TEST_F(NameCopyFlowTest, ReadOnlyResultsAreOutputWhileTheirNamesAreTheRosters) {
    ProgramDatabase readOnly(program.folder.path());
    readOnly.connection().setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QString error;
    ASSERT_TRUE(readOnly.connect(&error)) << error.toStdString();
    ASSERT_FALSE(QSqlQuery(readOnly.connection()).exec(QStringLiteral("CREATE TABLE probe (a)")));
    const QByteArray copied = FileBytes(program.database.databasePath());
    for (const Output &output : outputs) {
        SCOPED_TRACE(output.what);
        dialogs.clear();
        const QStringList texts = output.texts(*this, readOnly);
        EXPECT_TRUE(texts.contains(QStringLiteral("张三"))) << dialogs.texts().join('\n').toStdString();
        EXPECT_FALSE(told(output)) << dialogs.texts().join('\n').toStdString();
    }
    EXPECT_EQ(FileBytes(program.database.databasePath()), copied);

    importRoster(program.database);
    const QByteArray renamed = FileBytes(program.database.databasePath());
    for (const Output &output : outputs) {
        SCOPED_TRACE(output.what);
        dialogs.clear();
        EXPECT_TRUE(output.texts(*this, readOnly).isEmpty());
        ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(
            dialogs.texts().first().startsWith(QStringLiteral("成绩表中有 1 张答题卡的姓名与姓名库不一致")))
            << dialogs.texts().first().toStdString();
    }
    EXPECT_EQ(FileBytes(program.database.databasePath()), renamed);
}

// A preview that is open is not disturbed by another program making the same report: when no name
// changes, nothing is written, and the preview's pages still read.
TEST_F(NameCopyFlowTest, AnotherReportLeavesAnOpenPreviewReadable) {
    PreparedReport open;
    ASSERT_EQ(BuildLastRunReport(program.database, dialogs, reportTemplate, {}, &open, {{}, {}}),
              ReportOutcome::Built);
    ProgramDatabase other(program.folder.path());
    QString error;
    ASSERT_TRUE(other.connect(&error)) << error.toStdString();
    EXPECT_FALSE(report(other).isEmpty()) << dialogs.texts().join('\n').toStdString();
    PreparedPage page;
    EXPECT_TRUE(PageAt(open, 0, &page, &error)) << error.toStdString();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
}
