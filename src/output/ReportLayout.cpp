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

QString FieldName(const QRegularExpressionMatch &match) {
    return match.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// The fields of `link` that one cell prints.
QStringList CellFieldNames(const ReportCell &cell, const QString &link) {
    QStringList names;
    if (cell.literal)
        return names;
    for (auto it = FieldExpressionPattern().globalMatch(cell.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) == link)
            names.append(FieldName(match));
    }
    return names;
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
    CompiledCell compiled;
    compiled.cell = &cell;
    if (cell.literal)
        return compiled;
    qsizetype at = 0;
    for (auto it = FieldExpressionPattern().globalMatch(cell.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > at)
            compiled.pieces.push_back({cell.text.mid(at, match.capturedStart() - at), -1});
        const auto snapshot = data.constFind(match.captured(1));
        const int column = snapshot == data.cend() ? -1 : snapshot->columnIndex(FieldName(match));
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

// One template page compiled against the data, with the rows each of its data bands prints.
struct CompiledPage {
    const ReportPage *page = nullptr;
    double contentHeight = 0;
    std::vector<CompiledBand> titles, columnTitles, dataBands;
    std::vector<const DataSnapshot *> snapshots; // per data band
};

// Where a page's rows start: its template page, data band and row.
struct PageStart {
    int page = 0;
    int band = 0;
    qint64 row = 0;
};

// The template and the data a document's data pages are laid out from, kept as long as the document.
class TemplateDataPages : public DeferredPages {
public:
    TemplateDataPages(std::vector<ReportPage> pages, ReportData data)
        : m_templatePages(std::move(pages)), m_data(std::move(data)) {
        for (const ReportPage &page : m_templatePages) {
            CompiledPage compiled;
            compiled.page = &page;
            compiled.contentHeight = ContentPxRect(page.layout).height();
            for (const ReportBand &band : page.bands) {
                CompiledBand bandCells{&band, {}};
                for (const ReportCell &cell : band.cells)
                    bandCells.cells.push_back(Compile(cell, m_data));
                if (band.kind == BandKind::Title)
                    compiled.titles.push_back(std::move(bandCells));
                else if (band.kind == BandKind::ColumnTitle)
                    compiled.columnTitles.push_back(std::move(bandCells));
                else {
                    compiled.dataBands.push_back(std::move(bandCells));
                    const auto snapshot = m_data.constFind(band.dataLink);
                    compiled.snapshots.push_back(snapshot == m_data.cend() ? nullptr : &*snapshot);
                }
            }
            m_pages.push_back(std::move(compiled));
        }
    }

    // Plans every page from the band heights and row counts alone: no row is read. False, with
    // `*error` naming it, when a data link has no snapshot.
    bool plan(const LayoutProgress &progress, PreparedReport *document, QString *error) {
        qint64 total = 0;
        for (const CompiledPage &page : m_pages) {
            for (size_t b = 0; b < page.dataBands.size(); ++b) {
                if (!page.snapshots[b]) {
                    // Named as this message has always named them.
                    *error = QStringLiteral("报表 %1 的数据 %2 未能打开，报表未生成。")
                                 .arg(TemplateFirstName(page.page->name),
                                      TemplateFirstName(page.dataBands[b].band->dataLink));
                    return false;
                }
                total += page.snapshots[b]->rowCount();
            }
        }
        qint64 done = 0;
        for (int p = 0; p < int(m_pages.size()); ++p) {
            const CompiledPage &page = m_pages[size_t(p)];
            PageStart at{p, 0, 0};
            do {
                addPage(at, document);
                const qint64 rows = rowsOnPage(page, &at);
                done += rows;
                if (progress && at.band < int(page.dataBands.size()))
                    progress(done, total);
            } while (at.band < int(page.dataBands.size()));
        }
        if (progress)
            progress(done, total);
        return true;
    }

    bool build(qint64 index, PreparedPage *page, QString *error) const override {
        PageStart at = m_starts.at(size_t(index));
        const CompiledPage &compiled = m_pages[size_t(at.page)];
        *page = PreparedPage{compiled.page->layout, {}};
        int y = 0;
        const auto place = [&](const CompiledBand &band, const DataSnapshot *snapshot,
                               const QVariantList *row) {
            for (const CompiledCell &cell : band.cells) {
                const ReportCell &source = *cell.cell;
                page->items.push_back({QRect(source.x, y + source.y, source.width, source.height),
                                       Evaluate(cell, snapshot, row), source.style});
            }
            y += band.band->height;
        };
        for (const CompiledBand &band : compiled.titles)
            place(band, nullptr, nullptr);
        for (const CompiledBand &band : compiled.columnTitles)
            place(band, nullptr, nullptr);
        PageStart end = at;
        rowsOnPage(compiled, &end);
        QList<QVariantList> rows;
        for (int b = at.band; b <= end.band && b < int(compiled.dataBands.size()); ++b) {
            const qint64 first = b == at.band ? at.row : 0;
            const qint64 last = b == end.band ? end.row : compiled.snapshots[size_t(b)]->rowCount();
            if (last <= first)
                continue;
            const DataSnapshot *snapshot = compiled.snapshots[size_t(b)];
            if (!snapshot->readRows(first, last - first, &rows, error))
                return false;
            for (const QVariantList &row : rows)
                place(compiled.dataBands[size_t(b)], snapshot, &row);
        }
        return true;
    }

private:
    void addPage(const PageStart &at, PreparedReport *document) {
        PreparedPage page{m_pages[size_t(at.page)].page->layout, {}};
        page.deferred = qint64(m_starts.size());
        m_starts.push_back(at);
        document->pages.push_back(std::move(page));
    }

    // Moves `at` past the rows that fit on the page starting there: after the title and column title
    // bands, rows while they fit, at least one (a band taller than the page goes on a page of its own
    // rather than looping forever). `at->band` is past the last data band when the page takes the last row.
    static qint64 rowsOnPage(const CompiledPage &page, PageStart *at) {
        double y = 0;
        for (const CompiledBand &band : page.titles)
            y += band.band->height;
        for (const CompiledBand &band : page.columnTitles)
            y += band.band->height;
        qint64 placed = 0;
        while (at->band < int(page.dataBands.size())) {
            const qint64 count = page.snapshots[size_t(at->band)]->rowCount();
            const int height = page.dataBands[size_t(at->band)].band->height;
            if (at->row >= count) {
                ++at->band;
                at->row = 0;
                continue;
            }
            if (placed > 0 && y + height > page.contentHeight + 1e-6)
                break;
            // The rows of this band that fit, all at once: a district's pages are planned in a moment.
            qint64 fit = height > 0 ? qint64((page.contentHeight + 1e-6 - y) / height) : count - at->row;
            fit = std::clamp<qint64>(fit, placed > 0 ? 0 : 1, count - at->row);
            if (fit == 0)
                break;
            y += double(fit) * height;
            at->row += fit;
            placed += fit;
        }
        return placed;
    }

    std::vector<ReportPage> m_templatePages;
    ReportData m_data;
    std::vector<CompiledPage> m_pages;
    std::vector<PageStart> m_starts;
};

} // namespace

QStringList FieldNames(const ReportTemplate &reportTemplate, const QString &link) {
    QStringList names;
    for (const ReportPage &page : reportTemplate.pages()) {
        for (const ReportBand &band : page.bands) {
            for (const ReportCell &cell : band.cells) {
                for (const QString &name : CellFieldNames(cell, link)) {
                    if (!names.contains(name))
                        names.append(name);
                }
            }
        }
    }
    return names;
}

QString FieldExpression(const QString &link, const QString &field) {
    return QStringLiteral("[%1.\"%2\"]")
        .arg(link, QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
}

bool PrepareReport(const ReportTemplate &reportTemplate, const ReportData &data,
                   const LayoutProgress &progress, PreparedReport *document, QString *error) {
    PreparedReport built;
    // The document keeps the template's styles, so a cell's style index is its item's too.
    built.styles = reportTemplate.styles();
    auto pages = std::make_shared<TemplateDataPages>(reportTemplate.pages(), data);
    if (!pages->plan(progress, &built, error))
        return false;
    built.deferred = std::move(pages);
    *document = std::move(built);
    return true;
}
