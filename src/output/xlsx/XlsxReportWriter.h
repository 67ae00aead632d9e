#pragma once

#include "output/ReportSheets.h"

#include <QString>

#include <vector>

// The report's sheets as an Excel 2007+ workbook (.xlsx), cell for cell as the .xls report: texts in
// 宋体 12 pt (bold where the page has them bold), the same column widths and printed footers. Replaces
// a file of that name only by a complete one; on failure `error` names the file.
bool WriteXlsxReport(const std::vector<ReportSheet> &sheets, const QString &path, QString *error);
