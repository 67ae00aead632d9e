/*
 * Maps the figures of a paper analysis to the columns of four result tables and moves them both
 * ways; it also keeps the group percentage setting and streams the cards to be analysed. One
 * column list per table serves its layout, its inserts and its reads, so a change to a list
 * reaches all three. Writing goes in the order start, class rates, finish, because start recreates
 * the tables and prepares the class rate insert. None of these functions opens a transaction
 * itself.
 */
#include "store/PaperTables.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlQuery>

#include <cmath>

// The group share is the one field here with converters of its own: 27 is stored as 0.27 and comes
// back as 27. The rounding on the way back is needed because a product such as 0.29 * 100 lands
// just below 29, which a plain cast to int would cut to 28.
RowColumns<PaperFigures> PaperFiguresColumns() {
    using R = PaperFigures;
    using F = FigureFormat;
    const ColumnType number = ColumnType::Integer, figure = ColumnType::Float;
    // Stored as the fraction of the cards, 0.27.
    const RowField<R> groupShare = {
        [](const R &row) { return QVariant(row.groupPercent / 100.0); },
        [](R &row, const QVariant &value) { row.groupPercent = int(std::lround(value.toDouble() * 100)); }};
    return {
        {{QStringLiteral("题数"), number}, Field(&R::itemCount), F::Count},
        {{kCountColumn, number}, Field(&R::cardCount), F::Count},
        {{kFullMarksColumn, figure}, Field(&R::fullMarks), F::Points},
        {{QStringLiteral("平均分"), figure}, Field(&R::mean), F::Hundredths},
        {{QStringLiteral("标准差"), figure}, Field(&R::standardDeviation), F::Hundredths},
        {{QStringLiteral("信度"), figure},
         Field(&R::reliability),
         F::TenThousandths,
         QStringLiteral("信度 α"),
         QStringLiteral("信度α")},
        {{QStringLiteral("测量标准误"), figure}, Field(&R::measurementError), F::TenThousandths},
        {{kGroupFractionColumn, figure}, groupShare, F::Fraction},
        {.stored = {QStringLiteral("分组人数"), number},
         .field = Field(&R::groupSize),
         .format = F::Count,
         .reportForm = QStringLiteral("高分组、低分组各 %1 人")},
    };
}

TableLayout PaperFiguresTableLayout() {
    return LayoutOf(kPaperFiguresTable, PaperFiguresColumns());
}

// Difficulty is a score rate: the report's caption says that larger means easier.
RowColumns<ItemFigures> ItemFiguresColumns() {
    using R = ItemFigures;
    using F = FigureFormat;
    const ColumnType figure = ColumnType::Float;
    // The rating band is mapped with TextOrNullField, unlike the warnings, which use a plain Field
    // although both are marked blankWhenEmpty.
    return {
        {{kQuestionNumberColumn, ColumnType::Integer}, Field(&R::number), F::Count},
        // Option letters of a multiple-choice key.
        {{kAnswersColumn, ColumnType::Varchar, 10}, Field(&R::answer), F::Text},
        {{kFullMarksColumn, figure}, Field(&R::fullMarks), F::Points},
        {{QStringLiteral("平均分"), figure}, Field(&R::mean), F::Hundredths},
        {{QStringLiteral("难度"), figure},
         Field(&R::difficulty),
         F::TenThousandths,
         QStringLiteral("难度 P(得分率，越大越容易)"),
         QStringLiteral("难度P(得分率)")},
        {{QStringLiteral("区分度"), figure},
         Field(&R::discrimination),
         F::TenThousandths,
         QStringLiteral("区分度 D"),
         QStringLiteral("区分度D")},
        {.stored = {QStringLiteral("区分度评价"), ColumnType::Varchar, 1},
         .field = TextOrNullField(&R::discriminationBand),
         .format = F::Text,
         .caption = QStringLiteral("评价"),
         .blankWhenEmpty = true},
        {{QStringLiteral("相关"), figure},
         Field(&R::correlation),
         F::TenThousandths,
         QStringLiteral("相关 r"),
         QStringLiteral("相关r")},
        {{QStringLiteral("删除后信度"), figure},
         Field(&R::alphaIfDeleted),
         F::TenThousandths,
         QStringLiteral("删除后α")},
        {.stored = {QStringLiteral("警告"), ColumnType::Varchar, 100},
         .field = Field(&R::warnings),
         .format = F::Text,
         .blankWhenEmpty = true},
    };
}

