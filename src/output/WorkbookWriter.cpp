/*
 * Maps a file name's extension to a workbook format and back, with .xls for any extension it does
 * not know.
 */
#include "output/WorkbookWriter.h"

#include <QFileInfo>

WorkbookFormat WorkbookFormatOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return WorkbookFormat::Xlsx;
    if (suffix == QLatin1String("csv"))
        return WorkbookFormat::Csv;
    return WorkbookFormat::Xls;
}

QString WorkbookSuffix(WorkbookFormat format) {
    switch (format) {
    case WorkbookFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case WorkbookFormat::Csv:
        return QStringLiteral(".csv");
    case WorkbookFormat::Xls:
        break;
    }
    return QStringLiteral(".xls");
}

// Drops the directory and only the last extension: "a/b.c.csv" as Xlsx gives "b.c.xlsx".
QString WithWorkbookSuffix(const QString &name, WorkbookFormat format) {
    return QFileInfo(name).completeBaseName() + WorkbookSuffix(format);
}
