#include "app/NameCopyFlow.h"

#include "common/Dialogs.h"
#include "output/NameCopy.h"
#include "store/ResultReads.h"

bool CopyNamesTellingTheUser(ProgramDatabase &database, Dialogs &dialogs) {
    // Before the first run the copy would fail on the missing table; say what to do instead.
    if (!HasScoreTable(database)) {
        dialogs.showError(kNoResultsYet);
        return false;
    }
    QString warning;
    QString error;
    if (!CopyNamesBeforeOutput(database, &warning, &error)) {
        dialogs.showWarning(error);
        return false;
    }
    if (!warning.isEmpty())
        dialogs.showWarning(warning);
    return true;
}
