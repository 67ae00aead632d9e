#pragma once

#include "output/PreparedReport.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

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
    // Printed on one line between the title and the column titles on every page (what the figures used).
    QString lead = {};
    // Each row as tall as this many lines of text, for cells that hold two figures one above the other.
    int rowLines = 1;
    // On landscape pages even when it would fit a portrait page.
    bool landscape = false;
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
// With `after`, a table that fits whole below what ends there (on the document's last page, as wide as
// it) goes there, its title a caption over it, so that short tables do not take a page each.
TableEnd AppendTablePages(PreparedReport *document, const TitledTable &table,
                          std::optional<TableEnd> after = std::nullopt);

// As AppendTablePages, but a table too wide for a landscape page is cut between whole columns into parts
// that fit it, each repeating the first `leadingColumns` columns and titled "title（1/3）" and so on; each
// part goes below the one before when it fits there.
TableEnd AppendWideTablePages(PreparedReport *document, const TitledTable &table, int leadingColumns,
                              std::optional<TableEnd> after = std::nullopt);

// The orientation of the pages AppendWideTablePages gives the table.
QPageLayout::Orientation WideTableOrientation(const TitledTable &table);

// True when `height` px more fit below what ends at `after`, a caption and the gap above it included, on
// the document's last page.
bool FitsBelow(const PreparedReport &document, const std::optional<TableEnd> &after, int height);
