#include "app/RunController.h"

#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/ProgressThrottle.h"
#include "store/ExamNoSetting.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"

#include <QCoreApplication>

RunController::RunController(Dialogs &dialogs, RunView &view) : m_dialogs(dialogs), m_view(view) {}

bool RunController::acceptChoices(RunRequest *request, const QString &widthText) {
    QString error;
    if (!CheckRunChoices(*request, &error)) {
        m_dialogs.showInfo(error);
        return false;
    }
    if (!ParseWidth(widthText, &request->width, &error)) {
        m_dialogs.showError(error);
        return false;
    }
    return true;
}

void RunController::run(ProgramDatabase &database, const RunRequest &request) {
    if (m_running)
        return;
    m_running = true;
    BusyCursor busy(m_dialogs);
    m_view.setCommandsEnabled(false);
    // Repaint every few tens of milliseconds, not per card, so that painting does not slow a long run.
    ProgressThrottle throttle(40);
    throttle.restart();
    RunObserver observer;
    observer.status = [this, &throttle](const QString &text) {
        m_view.showRunStep(text);
        m_view.showRunProgress(QString());
        QCoreApplication::processEvents();
        throttle.restart();
    };
    observer.progress = [this, &throttle](qint64 done, qint64 total) {
        if (!throttle.due(done, total))
            return;
        m_view.showRunProgress(total < 0 ? QString::number(done)
                                         : QStringLiteral("%1 / %2").arg(done).arg(total));
        QCoreApplication::processEvents();
    };
    RunSummary summary;
    QString error;
    const bool completed = RunStatistics(database, request, observer, &summary, &error);
    // A failed run leaves the previous results, so their summary stays true.
    if (completed) {
        m_summary = RunSummaryText(summary);
        m_summaryError.clear();
    }
    m_view.showRunSummary(m_summary, m_summaryError);
    m_view.setCommandsEnabled(true);
    busy.end();
    m_running = false;
    if (completed) {
        m_dialogs.showInfo(QStringLiteral("统计完毕!"));
        // The data checks never stop a run: what they found follows its result in one box.
        ShowDataChecks(m_dialogs, summary.checks);
    } else {
        m_dialogs.showError(error);
    }
}

void RunController::loadSummary(ProgramDatabase &database) {
    m_summary.clear();
    m_summaryError.clear();
    if (!database.isConnected())
        return;
    std::optional<StoredRunFigures> figures;
    QString error;
    if (!LoadRunFigures(database, &figures, &error)) {
        // Said in the window, not in a box: the commands that need the results tell the user what failed.
        m_summary = QStringLiteral("上次的统计结果读不出来，请重新统计");
        m_summaryError = error;
    } else if (figures) {
        RunSummary summary;
        summary.cards = figures->cards;
        summary.questions = figures->questions;
        summary.average = figures->average;
        m_summary = RunSummaryText(summary);
    }
}

void ShowDataChecks(Dialogs &dialogs, const DataCheckSummary &checks) {
    const QString text = DataCheckText(checks);
    if (!text.isEmpty())
        dialogs.showWarning(text);
}
