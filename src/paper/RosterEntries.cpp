/*
 * Keeps roster entries in one shared byte string and finds exam numbers through a hash table of
 * 64-bit slots. Appending stores the texts and their ends, then takes a slot only if the exam
 * number had none, so a lookup leads to its first entry. Slots hold entry indexes, not text, so a
 * lookup reads the exam number back from the byte string to confirm a match.
 */
#include "paper/RosterEntries.h"

#include <algorithm>
#include <functional>

namespace {

quint64 HashOf(std::string_view examNumber) {
    return quint64(std::hash<std::string_view>()(examNumber));
}

// The index is stored plus one so that entry 0 differs from a free slot even when the upper half
// of its hash is zero.
quint64 Slot(quint64 hash, size_t entry) {
    return (hash & 0xffffffff00000000ULL) | quint64(entry + 1);
}

size_t EntryOf(quint64 slot) {
    return size_t(slot & 0xffffffffULL) - 1;
}

} // namespace

void RosterEntries::append(std::string_view examNumber, std::optional<std::string_view> name,
                           int classIndex) {
    // Half full at most, so that a search ends soon.
    if ((m_classes.size() + 1) * 2 > m_firstSlot.size())
        grow();
    const bool known = find(examNumber) >= 0;
    m_bytes.append(examNumber);
    m_ends.push_back(m_bytes.size());
    if (name)
        m_bytes.append(*name);
    // Without a name the same end is stored twice, so name() gives an empty text and only m_named
    // tells it from an empty name.
    m_ends.push_back(m_bytes.size());
    m_named.push_back(name.has_value());
    m_classes.push_back(classIndex);
    if (known)
        return;
    const quint64 hash = HashOf(examNumber);
    const size_t mask = m_firstSlot.size() - 1;
    size_t slot = size_t(hash) & mask;
    while (m_firstSlot[slot] != 0)
        slot = (slot + 1) & mask;
    m_firstSlot[slot] = Slot(hash, m_classes.size() - 1);
}

void RosterEntries::reserve(size_t entries) {
    m_ends.reserve(2 * entries);
    m_named.reserve(entries);
    m_classes.reserve(entries);
}

int RosterEntries::classIndex(const QString &className) {
    const auto found = m_classIndex.constFind(className);
    if (found != m_classIndex.constEnd())
        return found.value();
    m_classNames.append(className);
    m_classIndex.insert(className, int(m_classNames.size() - 1));
    return int(m_classNames.size() - 1);
}

std::string_view RosterEntries::examNumber(size_t entry) const {
    // An entry starts where the previous entry's name ended. After "12" named "Li" and "7" without
    // a name the ends are 2, 4, 5, 5, so entry 1 is read from 4 to 5.
    const size_t begin = entry == 0 ? 0 : size_t(m_ends[2 * entry - 1]);
    return std::string_view(m_bytes).substr(begin, size_t(m_ends[2 * entry]) - begin);
}

std::string_view RosterEntries::name(size_t entry) const {
    const size_t begin = size_t(m_ends[2 * entry]);
    return std::string_view(m_bytes).substr(begin, size_t(m_ends[2 * entry + 1]) - begin);
}

qint64 RosterEntries::find(std::string_view examNumber) const {
    if (m_firstSlot.empty())
        return -1;
    const quint64 hash = HashOf(examNumber);
    const quint64 tag = hash & 0xffffffff00000000ULL;
    const size_t mask = m_firstSlot.size() - 1;
    for (size_t slot = size_t(hash) & mask; m_firstSlot[slot] != 0; slot = (slot + 1) & mask) {
        const quint64 held = m_firstSlot[slot];
        if ((held & 0xffffffff00000000ULL) == tag && this->examNumber(EntryOf(held)) == examNumber)
            return qint64(EntryOf(held));
    }
    return -1;
}

void RosterEntries::grow() {
    // Sizes run 16, 32, 64 and so on: the masks work only with a power of two.
    std::vector<quint64> table(std::max<size_t>(16, m_firstSlot.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (const quint64 held : m_firstSlot) {
        if (held == 0)
            continue;
        // A slot lacks the low half of the hash, which picks the position, so the hash is taken
        // again from the text.
        size_t slot = size_t(HashOf(examNumber(EntryOf(held)))) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = held;
    }
    m_firstSlot = std::move(table);
}
