#pragma once

#include <QString>

class AtomicFile;
struct lxw_workbook;
struct lxw_format;

// libxlsxwriter writes the file itself, by name: into the temporary of `file`, whose descriptor stays
// open so that AtomicFile syncs and renames what was written. Its own temporary files wait in the
// target's folder, not in /tmp, which may be memory or too small. Null with the reason on failure.
lxw_workbook *NewXlsxBook(AtomicFile &file, bool constantMemory, bool zip64, QString *reason);

// The workbooks' font, as in the .xls ones: 宋体 12 pt, plain or bold.
lxw_format *AddXlsxFont(lxw_workbook *book, bool bold);

// Writes the file and frees `book`, whatever the result; false with the reason, the system's (a full
// disk) before the library's.
bool CloseXlsxBook(lxw_workbook *book, QString *reason);
