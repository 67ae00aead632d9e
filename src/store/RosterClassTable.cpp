/*
 * Joins two tables in memory: the class table's exam numbers are collected first with their class
 * indices, then the roster's entries are loaded through a callback that looks each number up among
 * them.
 */
#include "store/RosterClassTable.h"

#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/RosterTable.h"
#include "store/TableRows.h"
#include "store/Tables.h"

bool LoadRosterClasses(ProgramDatabase &database, RosterEntries *roster, QString *error) {
    RosterEntries entries;
    // XMBJ's exam numbers with their classes, as indices into the entries' classes; freed once they are given
    // out.
    RosterEntries classes;
    if (database.sql().tableExists(kRosterClassTable) &&
        !ReadRows(
            database, SelectSql(RosterClassTableLayout(), database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                const std::string_view cls = row.columnText(1);
                // The index comes from entries, not from classes, because it ends up in entries;
                // classes only carries it from exam number to entry. An empty class gives
                // kNoClass, as a missing one does.
                classes.append(row.columnText(0), std::nullopt,
                               cls.empty() ? RosterEntries::kNoClass : entries.classIndex(Utf8(cls)));
            },
            error))
        return false;
    if (!LoadRosterEntries(
            database,
            [&](std::string_view number) {
                const qint64 found = classes.find(number);
                return found < 0 ? RosterEntries::kNoClass : classes.classOf(size_t(found));
            },
            &entries, error))
        return false;
    *roster = std::move(entries);
    return true;
}
