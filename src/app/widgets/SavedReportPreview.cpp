/*
 * Loads the saved document, collects the exam files to protect and runs the preview modally; true
 * means the preview was shown and closed, whatever was done in it.
 */
#include "app/widgets/SavedReportPreview.h"

#include "app/OutputTargets.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "output/PreparedReportFile.h"
#include "output/widgets/ReportPreview.h"
#include "store/ProgramDatabase.h"

#include <QFileInfo>

bool PreviewSavedReport(const QString &path, const QString &folder, Dialogs &dialogs) {
    PreparedReport document;
    QString error;
    if (!LoadPreparedReport(path, &document, &error)) {
        dialogs.showError(error);
        return false;
    }
    // The database is not opened for a saved report: its files are protected by name alone.
    ProtectedFiles protectedFiles;
    // Just the file names are taken from this temporary ProgramDatabase, which is gone before the
    // preview runs.
    AddExamFolderFiles(folder, ProgramDatabase(folder).databaseFiles(), QString(), QString(),
                       &protectedFiles);
    ReportPreview preview(std::move(document), dialogs);
    preview.setFolder(folder);
    // Drops the last suffix alone: "term.1.qmr" gives "term.1".
    preview.setDocumentName(QFileInfo(path).completeBaseName());
    preview.setProtectedFiles(std::move(protectedFiles));
    preview.exec();
    return true;
}
