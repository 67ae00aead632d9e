#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

// Text helpers shared by every unit. Counts are in characters (a Chinese character counts once),
// and trimming removes characters whose code is 32 or less.

QString TrimControl(const QString &text);
bool IsBlank(const QString &text);
// IsBlank for 8-bit text: no byte above 32.
bool IsBlankBytes(std::string_view bytes);
// The number of characters, as the database's length() counts them.
qsizetype CharacterCount(const QString &text);
// Where the character after the first `count` starts, in UTF-16 units for QString's left() and mid():
// the text's size when it has no more.
qsizetype CharacterOffset(const QString &text, qsizetype count);

// True when the texts are equal with the ASCII letters compared without case, as the database compares
// table and column names.
bool SameNameIgnoringAsciiCase(const QString &a, const QString &b);
// True when `names` holds `name`, compared as SameNameIgnoringAsciiCase does.
bool HasNameIgnoringAsciiCase(const QStringList &names, const QString &name);

// How wide a text shows, in widths of a Latin digit (or terminal columns): East Asian wide characters
// take two.
int DisplayWidth(const QString &text);
// The same for UTF-8 text, without making a QString of it.
int DisplayWidthUtf8(std::string_view utf8);

// Trims the path and appends the directory separator when it is missing.
QString EnsureTrailingSeparator(const QString &path);

// UTF-8 bytes as a QString, and a byte array's bytes as a view (a null array as an empty one).
QString Utf8(std::string_view text);
std::string_view View(const QByteArray &bytes);
