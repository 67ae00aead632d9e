/*
 * Trims, measures and compares text for other units, keeping no state of its own. Trimming and the
 * blank tests rest on one threshold, a code of 32 or less, while character counts walk the UTF-16
 * units and take a surrogate pair as one step. Display width is a separate measure: it goes by
 * code ranges, not by character counts.
 */
#include "common/StringHelpers.h"

#include <algorithm>

namespace {

bool IsControlOrSpace(QChar c) {
    return c.unicode() <= 32;
}

// A surrogate pair counts as one character, as the database's length() counts it.
bool IsSurrogatePairAt(const QString &text, qsizetype at) {
    // The bound is tested before the next unit is read, so a high surrogate that ends the text
    // counts as one character.
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
}

} // namespace

QString TrimControl(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsControlOrSpace(text.at(begin)))
        ++begin;
    while (end > begin && IsControlOrSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool IsBlankBytes(std::string_view bytes) {
    // Without the cast, a platform with signed char would see a byte such as 0xE4 as negative and
    // take it for blank. Empty input is blank.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

bool IsBlank(const QString &text) {
    return TrimControl(text).isEmpty();
}

qsizetype CharacterOffset(const QString &text, qsizetype count) {
    qsizetype at = 0;
    // For a surrogate pair followed by "a", a count of 2 gives 2 + 1 = 3. A count of zero or less
    // gives 0.
    for (; count > 0 && at < text.size(); --count)
        at += IsSurrogatePairAt(text, at) ? 2 : 1;
    return at;
}

qsizetype CharacterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at += IsSurrogatePairAt(text, at) ? 2 : 1)
        ++count;
    return count;
}

QString EnsureTrailingSeparator(const QString &path) {
    QString result = TrimControl(path);
    // An empty path stays empty; a separator alone would name the root folder.
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('/')))
        result.append(QLatin1Char('/'));
    return result;
}

bool HasNameIgnoringAsciiCase(const QStringList &names, const QString &name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &other) { return SameNameIgnoringAsciiCase(other, name); });
}

bool SameNameIgnoringAsciiCase(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

namespace {

bool IsWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

} // namespace

int DisplayWidth(const QString &text) {
    int width = 0;
    for (QChar c : text)
        width += IsWide(c.unicode()) ? 2 : 1;
    return width;
}

int DisplayWidthUtf8(std::string_view utf8) {
    int width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Wide characters are all three bytes long; anything else is one column.
        if ((lead & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            // The bytes E4 B8 AD give 0x4000 | 0xE00 | 0x2D = 0x4E2D, which IsWide finds between
            // 0x2E80 and 0xA4CF: two columns.
            const auto code =
                char16_t(((lead & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                         (static_cast<unsigned char>(utf8[i + 2]) & 0x3F));
            width += IsWide(code) ? 2 : 1;
            i += 3;
            continue;
        }
        width += 1;
        // A three-byte character cut short at the end also comes here; the step of 2 then ends the
        // loop.
        i += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : 2;
    }
    return width;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view View(const QByteArray &bytes) {
    // The view borrows the array's bytes, so the array must outlive it and stay unchanged
    // meanwhile.
    return std::string_view(bytes.isNull() ? "" : bytes.constData(), size_t(bytes.size()));
}
