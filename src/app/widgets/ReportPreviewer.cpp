#include "app/widgets/ReportPreviewer.h"

#include "app/OutputTargets.h"
#include "app/ReportFlow.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "output/widgets/ReportPreview.h"
#include "store/ProgramDatabase.h"

#include <memory>

ReportPreviewer::ReportPreviewer(Dialogs &dialogs) : m_dialogs(dialogs) {
    ReportTemplate::loadDefault(&m_template, &m_loadError);
}

void ReportPreviewer::previewReports(ProgramDatabase &database, QWidget *parent,
                                     const QList<AnalysisReport> &analysisReports) {
    if (!m_loadError.isEmpty()) {
        m_dialogs.showError(m_loadError);
        return;
    }
    ProtectedFiles protectedFiles;
    QString error;
    if (!LoadProtectedFiles(database, QString(), &protectedFiles, &error)) {
        m_dialogs.showWarning(error);
        return;
    }
    // The half second counts from here, the reads included; the dialog itself shows only once the
    // layout reports its pages, after every read that can fail, so an error box before a run has
    // nothing behind it.
    std::unique_ptr<JobProgress> job = m_dialogs.startProgress(QStringLiteral("正在生成报表…"), false);
    const LayoutProgress progress = [&](qint64 done, qint64 total) { job->advance(done, total); };
    PreparedReport document;
    const ReportOutcome outcome =
        BuildLastRunReport(database, m_dialogs, m_template, progress, &document, {analysisReports, {}});
    job.reset();
    if (outcome == ReportOutcome::Empty)
        m_dialogs.showInfo(kNoReportToPreview);
    if (outcome != ReportOutcome::Built)
        return;
    ReportPreview preview(std::move(document), m_dialogs, parent);
    preview.setFolder(database.folder());
    preview.setProtectedFiles(std::move(protectedFiles));
    preview.exec();
}
