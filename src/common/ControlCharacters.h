#pragma once

#include <QString>

#include <string>
#include <string_view>

// Control characters in a name (U+0000–U+001F, U+007F–U+009F) show as boxes or nothing in a cell, a
// spreadsheet may act on them, and XML 1.0 cannot hold most of them: the texts the program writes out
// leave them out. Tab, line feed and carriage return stay, as every format that is written holds them.

bool IsStrayControl(char32_t code);

// `text` without its stray control characters.
QString WithoutStrayControls(const QString &text);

// The same for UTF-8: `utf8` itself when it holds none (the usual case, no copy), else the text without
// them, kept in `storage`.
std::string_view WithoutStrayControlsUtf8(std::string_view utf8, std::string *storage);
