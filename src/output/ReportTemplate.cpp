#include "output/ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageSize>

namespace {

bool ReadPage(const QJsonObject &json, const QHash<QString, int> &styleIndex, ReportPage *page,
              QString *error) {
    page->name = json.value(QLatin1String("name")).toString();
    const QString paper = json.value(QLatin1String("paper")).toString();
    if (paper != QLatin1String("A4")) {
        *error = QStringLiteral("页面 %1 的纸张 \"%2\" 不受支持").arg(page->name, paper);
        return false;
    }
    const QString orientation = json.value(QLatin1String("orientation")).toString();
    const QJsonArray margins = json.value(QLatin1String("margins")).toArray();
    if (margins.size() != 4) {
        *error = QStringLiteral("页面 %1 的页边距应有四个数").arg(page->name);
        return false;
    }
    page->layout = QPageLayout(QPageSize(QPageSize::A4),
                               orientation == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait,
                               QMarginsF(margins.at(0).toDouble(), margins.at(1).toDouble(),
                                         margins.at(2).toDouble(), margins.at(3).toDouble()),
                               QPageLayout::Millimeter);
    page->bandWidth = json.value(QLatin1String("bandWidth")).toInt();

    static const QHash<QString, BandKind> kinds = {{QStringLiteral("title"), BandKind::Title},
                                                   {QStringLiteral("columnTitle"), BandKind::ColumnTitle},
                                                   {QStringLiteral("data"), BandKind::Data}};
    for (const QJsonValue &bandValue : json.value(QLatin1String("bands")).toArray()) {
        const QJsonObject bandJson = bandValue.toObject();
        ReportBand band;
        band.name = bandJson.value(QLatin1String("name")).toString();
        const QString kind = bandJson.value(QLatin1String("kind")).toString();
        if (!kinds.contains(kind)) {
            *error = QStringLiteral("区域 %1 的类型 \"%2\" 不受支持").arg(band.name, kind);
            return false;
        }
        band.kind = kinds.value(kind);
        band.height = bandJson.value(QLatin1String("height")).toInt();
        band.dataLink = bandJson.value(QLatin1String("dataLink")).toString();
        for (const QJsonValue &cellValue : bandJson.value(QLatin1String("cells")).toArray()) {
            const QJsonObject cellJson = cellValue.toObject();
            ReportCell cell;
            cell.name = cellJson.value(QLatin1String("name")).toString();
            cell.x = cellJson.value(QLatin1String("x")).toInt();
            cell.y = cellJson.value(QLatin1String("y")).toInt();
            cell.width = cellJson.value(QLatin1String("width")).toInt();
            cell.height = cellJson.value(QLatin1String("height")).toInt();
            const QString style = cellJson.value(QLatin1String("style")).toString();
            if (!styleIndex.contains(style)) {
                *error = QStringLiteral("单元 %1 的样式 \"%2\" 未定义").arg(cell.name, style);
                return false;
            }
            cell.style = styleIndex.value(style);
            cell.text = cellJson.value(QLatin1String("text")).toString();
            cell.zeroAsBlank = cellJson.value(QLatin1String("zeroAsBlank")).toBool();
            band.cells.push_back(cell);
        }
        page->bands.push_back(std::move(band));
    }
    return true;
}

} // namespace

bool ReportTemplate::Load(const QString &path, ReportTemplate *out, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取报表模板 %1：%2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull()) {
        *error = QStringLiteral("报表模板 %1 在第 %2 字节处有误：%3")
                     .arg(path)
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
        return false;
    }
    ReportTemplate loaded;
    QHash<QString, int> styleIndex;
    const QJsonObject styles = document.object().value(QLatin1String("styles")).toObject();
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        const QJsonObject json = it.value().toObject();
        styleIndex.insert(it.key(), int(loaded.m_styles.size()));
        loaded.m_styles.push_back(
            {json.value(QLatin1String("font")).toString(), json.value(QLatin1String("size")).toDouble(10),
             json.value(QLatin1String("bold")).toBool(), json.value(QLatin1String("frame")).toBool()});
    }
    for (const QJsonValue &pageValue : document.object().value(QLatin1String("pages")).toArray()) {
        ReportPage page;
        QString pageError;
        if (!ReadPage(pageValue.toObject(), styleIndex, &page, &pageError)) {
            *error = QStringLiteral("报表模板 %1：%2").arg(path, pageError);
            return false;
        }
        loaded.m_pages.push_back(std::move(page));
    }
    *out = std::move(loaded);
    return true;
}

bool ReportTemplate::LoadDefault(ReportTemplate *out, QString *error) {
    return Load(QStringLiteral(":/reports/ReportTemplate.json"), out, error);
}

ReportCell *ReportTemplate::FindObject(const QString &name) {
    for (ReportPage &page : m_pages) {
        for (ReportBand &band : page.bands) {
            for (ReportCell &cell : band.cells) {
                if (cell.name == name)
                    return &cell;
            }
        }
    }
    return nullptr;
}

const ReportCell *ReportTemplate::FindObject(const QString &name) const {
    return const_cast<ReportTemplate *>(this)->FindObject(name);
}