TableLayout ItemFiguresTableLayout() {
    return LayoutOf(kItemFiguresTable, ItemFiguresColumns());
}

RowColumns<OptionCount> OptionCountColumns() {
    using R = OptionCount;
    using F = FigureFormat;
    const ColumnType number = ColumnType::Integer;
    return {
        {{kQuestionNumberColumn, number}, Field(&R::number), F::Count},
        {{kOptionLetterColumn, ColumnType::Varchar, 1}, Field(&R::letter), F::Text},
        {{kCountColumn, number}, Field(&R::count), F::Count},
        {{QStringLiteral("高分组人数"), number}, Field(&R::upperCount), F::Count, QStringLiteral("高分组")},
        {{QStringLiteral("低分组人数"), number}, Field(&R::lowerCount), F::Count, QStringLiteral("低分组")},
    };
}

TableLayout OptionCountTableLayout() {
    return LayoutOf(kOptionCountTable, OptionCountColumns());
}

// A row stands for one question in one class, so 40 classes with 50 questions can give 2,000 rows;
// this is the table that is filled row by row instead of from a finished list.
RowColumns<ClassItemRate> ClassItemColumns() {
    using R = ClassItemRate;
    return {
        {{kClassColumn, ColumnType::Varchar, kClassNameLength}, Field(&R::className), FigureFormat::Text},
        {{kQuestionNumberColumn, ColumnType::Integer}, Field(&R::number), FigureFormat::Count},
        {{QStringLiteral("得分率"), ColumnType::Float}, Field(&R::rate), FigureFormat::Hundredths},
    };
}

TableLayout ClassItemTableLayout() {
    return LayoutOf(kClassItemTable, ClassItemColumns());
}

