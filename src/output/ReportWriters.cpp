/*
 * Writes a prepared report to a file whose suffix chooses the format. WriteReport finds the suffix
 * in the table of file types and calls the writer stored there; the dialog filter, the usage text
 * and the refusal message are built from the same table. The writers here draw pages from a
 * PageWalk one at a time in ascending order, which keeps memory small and lets the progress
 * callback stop the work. Single-file formats write through the walk's own file, while per-page
 * formats share WritePages, which commits no file before the last page is complete. A false return
 * with an empty error means the user stopped it.
 */
#include "output/ReportWriters.h"

#include "common/AtomicFile.h"
#include "common/ControlCharacters.h"
#include "common/ListText.h"
#include "common/StringHelpers.h"
#include "output/CellText.h"
#include "output/PageFooter.h"
#include "output/PageWalk.h"
#include "output/PreparedReportFile.h"
#include "output/ReportPainter.h"
#include "output/ReportSheets.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Pictures at 96 dpi: one picture pixel per layout px.
constexpr int kDotsPerMeter96Dpi = 3780;

// Why a page could not be drawn when the file itself took every byte.
QString CannotPaint() {
    return QStringLiteral("无法绘制报表页面");
}

// Control characters go first, because HTML escaping leaves them in. Escaping covers <, >, & and
// the double quote, so the result fits element text and double-quoted attributes.
QString HtmlEscaped(const QString &text) {
    return WithoutStrayControls(text).toHtmlEscaped();
}

// At most seven significant digits without trailing zeros: 12.50 gives "12.5" and a third gives
// "0.3333333". QString::number ignores the locale, so the decimal mark is always the point SVG and
// CSS require.
QString SvgNumber(double value) {
    return QString::number(value, 'g', 7);
}

// arg() fills every %1 at once, so level 128 gives rgb(128,128,128).
QString SvgGrey(int level) {
    return QStringLiteral("rgb(%1,%1,%1)").arg(level);
}

// The text begins with a space, so callers can put it straight behind their last attribute.
QString SvgStroke(const PreparedShape &shape) {
    if (shape.penWidth <= 0)
        return QStringLiteral(" stroke=\"none\"");
    QString stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(SvgGrey(shape.penGrey), SvgNumber(shape.penWidth));
    // The dash constants count in pen widths while stroke-dasharray takes plain units, hence the
    // products: a pen of width 2 gets dashes twice as long as a pen of width 1.
    if (shape.dashed)
        stroke += QStringLiteral(" stroke-dasharray=\"%1 %2\"")
                      .arg(SvgNumber(kDashLength * shape.penWidth), SvgNumber(kDashGap * shape.penWidth));
    return stroke;
}

