#pragma once

#include <QStringList>

// `quillmark export`: the three workbooks of the window's "导出Excel" button.
int RunExportCommand(const QStringList &args);
