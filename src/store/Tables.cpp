/*
 * Builds, as plain data, the descriptions from which the database's tables are created and read;
 * nothing here touches a database. Each layout function returns a fresh TableLayout, whose column
 * order is the order CreateTableSql writes and columnNames() gives. The score table grows with the
 * groups and questions it is given, the item statistics take two columns per option letter, and
 * the other layouts are fixed. The few finished statements repeat table and column names as
 * literals, so renaming one in Tables.h means changing it here too.
 */
#include "store/Tables.h"

#include "paper/AnswerCodes.h"
#include "paper/ExamNumber.h"

namespace {

QString Letter(std::string_view letter) {
    // A string_view need not end in a NUL, so its length is passed along with the pointer.
    return QString::fromLatin1(letter.data(), qsizetype(letter.size()));
}

} // namespace

QStringList TableLayout::columnNames() const {
    QStringList names;
    names.reserve(columns.size());
    for (const ColumnDef &column : columns)
        names.append(column.name);
    return names;
}

QString QuestionColumn(int question) {
    return QStringLiteral("T%1").arg(question);
}

QString OptionCountColumn(std::string_view letter) {
    return QStringLiteral("答%1人数").arg(Letter(letter));
}

QString OptionRateColumn(std::string_view letter) {
    return QStringLiteral("答%1率").arg(Letter(letter));
}

// Two groups and three questions give 5 + 2 + 2 + 3 = 12 columns. Group names become column names
// unchanged, so they must differ from one another and from the fixed names: SQLite refuses a table
// with a repeated column name.
TableLayout ScoreTableLayout(const QStringList &groupNames, int questionCount) {
    TableLayout layout = {kScoreTable,
                          {
                              {kIdColumn, ColumnType::Counter},
                              {kPaperTypeColumn, ColumnType::Varchar, 6},
                              {kExamNumberColumn, ColumnType::Varchar, kExamNumberLength},
                              {kCandidateNameColumn, ColumnType::Varchar, kCandidateNameLength},
                              {kTotalColumn, ColumnType::Float, 0, true},
                          }};
    for (const QString &group : groupNames)
        layout.columns.append({group, ColumnType::Float, 0, true});
    layout.columns.append({kRankColumn, ColumnType::Integer, 0, true});
    layout.columns.append({kAnswersColumn, ColumnType::Varchar, 250});
    // Questions count from 1, so a count of 0 adds no answer column.
    for (int q = 1; q <= questionCount; ++q)
        layout.columns.append({QuestionColumn(q), ColumnType::Varchar, 5});
    return layout;
}

TableLayout ItemStatsTableLayout() {
    TableLayout layout = {kItemStatsTable,
                          {
                              {kPaperTypeColumn, ColumnType::Varchar, 5},
                              {kQuestionNumberColumn, ColumnType::Integer},
                              {kAnswersColumn, ColumnType::Varchar, 7},
                              {kCorrectRateColumn, ColumnType::Float, 0, true},
                              {kWrongCountColumn, ColumnType::Integer, 0, true},
                          }};
    // The count and rate of one letter stay side by side; the ten letters A to J bring the table
    // to 5 + 10 × 2 = 25 columns.
    for (const std::string_view letter : OptionLetters) {
        layout.columns.append({OptionCountColumn(letter), ColumnType::Integer, 0, true});
        layout.columns.append({OptionRateColumn(letter), ColumnType::Float, 0, true});
    }
    return layout;
}

TableLayout ExamNoSettingTableLayout() {
    return {kExamNoSettingTable,
            {
                {kIdColumn, ColumnType::Counter},
                {kExamNoModeColumn, ColumnType::Integer},
                {kExamNoWidthColumn, ColumnType::Integer},
            }};
}

// The number and name widths are the same constants as in the score table, so a name that fits
// here also fits in CJK.
TableLayout RosterTableLayout() {
    return {kRosterTable,
            {
                {kIdColumn, ColumnType::Counter},
                {kExamNumberColumn, ColumnType::Varchar, kExamNumberLength},
                {kCandidateNameColumn, ColumnType::Varchar, kCandidateNameLength},
            }};
}

