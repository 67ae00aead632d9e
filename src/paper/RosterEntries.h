#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The roster's entries in XMK's order, each with its exam number, its name (or none) and its class (or
// none), kept compactly: a province's million candidates must not cost a few strings each. Texts are
// UTF-8. The first entry of an exam number is the one that counts (its name and class), as a roster
// that names a candidate twice is read everywhere.
class RosterEntries {
public:
    static constexpr int kNoClass = -1;

    // `classIndex` is kNoClass or an index into classNames(), from classIndex().
    void append(std::string_view examNumber, std::optional<std::string_view> name, int classIndex);
    void reserve(size_t entries);
    // The index of a class, added when it is new.
    int classIndex(const QString &className);

    size_t size() const { return m_classes.size(); }
    bool empty() const { return m_classes.empty(); }
    std::string_view examNumber(size_t entry) const;
    bool hasName(size_t entry) const { return m_named[entry]; }
    std::string_view name(size_t entry) const;
    int classOf(size_t entry) const { return m_classes[entry]; }
    const QStringList &classNames() const { return m_classNames; }

    // The first entry of `examNumber`, or -1 when the roster has none.
    qint64 find(std::string_view examNumber) const;

private:
    void grow();

    std::string m_bytes;           // each entry's exam number, then its name
    std::vector<quint64> m_ends;   // per entry: the end of its exam number, the end of its name
    std::vector<bool> m_named;     // per entry: false when its name is NULL
    std::vector<qint32> m_classes; // per entry
    // Open addressing: each exam number's first entry (+1, 0 for a free slot) in the low half, the upper
    // half of its hash in the high half, so that a search rarely looks at another entry's text.
    std::vector<quint64> m_firstSlot;
    QStringList m_classNames;
    QHash<QString, int> m_classIndex;
};
