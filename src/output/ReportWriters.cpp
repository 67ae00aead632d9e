#include "output/ReportWriters.h"

#include "output/PreparedReportFile.h"
#include "output/ReportPainter.h"
#include "output/xls/XlsWorkbook.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <map>
#include <set>

namespace {

// Pictures at 96 dpi: one picture pixel per layout px.
constexpr int kDotsPerMeter96Dpi = 3780;

QString CannotWrite(const QString &path) {
    return QStringLiteral("无法写入文件 %1").arg(path);
}

QString HtmlEscaped(const QString &text) {
    return text.toHtmlEscaped();
}

} // namespace

QString PageFileName(const QString &path, int pageNumber) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    return base + QLatin1Char('_') + QString::number(pageNumber) + suffix;
}

bool WritePdf(const PreparedReport &document, const QString &path, QString *error) {
    if (document.pages.empty()) {
        *error = QStringLiteral("报表没有页面，未写入 %1").arg(path);
        return false;
    }
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Quillmark"));
    writer.setTitle(QFileInfo(path).completeBaseName());
    writer.setPageLayout(document.pages.front().layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = CannotWrite(path);
        return false;
    }
    const double scale = writer.resolution() / 96.0;
    for (size_t i = 0; i < document.pages.size(); ++i) {
        // Each page keeps its own paper: the layout must be set before the page starts.
        if (i > 0) {
            writer.setPageLayout(document.pages[i].layout);
            writer.newPage();
        }
        // The painter's origin is the corner of the margins.
        painter.resetTransform();
        painter.scale(scale, scale);
        PaintPage(painter, document, int(i));
    }
    if (!painter.end()) {
        *error = CannotWrite(path);
        return false;
    }
    return true;
}

bool WritePageImages(const PreparedReport &document, const QString &path, QStringList *written,
                     QString *error) {
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format == "jpeg")
        format = "jpg";
    for (size_t i = 0; i < document.pages.size(); ++i) {
        const PreparedPage &page = document.pages[i];
        const QRectF paper = PagePxRect(page.layout);
        QImage image(paper.size().toSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(kDotsPerMeter96Dpi);
        image.setDotsPerMeterY(kDotsPerMeter96Dpi);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(ContentPxRect(page.layout).topLeft());
        PaintPage(painter, document, int(i));
        painter.end();
        const QString name = PageFileName(path, int(i) + 1);
        if (!image.save(name, format.constData())) {
            *error = CannotWrite(name);
            return false;
        }
        written->append(name);
    }
    return true;
}

bool WritePageSvgs(const PreparedReport &document, const QString &path, QStringList *written,
                   QString *error) {
    for (size_t i = 0; i < document.pages.size(); ++i) {
        const PreparedPage &page = document.pages[i];
        const QRectF paper = PagePxRect(page.layout);
        const QString name = PageFileName(path, int(i) + 1);
        QSvgGenerator svg;
        svg.setFileName(name);
        svg.setResolution(96);
        svg.setSize(paper.size().toSize());
        svg.setViewBox(paper);
        svg.setTitle(QStringLiteral("第%1页").arg(i + 1));
        QPainter painter;
        if (!painter.begin(&svg)) {
            *error = CannotWrite(name);
            return false;
        }
        painter.translate(ContentPxRect(page.layout).topLeft());
        PaintPage(painter, document, int(i));
        if (!painter.end()) {
            *error = CannotWrite(name);
            return false;
        }
        written->append(name);
    }
    return true;
}

bool WriteHtml(const PreparedReport &document, const QString &path, QString *error) {
    QString html;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n")
            .arg(HtmlEscaped(QFileInfo(path).completeBaseName()));
    html += QStringLiteral(
        "body { background: #ccc; }\n"
        ".page { position: relative; background: #fff; margin: 8px auto; }\n"
        ".cell { position: absolute; box-sizing: border-box; display: flex; align-items: center;\n"
        "        justify-content: center; white-space: pre; overflow: hidden; color: #000; }\n"
        ".framed { border: 1px solid #000; }\n"
        ".links { text-align: center; font-family: 'MS Sans Serif', sans-serif; font-size: 24px; }\n"
        ".links a { color: blue; margin: 0 12px; }\n</style></head><body>\n");
    const int last = int(document.pages.size());
    for (int number = 1; number <= last; ++number) {
        const PreparedPage &page = document.pages[size_t(number - 1)];
        const QRectF paper = PagePxRect(page.layout);
        const QPointF origin = ContentPxRect(page.layout).topLeft();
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
        for (const PreparedItem &item : page.items) {
            const PreparedStyle &style = document.styles.at(size_t(item.style));
            html += QStringLiteral("<div class=\"cell%1\" style=\"left:%2px;top:%3px;width:%4px;height:%5px;"
                                   "font-family:'%6';font-size:%7pt;font-weight:%8\">%9</div>\n")
                        .arg(style.framed ? QStringLiteral(" framed") : QString())
                        .arg(qRound(origin.x()) + item.rect.x())
                        .arg(qRound(origin.y()) + item.rect.y())
                        .arg(item.rect.width())
                        .arg(item.rect.height())
                        .arg(HtmlEscaped(style.fontFamily))
                        .arg(style.pointSize)
                        .arg(style.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                        .arg(HtmlEscaped(item.text));
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        *error = CannotWrite(path) + QStringLiteral("：") + file.errorString();
        return false;
    }
    return true;
}

bool WriteWorkbook(const PreparedReport &document, const QString &path, QString *error) {
    XlsWorkbook workbook;
    for (size_t i = 0; i < document.pages.size(); ++i) {
        const PreparedPage &page = document.pages[i];
        XlsWorksheet &sheet = workbook.AddSheet(QStringLiteral("第%1页").arg(i + 1));
        // The page's distinct left edges and tops become the sheet's columns and rows.
        std::set<int> lefts, tops;
        for (const PreparedItem &item : page.items) {
            lefts.insert(item.rect.x());
            tops.insert(item.rect.y());
        }
        std::map<int, int> column, row;
        for (int x : lefts)
            column.emplace(x, int(column.size()));
        for (int y : tops)
            row.emplace(y, int(row.size()));
        for (const PreparedItem &item : page.items) {
            if (!item.text.isEmpty())
                sheet.SetText(row.at(item.rect.y()), column.at(item.rect.x()), item.text,
                              document.styles.at(size_t(item.style)).bold);
        }
    }
    return workbook.Save(path, error);
}

bool WriteReport(const PreparedReport &document, const QString &path, QStringList *written, QString *error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool ok = false;
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        suffix == QLatin1String("bmp"))
        return WritePageImages(document, path, written, error);
    if (suffix == QLatin1String("svg"))
        return WritePageSvgs(document, path, written, error);
    if (suffix == QLatin1String("pdf"))
        ok = WritePdf(document, path, error);
    else if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        ok = WriteHtml(document, path, error);
    else if (suffix == QLatin1String("xls"))
        ok = WriteWorkbook(document, path, error);
    else if (suffix == kPreparedReportSuffix)
        ok = SavePreparedReport(document, path, error);
    else
        *error =
            QStringLiteral("不支持的文件类型 \"%1\"：请用 .pdf、.html、.png、.jpg、.bmp、.svg、.xls 或 .%2")
                .arg(suffix, kPreparedReportSuffix);
    if (ok)
        written->append(path);
    return ok;
}
