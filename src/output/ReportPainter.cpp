#include "output/ReportPainter.h"

#include "output/CellText.h"

#include <QPainter>

namespace {

QColor Grey(int level) {
    return QColor(level, level, level);
}

QPen ShapePen(const PreparedShape &shape) {
    if (shape.penWidth <= 0)
        return Qt::NoPen;
    QPen pen(Grey(shape.penGrey), shape.penWidth);
    pen.setCapStyle(Qt::FlatCap);
    if (shape.dashed)
        pen.setDashPattern({kDashLength, kDashGap});
    return pen;
}

void PaintShape(QPainter &painter, const PreparedShape &shape) {
    if (shape.kind == PreparedShape::Kind::Line) {
        painter.setPen(ShapePen(shape));
        painter.drawLine(shape.line);
        return;
    }
    if (shape.kind == PreparedShape::Kind::Ellipse) {
        painter.setPen(ShapePen(shape));
        painter.setBrush(shape.fillGrey >= 0 ? QBrush(Grey(shape.fillGrey)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(shape.rect);
        painter.setBrush(Qt::NoBrush);
        return;
    }
    if (shape.fillGrey >= 0)
        painter.fillRect(shape.rect, Grey(shape.fillGrey));
    const std::vector<QLineF> hatching = HatchLines(shape.rect, shape.hatch);
    if (!hatching.empty()) {
        painter.setPen(QPen(Grey(HatchGrey(shape.fillGrey)), kHatchPenWidth));
        painter.drawLines(hatching.data(), int(hatching.size()));
    }
    if (shape.penWidth > 0) {
        painter.setPen(ShapePen(shape));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(shape.rect);
    }
}

// The 1 px frames of the framed cells. Under a scaled transform the PDF engine turns each thin
// rectangle into a filled outline, which costs most of the time and the size of a large report; drawn in
// the device's own units, in one call, the same lines land in the same places as plain strokes.
void PaintFrames(QPainter &painter, const PreparedReport &document, const PreparedPage &page) {
    const QTransform transform = painter.transform();
    const bool uniformScale = transform.type() <= QTransform::TxScale && transform.m11() == transform.m22();
    std::vector<QRectF> frames;
    for (const PreparedItem &item : page.items)
        if (document.styles.at(size_t(item.style)).framed)
            frames.push_back(uniformScale ? transform.mapRect(QRectF(item.rect)) : QRectF(item.rect));
    if (frames.empty())
        return;
    painter.save();
    if (uniformScale)
        painter.resetTransform();
    painter.setPen(QPen(Qt::black, uniformScale ? transform.m11() : 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(frames.data(), int(frames.size()));
    painter.restore();
}

} // namespace

void PaintPage(QPainter &painter, const PreparedReport &document, const PreparedPage &page, int highlighted) {
    std::vector<QFont> fonts;
    std::vector<TextFitter> fitters;
    for (const ReportStyle &style : document.styles) {
        fonts.push_back(StyleFont(style, painter.device()));
        fitters.emplace_back(fonts.back(), painter.device());
    }
    // Shapes lie beneath the texts: a count above a bar or a label on a grid line stays readable.
    for (const PreparedShape &shape : page.shapes)
        PaintShape(painter, shape);
    // Highlights first, then every frame: a highlighted cell never covers its neighbours' edges.
    if (highlighted >= 0 && size_t(highlighted) < page.items.size())
        painter.fillRect(page.items[size_t(highlighted)].rect, QColor(255, 230, 80));
    PaintFrames(painter, document, page);
    int currentStyle = -1;
    painter.setPen(Qt::black);
    for (const PreparedItem &item : page.items) {
        if (item.text.isEmpty())
            continue;
        if (item.style != currentStyle) {
            painter.setFont(fonts.at(size_t(item.style)));
            currentStyle = item.style;
        }
        // A text wider than its cell is drawn smaller, never cut: a name or a score must be read whole.
        DrawCellText(painter, item.rect,
                     fitters.at(size_t(item.style)).fit(item.text, CellTextSpace(item.rect)));
    }
}

void PlacePainter(QPainter &painter, const PagePlacement &placement) {
    painter.translate(ContentPxRect(placement.layout).topLeft());
    painter.scale(placement.scale, placement.scale);
}

std::vector<int> FindOnPage(const PreparedPage &page, const QString &text) {
    std::vector<int> found;
    if (text.isEmpty())
        return found;
    for (size_t i = 0; i < page.items.size(); ++i) {
        if (page.items[i].text.contains(text, Qt::CaseInsensitive))
            found.push_back(int(i));
    }
    return found;
}
