/*
 * Replaces the roster and its classes, loads them into memory, and brings the score table's names
 * in line with them. An import empties both roster tables and refills them in one transaction,
 * each row going from the source through a sink into prepared inserts. Copying names has two
 * phases: a read compares the cards with the roster and notes differences in a temporary table,
 * then a write transaction applies them. The data version taken in the first phase tells the
 * second whether the notes still hold, and a stored text describing the source tables lets a later
 * call skip the comparison.
 */
#include "store/RosterTable.h"
#include "common/StringHelpers.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/TableRows.h"
#include "store/Transaction.h"
#include "store/SqlConnection.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <vector>

namespace {

// Must run inside the caller's transaction: the old roster is deleted before the first new row is
// read, so only a rollback brings it back when the source or an insert fails.
bool WriteRoster(ProgramDatabase &database, const RosterRowSource &source, int *count, QString *error) {
    QSqlQuery command(database.connection());
    std::unique_ptr<SqlStatement> insert;
    std::unique_ptr<SqlStatement> classInsert;
    if (!RunSql(command, QStringLiteral("delete from %1").arg(kRosterTable), error) ||
        !PrepareStatement(database.sql(), &insert,
                          QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                              .arg(kRosterTable, kExamNumberColumn, kCandidateNameColumn),
                          error) ||
        !StartRosterClasses(database, &classInsert, error))
        return false;
    // The sink given to the source. It writes the roster row first and its class second, and a
    // false from either is meant to end the reading.
    const auto take = [&](const RosterRow &row, QString *failure) {
        // The byte arrays are named locals because the bound views point into them; they must live
        // until execute has run.
        const QByteArray number = row.examNo.toUtf8();
        const QByteArray name = row.name.toUtf8();
        insert->bindText(1, View(number));
        insert->bindText(2, View(name));
        QString reason;
        if (!insert->execute(&reason)) {
            *failure = QStringLiteral("第 %1 行不能写入名单。\r\n").arg(row.sheetRow) + reason;
            return false;
        }
        return AddRosterClass(*classInsert, row, failure);
    };
    if (!source(take, error))
        return false;

    const QString countSql = QStringLiteral("select count(*) from %1").arg(kRosterTable);
    QSqlQuery counter(database.connection());
    if (!RunSql(counter, countSql, error))
        return false;
    // A count gives one row even for an empty table, so having no row here is a failed read and
    // not a count of zero.
    if (!counter.next()) {
        *error = SqlErrorText(countSql, counter.lastError());
        return false;
    }
    *count = counter.value(0).toInt();
    return true;
}

} // namespace

// The order matters: SQLite resolves table names when a statement is prepared, so the table has to
// exist before the DELETE and the insert. The && chain stops at the first failure.
bool StartRosterClasses(ProgramDatabase &database, std::unique_ptr<SqlStatement> *insert, QString *error) {
    const TableLayout layout = RosterClassTableLayout();
    QSqlQuery command(database.connection());
    return RunSql(command, database.sql().createTableSql(layout, true), error) &&
           RunSql(command, QStringLiteral("DELETE FROM %1").arg(QuoteIdent(layout.name)), error) &&
           PrepareStatement(database.sql(), insert, InsertSql(layout), error);
}

bool AddRosterClass(SqlStatement &insert, const RosterRow &row, QString *error) {
    // A row without a class adds nothing and still succeeds; LoadRosterClasses later finds no
    // number for it and gives kNoClass.
    if (row.className.isEmpty())
        return true;
    const QByteArray number = row.examNo.toUtf8();
    const QByteArray cls = row.className.toUtf8();
    insert.bindText(1, View(number));
    insert.bindText(2, View(cls));
    QString failure;
    if (insert.execute(&failure))
        return true;
    *error = QStringLiteral("第 %1 行的班级不能写入名单。\r\n").arg(row.sheetRow) + failure;
    return false;
}

bool ReplaceRosterClasses(ProgramDatabase &database, const QList<RosterRow> &rows, QString *error) {
    std::unique_ptr<SqlStatement> insert;
    if (!StartRosterClasses(database, &insert, error))
        return false;
    // A failure partway leaves the table emptied and partly refilled, so the caller's transaction
    // has to be rolled back then.
    for (const RosterRow &row : rows)
        if (!AddRosterClass(*insert, row, error))
            return false;
    return true;
}

