// A report's data pages are laid out only when a page is shown, written or printed. What a user sees
// and what the files hold stay the pages of the whole document, and what changes underneath an open
// report is told, never printed as blank or shifted rows.
#include "app/ReportFlow.h"
#include "output/ReportTemplate.h"
#include "output/ReportWriters.h"
#include "output/widgets/ReportPreview.h"

#include "LaidOutPages.h"
#include "RecordingDialogs.h"
#include "ReportFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// 150 cards over three score pages, 120 questions over four rate pages and three wrong-answer pages.
struct OnDemandReport : ::testing::Test {
    OnDemandReport() {
        program.createScores({QStringLiteral("选择")});
        program.addScore(QString(), QStringLiteral("平均分"), 50, {25}, 0);
        // Inserted out of exam-number order: the pages follow the exam numbers, not the rows.
        for (int i = 150; i >= 1; --i)
            program.addScore(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("学生%1").arg(i), i % 97, {double(i % 41)}, 151 - i);
        program.createItemStats();
        for (int q = 1; q <= 120; ++q)
            program.addQuestion(q, QStringLiteral("A"), q / 2.0, q % 9);
        program.setGroups({QStringLiteral("选择")});
        ReportTemplate reportTemplate;
        QString error;
        EXPECT_TRUE(ReportTemplate::loadDefault(&reportTemplate, &error));
        EXPECT_EQ(BuildLastRunReport(program.database, dialogs, reportTemplate, {}, &document, {{}, {}}),
                  ReportOutcome::Built);
    }

    // Runs `sql` through a connection of its own, as another program on the folder would.
    void execElsewhere(const QString &sql) {
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("elsewhere"));
            other.setDatabaseName(program.folder.file(QStringLiteral("DB.mdb")));
            ASSERT_TRUE(other.open());
            QSqlQuery query(other);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
    }

    RecordingDialogs dialogs;
    ResultsProgram program{dialogs};
    PreparedReport document;
};

QString PdfPageText(const QString &pdf, int page) {
    const QString number = QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                                                 QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

// The preview counts the pages the written PDF has; every page it shows holds, line by line, the texts
// poppler reads from that page of the file; find reaches the last page from the first.
TEST_F(OnDemandReport, ThePreviewShowsThePagesTheFileHolds) {
    const QString pdf = program.folder.file(QStringLiteral("r.pdf"));
    ASSERT_TRUE(WriteReportFile(document, pdf));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+10\\n")))) << info.toStdString();

    ReportPreview preview(document, dialogs);
    ASSERT_EQ(preview.document().pages.size(), 10u);
    for (int page : {0, 2, 3, 6, 7, 9}) {
        SCOPED_TRACE(page + 1);
        preview.showPage(page);
        const QString text = PdfPageText(pdf, page + 1);
        ASSERT_FALSE(preview.shownPage().items.empty());
        for (const PreparedItem &item : preview.shownPage().items) {
            if (!item.text.isEmpty() && !item.text.contains(QLatin1Char('\n')) &&
                !item.text.contains(QLatin1Char(' '))) {
                EXPECT_TRUE(text.contains(item.text)) << item.text.toStdString();
            }
        }
    }
    // The score pages in exam-number order (the average row's empty number first), 14 cells a row.
    EXPECT_EQ(PageTexts(document, 0).mid(15, 2), QStringList({QString(), QStringLiteral("平均分")}));
    EXPECT_EQ(PageTexts(document, 0).mid(29, 2),
              QStringList({QStringLiteral("K001"), QStringLiteral("学生1")}));
    EXPECT_EQ(PageTexts(document, 2).mid(15 + 46 * 14, 1), QStringList({QStringLiteral("K150")}));
    preview.showPage(0);
    ASSERT_TRUE(preview.findNext(QStringLiteral("120题 :")));
    EXPECT_EQ(preview.currentPage(), 9);
    ASSERT_TRUE(preview.findNext(QStringLiteral("K150")));
    EXPECT_EQ(preview.currentPage(), 2);
}

// The page files, the workbooks and the saved report are written a page at a time: the progress counts
// the pages up to their total, and a cancel writes nothing and keeps the earlier file; no temporary stays
// behind.
TEST_F(OnDemandReport, WritingTellsItsPagesAndACancelKeepsTheOldFile) {
    const QString pdf = program.folder.file(QStringLiteral("r.pdf"));
    program.folder.write(QStringLiteral("r.pdf"), "old report");
    for (const QString &name : {QStringLiteral("r.pdf"), QStringLiteral("r.html"), QStringLiteral("r.png"),
                                QStringLiteral("r.xls"), QStringLiteral("r.xlsx"), QStringLiteral("r.qmr")}) {
        SCOPED_TRACE(name.toStdString());
        QList<qint64> steps;
        QStringList written;
        QString error;
        const auto cancelAtFour = [&](qint64 done, qint64 total) {
            EXPECT_EQ(total, 10);
            steps.append(done);
            return done < 4;
        };
        EXPECT_FALSE(WriteReport(document, program.folder.file(name), &written, &error, cancelAtFour));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(steps, QList<qint64>({1, 2, 3, 4}));
        EXPECT_TRUE(written.isEmpty());
    }
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old report"));
    EXPECT_EQ(QDir(program.folder.path()).entryList({QStringLiteral("r*")}, QDir::Files),
              QStringList({QStringLiteral("r.pdf")}));

    QList<qint64> steps;
    QStringList written;
    QString error;
    ASSERT_TRUE(WriteReport(document, pdf, &written, &error, [&](qint64 done, qint64) {
        steps.append(done);
        return true;
    })) << error.toStdString();
    EXPECT_EQ(steps.size(), 10);
    EXPECT_EQ(steps.last(), 10);
}

// Results changed by another program after the report was built (a run started elsewhere on the
// folder) are told when the next page is laid out: the file is not written and the earlier one stays.
TEST_F(OnDemandReport, ResultsChangedElsewhereAreToldNotPrinted) {
    const QString pdf = program.folder.file(QStringLiteral("r.pdf"));
    program.folder.write(QStringLiteral("r.pdf"), "old report");
    execElsewhere(QStringLiteral("DELETE FROM CJK WHERE 考号 = 'K070'"));
    QStringList written;
    QString error;
    EXPECT_FALSE(WriteReport(document, pdf, &written, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("另一个程序改过了统计结果"))) << error.toStdString();
    EXPECT_TRUE(error.contains(pdf)) << error.toStdString();
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old report"));

    // The preview says so in an error box instead of showing the page.
    dialogs.clear();
    ReportPreview preview(document, dialogs);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(preview.shownPage().items.empty());
}