// A page's shapes as one inline SVG over its margins' corner, beneath the cells, drawn as the painter
// draws them: fill, hatching, outline.
QString HtmlShapes(const PreparedPage &page, const PagePlacement &placement) {
    if (page.shapes.empty())
        return QString();
    // The corner is rounded just as HtmlPage rounds it for the cells, so frames and shapes start
    // from the same whole pixel.
    const QRectF content = ContentPxRect(placement.layout);
    QString svg = QStringLiteral("<svg class=\"shapes\" style=\"left:%1px;top:%2px\" width=\"%3\" "
                                 "height=\"%4\">\n")
                      .arg(qRound(content.x()))
                      .arg(qRound(content.y()))
                      .arg(qRound(content.width()))
                      .arg(qRound(content.height()));
    // The shapes keep their unscaled coordinates and the group scales them, line widths included.
    // The closing tag further down depends on the same condition, so the two must change together.
    if (placement.scale != 1)
        svg += QStringLiteral("<g transform=\"scale(%1)\">\n").arg(SvgNumber(placement.scale));
    for (const PreparedShape &shape : page.shapes) {
        if (shape.kind == PreparedShape::Kind::Line) {
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                       .arg(SvgNumber(shape.line.x1()), SvgNumber(shape.line.y1()),
                            SvgNumber(shape.line.x2()), SvgNumber(shape.line.y2()), SvgStroke(shape));
            continue;
        }
        if (shape.kind == PreparedShape::Kind::Ellipse) {
            // SVG wants centre and radii: a rectangle at 10,20 of 40 by 20 gives cx 30, cy 30, rx
            // 20, ry 10. A negative fillGrey means no fill.
            const QPointF centre = shape.rect.center();
            svg += QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"%6/>\n")
                       .arg(SvgNumber(centre.x()), SvgNumber(centre.y()), SvgNumber(shape.rect.width() / 2),
                            SvgNumber(shape.rect.height() / 2),
                            shape.fillGrey >= 0 ? SvgGrey(shape.fillGrey) : QStringLiteral("none"),
                            SvgStroke(shape));
            continue;
        }
        // Shared by the fill and the outline, which are separate elements so that the hatching can
        // lie between them. SVG paints in document order, so the order of the three steps is what
        // the reader sees.
        const QString box = QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                                .arg(SvgNumber(shape.rect.x()), SvgNumber(shape.rect.y()),
                                     SvgNumber(shape.rect.width()), SvgNumber(shape.rect.height()));
        if (shape.fillGrey >= 0)
            svg +=
                QStringLiteral("<rect %1 fill=\"%2\" stroke=\"none\"/>\n").arg(box, SvgGrey(shape.fillGrey));
        const std::vector<QLineF> hatching = HatchLines(shape.rect, shape.hatch);
        if (!hatching.empty()) {
            // All hatch lines go into one path, each as a move and a line: from 0,10 to 10,0 adds
            // "M0 10L10 0".
            QString path;
            for (const QLineF &line : hatching)
                path += QStringLiteral("M%1 %2L%3 %4")
                            .arg(SvgNumber(line.x1()), SvgNumber(line.y1()), SvgNumber(line.x2()),
                                 SvgNumber(line.y2()));
            svg += QStringLiteral("<path d=\"%1\" stroke=\"%2\" stroke-width=\"%3\"/>\n")
                       .arg(path, SvgGrey(HatchGrey(shape.fillGrey)), SvgNumber(kHatchPenWidth));
        }
        // Drawn last, so neither the fill nor the hatching covers the inner half of the border.
        if (shape.penWidth > 0)
            svg += QStringLiteral("<rect %1 fill=\"none\"%2/>\n").arg(box, SvgStroke(shape));
    }
    if (placement.scale != 1)
        svg += QStringLiteral("</g>\n");
    return svg + QStringLiteral("</svg>\n");
}

// The per-page formats write every page to its own temporary and replace the pages of an earlier
// report only once all new pages are complete, so a failure never leaves a mix of old and new pages.
bool WritePages(const PreparedReport &document, const QString &path,
                const std::function<bool(int, const PreparedPage &, QIODevice &, QString *)> &writePage,
                QStringList *written, QString *error, const WriteProgress &progress) {
    PageWalk walk(document, progress);
    // Runs before this call opens temporaries of its own. The names depend on the page count, so
    // the list is made with the same count as the names below.
    RemoveStaleTemporaries(ReportFileNames(path, walk.pageCount()));
    // Holds every finished page until the commit loop. An early return destroys the entries
    // uncommitted.
    std::vector<std::unique_ptr<AtomicFile>> files;
    PreparedPage page;
    for (int i = 0; i < walk.pageCount(); ++i) {
        if (!walk.next(i, &page, error))
            return false;
        const QString name = PageFileName(path, i + 1, walk.pageCount());
        auto file = std::make_unique<AtomicFile>(name, AtomicFile::StaleTemporaries::Removed);
        if (!file->open(error))
            return false;
        QString reason;
        // The result is only noted here, because finish() must be asked first: when the disk is
        // full the painting may fail too, and the file's own error says more than the painter's.
        const bool painted = writePage(i, page, *file->device(), &reason);
        if (!file->finish(error))
            return false;
        // Reached only when the file took its bytes, so the fault lies in the drawing and `reason`
        // explains it.
        if (!painted) {
            *error = CannotWriteFile(name, reason);
            return false;
        }
        files.push_back(std::move(file));
    }
    // The walk ended because the progress callback asked to stop. The empty error tells the caller
    // that this is no failure, and nothing has been committed yet.
    if (!walk.finished()) {
        error->clear();
        return false;
    }
    // `written` grows with each commit, so if one fails the list names the pages already in place.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->commit(error))
            return false;
        written->append(PageFileName(path, int(i) + 1, walk.pageCount()));
    }
    return true;
}

} // namespace

