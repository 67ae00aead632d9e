/*
 * Fills one fixed text with the program's version, its licence and the versions of the libraries,
 * which it gets by calls.
 */
#include "app/AboutText.h"

#include "common/Version.h"
#include "settings/RosterXls.h"
#include "settings/ZipPackage.h"
#include "store/ProgramDatabase.h"

#include <QtGlobal>

namespace {

// The program's own licence, in one place.
const QString kProgramLicence = QStringLiteral("MIT 许可证");

} // namespace

QString AboutText() {
    // The arguments follow the numbers %1 to %6, and a single arg call fills them in one pass, so
    // a percent sign inside a version string is not taken for a marker.
    return QStringLiteral("Quillmark V%1\r\n"
                          "光标阅读机读卡成绩统计：按标准答案评分，排出名次，统计各题正答率，"
                          "预览、打印报表并导出 Excel 工作簿。\r\n\r\n"
                          "许可证：%2\r\n\r\n"
                          "使用的程序库：\r\n"
                          "Qt %3（LGPL-3.0）\r\n"
                          "SQLite %4（公有领域）\r\n"
                          "FreeXL %5（MPL-1.1 / GPL-2.0+ / LGPL-2.1+）\r\n"
                          "zlib %6（Zlib 许可证）")
        .arg(ProgramVersion(), kProgramLicence, QString::fromLatin1(qVersion()), SqliteLibraryVersion(),
             FreeXlVersion(), ZlibVersion());
}
