#pragma once

#include "output/PreparedReport.h"

#include <QString>

#include <vector>

// The floor a report's PDF is measured against: a plain QPdfWriter loop writing `pageCount` pages, page i
// drawing the cells of `pages[i % pages.size()]` (laid out already) as frames and texts in the document's
// first style at its fixed size, in device units.
void WritePlainPdf(const PreparedReport &document, const std::vector<PreparedPage> &pages, qint64 pageCount,
                   const QString &path);
