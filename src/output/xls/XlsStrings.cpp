/*
 * Keeps each distinct string once and hands out its index, counted from zero in order of first
 * arrival. Both ways of adding build the same key in m_key, a flag byte followed by the
 * characters, and addKey looks that key up in a hash table or appends it to m_bytes. String i lies
 * between m_starts[i] and m_starts[i + 1], which is how at and text find it again.
 */
#include "output/xls/XlsStrings.h"

#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>

namespace {

bool AllAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void PutStoredForm(QStringView text, std::string *key) {
    // One character above 0xFF makes the whole string two bytes per character, low byte first: "é"
    // becomes 00 E9, "€" becomes 01 AC 20.
    const bool compressed =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    key->clear();
    key->push_back(compressed ? 0 : 1);
    if (compressed) {
        for (QChar c : text)
            key->push_back(char(c.unicode()));
        return;
    }
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        key->push_back(char(unit & 0xFF));
        key->push_back(char(unit >> 8));
    }
}

quint32 HashOf(std::string_view key) {
    return quint32(qHashBits(key.data(), key.size(), 0));
}

} // namespace

quint32 XlsSharedStrings::add(QStringView text) {
    PutStoredForm(text, &m_key);
    return addKey(nullptr);
}

quint32 XlsSharedStrings::addUtf8(std::string_view text, bool *isNew) {
    // Answers and exam numbers are ASCII: their UTF-8 is already the stored form.
    if (AllAscii(text)) {
        // The same flag PutStoredForm writes for one-byte text, so a string gets the same index
        // whichever way it is added.
        m_key.assign(1, char(0));
        m_key.append(text);
    } else {
        PutStoredForm(QString::fromUtf8(text.data(), qsizetype(text.size())), &m_key);
    }
    return addKey(isNew);
}

quint32 XlsSharedStrings::addKey(bool *isNew) {
    // At most half the slots are filled, so each probe below meets an empty one and ends. With 64
    // slots the 33rd string makes 66 > 64 and doubles the table.
    if ((count() + 1) * 2 > m_slots.size())
        grow();
    const quint32 hash = HashOf(m_key);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = m_slots[slot];
        if (entry == 0)
            break;
        if (quint32(entry >> 32) != hash)
            continue;
        const quint32 index = quint32(entry) - 1;
        const std::string_view stored(m_bytes.data() + m_starts[index],
                                      size_t(m_starts[index + 1] - m_starts[index]));
        if (stored == m_key) {
            if (isNew)
                *isNew = false;
            return index;
        }
    }
    const quint32 index = count();
    m_bytes.append(m_key);
    m_starts.push_back(m_bytes.size());
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            // The hash sits in the upper half and the index plus one in the lower, so a used slot
            // is never 0, even for hash 0 and index 0.
            m_slots[slot] = (quint64(hash) << 32) | (index + 1);
            break;
        }
    }
    if (isNew)
        *isNew = true;
    return index;
}

void XlsSharedStrings::grow() {
    std::vector<quint64> grown(std::max<size_t>(64, m_slots.size() * 2), 0);
    const size_t mask = grown.size() - 1;
    for (const quint64 entry : m_slots) {
        if (entry == 0)
            continue;
        // The stored hash is enough to place an entry again, and no strings are compared because
        // the entries are already distinct.
        for (size_t slot = size_t(entry >> 32) & mask;; slot = (slot + 1) & mask) {
            if (grown[slot] == 0) {
                grown[slot] = entry;
                break;
            }
        }
    }
    m_slots.swap(grown);
}

XlsSharedStrings::Entry XlsSharedStrings::at(quint32 index) const {
    const quint64 start = m_starts[index];
    return {std::string_view(m_bytes.data() + start + 1, size_t(m_starts[index + 1] - start - 1)),
            m_bytes[start] == 0};
}

QString XlsSharedStrings::text(quint32 index) const {
    const Entry entry = at(index);
    if (entry.compressed)
        return QString::fromLatin1(entry.bytes.data(), qsizetype(entry.bytes.size()));
    QString text(entry.length(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(entry.bytes.data() + 2 * i));
    return text;
}
