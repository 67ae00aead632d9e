#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class ProgramDatabase;

// What the result slips read: the cards of the last run with their classes, one at a time, so that a
// district's cards never have to fit in memory. On failure `*error` is the SQL error box text.

// One card as its slip prints it. Texts are UTF-8 and valid only during the call.
struct SlipCardRow {
    std::string_view examNumber;
    std::string_view name; // empty when the roster has none
    std::string_view className;
    std::string_view paperType;
    std::string_view answers;
    double total = 0;
    qint64 classRank = 0;
    qint64 rank = 0;
    const double *groupScores = nullptr; // one per group column asked for
};

// The classes of the class table in its order (natural order), without the last row 全体.
bool LoadSlipClasses(ProgramDatabase &dm, QStringList *classes, QString *error);

// How many cards ForEachSlipCard would give.
bool CountSlipCards(ProgramDatabase &dm, const QString &className, qint64 *count, QString *error);

// Calls `take` with every card of KSBJ (the average row has none) joined with its CJK row: classes in
// the class table's order, then class rank, then exam number; only the cards of `className` unless it is
// empty. `groupNames` are CJK's group columns. `take` returns false to stop, with `*error` saying why.
using SlipCardSink = std::function<bool(const SlipCardRow &card, QString *error)>;
bool ForEachSlipCard(ProgramDatabase &dm, const QStringList &groupNames, const QString &className,
                     const SlipCardSink &take, QString *error);
