/*
 * Draws prepared pages straight onto a QPdfWriter, going round the given pages again until the
 * page count is reached; both `pages` and the document's styles must hold at least one entry.
 */
#include "PlainPdfLoop.h"

#include "output/CellText.h"

#include <QPainter>
#include <QPdfWriter>

void WritePlainPdf(const PreparedReport &document, const std::vector<PreparedPage> &pages, qint64 pageCount,
                   const QString &path) {
    QPdfWriter writer(path);
    writer.setPageLayout(pages.front().layout);
    QPainter painter(&writer);
    // Item rectangles count 96 units to the inch: at 1200 dots per inch the scale is 12.5, and a
    // width of 80 becomes 1000.
    const double scale = writer.resolution() / 96.0;
    painter.setFont(StyleFont(document.styles.front(), &writer));
    painter.setPen(QPen(Qt::black, scale));
    for (qint64 i = 0; i < pageCount; ++i) {
        const PreparedPage &page = pages[size_t(i % qint64(pages.size()))];
        if (i > 0) {
            // The layout is set before newPage() because it takes effect on the page started next.
            writer.setPageLayout(page.layout);
            writer.newPage();
        }
        for (const PreparedItem &item : page.items) {
            const QRectF cell(item.rect.x() * scale, item.rect.y() * scale, item.rect.width() * scale,
                              item.rect.height() * scale);
            if (document.styles.at(size_t(item.style)).framed)
                painter.drawRect(cell);
            if (!item.text.isEmpty())
                painter.drawText(cell, Qt::AlignCenter, item.text);
        }
    }
}
