#include "output/ReportLayout.h"

#include "output/ReportTemplate.h"

#include <QRegularExpression>

QRectF PagePxRect(const QPageLayout &layout) {
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    return QRectF(0, 0, size.width() * kPxPerMm, size.height() * kPxPerMm);
}

QRectF ContentPxRect(const QPageLayout &layout) {
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    return QRectF(paint.x() * kPxPerMm, paint.y() * kPxPerMm, paint.width() * kPxPerMm,
                  paint.height() * kPxPerMm);
}

namespace {

const QRegularExpression &FieldExpression() {
    static const QRegularExpression field(QStringLiteral(R"re(\[(\w+)\."(.*?)"\])re"));
    return field;
}

// A cell's text cut into literal pieces and field references, resolved once against its snapshot.
struct Piece {
    QString literal;
    int column = -1; // -1: literal; -2: a field the snapshot does not have (prints empty)
};

struct CompiledCell {
    const ReportCell *cell = nullptr;
    std::vector<Piece> pieces;
    bool hasFields = false;
};

CompiledCell Compile(const ReportCell &cell, const ReportData &data) {
    const QRegularExpression &field = FieldExpression();
    CompiledCell compiled;
    compiled.cell = &cell;
    qsizetype at = 0;
    for (auto it = field.globalMatch(cell.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > at)
            compiled.pieces.push_back({cell.text.mid(at, match.capturedStart() - at), -1});
        const auto snapshot = data.constFind(match.captured(1));
        const int column = snapshot == data.cend() ? -1 : snapshot->ColumnIndex(match.captured(2));
        compiled.pieces.push_back({QString(), column < 0 ? -2 : column});
        compiled.hasFields = true;
        at = match.capturedEnd();
    }
    if (at < cell.text.size())
        compiled.pieces.push_back({cell.text.mid(at), -1});
    return compiled;
}

QString Evaluate(const CompiledCell &compiled, const DataSnapshot *snapshot, const QVariantList *row) {
    if (!compiled.hasFields)
        return compiled.cell->text;
    QString text;
    for (const Piece &piece : compiled.pieces) {
        if (piece.column == -1)
            text += piece.literal;
        else if (piece.column >= 0 && row)
            text += PlainText(row->at(piece.column), snapshot->numeric.at(piece.column));
    }
    if (compiled.cell->zeroAsBlank && text == QLatin1String("0"))
        return QString();
    return text;
}

struct CompiledBand {
    const ReportBand *band = nullptr;
    std::vector<CompiledCell> cells;
};

class PageBuilder {
public:
    PageBuilder(const ReportPage &page, PreparedReport *document)
        : m_page(page), m_document(document), m_contentHeight(ContentPxRect(page.layout).height()) {}

    void startPage() {
        m_document->pages.push_back({m_page.layout, {}});
        m_y = 0;
    }
    bool fits(int height) const { return m_y + height <= m_contentHeight + 1e-6; }
    void place(const CompiledBand &band, const DataSnapshot *snapshot, const QVariantList *row) {
        std::vector<PreparedItem> &items = m_document->pages.back().items;
        for (const CompiledCell &cell : band.cells) {
            const ReportCell &source = *cell.cell;
            items.push_back({QRect(source.x, m_y + source.y, source.width, source.height),
                             Evaluate(cell, snapshot, row), source.style});
        }
        m_y += band.band->height;
    }

private:
    const ReportPage &m_page;
    PreparedReport *m_document;
    double m_contentHeight;
    int m_y = 0;
};

} // namespace

QStringList CellFieldNames(const QString &text, const QString &link) {
    QStringList names;
    for (auto it = FieldExpression().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) == link)
            names.append(match.captured(2));
    }
    return names;
}

QStringList FieldNames(const ReportTemplate &reportTemplate, const QString &link) {
    QStringList names;
    for (const ReportPage &page : reportTemplate.pages()) {
        for (const ReportBand &band : page.bands) {
            for (const ReportCell &cell : band.cells) {
                for (const QString &name : CellFieldNames(cell.text, link)) {
                    if (!names.contains(name))
                        names.append(name);
                }
            }
        }
    }
    return names;
}

bool PrepareReport(const ReportTemplate &reportTemplate, const ReportData &data,
                   const LayoutProgress &progress, PreparedReport *document, QString *error) {
    PreparedReport built;
    // The document keeps the template's styles, so a cell's style index is its item's too.
    built.styles = reportTemplate.styles();

    qint64 total = 0;
    for (const ReportPage &page : reportTemplate.pages()) {
        for (const ReportBand &band : page.bands) {
            if (band.kind != BandKind::Data)
                continue;
            const auto snapshot = data.constFind(band.dataLink);
            if (snapshot == data.cend()) {
                *error =
                    QStringLiteral("报表 %1 的数据 %2 未能打开，报表未生成。").arg(page.name, band.dataLink);
                return false;
            }
            total += snapshot->rows.size();
        }
    }

    qint64 done = 0;
    for (const ReportPage &page : reportTemplate.pages()) {
        std::vector<CompiledBand> titles, columnTitles, dataBands;
        for (const ReportBand &band : page.bands) {
            CompiledBand compiled{&band, {}};
            for (const ReportCell &cell : band.cells)
                compiled.cells.push_back(Compile(cell, data));
            (band.kind == BandKind::Title         ? titles
             : band.kind == BandKind::ColumnTitle ? columnTitles
                                                  : dataBands)
                .push_back(std::move(compiled));
        }
        PageBuilder builder(page, &built);
        int rowsOnPage = 0;
        const auto startPage = [&] {
            builder.startPage();
            rowsOnPage = 0;
            for (const CompiledBand &band : titles)
                builder.place(band, nullptr, nullptr);
            for (const CompiledBand &band : columnTitles)
                builder.place(band, nullptr, nullptr);
        };
        startPage();
        for (const CompiledBand &band : dataBands) {
            const DataSnapshot &snapshot = *data.constFind(band.band->dataLink);
            for (const QVariantList &row : snapshot.rows) {
                // A band taller than the page goes on a page of its own rather than looping forever.
                if (!builder.fits(band.band->height) && rowsOnPage > 0) {
                    if (progress)
                        progress(done, total);
                    startPage();
                }
                builder.place(band, &snapshot, &row);
                ++rowsOnPage;
                ++done;
            }
        }
    }
    if (progress)
        progress(done, total);
    *document = std::move(built);
    return true;
}
