/*
 * Chooses a reader for a roster file by its suffix and hands the rows read to the database.
 * OpenRosterBook turns away unsuitable paths before a reader opens them, DefaultRosterSheet picks
 * the sheet, and ReplaceRoster stores the rows.
 */
#include "settings/RosterBook.h"

#include "settings/RosterFormats.h"
#include "settings/RosterSheet.h"
#include "store/ProgramDatabase.h"
#include "store/RosterTable.h"

#include <QFileInfo>

// Caption and patterns alternate, split by "|". With suffixes a and b the first pair lists
// "*.a;*.b", and one pair for each format follows in table order.
QString RosterFileFilter() {
    // Every type together first: the dialog opens on it and lists whatever roster the folder holds.
    QStringList all;
    QStringList types;
    for (const RosterFormat &format : RosterFormats()) {
        all.append(QStringLiteral("*.") + format.suffix);
        types.append(format.caption + QStringLiteral("|*.") + format.suffix);
    }
    return QStringLiteral("所有名单文件|") + all.join(QLatin1Char(';')) + QLatin1Char('|') +
           types.join(QLatin1Char('|'));
}

std::unique_ptr<RosterBook> OpenRosterBook(const QString &path, QString *error) {
    const RosterFormat *format = RosterFormatOf(path);
    if (!format) {
        *error = RosterTypeRefusal(path);
        return nullptr;
    }
    // Opening a pipe or a device would wait for a writer that may never come.
    const QFileInfo info(path);
    // Comes before the isFile test, which is also false for a missing path and would give the
    // wrong message.
    if (!info.exists()) {
        *error = QStringLiteral("找不到文件 %1。").arg(path);
        return nullptr;
    }
    if (!info.isFile()) {
        *error = info.isDir()
                     ? QStringLiteral("不能导入 %1：它是文件夹，不是名单文件。").arg(path)
                     : QStringLiteral("不能导入 %1：它不是普通文件（是管道、设备或套接字）。").arg(path);
        return nullptr;
    }
    return format->open(path, error);
}

QString DefaultRosterSheet(const QStringList &sheetNames) {
    const int sheet1 = SheetIndex(sheetNames, kRosterSheet);
    if (sheet1 >= 0)
        return sheetNames.at(sheet1);
    // An empty result also covers a book with no sheets.
    return sheetNames.size() == 1 ? sheetNames.first() : QString();
}

bool ReplaceRoster(ProgramDatabase &database, const RosterRowSource &source, int *count, QString *error) {
    // Checked first, so `source` is not run and `*count` is not set without an open database.
    if (!database.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，不能导入名单。").arg(database.databasePath());
        return false;
    }
    return ReplaceRosterRows(database, source, count, error);
}
