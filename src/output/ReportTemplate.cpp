/*
 * Turns a JSON report template into pages of bands of text cells. Loading reads the styles first,
 * because each cell names its style and keeps only that style's index, and then builds the pages
 * one after another. Names and field links pass through a single rename table on the way in, so
 * the loaded template holds role names whichever set the JSON uses. The first fault ends the load
 * with a message, and the caller's template is replaced only after the last page has been read.
 * Searches for cells afterwards go by role name.
 */
#include "output/ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageSize>

namespace {

// Every name the template had before its objects were named by their role, with the role name: templates
// of that time still load, and the messages that named them keep their words.
constexpr struct {
    // Spelling in older templates. TemplateRoleName compares it exactly, case included.
    const char *first;
    // Each role stands in one row only, and no role is also a first name. The table can therefore
    // be read in both directions, and translating a name twice changes nothing.
    const char *role;
} kFirstNames[] = {
    {"Page1", "scorePage"},
    {"PageHeader1", "scoreTitleBand"},
    {"Header1", "scoreCaptionBand"},
    {"MasterData1", "scoreRowBand"},
    {"RMDBDataSet1", "scores"},
    {"Memo1", "scoreTitle"},
    {"Memo11", "examNumberCaption"},
    {"Memo12", "nameCaption"},
    {"Memo13", "totalCaption"},
    {"Memo14", "rankCaption"},
    {"MemoDT1", "groupCaption1"},
    {"MemoDT2", "groupCaption2"},
    {"MemoDT3", "groupCaption3"},
    {"MemoDT4", "groupCaption4"},
    {"MemoDT5", "groupCaption5"},
    {"MemoDT6", "groupCaption6"},
    {"MemoDT7", "groupCaption7"},
    {"MemoDT8", "groupCaption8"},
    {"MemoDT9", "groupCaption9"},
    {"MemoDT10", "groupCaption10"},
    {"Memo2", "examNumberValue"},
    {"Memo3", "nameValue"},
    {"Memo4", "totalValue"},
    {"Memo5", "rankValue"},
    {"MemoFdt1", "groupValue1"},
    {"MemoFdt2", "groupValue2"},
    {"MemoFdt3", "groupValue3"},
    {"MemoFdt4", "groupValue4"},
    {"MemoFdt5", "groupValue5"},
    {"MemoFdt6", "groupValue6"},
    {"MemoFdt7", "groupValue7"},
    {"MemoFdt8", "groupValue8"},
    {"MemoFdt9", "groupValue9"},
    {"MemoFdt10", "groupValue10"},
    {"Page2", "itemRatePage"},
    {"PageHeader2", "itemRateTitleBand"},
    {"Header2", "itemRateCaptionBand"},
    {"MasterData2", "itemRateRowBand"},
    {"RMDBDataSet2", "itemRates"},
    {"Memo6", "itemRateTitle"},
    {"Memo25", "questionCaption"},
    {"Memo26", "answerCaption"},
    {"Memo27", "correctRateCaption"},
    {"Memo28", "optionCaptionA"},
    {"Memo29", "optionCaptionB"},
    {"Memo30", "optionCaptionC"},
    {"Memo31", "optionCaptionD"},
    {"Memo32", "optionCaptionE"},
    {"Memo33", "optionCaptionF"},
    {"Memo34", "optionCaptionG"},
    {"Memo35", "optionCaptionH"},
    {"Memo36", "optionCaptionI"},
    {"Memo37", "optionCaptionJ"},
    {"Memo7", "questionValue"},
    {"Memo8", "answerValue"},
    {"Memo9", "correctRateValue"},
    {"Memo15", "optionCountA"},
    {"Memo16", "optionCountB"},
    {"Memo17", "optionCountC"},
    {"Memo18", "optionCountD"},
    {"Memo19", "optionCountE"},
    {"Memo21", "optionCountF"},
    {"Memo22", "optionCountG"},
    {"Memo23", "optionCountH"},
    {"Memo10", "optionCountI"},
    {"Memo24", "optionCountJ"},
    {"Memo20", "optionRateA"},
    {"Memo39", "optionRateB"},
    {"Memo41", "optionRateC"},
    {"Memo42", "optionRateD"},
    {"Memo43", "optionRateE"},
    {"Memo44", "optionRateF"},
    {"Memo45", "optionRateG"},
    {"Memo46", "optionRateH"},
    {"Memo47", "optionRateI"},
    {"Memo48", "optionRateJ"},
    {"Page3", "wrongCountPage"},
    {"PageHeader3", "wrongCountTitleBand"},
    {"MasterData3", "wrongCountRowBand"},
    {"RMDBDataSet3", "wrongCounts"},
    {"Memo38", "wrongCountTitle"},
    {"Memo40", "wrongCountLine"},
};

// The cell's text with the links of its field expressions named by their role.
QString WithRoleLinks(const QString &text) {
    // Copies the text piece by piece and swaps only the link of each expression:
    // [RMDBDataSet1."考号"] becomes [scores."考号"]. `at` is the end of the part already copied.
    QString renamed;
    qsizetype at = 0;
    for (auto it = FieldExpressionPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The slice runs from the end of the last link to the start of this one, so it carries the
        // previous field name, any plain text between and the opening bracket unchanged.
        renamed += text.mid(at, match.capturedStart(1) - at) + TemplateRoleName(match.captured(1));
        at = match.capturedEnd(1);
    }
    // The rest after the last link. Without a match `at` is still 0 and the whole text comes back.
    return renamed + text.mid(at);
}

// Fills `page` as it goes, so after a false return it may hold some of its bands; load() then
// drops it. The messages here name the page, band or cell, and load() puts the file's path in
// front.
bool ReadPage(const QJsonObject &json, const QHash<QString, int> &styleIndex, ReportPage *page,
              QString *error) {
    page->name = TemplateRoleName(json.value(QLatin1String("name")).toString());
    const QString paper = json.value(QLatin1String("paper")).toString();
    if (paper != QLatin1String("A4")) {
        *error = QStringLiteral("页面 %1 的纸张 \"%2\" 不受支持").arg(page->name, paper);
        return false;
    }
    // Only the exact word "landscape" turns the page. A missing or different value gives portrait,
    // without an error.
    const QString orientation = json.value(QLatin1String("orientation")).toString();
    const QJsonArray margins = json.value(QLatin1String("margins")).toArray();
    if (margins.size() != 4) {
        *error = QStringLiteral("页面 %1 的页边距应有四个数").arg(page->name);
        return false;
    }
    // QMarginsF takes left, top, right, bottom, so the template's four numbers stand in that
    // order. An entry that is not a number reads as 0.
    page->layout = QPageLayout(QPageSize(QPageSize::A4),
                               orientation == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait,
                               QMarginsF(margins.at(0).toDouble(), margins.at(1).toDouble(),
                                         margins.at(2).toDouble(), margins.at(3).toDouble()),
                               QPageLayout::Millimeter);
    page->bandWidth = json.value(QLatin1String("bandWidth")).toInt();

    // Built on the first call and shared by later ones. A new BandKind needs its JSON word here,
    // or templates using it are refused.
    static const QHash<QString, BandKind> kinds = {{QStringLiteral("title"), BandKind::Title},
                                                   {QStringLiteral("columnTitle"), BandKind::ColumnTitle},
                                                   {QStringLiteral("data"), BandKind::Data}};
    // A missing "bands" reads as an empty array, so such a page loads with no bands.
    for (const QJsonValue &bandValue : json.value(QLatin1String("bands")).toArray()) {
        const QJsonObject bandJson = bandValue.toObject();
        ReportBand band;
        band.name = TemplateRoleName(bandJson.value(QLatin1String("name")).toString());
        const QString kind = bandJson.value(QLatin1String("kind")).toString();
        // Tested before the lookup, because value() on an unknown key would return the enum's zero
        // value, Title, and the band would pass for a title band.
        if (!kinds.contains(kind)) {
            *error = QStringLiteral("区域 %1 的类型 \"%2\" 不受支持").arg(band.name, kind);
            return false;
        }
        band.kind = kinds.value(kind);
        // toInt() gives 0 for a missing value and also for a number that is not whole: 20.5 reads
        // as 0. The same holds for the cells' positions and sizes.
        band.height = bandJson.value(QLatin1String("height")).toInt();
        // An absent link stays empty, since the rename table returns names it does not know
        // unchanged.
        band.dataLink = TemplateRoleName(bandJson.value(QLatin1String("dataLink")).toString());
        for (const QJsonValue &cellValue : bandJson.value(QLatin1String("cells")).toArray()) {
            const QJsonObject cellJson = cellValue.toObject();
            ReportCell cell;
            cell.name = TemplateRoleName(cellJson.value(QLatin1String("name")).toString());
            cell.x = cellJson.value(QLatin1String("x")).toInt();
            cell.y = cellJson.value(QLatin1String("y")).toInt();
            cell.width = cellJson.value(QLatin1String("width")).toInt();
            cell.height = cellJson.value(QLatin1String("height")).toInt();
            const QString style = cellJson.value(QLatin1String("style")).toString();
            // Index 0 is a real style, so an unknown name has to be refused here; the lookup alone
            // would quietly give the cell the first style.
            if (!styleIndex.contains(style)) {
                *error = QStringLiteral("单元 %1 的样式 \"%2\" 未定义").arg(cell.name, style);
                return false;
            }
            cell.style = styleIndex.value(style);
            // The links inside the text go through the same table as the band's dataLink, so a
            // template with first names still has both sides naming one data set alike.
            cell.text = WithRoleLinks(cellJson.value(QLatin1String("text")).toString());
            cell.zeroAsBlank = cellJson.value(QLatin1String("zeroAsBlank")).toBool();
            band.cells.push_back(cell);
        }
        page->bands.push_back(std::move(band));
    }
    return true;
}

} // namespace

