#pragma once

#include <QString>

class Dialogs;

// A saved report (.qmr) named on the command line, as a double click in the file manager starts the
// program: opened in the preview, which is then the program's window. `folder` is where the preview's
// dialogs start; its exam files (database, key and card files, roster) are not replaced by a save or an
// export. A file that cannot be read or is not a report saved by the program is told in the error box;
// false then.
bool PreviewSavedReport(const QString &path, const QString &folder, Dialogs &dialogs);
