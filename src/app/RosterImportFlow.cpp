/*
 * Replaces the stored roster with a sheet of a workbook, asking the user at each decision. The
 * format question comes first, then the file, the consent to replace, and the sheet; the stored
 * roster is touched only after all of these are settled. The messages go through `dialogs`, and
 * the outcome tells the caller whether the import was done, cancelled, failed or lacks a sheet
 * name.
 */
#include "app/RosterImportFlow.h"

#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/StringHelpers.h"
#include "settings/RosterBook.h"
#include "settings/RosterSheet.h"
#include "store/ProgramDatabase.h"
#include "store/RosterOrigin.h"

QString RosterSheetQuestion(const QString &path) {
    return QStringLiteral("工作簿 %1 中没有名为 Sheet1 的工作表。请选择名单所在的工作表：").arg(path);
}

QString RosterSheetsFound(const QStringList &names) {
    return QStringLiteral("工作簿中的工作表：%1。").arg(names.join(QStringLiteral("、")));
}

RosterImportOutcome RunRosterImport(ProgramDatabase &database, Dialogs &dialogs, const RosterSource &source,
                                    int *count) {
    if (!dialogs.askConfirm(kRosterFormatQuestion))
        return RosterImportOutcome::Cancelled;
    QString chosen = source.path;
    if (chosen.isEmpty()) {
        chosen = dialogs.chooseOpenFile(kRosterDialogTitle, RosterFileFilter(), database.folder());
        if (IsBlank(chosen))
            return RosterImportOutcome::Cancelled;
    }
    QString error;
    // The workbook is opened before the user is asked to give up the old roster, so an unreadable
    // file ends here without that question.
    const std::unique_ptr<RosterBook> book = OpenRosterBook(chosen, &error);
    if (!book) {
        dialogs.showError(error);
        return RosterImportOutcome::Failed;
    }
    if (!dialogs.askConfirm(kRosterReplaceQuestion))
        return RosterImportOutcome::Cancelled;

    const QStringList names = book->sheetNames();
    // A sheet named by the caller wins over the default and is checked against the workbook below.
    QString sheet = source.sheet.isEmpty() ? DefaultRosterSheet(names) : source.sheet;
    if (sheet.isEmpty() && names.size() > 1) {
        // A caller that cannot ask gets the list of sheets and NeedsSheet, so it can be run again
        // with a name.
        if (!source.asksForSheet) {
            dialogs.showWarning(MissingSheetText(chosen, kRosterSheet) + QStringLiteral("\r\n") +
                                RosterSheetsFound(names));
            dialogs.showInfo(kRosterNoSheet);
            return RosterImportOutcome::NeedsSheet;
        }
        sheet = dialogs.chooseItem(kRosterSheetTitle, RosterSheetQuestion(chosen), names);
        if (sheet.isEmpty())
            return RosterImportOutcome::Cancelled;
    }
    // Also catches a workbook with a single sheet when no default was found: no choice is offered,
    // and the message names the expected sheet.
    if (sheet.isEmpty() || SheetIndex(names, sheet) < 0) {
        dialogs.showWarning(MissingSheetText(chosen, sheet.isEmpty() ? kRosterSheet : sheet));
        dialogs.showInfo(kRosterNoSheet);
        return RosterImportOutcome::Failed;
    }

    // The rows are written as they are read, in one transaction that commits only when the whole sheet
    // is read and written: this is where an import takes effect.
    BusyCursor busy(dialogs);
    int imported = 0;
    const bool done = ReplaceRoster(
        database,
        [&](const RosterRowSink &take, QString *failure) { return book->readRoster(sheet, take, failure); },
        &imported, &error);
    busy.end();
    if (!done) {
        dialogs.showInfo(kRosterBadStructure + QStringLiteral("\r\n") + error);
        return RosterImportOutcome::Failed;
    }
    // The roster's file is kept from being replaced by an output from now on.
    if (!SaveRosterOrigin(database, ResolvedPath(chosen), &error))
        dialogs.showWarning(error);
    dialogs.showInfo(kRosterImported + QString::number(imported));
    if (count)
        *count = imported;
    return RosterImportOutcome::Imported;
}
