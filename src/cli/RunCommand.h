#pragma once

#include <QStringList>

// `quillmark run`: the statistics run of the window's "统计" button, from the command line.
int RunRunCommand(const QStringList &args);
