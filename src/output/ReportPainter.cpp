#include "output/ReportPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

namespace {

// Cell texts start 2 px in from the left and top edges.
constexpr int kInset = 2;

QFont StyleFont(const ReportStyle &style, const QPaintDevice *device) {
    QFont font(style.fontFamily);
    // In px units: the painter's transform already scales px to the device.
    font.setPointSizeF(style.pointSize * 96.0 / (device ? device->logicalDpiY() : 96));
    font.setBold(style.bold);
    return font;
}

int WidestLine(const QFontMetrics &metrics, const QString &text) {
    if (!text.contains(QLatin1Char('\n')))
        return metrics.horizontalAdvance(text);
    int widest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

} // namespace

void PaintPage(QPainter &painter, const PreparedReport &document, int pageIndex, int highlighted) {
    const PreparedPage &page = document.pages.at(size_t(pageIndex));
    std::vector<QFont> fonts;
    for (const ReportStyle &style : document.styles)
        fonts.push_back(StyleFont(style, painter.device()));
    const QPen frame(Qt::black, 1.0);
    int currentStyle = -1;
    for (size_t i = 0; i < page.items.size(); ++i) {
        const PreparedItem &item = page.items[i];
        const ReportStyle &style = document.styles.at(size_t(item.style));
        if (int(i) == highlighted)
            painter.fillRect(item.rect, QColor(255, 230, 80));
        if (style.framed) {
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(item.rect));
        }
        if (item.text.isEmpty())
            continue;
        if (item.style != currentStyle) {
            painter.setFont(fonts.at(size_t(item.style)));
            currentStyle = item.style;
        }
        painter.setPen(Qt::black);
        const QRectF textRect = QRectF(item.rect).adjusted(kInset, kInset, 0, 0);
        // No wrapping: a text wider than its cell is cut at the frame, keeping its start readable.
        const bool tooWide = WidestLine(painter.fontMetrics(), item.text) > textRect.width();
        if (tooWide) {
            painter.save();
            painter.setClipRect(item.rect, Qt::IntersectClip);
        }
        painter.drawText(textRect,
                         (tooWide ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextDontClip,
                         item.text);
        if (tooWide)
            painter.restore();
    }
}

std::vector<int> FindOnPage(const PreparedReport &document, int pageIndex, const QString &text) {
    std::vector<int> found;
    if (text.isEmpty())
        return found;
    const PreparedPage &page = document.pages.at(size_t(pageIndex));
    for (size_t i = 0; i < page.items.size(); ++i) {
        if (page.items[i].text.contains(text, Qt::CaseInsensitive))
            found.push_back(int(i));
    }
    return found;
}
