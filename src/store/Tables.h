#pragma once

#include "exam/QuestionGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

// Every table of DB.mdb is described here once: its name, its columns in order, their types and widths.
// The statements build their column lists from these, and the tables are created from the layouts.

enum class ColumnType { Counter, Varchar, Integer, Float };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Integer;
    int length = 0; // Varchar only
    bool defaultZero = false;
};

struct TableLayout {
    QString name;
    QList<ColumnDef> columns;

    QStringList columnNames() const;
};

inline const QString kScoreTable = QStringLiteral("CJK");
inline const QString kItemStatsTable = QStringLiteral("ZdlTmp");
inline const QString kExamNoSettingTable = QStringLiteral("KHSet");
inline const QString kRosterTable = QStringLiteral("XMK");
inline const QString kGroupTable = QStringLiteral("DTSet");

inline const QString kIdColumn = QStringLiteral("ID");
inline const QString kPaperTypeColumn = QStringLiteral("试卷类型");
inline const QString kExamNumberColumn = QStringLiteral("考号");
inline const QString kCandidateNameColumn = QStringLiteral("姓名");
inline const QString kTotalColumn = QStringLiteral("成绩");
inline const QString kRankColumn = QStringLiteral("名次");
inline const QString kAnswersColumn = QStringLiteral("答案");
inline const QString kQuestionNumberColumn = QStringLiteral("题号");
inline const QString kCorrectRateColumn = QStringLiteral("正答率");
inline const QString kWrongCountColumn = QStringLiteral("错答人数");
inline const QString kGroupNameColumn = QStringLiteral("大题名称");
inline const QString kFirstQuestionColumn = QStringLiteral("起始题号");
inline const QString kLastQuestionColumn = QStringLiteral("终止题号");
inline const QString kExamNoModeColumn = QStringLiteral("ModeIndex");
inline const QString kExamNoWidthColumn = QStringLiteral("Ws");

// The width of a candidate's name, in the roster and in the score table; the exam number's is
// kExamNumberLength.
inline constexpr int kCandidateNameLength = 20;
// The width of a group's name in DTSet.
inline constexpr int kGroupNameLength = 10;

// T1 … Tn of the score table: the answer to question q.
QString QuestionColumn(int question);
// 答A人数 … 答J人数 and 答A率 … 答J率 of the item statistics: how many chose the option, and what share.
QString OptionCountColumn(std::string_view letter);
QString OptionRateColumn(std::string_view letter);

// CJK: ID, 试卷类型, 考号, 姓名, 成绩, one column per group, 名次, 答案, T1 … Tn.
TableLayout ScoreTableLayout(const QStringList &groupNames, int questionCount);
// ZdlTmp: 试卷类型, 题号, 答案, 正答率, 错答人数, then count and rate of each option A–J.
TableLayout ItemStatsTableLayout();
// KHSet: the exam-number setting, one row.
TableLayout ExamNoSettingTableLayout();
// XMK: the roster.
TableLayout RosterTableLayout();
// DTSet: the question groups in ID order.
TableLayout GroupTableLayout();

// Statements the program has always spelled this way; they reach the user in error boxes as written.
// The database compares table names without regard to ASCII case.
QString ExamNoSettingReadSql();
QString GroupTableDropSql();
QString ItemStatsReportSql();
QString WrongCountReportSql();
