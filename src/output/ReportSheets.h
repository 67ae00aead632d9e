#pragma once

#include "common/WriteProgress.h"
#include "output/PreparedReport.h"
#include "output/xls/XlsRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A report's page as a worksheet, the same for every workbook format: the page's table becomes the
// sheet's cells, its footer the sheet's printed footer. A chart's shapes and labels are left out: a
// sheet holds the tables.

// A text printed as a plain decimal number ("54.58", "-3", "0.5", "66.67%"): its value and Excel's code
// for a format that shows it as printed ("0.00", "0.00%"; empty for General). A sign other than a
// leading "-", a leading zero ("0012", an exam number), a separator ("3/40", "1,000"), an exponent,
// spaces or more than 15 significant digits (more than a number cell keeps) make it a text.
struct PrintedNumber {
    double value = 0;
    QString format;
};
std::optional<PrintedNumber> ReadPrintedNumber(const QString &text);

struct ReportSheetCell {
    int row = 0;
    int column = 0;
    QString text; // never empty
    bool bold = false;
    std::optional<PrintedNumber> number; // the text read as a number, when it is one
};

struct ReportSheet {
    QString name; // "第1页", "第2页" ...
    // By row, then by column, one per cell: where two fall into one cell the later one on the page stands.
    std::vector<ReportSheetCell> cells;
    QList<int> widths; // per column, in characters of the digit "0"
    QString footer;    // Excel's "&L…&C…&R…", or empty
    // The footer's left, centre and right parts, for writers that leave out the empty ones.
    QStringList footerParts;
    // The paper, orientation and margins it prints on: the page's, with the page setup's.
    XlsPrintSetup print;
};

// Page `index` of the document, laid out as `page`, as a sheet.
ReportSheet PageSheet(const PreparedReport &document, const PreparedPage &page, int index);

// The document as an Excel workbook, one sheet per page: Excel 97–2003 (.xls) or, for a name ending in
// .xlsx, Excel 2007+. The pages are laid out and written one at a time, so that a district's report never
// has to be held whole; `progress` hears of the pages, and when it asks to stop nothing is written and
// `*error` stays empty. Replaces a file of that name only by a complete one; on failure `*error` names
// the file.
bool WriteReportSheets(const PreparedReport &document, const QString &path, QString *error,
                       const WriteProgress &progress = {});