bool LoadRosterEntries(ProgramDatabase &database,
                       const std::function<int(std::string_view examNumber)> &classOf, RosterEntries *entries,
                       QString *error) {
    // A missing roster table counts as an empty roster: success, with nothing appended.
    if (!database.sql().tableExists(kRosterTable))
        return true;
    // Shared by the count and the read, so that the space reserved matches the rows that follow.
    const QString where = QStringLiteral(" FROM %1 WHERE %2 IS NOT NULL")
                              .arg(QuoteIdent(kRosterTable), QuoteIdent(kExamNumberColumn));
    // Rows are appended to what the caller already has, so the present size is added: 10 entries
    // and a count of 500 reserve 510.
    if (!ReadRows(
            database, QStringLiteral("SELECT count(*)") + where,
            [&](SqlStatement &row) { entries->reserve(entries->size() + size_t(row.columnInt(0))); }, error))
        return false;
    return ReadRows(
        database,
        QStringLiteral("SELECT %1, %2").arg(QuoteIdent(kExamNumberColumn), QuoteIdent(kCandidateNameColumn)) +
            where + QStringLiteral(" ORDER BY %1").arg(QuoteIdent(kIdColumn)),
        [&](SqlStatement &row) {
            const std::string_view number = row.columnText(0);
            // A NULL name is passed on as no name, not as an empty text; MatchNames treats the two
            // differently.
            entries->append(number,
                            row.columnIsNull(1) ? std::nullopt
                                                : std::optional<std::string_view>(row.columnText(1)),
                            classOf ? classOf(number) : RosterEntries::kNoClass);
        },
        error);
}

namespace {

// The cards whose name is not the roster's, found while the database is only read and written under the
// write lock: their IDs and new names, in a temporary table of the connection's own.
const QString kNameChanges = QStringLiteral("temp.\"NameChanges\"");

// Dropping first clears what an earlier call may have left, so notes from two comparisons never
// mix. The ID as primary key allows one note per card.
bool ResetNameChanges(ProgramDatabase &database, QString *error) {
    QSqlQuery command(database.connection());
    return RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kNameChanges), error) &&
           RunSql(command,
                  QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 TEXT)")
                      .arg(kNameChanges, QuoteIdent(kIdColumn), QuoteIdent(kCandidateNameColumn)),
                  error);
}

// The result of the statement is ignored: a table left behind is dropped by the next
// ResetNameChanges.
void DropNameChanges(ProgramDatabase &database) {
    QSqlQuery(database.connection()).exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kNameChanges));
}

// Compares every card's name with the roster's in one pass over the score table, counting into `*match`;
// with `noteChanges`, each card whose name differs goes into the table of changes.
bool MatchNames(ProgramDatabase &database, const RosterEntries &roster, bool noteChanges, NameMatch *match,
                QString *error) {
    // Working on a copy keeps rosterRows and leaves *match alone on failure. The other counters
    // restart at zero, because a second comparison is handed the counts of the first.
    NameMatch found = *match;
    found.cards = found.named = found.renamed = 0;
    std::unique_ptr<SqlStatement> select;
    std::unique_ptr<SqlStatement> note;
    const QString number = QuoteIdent(kExamNumberColumn);
    if (!PrepareStatement(database.sql(), &select,
                          QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 IS NOT NULL")
                              .arg(QuoteIdent(kIdColumn), number, QuoteIdent(kCandidateNameColumn),
                                   QuoteIdent(kScoreTable)),
                          error) ||
        (noteChanges &&
         !PrepareStatement(database.sql(), &note,
                           QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(kNameChanges), error)))
        return false;
    QString failure;
    while (select->step(&failure)) {
        ++found.cards;
        // A negative index means the number is not in the roster. An entry without a name still
        // counts as found, but like a missing entry it asks for a NULL name on the card.
        const qint64 entry = roster.find(select->columnText(1));
        const bool named = entry >= 0 && roster.hasName(size_t(entry));
        if (entry >= 0)
            ++found.named;
        // A card is unchanged when both sides lack a name, or both have one and the texts are
        // equal. A card named A whose number is not in the roster has named false and a name that
        // is not NULL, so it falls through and is noted with NULL.
        if (named == !select->columnIsNull(2) &&
            (!named || roster.name(size_t(entry)) == select->columnText(2)))
            continue;
        ++found.renamed;
        // Without noteChanges the insert was never prepared and note is null, so the loop must go
        // no further than counting.
        if (!noteChanges)
            continue;
        note->bindInt(1, select->columnInt(0));
        if (named)
            note->bindText(2, roster.name(size_t(entry)));
        else
            note->bindNull(2);
        if (!note->execute(&failure))
            break;
    }
    // Ends the scan of the score table on every way out of the loop. The end of the rows leaves
    // failure empty, while a failed step or a failed note fills it, so one check serves both.
    select->reset();
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    *match = found;
    return true;
}

