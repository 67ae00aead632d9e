#include "common/StringHelpers.h"

#include <QList>

#include <algorithm>

namespace {

bool IsControlOrSpace(QChar c) {
    return c.unicode() <= 32;
}

// Offsets (in UTF-16 units) of each character, so that a surrogate pair counts as one character.
QList<qsizetype> CharacterStarts(const QString &text) {
    QList<qsizetype> starts;
    starts.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.append(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return starts;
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
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

bool IsBlank(const QString &text) {
    return TrimControl(text).isEmpty();
}

QString MidChars(const QString &text, int start, int count) {
    if (count <= 0)
        return {};
    if (start < 1)
        start = 1;
    const QList<qsizetype> starts = CharacterStarts(text);
    if (start > starts.size())
        return {};
    const qsizetype from = starts.at(start - 1);
    const qsizetype last = qsizetype(start) - 1 + count; // index of the first character not taken
    const qsizetype to = last >= starts.size() ? text.size() : starts.at(last);
    return text.mid(from, to - from);
}

qsizetype CharacterCount(const QString &text) {
    return CharacterStarts(text).size();
}

QString LeftChars(const QString &text, int count) {
    return MidChars(text, 1, count);
}

QString RightChars(const QString &text, int count) {
    if (count <= 0)
        return {};
    const qsizetype length = CharacterStarts(text).size();
    if (count >= length)
        return text;
    return MidChars(text, int(length - count + 1), count);
}

QString StripEdgeCommas(QString &text) {
    text = TrimControl(text);
    QString result = text;
    if (result.startsWith(QLatin1Char(',')))
        result.remove(0, 1);
    if (!result.isEmpty() && result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString EnsureTrailingSeparator(const QString &path) {
    QString result = TrimControl(path);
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
            const auto code =
                char16_t(((lead & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                         (static_cast<unsigned char>(utf8[i + 2]) & 0x3F));
            width += IsWide(code) ? 2 : 1;
            i += 3;
            continue;
        }
        width += 1;
        i += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : 2;
    }
    return width;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view View(const QByteArray &bytes) {
    return std::string_view(bytes.isNull() ? "" : bytes.constData(), size_t(bytes.size()));
}
