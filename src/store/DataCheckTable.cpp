/*
 * Stores the findings of the data checks and works out the class each one belongs to. The columns
 * turn values that do not apply to a finding into NULL, and the class lookup relies on this: a
 * NULL file tells a roster entry from a line of a file. LoadDataChecks and LoadDataCheckClasses
 * return separate lists that are matched by position, so each must give one entry per row.
 */
#include "store/DataCheckTable.h"

#include "common/StringHelpers.h"
#include "paper/ExamNumber.h"
#include "store/AnalysisSettingTable.h"
#include "store/ProgramDatabase.h"
#include "store/RosterClassTable.h"
#include "store/RowTables.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

namespace {

DataCheckKind KindOf(const QString &text) {
    for (const DataCheckKind kind :
         {DataCheckKind::ShortLine, DataCheckKind::DuplicateExamNumber, DataCheckKind::NotInRoster})
        if (text == DataCheckKindText(kind))
            return kind;
    // Text that matches none of the three kinds above reads as NoCard, so that kind needs no
    // comparison of its own.
    return DataCheckKind::NoCard;
}

} // namespace

RowColumns<DataCheckRow> DataCheckColumns() {
    using R = DataCheckRow;
    using F = FigureFormat;
    // A roster entry has no file and line; only a short line has a length.
    const RowField<R> kind = {[](const R &row) { return QVariant(DataCheckKindText(row.kind)); },
                              [](R &row, const QVariant &value) { row.kind = KindOf(value.toString()); }};
    const RowField<R> file = {[](const R &row) { return row.line == 0 ? QVariant() : QVariant(row.file); },
                              [](R &row, const QVariant &value) { row.file = value.toString(); }};
    const RowField<R> line = {[](const R &row) { return row.line == 0 ? QVariant() : QVariant(row.line); },
                              [](R &row, const QVariant &value) { row.line = value.toLongLong(); }};
    // A NULL length reads back as 0.
    const RowField<R> length = {
        [](const R &row) { return row.kind == DataCheckKind::ShortLine ? QVariant(row.length) : QVariant(); },
        [](R &row, const QVariant &value) { row.length = value.toLongLong(); }};
    // The length column must stay last, because LoadDataChecks removes it from the end of the list
    // for tables that lack it.
    return {
        {{QStringLiteral("类别"), ColumnType::Varchar, 10}, kind, F::Text},
        {{kExamNumberColumn, ColumnType::Varchar, kExamNumberLength}, Field(&R::examNumber), F::Text},
        {.stored = {kCandidateNameColumn, ColumnType::Varchar, kCandidateNameLength},
         .field = TextOrNullField(&R::name),
         .format = F::Text,
         .blankWhenEmpty = true},
        {.stored = {kFileColumn, ColumnType::Varchar, kClassNameLength},
         .field = file,
         .format = F::Text,
         .blankWhenEmpty = true},
        {.stored = {kLineColumn, ColumnType::Integer},
         .field = line,
         .format = F::Count,
         .blankWhenEmpty = true},
        {.stored = {kDataCheckLengthColumn, ColumnType::Integer},
         .field = length,
         .format = F::Count,
         .blankWhenEmpty = true,
         .reported = false},
    };
}

TableLayout DataCheckTableLayout() {
    return LayoutOf(kDataCheckTable, DataCheckColumns());
}

bool LoadDataChecks(ProgramDatabase &database, std::vector<DataCheckRow> *rows, QString *error) {
    std::vector<DataCheckRow> read;
    // Without the table there are no findings, and the load still succeeds.
    if (database.sql().tableExists(kDataCheckTable)) {
        RowColumns<DataCheckRow> columns = DataCheckColumns();
        // Tables of earlier versions have no 字符数: they hold no short lines.
        if (!database.sql().columnNames(kDataCheckTable).contains(kDataCheckLengthColumn))
            columns.pop_back();
        if (!ReadTableRows(
                database, kDataCheckTable, columns,
                [&](DataCheckRow &&row) { read.push_back(std::move(row)); }, error))
            return false;
    }
    *rows = std::move(read);
    return true;
}

bool LoadDataCheckClasses(ProgramDatabase &database, QStringList *classes, QString *error) {
    QStringList read;
    // Both tables are needed for the join; without either one the list is empty, even if SJJC has
    // rows.
    if (!database.sql().tableExists(kDataCheckTable) || !database.sql().tableExists(kClassCardTable)) {
        *classes = read;
        return true;
    }
    AnalysisSettings settings;
    RosterEntries roster;
    // The roster is read only when it decides the classes. Otherwise it stays empty, the lookup
    // below finds no entry and the class is left empty.
    if (!LoadAnalysisSettings(database, &settings, error) ||
        (settings.classSource == ClassSource::Roster && !LoadRosterClasses(database, &roster, error)))
        return false;
    // A roster entry's class: the first entry of its exam number decides it.
    const auto rosterClass = [&](std::string_view number) {
        const qint64 entry = roster.find(number);
        if (entry < 0)
            return QString();
        const int cls = roster.classOf(size_t(entry));
        // An entry that is in the roster without a class gets the text for no class, while a
        // number not found there gets an empty text.
        return cls == RosterEntries::kNoClass ? kNoClass : roster.classNames().at(cls);
    };
    // One class per file and line, even if a run read a file twice.
    const QString file = QuoteIdent(kFileColumn), line = QuoteIdent(kLineColumn);
    const QString sql =
        QStringLiteral("SELECT k.%1, s.%2, s.%3 FROM %4 AS s LEFT JOIN (SELECT %3, %5, min(%1) AS %1 FROM %6 "
                       "GROUP BY %3, %5) AS k ON k.%3 = s.%3 AND k.%5 = s.%5 ORDER BY s.%7")
            .arg(QuoteIdent(kClassColumn), QuoteIdent(kExamNumberColumn), file, QuoteIdent(kDataCheckTable),
                 line, QuoteIdent(kClassCardTable), database.sql().insertionOrder());
    if (!ReadRows(
            database, sql,
            [&](SqlStatement &row) {
                // A class from the card wins. With no card, a NULL file means a roster entry, to
                // be looked up by exam number; a finding that has a file but no card, such as a
                // short line, gets an empty text to hold its position.
                if (!row.columnIsNull(0))
                    read.append(Utf8(row.columnText(0)));
                else if (row.columnIsNull(2))
                    read.append(rosterClass(row.columnText(1)));
                else
                    read.append(QString());
            },
            error))
        return false;
    *classes = read;
    return true;
}