bool LoadGroupPercent(ProgramDatabase &database, int *percent, QString *error) {
    // The default survives a missing table, an empty one and a stored value that is not among
    // kGroupPercents. Only a failing read returns false, and `*percent` then keeps its old value.
    int loaded = kDefaultGroupPercent;
    if (database.sql().tableExists(kPaperSettingTable) &&
        !ReadRows(
            database,
            QStringLiteral("%1 LIMIT 1")
                .arg(SelectSql(PaperSettingTableLayout(), database.sql().insertionOrder())),
            [&](SqlStatement &row) {
                // The stored fraction is rounded before it is compared, as 0.28 * 100 is not
                // exactly 28 in floating point and would match no allowed value.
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
    // The insert helper takes a range, so the single setting becomes an array of one. It is bound
    // as 27 / 100.0 = 0.27; with an integer divisor the result would be 0.
    const int rows[] = {percent};
    return ReplaceTable(database, layout, error) &&
           InsertRows(
               database, layout, rows, [](SqlStatement &row, int p) { row.bindDouble(1, p / 100.0); }, error);
}

bool ForEachPaperCard(ProgramDatabase &database, const PaperCardSink &take, QString *error) {
    // Without the class table the class is selected as a literal NULL, so the result still has
    // four columns and the indexes read below hold in both cases.
    const bool classes = database.sql().tableExists(kClassCardTable);
    const QString className =
        classes ? QStringLiteral("k.%1").arg(QuoteIdent(kClassColumn)) : QStringLiteral("NULL");
    // The left join keeps cards that have no class, where an inner join would drop them from the
    // analysis. It counts on at most one class row per ID: a second one would hand the same card
    // over twice.
    const QString join =
        classes
            ? QStringLiteral("LEFT JOIN %1 AS k ON k.%2 = c.%2").arg(QuoteIdent(kClassCardTable), kIdColumn)
            : QString();
    // Requiring an exam number is what leaves the average row out. All seven texts go into one arg
    // call because that replaces them in a single pass; chained calls would search the text
    // already inserted for placeholders again.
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

// Has to succeed before addClassRate or finish is called: finish dereferences m_database, and
// addClassRate uses the insert prepared here.
bool PaperTableWriter::start(ProgramDatabase &database, QString *error) {
    m_database = &database;
    for (const TableLayout &layout : {PaperFiguresTableLayout(), ItemFiguresTableLayout(),
                                      OptionCountTableLayout(), ClassItemTableLayout()})
        if (!ReplaceTable(database, layout, error))
            return false;
    // Prepared last, since the insert needs its table to exist in the new form.
    return m_rates.prepare(database, kClassItemTable, ClassItemColumns(), error);
}

// Runs the writer's whole sequence over figures already held in memory. A failure returns at once
// and can leave the tables recreated but only partly filled, so the caller has to roll its
// transaction back.
bool WritePaperTables(ProgramDatabase &database, const PaperAnalysisTables &tables, QString *error) {
    PaperTableWriter writer;
    if (!writer.start(database, error))
        return false;
    for (const ClassItemRate &rate : tables.classRates)
        if (!writer.addClassRate(rate, error))
            return false;
    return writer.finish(tables, error);
}

// Ignores `tables.classRates`: those rows must already have gone through addClassRate. The chain
// stops at the first table that fails, so `*error` describes that one.
bool PaperTableWriter::finish(const PaperAnalysisTables &tables, QString *error) {
    const PaperFigures papers[] = {tables.paper};
    return WriteTableRows(*m_database, kPaperFiguresTable, PaperFiguresColumns(), papers, error) &&
           WriteTableRows(*m_database, kItemFiguresTable, ItemFiguresColumns(), tables.items, error) &&
           WriteTableRows(*m_database, kOptionCountTable, OptionCountColumns(), tables.options, error);
}

bool LoadPaperTables(ProgramDatabase &database, PaperAnalysisTables *tables, bool *present, QString *error) {
    *present = false;
    // A database lacking even one of the four tables counts as having no analysis. That is a
    // success, with `*present` false and `*tables` left alone.
    for (const QString &name : {kPaperFiguresTable, kItemFiguresTable, kOptionCountTable, kClassItemTable})
        if (!database.sql().tableExists(name))
            return true;
    // Rows are collected in a local object, so a read that fails part way leaves the caller's
    // tables as they were.
    PaperAnalysisTables read;
    // Tells an empty SJFX from one with a row. When all four tables exist but SJFX is empty, the
    // call succeeds with `*present` false, and `*tables` is still replaced.
    bool hasPaper = false;
    // The single paper row is limited to one because each row read would overwrite the one before
    // it; the other three reads append every row they get.
    const bool done = ReadTableRows(
                          database, kPaperFiguresTable, PaperFiguresColumns(),
                          [&](PaperFigures &&paper) {
                              read.paper = paper;
                              hasPaper = true;
                          },
                          error, QStringLiteral(" LIMIT 1")) &&
                      ReadTableRows(
                          database, kItemFiguresTable, ItemFiguresColumns(),
                          [&](ItemFigures &&item) { read.items.push_back(std::move(item)); }, error) &&
                      ReadTableRows(
                          database, kOptionCountTable, OptionCountColumns(),
                          [&](OptionCount &&option) { read.options.push_back(std::move(option)); }, error) &&
                      ReadTableRows(
                          database, kClassItemTable, ClassItemColumns(),
                          [&](ClassItemRate &&rate) { read.classRates.push_back(std::move(rate)); }, error);
    if (!done)
        return false;
    *present = hasPaper;
    *tables = std::move(read);
    return true;
}

// IF EXISTS lets this succeed on a database that has none of the tables. If a later drop fails
// without a rollback, one missing table is already enough for LoadPaperTables to report no
// analysis.
bool DropPaperTables(ProgramDatabase &database, QString *error) {
    QSqlQuery command(database.connection());
    for (const QString &table : {kPaperFiguresTable, kItemFiguresTable, kOptionCountTable, kClassItemTable})
        if (!RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(table)), error))
            return false;
    return true;
}