// Counts the changes since the connection last looked: another program's commit makes it new.
bool ReadDataVersion(ProgramDatabase &database, qint64 *version, QString *error) {
    return database.sql().changeVersion(version, error);
}

// What the names in CJK are copied from, read in a few cheap statements: the run (RunInfo's last ID, new
// with every run), the score table (made again by every run) and the roster (new IDs with every import,
// its count). The same text means the same names.
bool ReadNameSources(ProgramDatabase &database, QString *sources, QString *error) {
    // One part per table, joined by a bar. A table whose identity is X, with highest ID 90 and 45
    // rows counted, gives "X 90 45"; the count catches deletions below the highest ID, which the
    // maximum alone would miss.
    QStringList parts;
    const struct {
        const QString &table;
        bool counted; // the score table is too large to be counted each time, and is made anew by a run
    } tables[] = {{kRunInfoTable, false}, {kScoreTable, false}, {kRosterTable, true}};
    for (const auto &source : tables) {
        QString part = database.sql().tableIdentity(source.table);
        // Each its own statement, so that SQLite answers from the table's index pages alone.
        const QString table = QuoteIdent(source.table);
        QStringList reads = {QStringLiteral("SELECT max(%1) FROM %2").arg(QuoteIdent(kIdColumn), table)};
        if (source.counted)
            reads.append(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        for (const QString &read : reads) {
            const auto take = [&](SqlStatement &row) {
                part += QLatin1Char(' ') + QString::number(row.columnInt(0));
            };
            // An empty identity skips the reads, so such a table adds an empty part and keeps its
            // place in the text.
            if (!part.isEmpty() && !ReadRows(database, read, take, error))
                return false;
        }
        parts.append(part);
    }
    *sources = parts.join(QLatin1Char('|'));
    return true;
}

// The counts stored with the names when they were last copied from `sources`; false when they were copied
// from anything else (or never).
bool LoadNameCopy(ProgramDatabase &database, const QString &sources, NameMatch *match, QString *error,
                  bool *current) {
    *current = false;
    // No note yet is no error: the call succeeds with *current false, and the caller goes on to
    // compare.
    if (!database.sql().tableExists(kNameCopyTable))
        return true;
    const QByteArray wanted = sources.toUtf8();
    return ReadRows(
        database, SelectSql(NameCopyTableLayout(), database.sql().insertionOrder()),
        [&](SqlStatement &row) {
            // A note made from other sources is passed over, leaving the counts in *match as they
            // were.
            if (row.columnText(0) != std::string_view(wanted.constData(), size_t(wanted.size())))
                return;
            // The field renamed is not restored from the note: it stays 0, since a call that ends
            // here writes no names.
            match->cards = row.columnInt(1);
            match->named = row.columnInt(2);
            *current = true;
        },
        error);
}

// Reads the sources afresh, inside the write transaction and after the names are updated, so that
// the note describes the tables as they are committed and not as the first phase saw them.
bool SaveNameCopy(ProgramDatabase &database, const NameMatch &match, QString *error) {
    QString sources;
    if (!ReadNameSources(database, &sources, error))
        return false;
    const QByteArray text = sources.toUtf8();
    const TableLayout layout = NameCopyTableLayout();
    QSqlQuery command(database.connection());
    // The one-element list makes InsertRows write a single row; its value is ignored, and the
    // DELETE before it keeps the table to that one note.
    return RunSql(command, database.sql().createTableSql(layout, true), error) &&
           RunSql(command, QStringLiteral("DELETE FROM %1").arg(QuoteIdent(layout.name)), error) &&
           InsertRows(
               database, layout, std::vector<int>{0},
               [&](SqlStatement &insert, int) {
                   insert.bindText(1, std::string_view(text.constData(), size_t(text.size())));
                   insert.bindInt(2, match.cards);
                   insert.bindInt(3, match.named);
               },
               error);
}

} // namespace

