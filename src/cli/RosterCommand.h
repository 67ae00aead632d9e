#pragma once

#include <QStringList>

// `quillmark roster`: the window's "导入姓名库" from the command line.
int RunRosterCommand(const QStringList &args);
