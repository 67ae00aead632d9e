#pragma once

#include "output/ReportTemplate.h"

#include <QString>

class Dialogs;
class ProgramDatabase;
class QWidget;

// The main window's report component: the template, loaded once, which the preview command changes
// (the group columns) for the rest of the program run.
class ReportPreviewer {
public:
    explicit ReportPreviewer(Dialogs &dialogs);

    // Builds the document of the last run with a progress window and shows it in the preview.
    void previewReports(ProgramDatabase &dm, QWidget *parent);

private:
    Dialogs &m_dialogs;
    ReportTemplate m_template;
    QString m_loadError;
};