// Puts the number before the suffix: page 3 of 120 for "score.png" is "score_003.png", and page 3
// of 8 is "score_03.png". The count must be that of the whole report, or names made in different
// places will not match.
QString PageFileName(const QString &path, int pageNumber, int pageCount) {
    const QFileInfo info(path);
    // Only the part after the last dot counts: "a.b.png" is split into "a.b" and ".png". Without a
    // suffix the number simply ends the name.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    // As many digits as the last page has, and two at least: the pages sort by name in any file manager.
    const int digits = std::max(2, int(QString::number(std::max(1, pageCount)).size()));
    // Only the literal "%1" goes through arg(); the path is joined on afterwards, so a percent
    // sign in a file name is kept.
    return base + QLatin1Char('_') + QStringLiteral("%1").arg(pageNumber, digits, 10, QLatin1Char('0')) +
           suffix;
}

// An unknown suffix counts as a single file.
bool WritesFilePerPage(const QString &path) {
    const ReportFileType *type = ReportFileTypeOf(path);
    return type && type->filePerPage;
}

// For a per-page type with a count of 0 the list is empty; for other types it is the path itself,
// whatever the count.
QStringList ReportFileNames(const QString &path, int pageCount) {
    if (!WritesFilePerPage(path))
        return {path};
    QStringList names;
    for (int page = 1; page <= pageCount; ++page)
        names.append(PageFileName(path, page, pageCount));
    return names;
}

bool WritePdf(const PreparedReport &document, const QString &path, QString *error,
              const WriteProgress &progress) {
    // The writer needs the first page's layout before painting begins, so an empty report has to
    // be turned away here.
    if (document.pages.empty()) {
        *error = QStringLiteral("报表没有页面，未写入 %1").arg(path);
        return false;
    }
    PageWalk walk(document, progress);
    return walk.writeFile(
        path,
        [&](QIODevice &device, QString *reason) {
            // Writes to the device given by the walk and not to `path`, so the target's name is
            // not touched while pages are being drawn.
            QPdfWriter writer(&device);
            writer.setCreator(QStringLiteral("Quillmark"));
            writer.setTitle(WithoutStrayControls(QFileInfo(path).completeBaseName()));
            // Beginning to paint opens the first PDF page, so its paper must be set before that.
            writer.setPageLayout(PlacePage(document.pageSetup, document.pages.front().layout).layout);
            QPainter painter;
            if (!painter.begin(&writer)) {
                *reason = CannotPaint();
                return false;
            }
            // Layout px are 1/96 inch: at 1200 dpi one px becomes 12.5 device units.
            const double scale = writer.resolution() / 96.0;
            // One page at a time: a district's report never has to be held whole.
            PreparedPage page;
            for (int i = 0; i < walk.pageCount(); ++i) {
                // False on an error as well as on a stop; in both cases the painter is ended while
                // its writer still exists.
                if (!walk.next(i, &page, reason)) {
                    painter.end();
                    return false;
                }
                // Each page keeps its own paper: the layout must be set before the page starts.
                const PagePlacement placement = PlacePage(document.pageSetup, page.layout);
                // The first page is already open with its layout. Calling newPage() for it too
                // would put a blank sheet in front.
                if (i > 0) {
                    writer.setPageLayout(placement.layout);
                    writer.newPage();
                }
                // The painter's origin is the corner of the margins.
                painter.resetTransform();
                // scale() multiplies whatever transform is set, which is why it is reset for each
                // page; otherwise the second page would be scaled twice.
                painter.scale(scale * placement.scale, scale * placement.scale);
                PaintPage(painter, document, page);
            }
            // Ending the painter completes the PDF, so a failure here fails the whole file even
            // though every page was drawn.
            if (!painter.end()) {
                *reason = CannotPaint();
                return false;
            }
            // After a stop this is false while `reason` stays empty, which sets it apart from a
            // failure.
            return walk.finished();
        },
        error);
}

