#include "app/ProgramStart.h"

#include "common/Dialogs.h"
#include "store/ProgramDatabase.h"

bool StartProgramDatabase(ProgramDatabase &dm, Dialogs &dialogs) {
    QString error;
    ProgramDatabase::StartUpStep failed = ProgramDatabase::StartUpStep::DatabaseFile;
    if (dm.startUp(&error, &failed))
        return true;
    if (failed == ProgramDatabase::StartUpStep::StartTables)
        dialogs.showWarning(error);
    else
        dialogs.showError(error);
    return false;
}
