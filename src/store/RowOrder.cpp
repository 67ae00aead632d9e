/*
 * Sorts row IDs by one value per row without holding the values as objects. Each add files the ID
 * in one of four lists by the kind of its value, and sortedIds sorts the lists apart and joins
 * them. Text and blob bytes are copied into the shared buffer m_bytes; their keys hold offsets,
 * not pointers, so the keys stay valid when the buffer grows.
 */
#include "store/RowOrder.h"

#include "store/SqlConnection.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

void RowOrder::add(qint64 id, const SqlStatement &row, int column) {
    switch (row.columnType(column)) {
    case SqlValueType::Text:
        addText(id, row.columnText(column));
        break;
    case SqlValueType::Null:
        addNull(id);
        break;
    case SqlValueType::Integer:
        addInteger(id, row.columnInt(column));
        break;
    case SqlValueType::Float:
        addReal(id, row.columnDouble(column));
        break;
    default:
        addBlob(id, row.columnText(column));
    }
}

void RowOrder::addInteger(qint64 id, qint64 value) {
    // A long double holds every 64-bit integer exactly, so integers and reals compare by value.
    m_numbers.emplace_back(static_cast<long double>(value), id);
}

void RowOrder::addReal(qint64 id, double value) {
    m_numbers.emplace_back(value, id);
}

void RowOrder::addBytes(std::vector<BytesKey> *keys, qint64 id, std::string_view bytes) {
    // Short values are padded with zeros: "A" gives 0x4100000000000000 and "AB" gives
    // 0x4142000000000000, so comparing the numbers orders them as comparing the bytes would.
    uchar first[8] = {};
    std::memcpy(first, bytes.data(), std::min<size_t>(8, bytes.size()));
    keys->push_back({qFromBigEndian<quint64>(first), id, qint64(m_bytes.size()), qint64(bytes.size())});
    const size_t at = m_bytes.size();
    m_bytes.resize(at + bytes.size());
    std::memcpy(m_bytes.data() + at, bytes.data(), bytes.size());
}

void RowOrder::sortBytes(std::vector<BytesKey> *keys) const {
    const char *bytes = m_bytes.data();
    std::stable_sort(keys->begin(), keys->end(), [bytes](const BytesKey &a, const BytesKey &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Equal prefixes do not prove equal values: the first eight bytes may match in longer
        // values, or a zero byte may look like padding. The stored bytes decide, then the length.
        const int compared =
            std::memcmp(bytes + a.offset, bytes + b.offset, size_t(std::min(a.size, b.size)));
        return compared != 0 ? compared < 0 : a.size < b.size;
    });
}

std::vector<qint64> RowOrder::sortedIds() {
    // Each kind of value sorts before the next, so each is sorted on its own.
    std::stable_sort(m_numbers.begin(), m_numbers.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    sortBytes(&m_texts);
    sortBytes(&m_blobs);
    // The NULL rows' list becomes the head of the result, already in the order of adding.
    std::vector<qint64> ids = std::move(m_nulls);
    ids.reserve(ids.size() + m_numbers.size() + m_texts.size() + m_blobs.size());
    for (const auto &number : m_numbers)
        ids.push_back(number.second);
    for (const std::vector<BytesKey> *keys : {&m_texts, &m_blobs}) {
        for (const BytesKey &key : *keys)
            ids.push_back(key.id);
    }
    *this = RowOrder();
    return ids;
}
