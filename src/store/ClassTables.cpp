#include "store/ClassTables.h"
#include "common/StringHelpers.h"

#include "store/ProgramDatabase.h"
#include "store/RosterTable.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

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
    if (database.sql().tableExists(kAnalysisSettingTable) &&
        !ReadRows(
            database,
            QStringLiteral("%1 LIMIT 1")
                .arg(SelectSql(AnalysisSettingTableLayout(), database.sql().insertionOrder())),
            [&](SqlStatement &row) {
                loaded.passLine = Utf8(row.columnText(0));
                loaded.excellentLine = Utf8(row.columnText(1));
                loaded.lowLine = Utf8(row.columnText(2));
                loaded.bandWidth = Utf8(row.columnText(3));
                loaded.classSource =
                    Utf8(row.columnText(4)) == kClassSourceRoster ? ClassSource::Roster : ClassSource::File;
            },
            error))
        return false;
    *settings = loaded;
    return true;
}

bool SaveAnalysisSettings(ProgramDatabase &database, const AnalysisSettings &settings, QString *error) {
    const TableLayout layout = AnalysisSettingTableLayout();
    QSqlQuery command(database.connection());
    if (!RunSql(command, database.sql().createTableSql(layout, true), error) ||
        !RunSql(command, QStringLiteral("DELETE FROM %1").arg(QuoteIdent(layout.name)), error))
        return false;
    const QByteArray texts[] = {
        settings.passLine.toUtf8(), settings.excellentLine.toUtf8(), settings.lowLine.toUtf8(),
        settings.bandWidth.toUtf8(),
        (settings.classSource == ClassSource::Roster ? kClassSourceRoster : kClassSourceFile).toUtf8()};
    return InsertRows(
        database, layout, std::vector<int>{0},
        [&](SqlStatement &insert, int) {
            for (int i = 0; i < 5; ++i)
                insert.bindText(i + 1, View(texts[i]));
        },
        error);
}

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