bool WritePageImages(const PreparedReport &document, const QString &path, QStringList *written,
                     QString *error, const WriteProgress &progress) {
    // The suffix also selects the image encoder. Both spellings of JPEG become one, so the message
    // further down names the format the same way for either.
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format == "jpeg")
        format = "jpg";
    // Captures by reference, which holds because WritePages calls it only before this function
    // returns.
    const auto writePage = [&](int, const PreparedPage &page, QIODevice &device, QString *reason) {
        const PagePlacement placement = PlacePage(document.pageSetup, page.layout);
        const QRectF paper = PagePxRect(placement.layout);
        // QImage does not clear its memory, so the white fill below is needed before anything is
        // drawn. RGB32 has no transparency, so the paper is opaque in every format.
        QImage image(paper.size().toSize(), QImage::Format_RGB32);
        // 3780 dots per metre times 0.0254 is about 96 per inch. It is set before the painter
        // starts, since Qt turns point sizes into pixels by the device's resolution: 10 pt come to
        // about 13.3 px.
        image.setDotsPerMeterX(kDotsPerMeter96Dpi);
        image.setDotsPerMeterY(kDotsPerMeter96Dpi);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PlacePainter(painter, placement);
        PaintPage(painter, document, page);
        // Ends the drawing before the image is read for saving.
        painter.end();
        // The format is passed explicitly, because a device, unlike a file name, gives Qt no
        // suffix to choose the encoder by.
        if (!image.save(&device, format.constData())) {
            *reason = QStringLiteral("无法生成 %1 图片").arg(QString::fromLatin1(format));
            return false;
        }
        return true;
    };
    return WritePages(document, path, writePage, written, error, progress);
}

bool WritePageSvgs(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
                   const WriteProgress &progress) {
    const auto writePage = [&](int index, const PreparedPage &page, QIODevice &device, QString *reason) {
        const PagePlacement placement = PlacePage(document.pageSetup, page.layout);
        const QRectF paper = PagePxRect(placement.layout);
        QSvgGenerator svg;
        // Device, resolution, size and view box must all be set before the painter begins;
        // QSvgGenerator refuses changes while it is drawing.
        svg.setOutputDevice(&device);
        // At 96 dpi with a view box of the paper's px, one SVG unit equals one layout px.
        svg.setResolution(96);
        svg.setSize(paper.size().toSize());
        svg.setViewBox(paper);
        svg.setTitle(QStringLiteral("第%1页").arg(index + 1));
        QPainter painter;
        if (!painter.begin(&svg)) {
            *reason = CannotPaint();
            return false;
        }
        PlacePainter(painter, placement);
        PaintPage(painter, document, page);
        // The generator writes its document out when painting ends, so this must happen before
        // WritePages finishes the file.
        if (!painter.end()) {
            *reason = CannotPaint();
            return false;
        }
        return true;
    };
    return WritePages(document, path, writePage, written, error, progress);
}

