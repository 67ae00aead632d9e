#pragma once

#include "output/PreparedReport.h"
#include "output/xls/XlsRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A report's page as a worksheet, the same for every workbook format: the page's table becomes the
// sheet's cells, its footer the sheet's printed footer. A chart's shapes and labels are left out: a
// sheet holds the tables.
struct ReportSheetCell {
    int row = 0;
    int column = 0;
    QString text; // never empty
    bool bold = false;
};

struct ReportSheet {
    QString name; // "第1页", "第2页" ...
    // In the page's order; where two fall into one cell the later one stands.
    std::vector<ReportSheetCell> cells;
    QList<int> widths; // per column, in characters of the digit "0"
    QString footer;    // Excel's "&L…&C…&R…", or empty
    // The footer's left, centre and right parts, for writers that leave out the empty ones.
    QStringList footerParts;
    // The paper, orientation and margins it prints on: the page's, with the page setup's.
    XlsPrintSetup print;
};

// Every page as a sheet, laid out in turn; false with `*error` when a page cannot be laid out.
bool ReportSheets(const PreparedReport &document, std::vector<ReportSheet> *sheets, QString *error);