// The counts in *match are meant for use only after true is returned: a write that fails comes
// after they have been set.
bool CopyRosterNames(ProgramDatabase &database, NameMatch *match, QString *error) {
    NameMatch seen;
    bool current = false;
    qint64 version = 0;
    const bool writable = !database.sql().isReadOnly();
    // First only read: names that are the roster's already are not written at all, so that a read-only
    // database serves and another program reading the results is not disturbed. When nothing they come from
    // has changed since they were copied, they are not even compared.
    const bool read = RunReading(
        database.sql(),
        [&](QString *failure) {
            if (database.sql().tableExists(kRosterTable) &&
                !ReadRows(
                    database, QStringLiteral("SELECT count(*) FROM %1").arg(QuoteIdent(kRosterTable)),
                    [&](SqlStatement &row) { seen.rosterRows = row.columnInt(0); }, failure))
                return false;
            // Without a roster the names are left as they are: a district's results are not read for nothing.
            current = seen.rosterRows == 0;
            if (current)
                return true;
            QString sources;
            if (!ReadNameSources(database, &sources, failure) ||
                !LoadNameCopy(database, sources, &seen, failure, &current))
                return false;
            if (current)
                return true;
            RosterEntries roster;
            // The notes table must be made before MatchNames prepares its insert into it. A
            // read-only database gets neither table nor notes, only the counts. The empty callback
            // leaves classes out, as names do not need them.
            return LoadRosterEntries(database, {}, &roster, failure) &&
                   (!writable || ResetNameChanges(database, failure)) &&
                   MatchNames(database, roster, writable, &seen, failure) &&
                   ReadDataVersion(database, &version, failure);
        },
        error);
    // Ends here when reading failed, when the stored note still holds, or when no name differs; in
    // the last case no note is saved either. The drop is harmless when the table was never made.
    if (!read || current || seen.renamed == 0) {
        DropNameChanges(database);
        if (read)
            *match = seen;
        return read;
    }
    if (!writable) {
        *error = QStringLiteral("成绩表中有 %1 张答题卡的姓名与姓名库不一致，需要写入数据库，但数据库 %2 "
                                "是只读的。请让它可以写入后再试。")
                     .arg(seen.renamed)
                     .arg(QDir::toNativeSeparators(database.databasePath()));
        return false;
    }
    *match = seen;
    const bool copied = RunInTransaction(
        database.sql(), QStringLiteral("成绩表中的姓名"),
        [&](QString *failure) {
            // Checked inside the write transaction, where no other program can commit between this
            // check and the update.
            qint64 now = 0;
            if (!ReadDataVersion(database, &now, failure))
                return false;
            // Another program has written since the names were compared: compare them again.
            if (now != version) {
                RosterEntries roster;
                if (!ResetNameChanges(database, failure) ||
                    !LoadRosterEntries(database, {}, &roster, failure) ||
                    !MatchNames(database, roster, true, match, failure))
                    return false;
            }
            QSqlQuery command(database.connection());
            // Joins on the card's ID, so cards without a note are not touched, and a noted NULL
            // clears the name. The note of the sources is saved in the same transaction, so names
            // and note are committed or undone together.
            return RunSql(command,
                          QStringLiteral("UPDATE %1 SET %2 = c.%2 FROM %3 AS c WHERE %1.%4 = c.%4")
                              .arg(QuoteIdent(kScoreTable), QuoteIdent(kCandidateNameColumn), kNameChanges,
                                   QuoteIdent(kIdColumn)),
                          failure) &&
                   SaveNameCopy(database, *match, failure);
        },
        error);
    // Runs after success and failure alike, since the temporary table would otherwise last as long
    // as the connection.
    DropNameChanges(database);
    return copied;
}

bool ReplaceRosterRows(ProgramDatabase &database, const RosterRowSource &source, int *count, QString *error) {
    // Counted into a local, so *count keeps its old value when the import is rolled back.
    int written = 0;
    if (!RunInTransaction(
            database.sql(), QStringLiteral("名单"),
            [&](QString *failure) { return WriteRoster(database, source, &written, failure); }, error))
        return false;
    *count = written;
    return true;
}

bool ReplaceRosterRows(ProgramDatabase &database, const QList<RosterRow> &rows, int *count, QString *error) {
    return ReplaceRosterRows(
        database,
        [&](const RosterRowSink &take, QString *failure) {
            // Plays the source for a list already in memory: it stops at the first row the sink
            // refuses, whose reason is already in *failure.
            for (const RosterRow &row : rows)
                if (!take(row, failure))
                    return false;
            return true;
        },
        count, error);
}
