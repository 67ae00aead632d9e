#pragma once

#include <QStringList>

// `quillmark analyze`: stores changed analysis settings, rebuilds the class tables from the last run's
// results and prints the class table.
int RunAnalyzeCommand(const QStringList &args);
