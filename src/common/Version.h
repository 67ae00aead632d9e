#pragma once

#include <QString>

// The program's version ("1.25"), from the build: what `quillmark --version` prints and the window's
// title and About box show.
QString ProgramVersion();