bool LoadStoredClassRun(ProgramDatabase &database, StoredClassRun *run, QString *error) {
    StoredClassRun stored;
    if (!database.sql().tableExists(kClassStatsTable) || !database.sql().tableExists(kClassCardTable)) {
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
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                .arg(kFullMarksColumn, kClassStatsTable, database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                stored.fullMarks = row.columnDouble(0);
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
        [&](SqlStatement &row) {
            const std::string_view file = row.columnText(0);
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
            read.add(lastFile, row.columnInt(1));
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
        [&](SqlStatement &row) {
            for (size_t g = 0; g < groups.size(); ++g)
                groups[g] = row.columnDouble(int(g) + 3);
            take(row.columnInt(0), row.columnText(1), row.columnDouble(2), groups.data());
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
    return PrepareStatement(database.sql(), &m_stats, InsertSql(statsLayout), error) &&
           PrepareStatement(database.sql(), &m_bands, InsertSql(bandLayout), error);
}

bool ClassTableWriter::addStats(const ClassStatsRow &s, QString *error) {
    SqlStatement &row = *m_stats;
    m_className = s.className.toUtf8();
    row.bindText(1, View(m_className));
    int at = 2;
    row.bindInt(at++, s.count);
    for (const double value : {s.fullMarks, s.mean, s.standardDeviation, s.highest, s.lowest, s.median})
        row.bindDouble(at++, value);
    row.bindInt(at++, s.passCount);
    row.bindDouble(at++, s.passRate);
    row.bindInt(at++, s.excellentCount);
    row.bindDouble(at++, s.excellentRate);
    row.bindInt(at++, s.lowCount);
    row.bindDouble(at++, s.lowRate);
    row.bindDouble(at++, s.meanDifference);
    for (const double mean : s.groupMeans)
        row.bindDouble(at++, mean);
    return row.execute(error);
}

bool ClassTableWriter::addBand(const ScoreBandRow &b, QString *error) {
    SqlStatement &row = *m_bands;
    m_className = b.className.toUtf8();
    row.bindText(1, View(m_className));
    row.bindDouble(2, b.lower);
    row.bindDouble(3, b.upper);
    row.bindInt(4, b.count);
    row.bindDouble(5, b.share);
    return row.execute(error);
}

bool ClassTableWriter::finish(const ClassTables &tables, QString *error) {
    ProgramDatabase &database = *m_database;
    std::unique_ptr<SqlStatement> insert;
    if (!PrepareStatement(database.sql(), &insert, InsertSql(ClassCardTableLayout()), error))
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
        insert->bindInt(1, cards.ids.at(i));
        insert->bindText(2, cards.examNumbers.at(i));
        insert->bindText(3, View(m_className));
        insert->bindText(4, View(fileName));
        insert->bindInt(5, tables.origins.lines[i]);
        insert->bindInt(6, cards.classRanks[i]);
        if (!insert->execute(error))
            return false;
    }

    QByteArray number, name;
    return InsertRows(
        database, DataCheckTableLayout(), tables.checks,
        [&](SqlStatement &row, const DataCheckRow &c) {
            m_className = DataCheckKindText(c.kind).toUtf8();
            row.bindText(1, View(m_className));
            number = c.examNumber.toUtf8();
            row.bindText(2, View(number));
            name = c.name.toUtf8();
            if (c.name.isEmpty())
                row.bindNull(3);
            else
                row.bindText(3, View(name));
            fileName = c.file.toUtf8();
            if (c.line == 0) {
                row.bindNull(4);
                row.bindNull(5);
            } else {
                row.bindText(4, View(fileName));
                row.bindInt(5, c.line);
            }
            if (c.kind == DataCheckKind::ShortLine)
                row.bindInt(6, c.length);
            else
                row.bindNull(6);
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
    if (database.sql().tableExists(kClassStatsTable) &&
        !ReadRows(
            database, SelectSql(ClassStatsTableLayout(run.groupNames), database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                ClassStatsRow s;
                int at = 0;
                s.className = Utf8(row.columnText(at++));
                s.count = row.columnInt(at++);
                for (double *value :
                     {&s.fullMarks, &s.mean, &s.standardDeviation, &s.highest, &s.lowest, &s.median})
                    *value = row.columnDouble(at++);
                s.passCount = row.columnInt(at++);
                s.passRate = row.columnDouble(at++);
                s.excellentCount = row.columnInt(at++);
                s.excellentRate = row.columnDouble(at++);
                s.lowCount = row.columnInt(at++);
                s.lowRate = row.columnDouble(at++);
                s.meanDifference = row.columnDouble(at++);
                for (qsizetype g = 0; g < run.groupNames.size(); ++g)
                    s.groupMeans.push_back(row.columnDouble(at++));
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
    if (database.sql().tableExists(kScoreBandTable) &&
        !ReadRows(
            database, SelectSql(ScoreBandTableLayout(), database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                read.push_back({Utf8(row.columnText(0)), row.columnDouble(1), row.columnDouble(2),
                                row.columnInt(3), row.columnDouble(4)});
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
    if (database.sql().tableExists(kDataCheckTable) &&
        !database.connection().record(kDataCheckTable).contains(kDataCheckLengthColumn))
        layout.columns.pop_back();
    if (database.sql().tableExists(kDataCheckTable) &&
        !ReadRows(
            database, SelectSql(layout, database.sql().insertionOrder()),
            [&](SqlStatement &row) {
                read.push_back({KindOf(Utf8(row.columnText(0))), Utf8(row.columnText(1)),
                                Utf8(row.columnText(2)), Utf8(row.columnText(3)), row.columnInt(4),
                                layout.columns.size() > 5 ? row.columnInt(5) : 0});
            },
            error))
        return false;
    *rows = std::move(read);
    return true;
}

bool LoadDataCheckClasses(ProgramDatabase &database, QStringList *classes, QString *error) {
    QStringList read;
    if (!database.sql().tableExists(kDataCheckTable) || !database.sql().tableExists(kClassCardTable)) {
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
                       "GROUP BY %3, %5) AS k ON k.%3 = s.%3 AND k.%5 = s.%5 ORDER BY s.%7")
            .arg(QuoteIdent(kClassColumn), QuoteIdent(kExamNumberColumn), file, QuoteIdent(kDataCheckTable),
                 line, QuoteIdent(kClassCardTable), database.sql().insertionOrder());
    if (!ReadRows(
            database, sql,
            [&](SqlStatement &row) {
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
