#include "store/PaperTables.h"
#include "common/StringHelpers.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/TableRows.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <QSqlQuery>

namespace {

void BindOptional(SqlStatement &row, int at, const std::optional<double> &value) {
    if (value)
        row.bindDouble(at, *value);
    else
        row.bindNull(at);
}

std::optional<double> OptionalColumn(const SqlStatement &row, int at) {
    if (row.columnIsNull(at))
        return std::nullopt;
    return row.columnDouble(at);
}

} // namespace

bool LoadGroupPercent(ProgramDatabase &database, int *percent, QString *error) {
    int loaded = kDefaultGroupPercent;
    if (database.sql().tableExists(kPaperSettingTable) &&
        !ReadRows(
            database,
            QStringLiteral("%1 LIMIT 1")
                .arg(SelectSql(PaperSettingTableLayout(), database.sql().insertionOrder())),
            [&](SqlStatement &row) {
                const int stored = int(std::lround(row.columnDouble(0) * 100));
                for (const int allowed : kGroupPercents)
                    if (stored == allowed)
                        loaded = stored;
            },
            error))
        return false;
    *percent = loaded;
    return true;
}

bool SaveGroupPercent(ProgramDatabase &database, int percent, QString *error) {
    const TableLayout layout = PaperSettingTableLayout();
    const int rows[] = {percent};
    return ReplaceTable(database, layout, error) &&
           InsertRows(
               database, layout, rows, [](SqlStatement &row, int p) { row.bindDouble(1, p / 100.0); }, error);
}

bool ForEachPaperCard(ProgramDatabase &database, const PaperCardSink &take, QString *error) {
    const bool classes = database.sql().tableExists(kClassCardTable);
    const QString className =
        classes ? QStringLiteral("k.%1").arg(QuoteIdent(kClassColumn)) : QStringLiteral("NULL");
    const QString join =
        classes
            ? QStringLiteral("LEFT JOIN %1 AS k ON k.%2 = c.%2").arg(QuoteIdent(kClassCardTable), kIdColumn)
            : QString();
    return ReadRows(
        database,
        QStringLiteral("SELECT c.%1, c.%2, %3, c.%4 FROM %5 AS c %6 WHERE c.%7 IS NOT NULL ORDER BY c.%1")
            .arg(kIdColumn, QuoteIdent(kTotalColumn), className, QuoteIdent(kAnswersColumn),
                 QuoteIdent(kScoreTable), join, QuoteIdent(kExamNumberColumn)),
        [&](SqlStatement &row) {
            take(row.columnInt(0), row.columnDouble(1), row.columnText(2), row.columnText(3));
        },
        error);
}

PaperTableWriter::PaperTableWriter() = default;
PaperTableWriter::~PaperTableWriter() = default;

bool PaperTableWriter::start(ProgramDatabase &database, QString *error) {
    m_database = &database;
    const TableLayout classLayout = ClassItemTableLayout();
    for (const TableLayout &layout :
         {PaperFiguresTableLayout(), ItemFiguresTableLayout(), OptionCountTableLayout(), classLayout})
        if (!ReplaceTable(database, layout, error))
            return false;
    return PrepareStatement(database.sql(), &m_rates, InsertSql(classLayout), error);
}

bool PaperTableWriter::addClassRate(const ClassItemRate &r, QString *error) {
    m_className = r.className.toUtf8();
    m_rates->bindText(1, View(m_className));
    m_rates->bindInt(2, r.number);
    m_rates->bindDouble(3, r.rate);
    return m_rates->execute(error);
}

bool WritePaperTables(ProgramDatabase &database, const PaperAnalysisTables &tables, QString *error) {
    PaperTableWriter writer;
    if (!writer.start(database, error))
        return false;
    for (const ClassItemRate &rate : tables.classRates)
        if (!writer.addClassRate(rate, error))
            return false;
    return writer.finish(tables, error);
}

