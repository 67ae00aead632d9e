#include "store/ClassTables.h"
#include "common/StringHelpers.h"

#include "store/ProgramDatabase.h"
#include "store/RosterTable.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <QHash>
#include <QSqlRecord>
#include <QVariant>

namespace {

DataCheckKind KindOf(const QString &text) {
    for (const DataCheckKind kind :
         {DataCheckKind::ShortLine, DataCheckKind::DuplicateExamNumber, DataCheckKind::NotInRoster})
        if (text == DataCheckKindText(kind))
            return kind;
    return DataCheckKind::NoCard;
}

} // namespace

bool LoadAnalysisSettings(ProgramDatabase &database, AnalysisSettings *settings, QString *error) {
    AnalysisSettings loaded;
    if (TableExists(database.connection(), kAnalysisSettingTable) &&
        !ReadRows(
            database,
            QStringLiteral("%1 LIMIT 1")
                .arg(SelectSql(AnalysisSettingTableLayout(), QStringLiteral("rowid"))),
            [&](SqliteStatement &row) {
                loaded.passLine = Utf8(row.ColumnText(0));
                loaded.excellentLine = Utf8(row.ColumnText(1));
                loaded.lowLine = Utf8(row.ColumnText(2));
                loaded.bandWidth = Utf8(row.ColumnText(3));
                loaded.classSource =
                    Utf8(row.ColumnText(4)) == kClassSourceRoster ? ClassSource::Roster : ClassSource::File;
            },
            error))
        return false;
    *settings = loaded;
    return true;
}

bool SaveAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings, QString *error) {
    const TableLayout layout = AnalysisSettingTableLayout();
    QSqlQuery command(database.connection());
    if (!RunSql(command, CreateTableSql(layout, true), error) ||
        !RunSql(command, QStringLiteral("DELETE FROM %1").arg(QuoteIdent(layout.name)), error))
        return false;
    const QByteArray texts[] = {
        settings.passLine.toUtf8(), settings.excellentLine.toUtf8(), settings.lowLine.toUtf8(),
        settings.bandWidth.toUtf8(),
        (settings.classSource == ClassSource::Roster ? kClassSourceRoster : kClassSourceFile).toUtf8()};
    return InsertRows(
        database, layout, std::vector<int>{0},
        [&](SqliteStatement &insert, int) {
            for (int i = 0; i < 5; ++i)
                insert.BindText(i + 1, View(texts[i]));
        },
        error);
}

