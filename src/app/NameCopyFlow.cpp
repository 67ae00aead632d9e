#include "app/NameCopyFlow.h"

#include "common/Dialogs.h"
#include "output/NameCopy.h"

bool CopyNamesTellingTheUser(ProgramDatabase &dm, Dialogs &dialogs) {
    QString warning;
    QString error;
    if (!CopyNamesBeforeOutput(dm, &warning, &error)) {
        dialogs.showWarning(error);
        return false;
    }
    if (!warning.isEmpty())
        dialogs.showWarning(warning);
    return true;
}
