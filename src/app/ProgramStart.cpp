/*
 * Starts the program database and picks the box for what went wrong, a warning box for the start
 * tables and an error box otherwise; a successful start may still show the SQL warning, once per
 * process.
 */
#include "app/ProgramStart.h"

#include "common/Dialogs.h"
#include "store/ProgramDatabase.h"

bool StartProgramDatabase(ProgramDatabase &database, Dialogs &dialogs) {
    QString error;
    ProgramDatabase::StartUpStep failed = ProgramDatabase::StartUpStep::DatabaseFile;
    if (database.startUp(&error, &failed)) {
        // Said once: every folder opened afterwards takes the same path.
        static bool warned = false;
        if (!database.sqlWarning().isEmpty() && !warned) {
            warned = true;
            dialogs.showWarning(database.sqlWarning());
        }
        return true;
    }
    if (failed == ProgramDatabase::StartUpStep::StartTables)
        dialogs.showWarning(error);
    else
        dialogs.showError(error);
    return false;
}
