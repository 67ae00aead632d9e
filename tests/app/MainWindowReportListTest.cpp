#include "app/widgets/MainWindow.h"

#include "output/ReportEntries.h"
#include "output/widgets/ReportPreview.h"

#include "ModalDialogs.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RunProgram.h"
#include "SampleExam.h"
#include "TemporarySettings.h"
#include "WindowFixture.h"

#include "LaidOutPages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

const QStringList kReports = {QStringLiteral("考试成绩表"),  QStringLiteral("正答率分析"),
                              QStringLiteral("试题错答表"),  QStringLiteral("班级成绩分析"),
                              QStringLiteral("分数段统计"),  QStringLiteral("数据检查"),
                              QStringLiteral("试卷质量分析")};

// Presses Space on the list's item `row`, as a keyboard user does after moving to it.
void PressSpaceOn(QListWidget *list, int row) {
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

// Presses 报表预览 and hands the preview it opens to `look`, then closes it.
void WithPreview(MainWindow &window, const std::function<void(ReportPreview &)> &look) {
    QObject *watch = WhenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreview *>(modal);
        if (!preview)
            return false;
        look(*preview);
        preview->accept();
        return true;
    });
    Child<QPushButton>(window, "previewButton")->click();
    delete watch;
}

// Presses 报表预览 and returns the title of every page the preview shows.
QStringList PreviewedTitles(MainWindow &window) {
    QStringList titles;
    WithPreview(window, [&](ReportPreview &preview) {
        for (const PreparedPage &page : LaidOutPages(preview.document()))
            titles.append(page.items.front().text.section(QLatin1Char('\n'), 0, 0).trimmed());
    });
    return titles;
}

// The preview's score table titles (after 考号, 姓名, 成绩, 名次), and its pages exported as `pdf`.
QStringList PreviewedColumnTitles(MainWindow &window, RecordingDialogs &dialogs, const QString &pdf) {
    QStringList titles;
    WithPreview(window, [&](ReportPreview &preview) {
        const std::vector<PreparedPage> pages = LaidOutPages(preview.document());
        for (size_t i = 5; i < 15; ++i)
            titles.append(pages.front().items.at(i).text);
        dialogs.answerFile(pdf);
        preview.findChild<QAction *>(QStringLiteral("Export"))->trigger();
    });
    return titles;
}

} // namespace

// The last run's three reports stay ticked whatever the user presses; the class analysis's can be
// unticked and ticked again from the keyboard, and the window started again shows the last choice.
TEST(MainWindowReportList, OnlyTheAnalysisReportsToggleAndTheChoiceIsRemembered) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    {
        StartedWindow started(folder.path(), dialogs);
        auto *list = Child<QListWidget>(started.window, "reportList");
        ASSERT_EQ(Items(list), kReports);
        EXPECT_TRUE(list->isEnabled());
        EXPECT_NE(list->focusPolicy() & Qt::TabFocus, 0);
        EXPECT_EQ(Checks(list), QList<Qt::CheckState>(7, Qt::Checked));
        EXPECT_EQ(started.window.chosenAnalysisReports(), AllAnalysisReports());

        for (int row = 0; row < 3; ++row) {
            PressSpaceOn(list, row);
            EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << row;
            EXPECT_FALSE(list->item(row)->flags() & Qt::ItemIsUserCheckable) << row;
        }
        PressSpaceOn(list, 4);
        PressSpaceOn(list, 5);
        PressSpaceOn(list, 5);
        EXPECT_EQ(Checks(list), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked,
                                                       Qt::Unchecked, Qt::Checked, Qt::Checked}));
        EXPECT_EQ(started.window.chosenAnalysisReports(),
                  QList<AnalysisReport>({AnalysisReport::ClassStats, AnalysisReport::DataChecks,
                                         AnalysisReport::PaperQuality}));
    }
    StartedWindow again(folder.path(), dialogs);
    auto *list = Child<QListWidget>(again.window, "reportList");
    EXPECT_EQ(Checks(list), QList<Qt::CheckState>({Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked,
                                                   Qt::Unchecked, Qt::Checked, Qt::Checked}));
    EXPECT_EQ(again.window.chosenAnalysisReports(),
              QList<AnalysisReport>(
                  {AnalysisReport::ClassStats, AnalysisReport::DataChecks, AnalysisReport::PaperQuality}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The preview holds the last run's three reports and the ticked ones of the class analysis: unticking
// 分数段统计 leaves its table and chart out.
TEST(MainWindowReportList, AnUntickedReportIsLeftOutOfThePreview) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ScoreAndAnalyzeSampleExam(folder);
    StartedWindow started(folder.path(), dialogs);
    const QStringList seed = {QStringLiteral("考试成绩表"),   QStringLiteral("考试成绩表"),
                              QStringLiteral("考试成绩表"),   QStringLiteral("正答率统计表"),
                              QStringLiteral("正答率统计表"), QStringLiteral("试题错答表")};
    const QStringList all = PreviewedTitles(started.window);
    // The band table and its chart share a page.
    const QStringList classPages = {QStringLiteral("班级成绩分析"), QStringLiteral("分数段统计"),
                                    QStringLiteral("数据检查")};
    EXPECT_EQ(all.mid(0, 9), seed + classPages);
    // The paper analysis's pages come last, each titled with its section.
    const QStringList paperPages = all.mid(9);
    EXPECT_GE(paperPages.size(), 5);
    for (const QString &title : paperPages)
        EXPECT_TRUE(title.startsWith(QStringLiteral("试卷质量分析（"))) << title.toStdString();
    PressSpaceOn(Child<QListWidget>(started.window, "reportList"), 4);
    EXPECT_EQ(PreviewedTitles(started.window),
              seed + QStringList({QStringLiteral("班级成绩分析"), QStringLiteral("数据检查")}) + paperPages);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Results from before the class analysis: the preview shows the last run's three reports, and one
// information message says why the ticked others are not there.
TEST(MainWindowReportList, ResultsFromBeforeTheAnalysisArePreviewedWithAMessage) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ScoreAndAnalyzeSampleExam(folder);
    DropClassAnalysisTables(folder);
    StartedWindow started(folder.path(), dialogs);
    PressSpaceOn(Child<QListWidget>(started.window, "reportList"), 3);
    EXPECT_EQ(PreviewedTitles(started.window).size(), 6);
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral(
                                   "统计结果中没有成绩分析（由较早的版本统计），"
                                   "未生成分数段统计、数据检查、试卷质量分析；重新统计后即可生成。")}));
}

