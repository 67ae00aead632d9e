#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class PlannedReads;
class ProgramDatabase;
class SqlStatement;

// What the result slips read: the cards of the last run with their classes, a page's few at a time, so
// that a district's cards never have to fit in memory. On failure `*error` is the SQL error box text
// unless said otherwise.

// One card as its slip prints it. Texts are UTF-8 and valid only during the call.
struct SlipCardRow {
    std::string_view examNumber;
    std::string_view name; // empty when the roster has none
    std::string_view className;
    std::string_view answers;
    double total = 0;
    qint64 classRank = 0;
    qint64 rank = 0;
    const double *groupScores = nullptr; // one per group column asked for
};

// The classes of the class table in its order, without the last row 全体.
bool LoadSlipClasses(ProgramDatabase &database, QStringList *classes, QString *error);

using SlipCardSink = std::function<bool(const SlipCardRow &card, QString *error)>;

// The cards of KSBJ (the average row has none) joined with their CJK rows, in slip order: classes in the
// class table's order, then class rank, then exam number. Only the cards' IDs are held; a page's cards
// are read by ID when it is laid out, through the program database, which must outlive this.
class SlipCardRows {
public:
    ~SlipCardRows();

    // Orders the cards, only those of `className` unless it is empty; `groupNames` are CJK's group
    // columns each card gives.
    static std::shared_ptr<SlipCardRows> open(ProgramDatabase &database, const QStringList &groupNames,
                                              const QString &className, QString *error);

    qint64 size() const { return qint64(m_ids.size()); }
    int groupCount() const { return m_groupCount; }
    // Calls `take` with cards `first` to `first + count - 1`; `take` returns false to stop, with `*error`
    // saying why. False, with `*error` saying so, when a card cannot be read or another program has changed
    // the results since they were ordered.
    bool read(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const;

private:
    SlipCardRows();
    bool readLocked(qint64 first, qint64 count, const SlipCardSink &take, QString *error) const;

    std::vector<qint64> m_ids;
    int m_groupCount = 0;
    std::unique_ptr<PlannedReads> m_reads;
    std::unique_ptr<SqlStatement> m_card;
    mutable std::vector<double> m_groups;
};