namespace {

// One page of the HTML file with the links to the others.
QString HtmlPage(const PreparedReport &document, const std::vector<TextFitter> &fitters,
                 const PreparedPage &page, int number, int last) {
    // `number` counts from 1 and `last` is the page count. `fitters` holds one entry per document
    // style in the same order, so an item's style index serves both.
    QString html;
    const PagePlacement placement = PlacePage(document.pageSetup, page.layout);
    const QRectF paper = PagePxRect(placement.layout);
    const QPointF origin = ContentPxRect(placement.layout).topLeft();
    const double scale = placement.scale;
    // The anchor sits on the row of links, so a jump shows the links with the page below them. The
    // previous and next links appear only where such a page exists; the first and last links are
    // on every page.
    html += QStringLiteral("<div class=\"links\" id=\"page%1\">").arg(number);
    html += QStringLiteral("<a href=\"#page1\">第一页</a>");
    if (number > 1)
        html += QStringLiteral("<a href=\"#page%1\">上一页</a>").arg(number - 1);
    if (number < last)
        html += QStringLiteral("<a href=\"#page%1\">下一页</a>").arg(number + 1);
    html += QStringLiteral("<a href=\"#page%1\">最后一页</a></div>\n").arg(last);
    html += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                .arg(qRound(paper.width()))
                .arg(qRound(paper.height()));
    // Put in ahead of the cells: positioned elements without a z-index are painted in document
    // order, so the cells come out on top.
    html += HtmlShapes(page, placement);
    // Whole px where the page setup leaves the page its size, as it was laid out.
    const auto scaled = [scale](int value) { return std::round(value * scale * 100) / 100; };
    for (const PreparedItem &item : page.items) {
        // at() checks the range, so a wrong style index throws instead of reading beyond the
        // vector.
        const ReportStyle &style = document.styles.at(size_t(item.style));
        // Fitting uses the unscaled cell, as laid out. The page setup's scale is applied to the
        // font size afterwards: 10 pt, fitted to 0.8 on a page at 0.9, is written as 7.2 pt.
        const FittedText fitted = fitters.at(size_t(item.style)).fit(item.text, CellTextSpace(item.rect));
        // The cell's text goes in last on purpose. Each arg() fills the lowest marker left in the
        // string, so a "%1" typed in a cell would be taken for a marker if another arg() followed.
        html += QStringLiteral("<div class=\"cell%1\" style=\"left:%2px;top:%3px;width:%4px;height:%5px;"
                               "font-family:'%6';font-size:%7pt;font-weight:%8\">%9</div>\n")
                    .arg(style.framed ? QStringLiteral(" framed") : QString())
                    .arg(SvgNumber(qRound(origin.x()) + scaled(item.rect.x())))
                    .arg(SvgNumber(qRound(origin.y()) + scaled(item.rect.y())))
                    .arg(SvgNumber(scaled(item.rect.width())))
                    .arg(SvgNumber(scaled(item.rect.height())))
                    .arg(HtmlEscaped(style.fontFamily))
                    .arg(QString::number(style.pointSize * fitted.scale * scale, 'g', 4))
                    .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                    .arg(HtmlEscaped(fitted.text));
    }
    html += QStringLiteral("</div>\n");
    return html;
}

bool WriteText(QIODevice &device, const QString &text, QString *error) {
    // UTF-8, as the page's charset line declares. The length is compared in bytes, so a short
    // write counts as a failure.
    const QByteArray bytes = text.toUtf8();
    if (device.write(bytes) == bytes.size())
        return true;
    *error = device.errorString();
    return false;
}

} // namespace

