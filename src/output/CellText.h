#pragma once

#include "output/ReportStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

// Cell texts keep 2 px from the frame.
inline constexpr int kCellInset = 2;

// A style's font in px units for painting on `device` (none: 96 dpi): the painter's transform scales px
// to the device.
QFont StyleFont(const ReportStyle &style, const QPaintDevice *device);

// The room a cell leaves its text, in px.
QSizeF CellTextSpace(const QRect &cell);

// How a cell's text is set: whole, at the style's size where it fits, otherwise smaller.
struct FittedText {
    QString text;     // the text, with a line break where two lines leave it larger than one
    double scale = 1; // of the style's size
};

// Where a fitted text is centred: a text at full size 2 px below the top and right of the left edge, as
// the reports have always been drawn; a smaller one in the middle of the frame.
QRectF CellTextRect(const QRect &cell, const FittedText &fitted);

// Fits texts of one font into their cells, measured as they will be painted. A smaller text is the
// full-size text drawn scaled, so its width shrinks exactly with the scale (a font's own sizes step by
// whole pixels).
class TextFitter {
public:
    // With no device, texts are measured at 96 dpi, as a page is laid out.
    TextFitter(const QFont &font, const QPaintDevice *device);

    // The text at full size when it fits `space`; otherwise one line shrunk to the width, or, when that
    // leaves it markedly larger, two lines broken where lines may break (between Chinese characters, at
    // spaces, never inside a number) and shrunk to the width and height.
    FittedText fit(const QString &text, const QSizeF &space) const;
    // The advance of the widest line of `text`, in px.
    double width(const QString &text) const;
    // The height of one line, in px.
    double lineHeight() const { return m_metrics.lineSpacing(); }
    // `text` broken once where its two lines are narrowest (where lines may break), or empty.
    QString breakInTwo(const QString &text) const;

private:
    QFontMetricsF m_metrics;
};

// Draws a fitted text in its cell with the style's full-size font set on the painter.
void DrawCellText(QPainter &painter, const QRect &cell, const FittedText &fitted);
