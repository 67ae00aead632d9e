#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// The strings of a workbook, stored once and referred to by index from the cells (Excel's shared
// string table). A large export has a distinct string in every row (the exam numbers), so the strings
// are kept as they will be written, one after another in one block, with an index of their own rather
// than one allocation per string and per hash node.
class XlsSharedStrings {
public:
    // One string as the file stores it: its characters one byte each when `compressed` (every
    // character below U+0100), else UTF-16LE.
    struct Entry {
        std::string_view bytes;
        bool compressed = false;
        qsizetype length() const { return qsizetype(bytes.size()) / (compressed ? 1 : 2); }
    };

    quint32 add(QStringView text);
    // The same for a text in UTF-8, as the database hands it out; `isNew` tells whether it was added now.
    quint32 addUtf8(std::string_view text, bool *isNew = nullptr);

    quint32 count() const { return quint32(m_starts.size() - 1); }
    Entry at(quint32 index) const;
    QString text(quint32 index) const;

private:
    // `m_key` holds the stored form, its first byte the compressed flag.
    quint32 addKey(bool *isNew);
    void grow();

    std::string m_bytes;                 // flag byte and characters of each string in turn
    std::vector<quint64> m_starts = {0}; // where each string starts in m_bytes, and the end
    std::vector<quint64> m_slots;        // open addressing: hash in the high half, index + 1 in the low
    std::string m_key;
};
