/*
 * Measures cell texts, picks how each is set and paints it. TextFitter::fit turns a text and its
 * room into a FittedText, which CellTextRect places and DrawCellText draws. The scale is a ratio
 * of measured widths, so it holds only when the painter uses the font and device the fitter was
 * built with.
 */
#include "output/CellText.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Pictures and layouts at 96 dpi: one pixel per px.
constexpr int kDotsPerMeter96Dpi = 3780;
// A line break is worth it only when it leaves the text markedly larger: a name reads best on one line.
constexpr double kBreakGain = 1.1;

QFontMetricsF Metrics(const QFont &font, const QPaintDevice *device) {
    if (device)
        return QFontMetricsF(font, device);
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.setDotsPerMeterX(kDotsPerMeter96Dpi);
    reference.setDotsPerMeterY(kDotsPerMeter96Dpi);
    return QFontMetricsF(font, &reference);
}

double WidestLine(const QFontMetricsF &metrics, const QString &text) {
    double widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The text broken once where its two lines are narrowest, or empty when it may not break.
QString BreakInTwo(const QFontMetricsF &metrics, const QString &text) {
    QString best;
    double bestWidth = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at).trimmed();
        // A boundary next to leading or trailing spaces leaves one half empty after trimming.
        if (first.isEmpty() || second.isEmpty())
            continue;
        const double width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = first + QLatin1Char('\n') + second;
            bestWidth = width;
        }
    }
    return best;
}

} // namespace

// The device turns points into pixels by its own dpi, and the factor cancels that: 10.5 pt at 600
// dpi becomes 1.68 pt, 14 px there as at 96 dpi.
QFont StyleFont(const ReportStyle &style, const QPaintDevice *device) {
    QFont font(style.fontFamily);
    // In px units: the painter's transform already scales px to the device.
    font.setPointSizeF(style.pointSize * 96.0 / (device ? device->logicalDpiY() : 96));
    font.setBold(style.bold);
    return font;
}

QSizeF CellTextSpace(const QRect &cell) {
    return QSizeF(cell.width() - 2 * kCellInset, cell.height() - 2 * kCellInset);
}

QRectF CellTextRect(const QRect &cell, const FittedText &fitted) {
    if (fitted.scale < 1)
        return QRectF(cell).adjusted(kCellInset, 0, -kCellInset, 0);
    return QRectF(cell).adjusted(kCellInset, kCellInset, 0, 0);
}

TextFitter::TextFitter(const QFont &font, const QPaintDevice *device) : m_metrics(Metrics(font, device)) {}

double TextFitter::width(const QString &text) const {
    return WidestLine(m_metrics, text);
}

QString TextFitter::breakInTwo(const QString &text) const {
    return BreakInTwo(m_metrics, text);
}

FittedText TextFitter::fit(const QString &text, const QSizeF &space) const {
    const double widest = width(text);
    // A cell without width keeps the full size, since a zero or negative scale could not be
    // divided by when drawing.
    if (widest <= space.width() || space.width() <= 0)
        return {text, 1};
    const FittedText oneLine{text, space.width() / widest};
    if (text.contains(QLatin1Char('\n')))
        return oneLine;
    const QString twoLines = BreakInTwo(m_metrics, text);
    if (twoLines.isEmpty())
        return oneLine;
    // For a text 200 px wide in a space of 100 by 40 with 16 px lines, one line scales to 0.5; two
    // lines of 100 reach 1 and win. With a height of 17 they reach only 0.53, below 0.5 * 1.1, and
    // one line stays.
    const double scale =
        std::min({1.0, space.width() / width(twoLines), space.height() / (2 * m_metrics.lineSpacing())});
    return scale > oneLine.scale * kBreakGain ? FittedText{twoLines, scale} : oneLine;
}

void DrawCellText(QPainter &painter, const QRect &cell, const FittedText &fitted) {
    const QRectF box = CellTextRect(cell, fitted);
    if (fitted.scale == 1) {
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, fitted.text);
        return;
    }
    painter.save();
    painter.translate(box.center());
    painter.scale(fitted.scale, fitted.scale);
    // Enlarged by the inverse of the scale, so that the box covers its original area once the
    // painter shrinks it.
    const QSizeF size = box.size() / fitted.scale;
    painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size),
                     Qt::AlignCenter | Qt::TextDontClip, fitted.text);
    painter.restore();
}
