#pragma once

#include <QStringList>

// `quillmark report [--folder DIR] --to FILE`: builds the three reports of the last statistics run and
// writes them in the format the file's extension names.
int RunReportCommand(const QStringList &args);
