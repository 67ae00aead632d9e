/*
 * Drops stray control characters from UTF-16 text and from UTF-8 bytes, with IsStrayControl
 * deciding which ASCII ones go in both forms. Each function first looks for a stray character and
 * returns its input as it is when there is none.
 */
#include "common/ControlCharacters.h"

#include <algorithm>

namespace {

// U+0080–U+009F in UTF-8 is 0xC2 followed by 0x80–0x9F.
constexpr unsigned char kC1Lead = 0xC2;

bool IsC1Second(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

// The length of the stray control character at `at`, or 0.
size_t StrayControlAt(std::string_view utf8, size_t at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x20 || byte == 0x7F)
        return IsStrayControl(byte) ? 1 : 0;
    // Both bytes must match, since 0xC2 also leads printable characters: C2 85 is dropped, C2 A9
    // (©) stays. A lone 0xC2 at the end is kept.
    if (byte == kC1Lead && at + 1 < utf8.size() && IsC1Second(static_cast<unsigned char>(utf8[at + 1])))
        return 2;
    return 0;
}

} // namespace

bool IsStrayControl(char32_t code) {
    if (code == U'\t' || code == U'\n' || code == U'\r')
        return false;
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

QString WithoutStrayControls(const QString &text) {
    const auto stray = [](QChar c) { return IsStrayControl(c.unicode()); };
    if (std::none_of(text.begin(), text.end(), stray))
        return text;
    QString kept = text;
    kept.removeIf(stray);
    return kept;
}

std::string_view WithoutStrayControlsUtf8(std::string_view utf8, std::string *storage) {
    size_t at = 0;
    while (at < utf8.size() && StrayControlAt(utf8, at) == 0)
        ++at;
    if (at == utf8.size())
        return utf8;
    // From here the result views `storage`, so it lasts only until that string is changed or
    // destroyed.
    storage->assign(utf8.substr(0, at));
    while (at < utf8.size()) {
        if (const size_t length = StrayControlAt(utf8, at)) {
            at += length;
            continue;
        }
        storage->push_back(utf8[at++]);
    }
    return *storage;
}
