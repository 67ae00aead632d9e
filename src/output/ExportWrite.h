#pragma once

#include "common/WriteProgress.h"
#include "output/WorkbookWriter.h"
#include "store/ResultReads.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

// One source of a workbook: its open rows and the captions of its columns, or rows read beforehand.
struct ExportSource {
    CellCursor rows;
    QStringList captions;
    bool hasRow = false; // the first row has been read already
    qint64 rowCount = 0; // for the progress
    bool held = false;   // the rows are `heldRows`, not `rows`
    QList<QList<QVariant>> heldRows;
};

// Takes the captions (unless given) and reads the first row of rows just opened.
bool ReadFirstRow(ExportSource *source, QString *error);
// Rows read beforehand, with their captions.
void Hold(ExportSource *source, const QStringList &captions, QList<QList<QVariant>> rows);

// One table of a workbook written: its sheet's name (empty for the one table of "Sheet 1", …), its
// records and the sheets they took.
struct WrittenTable {
    QString sheet;
    qint64 records = 0;
    int sheets = 0;
};

struct WrittenWorkbook {
    QString path;
    std::vector<WrittenTable> tables;
};

// A workbook to write: its path and its tables, each with the name of its sheet (empty for a workbook of
// one table on "Sheet 1", …).
struct PlannedWorkbook {
    QString path;
    std::vector<std::pair<QString, ExportSource *>> tables;
};

// Writes every workbook to a temporary beside its target and only then gives them their names, so a
// failure in any of them, or a cancel, leaves every file of those names as it was and no temporary. A
// table too big for a sheet of `format` is refused before any file is made.
bool WriteWorkbooks(const std::vector<PlannedWorkbook> &workbooks, WorkbookFormat format,
                    const WriteProgress &progress, bool *cancelled, std::vector<WrittenWorkbook> *written,
                    QString *error);