bool WriteHtml(const PreparedReport &document, const QString &path, QString *error,
               const WriteProgress &progress) {
    // The style sheet is shared by all pages. "white-space: pre" keeps the line breaks and spaces
    // of the fitted texts, and each .page is the positioned parent from which its cells and shapes
    // are measured.
    QString head =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n")
            .arg(HtmlEscaped(QFileInfo(path).completeBaseName()));
    head += QStringLiteral(
        "body { background: #ccc; }\n"
        ".page { position: relative; background: #fff; margin: 8px auto; }\n"
        ".cell { position: absolute; box-sizing: border-box; display: flex; align-items: center;\n"
        "        justify-content: center; text-align: center; white-space: pre; color: #000; }\n"
        ".framed { border: 1px solid #000; }\n"
        ".shapes { position: absolute; overflow: visible; }\n"
        ".links { text-align: center; font-family: 'MS Sans Serif', sans-serif; font-size: 24px; }\n"
        ".links a { color: blue; margin: 0 12px; }\n</style></head><body>\n");
    // Texts too wide for their cells get the smaller size (and line break) the printed page gives them.
    std::vector<TextFitter> fitters;
    // One fitter per style, made once and used for every page.
    for (const ReportStyle &style : document.styles)
        fitters.emplace_back(StyleFont(style, nullptr), nullptr);
    PageWalk walk(document, progress);
    return walk.writeFile(
        path,
        [&](QIODevice &device, QString *reason) {
            if (!WriteText(device, head, reason))
                return false;
            // Page by page into the file: a district's report is never one string in memory.
            PreparedPage page;
            for (int i = 0; i < walk.pageCount(); ++i) {
                // The order matters: the page is turned into HTML only after next() has filled it,
                // and either failure leaves its own reason.
                if (!walk.next(i, &page, reason) ||
                    !WriteText(device, HtmlPage(document, fitters, page, i + 1, walk.pageCount()), reason))
                    return false;
            }
            // The closing tags are written first and the stop is checked last, so a stopped report
            // returns false however far it got.
            return WriteText(device, QStringLiteral("</body></html>\n"), reason) && walk.finished();
        },
        error);
}

// Appends the names of the files written to `written` without clearing it. The suffix alone
// decides the format.
bool WriteReport(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
                 const WriteProgress &progress) {
    const ReportFileType *type = ReportFileTypeOf(path);
    if (!type) {
        *error = ReportTypeRefusal(QFileInfo(path).suffix().toLower());
        return false;
    }
    return type->write(document, path, written, error, progress);
}

namespace {

// A writer of one file, behind the common signature.
template <bool (*Write)(const PreparedReport &, const QString &, QString *, const WriteProgress &)>
bool OneFile(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
             const WriteProgress &progress) {
    // Gives single-file writers the signature the table needs. The path is reported only after the
    // writer succeeded, so a stop or a failure adds nothing.
    if (!Write(document, path, error, progress))
        return false;
    written->append(path);
    return true;
}

// Only a type's first suffix is listed and compared, and `leftOut` takes it without the dot: "jpg"
// drops the JPEG type, while "jpeg" drops nothing.
QStringList DottedFirstSuffixes(const QStringList &leftOut) {
    QStringList names;
    for (const ReportFileType &type : ReportFileTypes()) {
        if (!leftOut.contains(type.suffixes.first()))
            names.append(QLatin1Char('.') + type.suffixes.first());
    }
    return names;
}

} // namespace

