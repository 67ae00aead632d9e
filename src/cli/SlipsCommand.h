#pragma once

#include <QStringList>

// quillmark slips [--folder DIR] [--class NAME] --to FILE: the result slips of the last run.
int RunSlipsCommand(const QStringList &args);
