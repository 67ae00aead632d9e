#pragma once

#include <QtGlobal>

#include <string_view>
#include <utility>
#include <vector>

// Row IDs sorted by one column's values as SQLite's ORDER BY sorts a column of the BINARY collation:
// NULLs first, then numbers by value, then texts and then blobs byte by byte (a shorter prefix first);
// rows of equal values stay in the order they were added. Sorting here, after a plain pass over the
// table, spares SQLite's sorter the spill of a district's keys to temporary files.
class SqlStatement;

class RowOrder {
public:
    // The value of `column` in the statement's current row, whatever its kind.
    void add(qint64 id, const SqlStatement &row, int column);
    void addNull(qint64 id) { m_nulls.push_back(id); }
    void addInteger(qint64 id, qint64 value);
    void addReal(qint64 id, double value);
    void addText(qint64 id, std::string_view utf8) { addBytes(&m_texts, id, utf8); }
    void addBlob(qint64 id, std::string_view bytes) { addBytes(&m_blobs, id, bytes); }

    // The IDs in order; the keys are released.
    std::vector<qint64> sortedIds();

private:
    // A text's first eight bytes, big-endian, decide most comparisons without reaching the bytes.
    struct BytesKey {
        quint64 prefix;
        qint64 id;
        qint64 offset; // into m_bytes
        qint64 size;
    };
    void addBytes(std::vector<BytesKey> *keys, qint64 id, std::string_view bytes);
    void sortBytes(std::vector<BytesKey> *keys) const;

    std::vector<qint64> m_nulls;
    std::vector<std::pair<long double, qint64>> m_numbers;
    std::vector<BytesKey> m_texts, m_blobs;
    std::vector<char> m_bytes;
};
