#pragma once

#include <QStringList>

// `quillmark items`: prints the stored paper quality analysis (the paper's figures and the item table);
// each item's warnings also go to stderr.
int RunItemsCommand(const QStringList &args);
