#pragma once

#include <QStringList>

// `quillmark groups`: lists, adds or clears the question groups without the window.
int RunGroupsCommand(const QStringList &args);
