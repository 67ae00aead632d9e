#pragma once

#include "output/PreparedReport.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

// Report pages built in code rather than from the template: a title band as the template's pages have,
// then a table of texts (the class analysis's tables, a paper analysis's item tables).

struct TitledTable {
    QString title;
    QStringList header;
    QList<QStringList> rows; // each as many texts as the header
    // Printed on one line under the title band, in place of the column titles, when there are no rows.
    QString emptyText;
    // Grey fills beneath the cells of `rows` (0 black … 255 white, -1 none), row by row; a row or cell
    // not listed has none.
    QList<QList<int>> fills = {};
    // Printed on one line under the last row (what a fill means), when there are rows.
    QString note = {};
};

// Where a table ended: its last page and the y below its last row, in px, for what follows on that page.
struct TableEnd {
    size_t page = 0;
    int bottom = 0;
};

// A4 with the template's margins.
QPageLayout ReportPageLayout(QPageLayout::Orientation orientation);

// Appends a page with the title band at its top; returns the y below the band.
int StartTitledPage(PreparedReport *document, const QPageLayout &layout, const QString &title);

// Appends the table's pages: on each the title band, the column titles and as many rows as fit. A column
// is as wide as its widest text. The pages are portrait when the table fits a portrait page's width,
// otherwise landscape; a table wider than that too gets its column titles on two lines, then narrower
// columns, whose texts are drawn smaller but whole.
TableEnd AppendTablePages(PreparedReport *document, const TitledTable &table);

// As AppendTablePages, but a table too wide for a landscape page is cut between whole columns into parts
// that fit it, each repeating the first `leadingColumns` columns and titled "title（1/3）" and so on.
TableEnd AppendWideTablePages(PreparedReport *document, const TitledTable &table, int leadingColumns);