bool PaperTableWriter::finish(const PaperAnalysisTables &tables, QString *error) {
    ProgramDatabase &database = *m_database;
    const TableLayout paperLayout = PaperFiguresTableLayout();
    const TableLayout itemLayout = ItemFiguresTableLayout();
    const TableLayout optionLayout = OptionCountTableLayout();
    QByteArray text, band, warnings;
    const PaperFigures papers[] = {tables.paper};
    return InsertRows(
               database, paperLayout, papers,
               [](SqlStatement &row, const PaperFigures &p) {
                   row.bindInt(1, p.itemCount);
                   row.bindInt(2, p.cardCount);
                   row.bindDouble(3, p.fullMarks);
                   BindOptional(row, 4, p.mean);
                   BindOptional(row, 5, p.standardDeviation);
                   BindOptional(row, 6, p.reliability);
                   BindOptional(row, 7, p.measurementError);
                   row.bindDouble(8, p.groupPercent / 100.0);
                   row.bindInt(9, p.groupSize);
               },
               error) &&
           InsertRows(
               database, itemLayout, tables.items,
               [&](SqlStatement &row, const ItemFigures &item) {
                   text = item.answer.toUtf8();
                   band = item.discriminationBand.toUtf8();
                   warnings = item.warnings.toUtf8();
                   row.bindInt(1, item.number);
                   row.bindText(2, View(text));
                   row.bindDouble(3, item.fullMarks);
                   BindOptional(row, 4, item.mean);
                   BindOptional(row, 5, item.difficulty);
                   BindOptional(row, 6, item.discrimination);
                   if (band.isEmpty())
                       row.bindNull(7);
                   else
                       row.bindText(7, View(band));
                   BindOptional(row, 8, item.correlation);
                   BindOptional(row, 9, item.alphaIfDeleted);
                   row.bindText(10, View(warnings));
               },
               error) &&
           InsertRows(
               database, optionLayout, tables.options,
               [&](SqlStatement &row, const OptionCount &o) {
                   text = o.letter.toUtf8();
                   row.bindInt(1, o.number);
                   row.bindText(2, View(text));
                   row.bindInt(3, o.count);
                   row.bindInt(4, o.upperCount);
                   row.bindInt(5, o.lowerCount);
               },
               error);
}

bool LoadPaperTables(ProgramDatabase &database, PaperAnalysisTables *tables, bool *present, QString *error) {
    *present = false;
    for (const QString &name : {kPaperFiguresTable, kItemFiguresTable, kOptionCountTable, kClassItemTable})
        if (!database.sql().tableExists(name))
            return true;
    PaperAnalysisTables read;
    bool hasPaper = false;
    const bool done = ReadRows(
                          database,
                          QStringLiteral("%1 LIMIT 1")
                              .arg(SelectSql(PaperFiguresTableLayout(), database.sql().insertionOrder())),
                          [&](SqlStatement &row) {
                              PaperFigures &p = read.paper;
                              p.itemCount = int(row.columnInt(0));
                              p.cardCount = row.columnInt(1);
                              p.fullMarks = row.columnDouble(2);
                              p.mean = OptionalColumn(row, 3);
                              p.standardDeviation = OptionalColumn(row, 4);
                              p.reliability = OptionalColumn(row, 5);
                              p.measurementError = OptionalColumn(row, 6);
                              p.groupPercent = int(std::lround(row.columnDouble(7) * 100));
                              p.groupSize = row.columnInt(8);
                              hasPaper = true;
                          },
                          error) &&
                      ReadRows(
                          database, SelectSql(ItemFiguresTableLayout(), database.sql().insertionOrder()),
                          [&](SqlStatement &row) {
                              ItemFigures item;
                              item.number = int(row.columnInt(0));
                              item.answer = Utf8(row.columnText(1));
                              item.fullMarks = row.columnDouble(2);
                              item.mean = OptionalColumn(row, 3);
                              item.difficulty = OptionalColumn(row, 4);
                              item.discrimination = OptionalColumn(row, 5);
                              item.discriminationBand = Utf8(row.columnText(6));
                              item.correlation = OptionalColumn(row, 7);
                              item.alphaIfDeleted = OptionalColumn(row, 8);
                              item.warnings = Utf8(row.columnText(9));
                              read.items.push_back(item);
                          },
                          error) &&
                      ReadRows(
                          database, SelectSql(OptionCountTableLayout(), database.sql().insertionOrder()),
                          [&](SqlStatement &row) {
                              read.options.push_back({int(row.columnInt(0)), Utf8(row.columnText(1)),
                                                      row.columnInt(2), row.columnInt(3), row.columnInt(4)});
                          },
                          error) &&
                      ReadRows(
                          database, SelectSql(ClassItemTableLayout(), database.sql().insertionOrder()),
                          [&](SqlStatement &row) {
                              read.classRates.push_back(
                                  {Utf8(row.columnText(0)), int(row.columnInt(1)), row.columnDouble(2)});
                          },
                          error);
    if (!done)
        return false;
    *present = hasPaper;
    *tables = std::move(read);
    return true;
}

bool DropPaperTables(ProgramDatabase &database, QString *error) {
    QSqlQuery command(database.connection());
    for (const QString &table : {kPaperFiguresTable, kItemFiguresTable, kOptionCountTable, kClassItemTable})
        if (!RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table)), error))
            return false;
    return true;
}