// A row inserted without its first or last question gets 0 there, not NULL.
TableLayout GroupTableLayout() {
    return {kGroupTable,
            {
                {kIdColumn, ColumnType::Counter},
                {kGroupNameColumn, ColumnType::Varchar, kGroupNameLength},
                {kFirstQuestionColumn, ColumnType::Integer, 0, true},
                {kLastQuestionColumn, ColumnType::Integer, 0, true},
            }};
}

// The width of 19 is exactly that of the time's text: 10 for the date, 1 for the space and 8 for
// the time.
TableLayout RunInfoTableLayout() {
    return {kRunInfoTable,
            {
                {kIdColumn, ColumnType::Counter},
                {kRunTimeColumn, ColumnType::Varchar, 19},
            }};
}

TableLayout RosterOriginTableLayout() {
    // As long as a path the system takes.
    return {kRosterOriginTable,
            {
                {kIdColumn, ColumnType::Counter},
                {kFileColumn, ColumnType::Varchar, 4096},
            }};
}

TableLayout NameCopyTableLayout() {
    return {kNameCopyTable,
            {
                {QStringLiteral("来源"), ColumnType::Varchar, 255},
                {kCountColumn, ColumnType::Integer},
                {QStringLiteral("有姓名人数"), ColumnType::Integer},
            }};
}

// The ID is a Key because it repeats the card's ID in CJK; as a primary key it allows one row per
// card.
TableLayout ClassCardTableLayout() {
    return {kClassCardTable,
            {
                {kIdColumn, ColumnType::Key},
                {kExamNumberColumn, ColumnType::Varchar, kExamNumberLength},
                {kClassColumn, ColumnType::Varchar, kClassNameLength},
                {kFileColumn, ColumnType::Varchar, kClassNameLength},
                {kLineColumn, ColumnType::Integer},
                {kClassRankColumn, ColumnType::Integer},
            }};
}

// The lines are kept as text, since a percent sign is what tells a share of the marks from a plain
// mark.
TableLayout AnalysisSettingTableLayout() {
    return {kAnalysisSettingTable,
            {
                {QStringLiteral("及格线"), ColumnType::Varchar, 20},
                {QStringLiteral("优秀线"), ColumnType::Varchar, 20},
                {QStringLiteral("低分线"), ColumnType::Varchar, 20},
                {QStringLiteral("分数段"), ColumnType::Varchar, 20},
                {QStringLiteral("班级来源"), ColumnType::Varchar, 10},
            }};
}

TableLayout RosterClassTableLayout() {
    return {kRosterClassTable,
            {
                {kExamNumberColumn, ColumnType::Varchar, kExamNumberLength},
                {kClassColumn, ColumnType::Varchar, kRosterClassLength},
            }};
}

// Paper type and answer are one character each here, so a value that fits the wider columns of
// those names in CJK may be refused.
TableLayout RunKeyTableLayout() {
    return {kRunKeyTable,
            {
                {kPaperTypeColumn, ColumnType::Varchar, 1},
                {kQuestionNumberColumn, ColumnType::Integer},
                {kAnswersColumn, ColumnType::Varchar, 1},
                {QStringLiteral("分值"), ColumnType::Float},
                {QStringLiteral("题型"), ColumnType::Varchar, 1},
                {QStringLiteral("部分分"), ColumnType::Float},
            }};
}

QString ExamNoSettingReadSql() {
    return QStringLiteral("select * from khSet");
}

// Without IF EXISTS, this fails when the table is missing.
QString GroupTableDropSql() {
    return QStringLiteral("Drop Table DTset");
}

// Sorts by the number alone, so rows of different paper types with the same number stand together.
QString ItemStatsReportSql() {
    return QStringLiteral("Select * from zdltmp order by 题号");
}

QString WrongCountReportSql() {
    return QStringLiteral("Select 题号, 错答人数 from zdltmp order by 题号");
}

TableLayout PaperSettingTableLayout() {
    return {kPaperSettingTable, {{kGroupFractionColumn, ColumnType::Float}}};
}
