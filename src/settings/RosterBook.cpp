#include "settings/RosterBook.h"

#include "settings/RosterCsv.h"
#include "settings/RosterImport.h"
#include "settings/RosterOds.h"
#include "settings/RosterSheet.h"
#include "settings/RosterXlsx.h"

#include <QFileInfo>

QString RosterFileFilter() {
    // Every type together first: the dialog opens on it and lists whatever roster the folder holds.
    return QStringLiteral(
        "所有名单文件|*.xls;*.xlsx;*.ods;*.csv|Excel 97-2003 工作簿|*.xls|Excel 工作簿|*.xlsx|"
        "OpenDocument 电子表格|*.ods|CSV 文件|*.csv");
}

std::unique_ptr<RosterBook> OpenRosterBook(const QString &path, QString *error) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const bool known = suffix == QStringLiteral("xls") || suffix == QStringLiteral("xlsx") ||
                       suffix == QStringLiteral("ods") || suffix == QStringLiteral("csv");
    // Opening a pipe or a device would wait for a writer that may never come.
    if (known && !info.exists()) {
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return nullptr;
    }
    if (known && !info.isFile()) {
        *error = info.isDir()
                     ? QStringLiteral("不能导入 %1：它是文件夹，不是名单文件。").arg(path)
                     : QStringLiteral("不能导入 %1：它不是普通文件（是管道、设备或套接字）。").arg(path);
        return nullptr;
    }
    if (suffix == QStringLiteral("xls")) {
        auto book = std::make_unique<RosterWorkbook>();
        return book->open(path, error) ? std::move(book) : nullptr;
    }
    std::unique_ptr<RosterBook> book;
    if (suffix == QStringLiteral("xlsx"))
        book = OpenXlsxRoster(path, error);
    else if (suffix == QStringLiteral("ods"))
        book = OpenOdsRoster(path, error);
    else if (suffix == QStringLiteral("csv"))
        book = OpenCsvRoster(path, error);
    else
        *error = QStringLiteral("不能导入 %1：名单只能是 Excel 工作簿 (.xls、.xlsx)、OpenDocument 电子表格 "
                                "(.ods) 或 CSV 文件 (.csv)。")
                     .arg(path);
    return book;
}

QString DefaultRosterSheet(const QStringList &sheetNames) {
    const int sheet1 = SheetIndex(sheetNames, kRosterSheet);
    if (sheet1 >= 0)
        return sheetNames.at(sheet1);
    return sheetNames.size() == 1 ? sheetNames.first() : QString();
}

bool ImportRosterFile(ProgramDatabase &database, const QString &path, int *count, QString *error) {
    const std::unique_ptr<RosterBook> book = OpenRosterBook(path, error);
    if (!book)
        return false;
    QString sheet = DefaultRosterSheet(book->sheetNames());
    if (sheet.isEmpty())
        sheet = kRosterSheet;
    return ReplaceRoster(
        database,
        [&](const RosterRowSink &take, QString *failure) { return book->readRoster(sheet, take, failure); },
        count, error);
}
