#pragma once

#include "settings/RosterSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ProgramDatabase;

inline const QString kRosterSheet = QStringLiteral("Sheet1");

// The types the roster import reads, as the open dialog offers them: all of them together first.
QString RosterFileFilter();

// Opens `path` with the reader its suffix (of any case) names (settings/RosterFormats). `*error`
// names the file when it is missing, of another type, or damaged.
std::unique_ptr<RosterBook> OpenRosterBook(const QString &path, QString *error);

// Replaces the whole roster with the rows `source` reads, in one transaction: on failure, the source's
// too, the previous roster stays as it was. `*count` gets the number of rows in XMK afterwards.
bool ReplaceRoster(ProgramDatabase &database, const RosterRowSource &source, int *count, QString *error);

// The sheet a roster is read from when the user names none: "Sheet1", else the only sheet; empty when
// there are several and none of them is Sheet1.
QString DefaultRosterSheet(const QStringList &sheetNames);
