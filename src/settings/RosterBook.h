#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

inline const QString kRosterSheet = QStringLiteral("Sheet1");

// A roster file opened for the import, whatever its format: a workbook's sheets, or the one table of a
// CSV file (named after the file).
class RosterBook {
public:
    virtual ~RosterBook() = default;
    // The names of its sheets, in the workbook's order.
    virtual QStringList sheetNames() const = 0;
    // The rows of the sheet named `sheet` (compared without regard to case), by the rules of
    // ReadRosterRows; a missing sheet gets MissingSheetText.
    virtual bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) = 0;
};

// The types the roster import reads, .xls first, as the open dialog offers them.
QString RosterFileFilter();

// Opens `path` with the reader its suffix (of any case) names: .xls, .xlsx, .ods or .csv. `*error`
// names the file when it is missing, of another type, or damaged.
std::unique_ptr<RosterBook> OpenRosterBook(const QString &path, QString *error);

// The sheet a roster is read from when the user names none: "Sheet1", else the only sheet; empty when
// there are several and none of them is Sheet1.
QString DefaultRosterSheet(const QStringList &sheetNames);