// The one list of formats: a new one needs only a row here. The order is the order of the usage
// and refusal texts. Suffixes must be lower case, as lookups lower the path's suffix first. An
// empty caption keeps a type out of the dialog filter and the summary, but not out of the lookup.
// The vector lives until the program ends, so pointers into it may be kept.
const std::vector<ReportFileType> &ReportFileTypes() {
    static const std::vector<ReportFileType> types = {
        {{QStringLiteral("pdf")},
         QStringLiteral("PDF 文件"),
         QStringLiteral("pdf"),
         false,
         &OneFile<&WritePdf>},
        {{QStringLiteral("html"), QStringLiteral("htm")},
         QStringLiteral("HTML 网页"),
         QStringLiteral("html"),
         false,
         &OneFile<&WriteHtml>},
        {{QStringLiteral("png")},
         QStringLiteral("PNG 图片"),
         QStringLiteral("picture"),
         true,
         &WritePageImages},
        {{QStringLiteral("jpg"), QStringLiteral("jpeg")},
         QStringLiteral("JPEG 图片"),
         QStringLiteral("picture"),
         true,
         &WritePageImages},
        {{QStringLiteral("bmp")},
         QStringLiteral("BMP 图片"),
         QStringLiteral("picture"),
         true,
         &WritePageImages},
        {{QStringLiteral("svg")}, QStringLiteral("SVG 图形"), QStringLiteral("svg"), true, &WritePageSvgs},
        {{QStringLiteral("xls")},
         QStringLiteral("Excel 工作簿"),
         QStringLiteral("workbook"),
         false,
         &OneFile<&WriteReportSheets>},
        {{QStringLiteral("xlsx")},
         QStringLiteral("Excel 工作簿"),
         QStringLiteral("workbook"),
         false,
         &OneFile<&WriteReportSheets>},
        // Saved and opened through the preview's own dialogs.
        {{kPreparedReportSuffix}, QString(), QString(), false, &OneFile<&SavePreparedReport>},
    };
    return types;
}

const ReportFileType *ReportFileTypeOf(const QString &path) {
    // Only the text after the last dot is used, in any case: "score.PDF" finds the pdf row. A path
    // without a suffix finds none and gives null.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const ReportFileType &type : ReportFileTypes()) {
        if (type.suffixes.contains(suffix))
            return &type;
    }
    return nullptr;
}

// Builds caption and mask pairs separated by "|", with several masks joined by ";", as in "HTML
// 网页|*.html;*.htm".
QString ReportFileFilter() {
    // Pointers, so that reordering leaves the table as it is. With the present rows the order
    // becomes pdf, png, jpg, bmp, svg, html, xls, xlsx. The partition starts at the second entry,
    // so at least one type must have a caption.
    std::vector<const ReportFileType *> offered;
    for (const ReportFileType &type : ReportFileTypes()) {
        if (!type.caption.isEmpty())
            offered.push_back(&type);
    }
    // The first type stays first, as the dialog chooses it; the types of a file per page follow together.
    std::stable_partition(offered.begin() + 1, offered.end(),
                          [](const ReportFileType *type) { return type->filePerPage; });
    QStringList parts;
    for (const ReportFileType *type : offered) {
        // Every spelling gets a mask, so files ending in .htm or .jpeg show up in the dialog too.
        QStringList masks;
        for (const QString &suffix : type->suffixes)
            masks.append(QStringLiteral("*.") + suffix);
        parts.append(type->caption + (type->filePerPage ? QStringLiteral("（每页一个文件）") : QString()) +
                     QLatin1Char('|') + masks.join(QLatin1Char(';')));
    }
    return parts.join(QLatin1Char('|'));
}

QString ReportFileUsage(const QStringList &leftOut) {
    // Gives "FILE.pdf|.html|.png" and so on, for a command line's help.
    return QStringLiteral("FILE") + DottedFirstSuffixes(leftOut).join(QLatin1Char('|'));
}

QString ReportFileSummary() {
    QStringList families;
    QStringList names;
    for (const ReportFileType &type : ReportFileTypes()) {
        // Names one suffix for each family, that of its first row: .png stands for jpg and bmp as
        // well, and .xls for xlsx.
        if (type.caption.isEmpty() || families.contains(type.family))
            continue;
        families.append(type.family);
        names.append(QLatin1Char('.') + type.suffixes.first());
    }
    return ListText(names, QStringLiteral(" "), QStringLiteral(" or "));
}

QString ReportTypeRefusal(const QString &suffix) {
    // The two-argument arg() fills both markers in one pass, so a suffix that itself contains "%2"
    // is printed as typed.
    return QStringLiteral("不支持的文件类型 \"%1\"：请用 %2")
        .arg(suffix, ListText(DottedFirstSuffixes({}), QStringLiteral("、"), QStringLiteral(" 或 ")));
}
