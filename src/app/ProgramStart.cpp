#include "app/ProgramStart.h"

#include "common/Dialogs.h"
#include "store/ProgramDatabase.h"

bool StartProgramDatabase(ProgramDatabase &database, Dialogs &dialogs) {
    QString error;
    ProgramDatabase::StartUpStep failed = ProgramDatabase::StartUpStep::DatabaseFile;
    if (database.startUp(&error, &failed))
        return true;
    if (failed == ProgramDatabase::StartUpStep::StartTables)
        dialogs.showWarning(error);
    else
        dialogs.showError(error);
    return false;
}
