/*
 * Keeps one table of the roster file types and answers from it which opener a path needs and how
 * the types are worded in help and refusals. The lookup and both text functions walk that table in
 * order, so the order of its entries shapes the texts and their grouping.
 */
#include "settings/RosterFormats.h"

#include "common/ListText.h"
#include "settings/RosterCsv.h"
#include "settings/RosterXls.h"
#include "settings/RosterOds.h"
#include "settings/RosterXlsx.h"

#include <QFileInfo>

namespace {

std::unique_ptr<RosterBook> OpenXlsRoster(const QString &path, QString *error) {
    auto book = std::make_unique<RosterWorkbook>();
    return book->open(path, error) ? std::move(book) : nullptr;
}

} // namespace

const std::vector<RosterFormat> &RosterFormats() {
    // Built once, on the first call, and not changed afterwards, so the pointers RosterFormatOf
    // hands out stay valid.
    static const std::vector<RosterFormat> formats = {
        {QStringLiteral("xls"), QStringLiteral("Excel 97-2003 工作簿"), QStringLiteral("Excel 工作簿"),
         &OpenXlsRoster},
        {QStringLiteral("xlsx"), QStringLiteral("Excel 工作簿"), QStringLiteral("Excel 工作簿"),
         &OpenXlsxRoster},
        {QStringLiteral("ods"), QStringLiteral("OpenDocument 电子表格"),
         QStringLiteral("OpenDocument 电子表格"), &OpenOdsRoster},
        {QStringLiteral("csv"), QStringLiteral("CSV 文件"), QStringLiteral("CSV 文件"), &OpenCsvRoster},
    };
    return formats;
}

const RosterFormat *RosterFormatOf(const QString &path) {
    // Only the part after the last dot counts: "list.2.XLSX" gives "xlsx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const RosterFormat &format : RosterFormats()) {
        if (format.suffix == suffix)
            return &format;
    }
    return nullptr;
}

QString RosterSuffixList() {
    QStringList suffixes;
    for (const RosterFormat &format : RosterFormats())
        suffixes.append(QLatin1Char('.') + format.suffix);
    return ListText(suffixes, QStringLiteral(", "), QStringLiteral(" or "));
}

QString RosterTypeRefusal(const QString &path) {
    // "Excel 工作簿 (.xls、.xlsx)、OpenDocument 电子表格 (.ods) 或 CSV 文件 (.csv)"
    QStringList kinds;
    QList<QStringList> suffixes;
    for (const RosterFormat &format : RosterFormats()) {
        // Only neighbours are merged: xls and xlsx share a kind and end up in one list, while an
        // equal kind further down the table would start a second.
        if (kinds.isEmpty() || kinds.last() != format.kind) {
            kinds.append(format.kind);
            suffixes.append(QStringList());
        }
        suffixes.last().append(QLatin1Char('.') + format.suffix);
    }
    QStringList named;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        named.append(QStringLiteral("%1 (%2)").arg(kinds.at(i), suffixes.at(i).join(QStringLiteral("、"))));
    // Both values go in with one arg call, so a "%2" within the path is left as it stands.
    return QStringLiteral("不能导入 %1：名单只能是 %2。")
        .arg(path, ListText(named, QStringLiteral("、"), QStringLiteral(" 或 ")));
}
