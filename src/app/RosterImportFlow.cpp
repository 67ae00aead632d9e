#include "app/RosterImportFlow.h"

#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/StringHelpers.h"
#include "settings/RosterImport.h"

RosterImportOutcome RunRosterImport(ProgramDatabase &dm, Dialogs &dialogs, const QString &path, int *count) {
    if (!dialogs.askConfirm(kRosterFormatQuestion))
        return RosterImportOutcome::Cancelled;
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = dialogs.chooseOpenFile(kRosterDialogTitle, kRosterDialogFilter);
        if (IsBlank(chosen))
            return RosterImportOutcome::Cancelled;
    }
    QString error;
    RosterWorkbook workbook;
    if (!workbook.open(chosen, &error)) {
        dialogs.showError(error);
        return RosterImportOutcome::Failed;
    }
    if (!dialogs.askConfirm(kRosterReplaceQuestion))
        return RosterImportOutcome::Cancelled;
    if (!workbook.hasSheet(kRosterSheet)) {
        dialogs.showWarning(MissingSheetText(chosen, kRosterSheet));
        dialogs.showInfo(kRosterNoSheet);
        return RosterImportOutcome::Failed;
    }

    BusyCursor busy(dialogs);
    QList<RosterRow> rows;
    int imported = 0;
    const bool done =
        workbook.readRoster(kRosterSheet, &rows, &error) && ReplaceRoster(dm, rows, &imported, &error);
    busy.end();
    if (!done) {
        dialogs.showInfo(kRosterBadStructure + QStringLiteral("\r\n") + error);
        return RosterImportOutcome::Failed;
    }
    dialogs.showInfo(kRosterImported + QString::number(imported));
    if (count)
        *count = imported;
    return RosterImportOutcome::Imported;
}