// Leaves `*out` untouched on every failure and sets `*error` each time. On success the previous
// contents of `*out` are replaced as a whole.
bool ReportTemplate::load(const QString &path, ReportTemplate *out, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取报表模板 %1：%2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // The document is null when the bytes are not valid JSON, an empty file included. The offset
    // in the message counts bytes, not characters.
    if (document.isNull()) {
        *error = QStringLiteral("报表模板 %1 在第 %2 字节处有误：%3")
                     .arg(path)
                     .arg(parseError.offset)
                     .arg(parseError.errorString());
        return false;
    }
    // Everything is gathered in a local template, so a fault on the last page cannot leave the
    // caller with half a template.
    ReportTemplate loaded;
    QHash<QString, int> styleIndex;
    // Kept in a variable because begin() and end() must come from the same object.
    const QJsonObject styles = document.object().value(QLatin1String("styles")).toObject();
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        const QJsonObject json = it.value().toObject();
        // The size before the push is the index the new style gets: the first style is 0, the
        // second 1. QJsonObject iterates in key order, so the indices follow the sorted names and
        // not the order in the file.
        styleIndex.insert(it.key(), int(loaded.m_styles.size()));
        // The values follow the member order of ReportStyle: family, size, bold, framed. A style
        // without a size gets 10 points.
        loaded.m_styles.push_back(
            {json.value(QLatin1String("font")).toString(), json.value(QLatin1String("size")).toDouble(10),
             json.value(QLatin1String("bold")).toBool(), json.value(QLatin1String("frame")).toBool()});
    }
    for (const QJsonValue &pageValue : document.object().value(QLatin1String("pages")).toArray()) {
        ReportPage page;
        // Kept apart from `*error` so that the path can be added to the message.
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

bool ReportTemplate::loadDefault(ReportTemplate *out, QString *error) {
    // A ":/" path is read from the Qt resources built into the program, so the default pages pass
    // the same checks as a file on disk.
    return load(QStringLiteral(":/reports/ReportTemplate.json"), out, error);
}

// The pointer leads into the template's own vectors. It holds until cells, bands or pages are
// added or removed, or the template is assigned or loaded anew.
ReportCell *ReportTemplate::findCell(const QString &name) {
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

const ReportCell *ReportTemplate::findCell(const QString &name) const {
    // Shares the search above, which changes nothing itself, and the result is const again for the
    // caller.
    return const_cast<ReportTemplate *>(this)->findCell(name);
}

// Also used on names that are already roles; they match no first name and come back unchanged.
QString TemplateRoleName(const QString &name) {
    for (const auto &names : kFirstNames) {
        if (name == QLatin1String(names.first))
            return QLatin1String(names.role);
    }
    return name;
}

// Walks the same table the other way: "scores" gives "RMDBDataSet1".
QString TemplateFirstName(const QString &role) {
    for (const auto &names : kFirstNames) {
        if (role == QLatin1String(names.role))
            return QLatin1String(names.first);
    }
    return role;
}

const QRegularExpression &FieldExpressionPattern() {
    // Compiled once. A single quote cannot be part of the field, so a match ends at the first
    // quote that is not doubled, and two expressions side by side stay two matches. In
    // [scores."a""b"] the second capture is a""b, with the quotes still doubled.
    static const QRegularExpression field(QStringLiteral(R"re(\[(\w+)\."((?:[^"]|"")*)"\])re"));
    return field;
}
