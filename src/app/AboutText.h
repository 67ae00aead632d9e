#pragma once

#include <QString>

inline const QString kAboutCaption = QStringLiteral("关于 Quillmark");

// What "帮助 → 关于 Quillmark" says: the version, the licence and the libraries the program runs with.
QString AboutText();
