#pragma once

#include <QString>

// A file of the source tree: from the test environment, else the tree this file was compiled in.
QString SourceFile(const QString &relative);