bool LoadRosterClasses(ProgramDatabase &database, RosterEntries *roster, QString *error) {
    RosterEntries entries;
    // XMBJ's exam numbers with their classes, as indices into the entries' classes; freed once they are given
    // out.
    RosterEntries classes;
    if (TableExists(database.connection(), kRosterClassTable) &&
        !ReadRows(
            database, SelectSql(RosterClassTableLayout(), QStringLiteral("rowid")),
            [&](SqliteStatement &row) {
                const std::string_view cls = row.ColumnText(1);
                classes.append(row.ColumnText(0), std::nullopt,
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

bool LoadStoredClassRun(ProgramDatabase &database, StoredClassRun *run, QString *error) {
    StoredClassRun stored;
    if (!TableExists(database.connection(), kClassStatsTable) ||
        !TableExists(database.connection(), kClassCardTable)) {
        *run = stored;
        return true;
    }
    const QSqlRecord record = database.connection().record(kClassStatsTable);
    const qsizetype fixed = ClassStatsTableLayout({}).columns.size();
    for (int i = int(fixed); i < record.count(); ++i)
        stored.groupNames.append(record.fieldName(i));
    bool hasRow = false;
    if (!ReadRows(
            database,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                .arg(kFullMarksColumn, kClassStatsTable),
            [&](SqliteStatement &row) {
                stored.fullMarks = row.ColumnDouble(0);
                hasRow = true;
            },
            error))
        return false;
    stored.present = hasRow;
    *run = stored;
    return true;
}

bool LoadCardOrigins(ProgramDatabase &database, CardOrigins *origins, QString *error) {
    CardOrigins read;
    QHash<QString, int> fileIndex;
    int lastFile = -1;
    QByteArray lastName;
    const bool done = ReadRows(
        database,
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
            .arg(kFileColumn, kLineColumn, kClassCardTable, kIdColumn),
        [&](SqliteStatement &row) {
            const std::string_view file = row.ColumnText(0);
            // Cards of one file come together; look the name up only when it changes.
            if (lastFile < 0 || View(lastName) != file) {
                const QString name = Utf8(file);
                lastName = name.toUtf8();
                const auto found = fileIndex.constFind(name);
                if (found == fileIndex.constEnd()) {
                    read.files.append(name);
                    lastFile = int(read.files.size() - 1);
                    fileIndex.insert(name, lastFile);
                } else {
                    lastFile = found.value();
                }
            }
            read.add(lastFile, row.ColumnInt(1));
        },
        error);
    if (!done)
        return false;
    *origins = std::move(read);
    return true;
}

bool ForEachAnalysisCard(ProgramDatabase &database, const QStringList &groupNames,
                         const AnalysisCardSink &take, QString *error) {
    QStringList columns = {kIdColumn, kExamNumberColumn, kTotalColumn};
    for (const QString &group : groupNames)
        columns.append(QuoteIdent(group));
    std::vector<double> groups(size_t(groupNames.size()));
    return ReadRows(
        database,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS NOT NULL ORDER BY %4")
            .arg(columns.join(QLatin1Char(',')), kScoreTable, kExamNumberColumn, kIdColumn),
        [&](SqliteStatement &row) {
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g] = row.ColumnDouble(int(g) + 3);
            take(row.ColumnInt(0), row.ColumnText(1), row.ColumnDouble(2), groups.data());
        },
        error);
}

ClassTableWriter::ClassTableWriter() = default;
ClassTableWriter::~ClassTableWriter() = default;

bool ClassTableWriter::start(ProgramDatabase &database, const QStringList &groupNames, QString *error) {
    m_database = &database;
    const TableLayout statsLayout = ClassStatsTableLayout(groupNames);
    const TableLayout bandLayout = ScoreBandTableLayout();
    for (const TableLayout &layout :
         {ClassCardTableLayout(), statsLayout, bandLayout, DataCheckTableLayout()})
        if (!ReplaceTable(database, layout, error))
            return false;
    m_stats = std::make_unique<SqliteStatement>();
    m_bands = std::make_unique<SqliteStatement>();
    return m_stats->Prepare(database.connection(), InsertSql(statsLayout), error) &&
           m_bands->Prepare(database.connection(), InsertSql(bandLayout), error);
}

bool ClassTableWriter::addStats(const ClassStatsRow &s, QString *error) {
    SqliteStatement &row = *m_stats;
    m_className = s.className.toUtf8();
    row.BindText(1, View(m_className));
    int at = 2;
    row.BindInt(at++, s.count);
    for (const double value : {s.fullMarks, s.mean, s.standardDeviation, s.highest, s.lowest, s.median})
        row.BindDouble(at++, value);
    row.BindInt(at++, s.passCount);
    row.BindDouble(at++, s.passRate);
    row.BindInt(at++, s.excellentCount);
    row.BindDouble(at++, s.excellentRate);
    row.BindInt(at++, s.lowCount);
    row.BindDouble(at++, s.lowRate);
    row.BindDouble(at++, s.meanDifference);
    for (const double mean : s.groupMeans)
        row.BindDouble(at++, mean);
    return row.Execute(error);
}

bool ClassTableWriter::addBand(const ScoreBandRow &b, QString *error) {
    SqliteStatement &row = *m_bands;
    m_className = b.className.toUtf8();
    row.BindText(1, View(m_className));
    row.BindDouble(2, b.lower);
    row.BindDouble(3, b.upper);
    row.BindInt(4, b.count);
    row.BindDouble(5, b.share);
    return row.Execute(error);
}

bool ClassTableWriter::finish(const ClassTables &tables, QString *error) {
    ProgramDatabase &database = *m_database;
    SqliteStatement insert;
    if (!insert.Prepare(database.connection(), InsertSql(ClassCardTableLayout()), error))
        return false;
    const ClassCards &cards = tables.cards;
    // Names are converted as they change, not all at once: a run may have a million files and classes.
    size_t file = 0;
    qsizetype fileShown = -1;
    QByteArray fileName;
    qint64 classShown = -1;
    for (size_t i = 0; i < cards.ids.size(); ++i) {
        while (file < tables.origins.fileEnds.size() && tables.origins.fileEnds[file] <= qint64(i))
            ++file;
        if (qsizetype(file) != fileShown) {
            fileName = tables.origins.files.at(qsizetype(file)).toUtf8();
            fileShown = qsizetype(file);
        }
        if (qint64(cards.classOf[i]) != classShown) {
            m_className = tables.classNames.at(qsizetype(cards.classOf[i])).toUtf8();
            classShown = qint64(cards.classOf[i]);
        }
        insert.BindInt(1, cards.ids.at(i));
        insert.BindText(2, cards.examNumbers.at(i));
        insert.BindText(3, View(m_className));
        insert.BindText(4, View(fileName));
        insert.BindInt(5, tables.origins.lines[i]);
        insert.BindInt(6, cards.classRanks[i]);
        if (!insert.Execute(error))
            return false;
    }

    QByteArray number, name;
    return InsertRows(
        database, DataCheckTableLayout(), tables.checks,
        [&](SqliteStatement &row, const DataCheckRow &c) {
            m_className = DataCheckKindText(c.kind).toUtf8();
            row.BindText(1, View(m_className));
            number = c.examNumber.toUtf8();
            row.BindText(2, View(number));
            name = c.name.toUtf8();
            if (c.name.isEmpty())
                row.BindNull(3);
            else
                row.BindText(3, View(name));
            fileName = c.file.toUtf8();
            if (c.line == 0) {
                row.BindNull(4);
                row.BindNull(5);
            } else {
                row.BindText(4, View(fileName));
                row.BindInt(5, c.line);
            }
            if (c.kind == DataCheckKind::ShortLine)
                row.BindInt(6, c.length);
            else
                row.BindNull(6);
        },
        error);
}

bool WriteClassTables(ProgramDatabase &database, const ClassTables &tables, QString *error) {
    ClassTableWriter writer;
    if (!writer.start(database, tables.groupNames, error))
        return false;
    for (const ClassStatsRow &row : tables.stats)
        if (!writer.addStats(row, error))
            return false;
    for (const ScoreBandRow &row : tables.bands)
        if (!writer.addBand(row, error))
            return false;
    return writer.finish(tables, error);
}

bool LoadClassStats(ProgramDatabase &database, std::vector<ClassStatsRow> *rows, QStringList *groupNames,
                    QString *error) {
    StoredClassRun run;
    if (!LoadStoredClassRun(database, &run, error))
        return false;
    std::vector<ClassStatsRow> read;
    if (TableExists(database.connection(), kClassStatsTable) &&
        !ReadRows(
            database, SelectSql(ClassStatsTableLayout(run.groupNames), QStringLiteral("rowid")),
            [&](SqliteStatement &row) {
                ClassStatsRow s;
                int at = 0;
                s.className = Utf8(row.ColumnText(at++));
                s.count = row.ColumnInt(at++);
                for (double *value :
                     {&s.fullMarks, &s.mean, &s.standardDeviation, &s.highest, &s.lowest, &s.median})
                    *value = row.ColumnDouble(at++);
                s.passCount = row.ColumnInt(at++);
                s.passRate = row.ColumnDouble(at++);
                s.excellentCount = row.ColumnInt(at++);
                s.excellentRate = row.ColumnDouble(at++);
                s.lowCount = row.ColumnInt(at++);
                s.lowRate = row.ColumnDouble(at++);
                s.meanDifference = row.ColumnDouble(at++);
                for (qsizetype g = 0; g < run.groupNames.size(); ++g)
                    s.groupMeans.push_back(row.ColumnDouble(at++));
                read.push_back(s);
            },
            error))
        return false;
    *rows = std::move(read);
    if (groupNames)
        *groupNames = run.groupNames;
    return true;
}

bool LoadScoreBands(ProgramDatabase &database, std::vector<ScoreBandRow> *rows, QString *error) {
    std::vector<ScoreBandRow> read;
    if (TableExists(database.connection(), kScoreBandTable) &&
        !ReadRows(
            database, SelectSql(ScoreBandTableLayout(), QStringLiteral("rowid")),
            [&](SqliteStatement &row) {
                read.push_back({Utf8(row.ColumnText(0)), row.ColumnDouble(1), row.ColumnDouble(2),
                                row.ColumnInt(3), row.ColumnDouble(4)});
            },
            error))
        return false;
    *rows = std::move(read);
    return true;
}

bool LoadDataChecks(ProgramDatabase &database, std::vector<DataCheckRow> *rows, QString *error) {
    std::vector<DataCheckRow> read;
    TableLayout layout = DataCheckTableLayout();
    // Tables of earlier versions have no 字符数: they hold no short lines.
    if (TableExists(database.connection(), kDataCheckTable) &&
        !database.connection().record(kDataCheckTable).contains(kDataCheckLengthColumn))
        layout.columns.pop_back();
    if (TableExists(database.connection(), kDataCheckTable) &&
        !ReadRows(
            database, SelectSql(layout, QStringLiteral("rowid")),
            [&](SqliteStatement &row) {
                read.push_back({KindOf(Utf8(row.ColumnText(0))), Utf8(row.ColumnText(1)),
                                Utf8(row.ColumnText(2)), Utf8(row.ColumnText(3)), row.ColumnInt(4),
                                layout.columns.size() > 5 ? row.ColumnInt(5) : 0});
            },
            error))
        return false;
    *rows = std::move(read);
    return true;
}

bool LoadDataCheckClasses(ProgramDatabase &database, QStringList *classes, QString *error) {
    QStringList read;
    if (!TableExists(database.connection(), kDataCheckTable) ||
        !TableExists(database.connection(), kClassCardTable)) {
        *classes = read;
        return true;
    }
    AnalysisSettings settings;
    RosterEntries roster;
    if (!LoadAnalysisSettings(database, &settings, error) ||
        (settings.classSource == ClassSource::Roster && !LoadRosterClasses(database, &roster, error)))
        return false;
    // A roster entry's class: the first entry of its exam number decides it.
    const auto rosterClass = [&](std::string_view number) {
        const qint64 entry = roster.find(number);
        if (entry < 0)
            return QString();
        const int cls = roster.classOf(size_t(entry));
        return cls == RosterEntries::kNoClass ? kNoClass : roster.classNames().at(cls);
    };
    // One class per file and line, even if a run read a file twice.
    const QString file = QuoteIdent(kFileColumn), line = QuoteIdent(kLineColumn);
    const QString sql =
        QStringLiteral("SELECT k.%1, s.%2, s.%3 FROM %4 AS s LEFT JOIN (SELECT %3, %5, min(%1) AS %1 FROM %6 "
                       "GROUP BY %3, %5) AS k ON k.%3 = s.%3 AND k.%5 = s.%5 ORDER BY s.rowid")
            .arg(QuoteIdent(kClassColumn), QuoteIdent(kExamNumberColumn), file, QuoteIdent(kDataCheckTable),
                 line, QuoteIdent(kClassCardTable));
    if (!ReadRows(
            database, sql,
            [&](SqliteStatement &row) {
                if (!row.ColumnIsNull(0))
                    read.append(Utf8(row.ColumnText(0)));
                else if (row.ColumnIsNull(2))
                    read.append(rosterClass(row.ColumnText(1)));
                else
                    read.append(QString());
            },
            error))
        return false;
    *classes = read;
    return true;
}
