#pragma once

#include <QByteArray>

class ProgramDatabase;

// The bytes of an empty database, written out as DB.mdb when the file is missing.
QByteArray EmptyDatabaseImage();

// Writes DB.mdb from the empty image when missing (an existing file is never touched, not even one
// another program creates at the same moment), connects, and ensures KHSet (with its default row,
// mode 0 and width 9, when it has to be created) and XMK. Every failure is shown to the user; false
// when anything failed.
bool InitDatabase(ProgramDatabase &dm);
