#pragma once

#include <QStringList>

// `quillmark status [--folder DIR]`: starts up as the window does and prints what it finds.
int RunStatusCommand(const QStringList &args);
