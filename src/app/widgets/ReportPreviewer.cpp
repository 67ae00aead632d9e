#include "app/widgets/ReportPreviewer.h"

#include "app/ReportFlow.h"
#include "common/Dialogs.h"
#include "common/ProgressThrottle.h"
#include "output/widgets/ReportPreview.h"

#include <QCoreApplication>
#include <QProgressDialog>

ReportPreviewer::ReportPreviewer(Dialogs &dialogs) : m_dialogs(dialogs) {
    ReportTemplate::LoadDefault(&m_template, &m_loadError);
}

void ReportPreviewer::previewReports(ProgramDatabase &dm, QWidget *parent) {
    if (!m_loadError.isEmpty()) {
        m_dialogs.showError(m_loadError);
        return;
    }
    QProgressDialog progressWindow(QStringLiteral("正在生成报表..."), QString(), 0, 100, parent);
    progressWindow.setWindowTitle(QStringLiteral("报表"));
    progressWindow.setWindowModality(Qt::WindowModal);
    progressWindow.setMinimumDuration(300);
    ProgressThrottle throttle(40);
    throttle.restart();
    const LayoutProgress progress = [&](qint64 done, qint64 total) {
        if (!throttle.due(done, total))
            return;
        progressWindow.setValue(total > 0 ? int(done * 100 / total) : 100);
        QCoreApplication::processEvents();
    };
    PreparedReport document;
    const ReportOutcome outcome = BuildLastRunReport(dm, m_dialogs, m_template, progress, &document);
    progressWindow.reset();
    if (outcome != ReportOutcome::Built)
        return;
    ReportPreview preview(std::move(document), m_dialogs, parent);
    preview.exec();
}
