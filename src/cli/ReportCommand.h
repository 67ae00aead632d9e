#pragma once

#include <QStringList>

// `quillmark report [--folder DIR] [--only NAME[,NAME...]] --to FILE`: builds the three reports of the
// last statistics run and the class analysis's (all, or those --only names) and writes them in the format
// the file's extension names.
int RunReportCommand(const QStringList &args);
