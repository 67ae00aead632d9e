#pragma once

#include "output/ReportEntries.h"
#include "output/ReportTemplate.h"

#include <QString>

class Dialogs;
class ProgramDatabase;
class QWidget;

inline const QString kNoReportToPreview = QStringLiteral("没有可预览的报表：成绩表为空，请先统计。");

// The main window's report component: the template, loaded once; each preview binds a copy of it.
class ReportPreviewer {
public:
    explicit ReportPreviewer(Dialogs &dialogs);

    // Builds the document of the last run and shows it in the preview. A long layout shows its progress;
    // an empty score table is told. The class analysis's pages follow, those of `analysisReports`.
    void previewReports(ProgramDatabase &database, QWidget *parent,
                        const QList<AnalysisReport> &analysisReports = AllAnalysisReports());

private:
    Dialogs &m_dialogs;
    ReportTemplate m_template;
    QString m_loadError;
};