// Exam A's groups head A's score table only: exam B, opened and run in the same window, shows exactly what
// the command line's report of B shows, its group columns as the template has them.
TEST(MainWindowReportList, AnotherExamsGroupsNeverHeadTheScoreTable) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder examA, examB, out;
    CopySampleExam(examA);
    ASSERT_NO_FATAL_FAILURE(RunQuillmarkStepsOn(examA, {{"groups", "--add", "单选题", "1", "30"},
                                                        {"groups", "--add", "多选题", "31", "40"},
                                                        kSampleRun,
                                                        {"analyze"}}));
    CopySampleExam(examB);

    StartedWindow started(examA.path(), dialogs);
    const QStringList titlesA =
        PreviewedColumnTitles(started.window, dialogs, out.file(QStringLiteral("A.pdf")));
    EXPECT_EQ(titlesA.mid(0, 3),
              QStringList({QStringLiteral("单选题"), QStringLiteral("多选题"), QStringLiteral("大题3")}));

    ASSERT_TRUE(started.window.openFolder(examB.path()));
    Child<QComboBox>(started.window, "keyFileBox")->setCurrentIndex(0);
    Child<QCheckBox>(started.window, "selectAllBox")->click();
    Child<QPushButton>(started.window, "runButton")->click();
    ASSERT_EQ(dialogs.texts().last(), QStringLiteral("统计完毕!"));

    const QString previewed = out.file(QStringLiteral("B.pdf"));
    QStringList templateTitles;
    for (int k = 1; k <= 10; ++k)
        templateTitles.append(QStringLiteral("大题%1").arg(k));
    EXPECT_EQ(PreviewedColumnTitles(started.window, dialogs, previewed), templateTitles);

    const QString printed = out.file(QStringLiteral("B-command.pdf"));
    const ProgramRun report = RunQuillmark({QStringLiteral("report"), QStringLiteral("--folder"),
                                            examB.path(), QStringLiteral("--to"), printed});
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    const auto lines = [](const QString &pdf) {
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\n'));
    };
    const QStringList commandLines = lines(printed);
    const QStringList previewedLines = lines(previewed);
    EXPECT_GT(commandLines.size(), 100);
    EXPECT_EQ(previewedLines.size(), commandLines.size());
    for (qsizetype i = 0; i < std::min(previewedLines.size(), commandLines.size()); ++i)
        ASSERT_EQ(previewedLines.at(i), commandLines.at(i)) << "line " << i + 1;
}

// The window's list and `report --only` come from one registry: the list shows every report in its
// order, the user ticks exactly those --only accepts, and --only refuses the others naming exactly those.
TEST(MainWindowReportList, TheListAndOnlyOfferTheRegisteredReports) {
    const TemporarySettings settings;
    RecordingDialogs dialogs;
    ProgramFolder folder;
    StartedWindow started(folder.path(), dialogs);
    auto *list = Child<QListWidget>(started.window, "reportList");
    QStringList captions;
    QStringList choosable;
    for (const ReportEntry &entry : ReportEntries()) {
        captions.append(entry.caption);
        if (entry.analysis) {
            choosable.append(entry.caption);
            EXPECT_NE(entry.append, nullptr) << entry.caption.toStdString();
            EXPECT_EQ(AnalysisReportByCaption(entry.caption), entry.analysis);
        }
    }
    ASSERT_EQ(Items(list), captions);
    EXPECT_EQ(captions, kReports);
    QStringList ticked;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->flags() & Qt::ItemIsUserCheckable)
            ticked.append(list->item(row)->text());
    }
    EXPECT_EQ(ticked, choosable);

    const QString listed = QStringLiteral("可选：") + choosable.join(QStringLiteral("、"));
    for (const ReportEntry &entry : ReportEntries()) {
        const ProgramRun run = RunQuillmark({QStringLiteral("report"), QStringLiteral("--only"),
                                             entry.caption, QStringLiteral("--to"), QStringLiteral("r.pdf")},
                                            folder.path());
        if (entry.analysis) {
            // Accepted: what stops it is the folder's missing results, not the name.
            EXPECT_FALSE(run.err.contains(QStringLiteral("--only"))) << run.err.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitCode, 2) << entry.caption.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--only 不认识的报表 \"%1\"；").arg(entry.caption) +
                                     listed + QLatin1Char('\n')))
            << run.err.toStdString();
    }
}
