#pragma once

#include <QByteArray>

class TDM;

// The bytes of an empty database, written out as DB.mdb when the file is missing.
QByteArray EmptyDatabaseImage();

// Ensures KHSet; when it has to be created it gets its one default row (mode 0, width 9).
bool EnsureExamNoSettingTable(TDM &dm);

// Writes DB.mdb from the empty image when missing (an existing file is never touched), connects,
// and ensures KHSet and XMK. Every failure is shown to the user; false when anything failed.
bool InitDatabase(TDM &dm);
