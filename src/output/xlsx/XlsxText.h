#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text as the parts of an .xlsx package hold it.

// Appends `utf8` as XML character data. Control characters other than tab and line breaks are left out
// (XML 1.0 cannot hold most of them), a carriage return is written as a reference so that readers keep
// it, and a text that reads like Excel's own escape "_xHHHH_" has its "_" escaped as "_x005F_", so that
// Excel shows it as it stands. Bytes that are not UTF-8, and U+FFFE/U+FFFF, become U+FFFD.
void AppendXmlText(std::string *out, std::string_view utf8);

// The same as a string, of UTF-8 or of a QString.
std::string XmlText(std::string_view utf8);
std::string XmlText(const QString &text);

// A string item's text element; readers drop the spaces at either end unless told to keep them.
void AppendStringItem(std::string *out, std::string_view utf8);
