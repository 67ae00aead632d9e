#pragma once

#include "exam/RosterRow.h"

#include <QList>
#include <QString>

#include <memory>

class ProgramDatabase;
struct WorkbookRecords;

// The version of the FreeXL library that reads the roster workbooks.
QString FreeXlVersion();

inline const QString kRosterSheet = QStringLiteral("Sheet1");

// What the user is told when the workbook at `path` has no sheet of that name.
QString MissingSheetText(const QString &path, const QString &sheet);

// An Excel 97–2003 workbook opened for the roster import; closed with the object.
class RosterWorkbook {
public:
    RosterWorkbook();
    ~RosterWorkbook();
    RosterWorkbook(const RosterWorkbook &) = delete;
    RosterWorkbook &operator=(const RosterWorkbook &) = delete;

    // `*error` names the file when it is missing, not a workbook, or damaged so that it cannot be read
    // to its end (then nothing of it is read, and a missing sheet is never reported for it).
    bool open(const QString &path, QString *error);
    bool hasSheet(const QString &name) const;
    // Every row of the sheet below its header row: column 1 the exam number, column 2 the name, both
    // trimmed; rows with either value empty are left out. Refuses a sheet with data rows but fewer than
    // two columns, a value longer than its column, a formula, error or logical cell in those columns,
    // and a sheet whose records break off or disagree with what FreeXL read, naming the row and column.
    // When the header of column 3 is "班级", that column is each row's class, under the same rules
    // (a row may leave it empty).
    bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error);

private:
    // The sheet's index, or -1.
    int sheetIndex(const QString &name) const;

    QString m_path;
    const void *m_handle = nullptr;
    // The workbook's records as read beside FreeXL, to find what FreeXL passes over in silence.
    std::unique_ptr<WorkbookRecords> m_records;
};

// Replaces the whole roster with `rows` in one transaction: on failure the previous roster stays as it
// was. `*count` gets the number of rows in XMK afterwards.
bool ReplaceRoster(ProgramDatabase &dm, const QList<RosterRow> &rows, int *count, QString *error);

// Reads the roster of `path` and replaces XMK with it, asking nothing and showing nothing.
bool ImportRosterFile(ProgramDatabase &dm, const QString &path, int *count, QString *error);
