/*
 * Turns UTF-8 into XML text in one pass over the bytes. AppendXmlText copies unchanged stretches
 * in bulk and breaks off where something must be replaced or dropped; the other functions wrap it.
 * Input must be raw text, since an "&" already escaped is escaped again.
 */
#include "output/xlsx/XlsxText.h"

#include "common/ControlCharacters.h"

#include <algorithm>

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length of the UTF-8 sequence at `at` that XML may hold, or 0.
size_t ValidSequence(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Leads 0x80 to 0xC1 give 0: they are continuation bytes or could only start an overlong pair.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so 0xE5 gives 5.
    unsigned code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest code that needs this length; E0 80 80 decodes to 0, below 0x800, and is
    // refused.
    const unsigned least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
        code == 0xFFFF)
        return 0;
    return length;
}

} // namespace

void AppendXmlText(std::string *out, std::string_view utf8) {
    size_t plain = 0; // start of bytes not yet copied
    // Puts `with` in place of the `length` bytes at `at`.
    const auto replace = [&](size_t at, size_t length, std::string_view with) {
        out->append(utf8.data() + plain, at - plain);
        out->append(with);
        plain = at + length;
    };
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const size_t length = ValidSequence(utf8, i);
            if (length == 0)
                replace(i, 1, "\xEF\xBF\xBD");
            else if (length == 2 && IsStrayControl(char32_t(((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F))))
                replace(i, 2, {});
            // An invalid byte counts as one, so the scan moves on and a sequence cut short gives
            // one U+FFFD per byte.
            i += std::max<size_t>(length, 1);
            continue;
        }
        switch (c) {
        case '&':
            replace(i, 1, "&amp;");
            break;
        case '<':
            replace(i, 1, "&lt;");
            break;
        case '>':
            replace(i, 1, "&gt;");
            break;
        case '_':
            // "_x0041_" becomes "_x005F_x0041_". The closing "_" is tested again in its turn, as
            // it may open another escape.
            if (i + 6 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) && IsHex(utf8[i + 3]) &&
                IsHex(utf8[i + 4]) && IsHex(utf8[i + 5]) && utf8[i + 6] == '_')
                replace(i, 1, "_x005F_");
            break;
        case '\r':
            // Readers would take a bare one for a line feed.
            replace(i, 1, "&#13;");
            break;
        default:
            if (IsStrayControl(c))
                replace(i, 1, {});
        }
        ++i;
    }
    // The rest after the last replacement, or the whole text when there was none.
    out->append(utf8.data() + plain, utf8.size() - plain);
}

std::string XmlText(std::string_view utf8) {
    std::string text;
    AppendXmlText(&text, utf8);
    return text;
}

std::string XmlText(const QString &text) {
    return XmlText(text.toUtf8().toStdString());
}

// `utf8` must not be empty, as its first and last bytes are read.
void AppendStringItem(std::string *out, std::string_view utf8) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    *out += isSpace(utf8.front()) || isSpace(utf8.back()) ? "<t xml:space=\"preserve\">" : "<t>";
    AppendXmlText(out, utf8);
    *out += "</t>";
}
