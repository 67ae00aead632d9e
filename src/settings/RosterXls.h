#pragma once

#include "paper/RosterRow.h"
#include "settings/RosterSheet.h"

#include <QList>
#include <QString>

#include <memory>

struct WorkbookRecords;

// The version of the FreeXL library that reads the roster workbooks.
QString FreeXlVersion();

// An Excel 97–2003 workbook opened for the roster import; closed with the object.
class RosterWorkbook : public RosterBook {
public:
    RosterWorkbook();
    ~RosterWorkbook() override;
    RosterWorkbook(const RosterWorkbook &) = delete;
    RosterWorkbook &operator=(const RosterWorkbook &) = delete;

    // `*error` names the file when it is missing, not a workbook, or damaged so that it cannot be read
    // to its end (then nothing of it is read, and a missing sheet is never reported for it).
    bool open(const QString &path, QString *error);
    QStringList sheetNames() const override;
    // Refuses besides a sheet whose records break off or disagree with what FreeXL read, and a cell
    // FreeXL cannot read, naming the row and column.
    bool readRoster(const QString &sheet, const RosterRowSink &take, QString *error) override;

private:
    bool readFromRecords(const QString &sheet, int index, const RosterRowSink &take, QString *error);

    QString m_path;
    const void *m_handle = nullptr;
    // FreeXL could not open the workbook for its many shared texts: its values come from its records.
    bool m_valuesFromRecords = false;
    // The workbook's records as read beside FreeXL, to find what FreeXL passes over in silence.
    std::unique_ptr<WorkbookRecords> m_records;
};
