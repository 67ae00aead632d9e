#pragma once

#include "paper/QuestionGroup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

// Every table of DB.mdb is described here once: its name, its columns in order, their types and widths.
// The statements build their column lists from these, and the tables are created from the layouts. The
// analyses' tables take their columns from their column lists (store/RowColumns.h), which say also which of
// the row's values each holds and how it is shown: BJTJ in store/ClassStatsTable, FSD in
// store/ScoreBandTable, SJJC in store/DataCheckTable, SJFX, STFX, XXFX and BJXT in store/PaperTables.

// Counter numbers new rows itself; Key is a row's own number given by the writer (the table is stored
// in its order, so rows written in that order are appended).
enum class ColumnType { Counter, Key, Varchar, Integer, Float };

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
inline const QString kRunInfoTable = QStringLiteral("RunInfo");
inline const QString kRosterOriginTable = QStringLiteral("RosterOrigin");
// The class analysis: each card's class and class rank, the class table, the score bands, the
// analysis settings, the roster's classes and the data checks.
inline const QString kClassCardTable = QStringLiteral("KSBJ");
inline const QString kClassStatsTable = QStringLiteral("BJTJ");
inline const QString kScoreBandTable = QStringLiteral("FSD");
inline const QString kAnalysisSettingTable = QStringLiteral("FXSet");
inline const QString kRosterClassTable = QStringLiteral("XMBJ");
inline const QString kDataCheckTable = QStringLiteral("SJJC");
// The answer key the last run scored with, kept with its results.
inline const QString kRunKeyTable = QStringLiteral("BZDA");
// What the roster's names were last copied from.
inline const QString kNameCopyTable = QStringLiteral("NameCopy");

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
inline const QString kRunTimeColumn = QStringLiteral("RunTime");
inline const QString kClassColumn = QStringLiteral("班级");
inline const QString kFileColumn = QStringLiteral("文件");
inline const QString kLineColumn = QStringLiteral("行号");
inline const QString kClassRankColumn = QStringLiteral("班级名次");
inline const QString kCountColumn = QStringLiteral("人数");
inline const QString kFullMarksColumn = QStringLiteral("满分");

// The width of a candidate's name, in the roster and in the score table; the exam number's is
// kExamNumberLength.
inline constexpr int kCandidateNameLength = 20;
// The width of a group's name in DTSet.
inline constexpr int kGroupNameLength = 10;
// The width of a class in the roster, and of a class or file name in the analysis tables (a class named
// after its card file is as long as the file's name may be).
inline constexpr int kRosterClassLength = 20;
inline constexpr int kClassNameLength = 255;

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
// RunInfo: when the results in CJK and ZdlTmp were made, one row written with them ("yyyy-MM-dd
// HH:mm:ss", local time). Databases of earlier versions do not have it.
TableLayout RunInfoTableLayout();
// RosterOrigin: the file the roster in XMK was imported from, one row written by a successful import:
// 文件, its path with links resolved, so that no output replaces it. Databases of earlier versions, and
// rosters imported by them, do not have it.
TableLayout RosterOriginTableLayout();

// NameCopy: one row written with the names the roster gave CJK: what they were copied from (the run, the
// score table, the roster, as `store/RosterTable` reads them: 来源), how many cards there were (人数) and
// how many of them the roster named (有姓名人数).
TableLayout NameCopyTableLayout();
// KSBJ: ID (the card's CJK.ID), 考号, 班级, 文件 (the card file's name), 行号 (1-based), 班级名次.
TableLayout ClassCardTableLayout();
// FXSet: the analysis settings, one row: 及格线, 优秀线, 低分线 ("60%" or "72"), 分数段, 班级来源.
TableLayout AnalysisSettingTableLayout();
// XMBJ: 考号, 班级 of the roster.
TableLayout RosterClassTableLayout();
inline const QString kDataCheckLengthColumn = QStringLiteral("字符数");

// BZDA: 试卷类型, 题号, 答案, 分值, 题型, 部分分: every question of the papers the last run loaded.
TableLayout RunKeyTableLayout();

// Statements the program has always spelled this way; they reach the user in error boxes as written.
// The database compares table names without regard to ASCII case.
QString ExamNoSettingReadSql();
QString GroupTableDropSql();
QString ItemStatsReportSql();
QString WrongCountReportSql();

// The paper quality analysis. SJFX: the paper's figures, one row: 题数, 人数, 满分, 平均分, 标准差, 信度,
// 测量标准误, 分组比例, 分组人数.
inline const QString kPaperFiguresTable = QStringLiteral("SJFX");
// STFX: one row per item: 题号, 答案, 满分, 平均分, 难度, 区分度, 区分度评价, 相关, 删除后信度, 警告.
inline const QString kItemFiguresTable = QStringLiteral("STFX");
// XXFX: the options chosen on single-choice items: 题号, 选项, 人数, 高分组人数, 低分组人数.
inline const QString kOptionCountTable = QStringLiteral("XXFX");
// BJXT: 班级, 题号, 得分率 (percent) of each class and item.
inline const QString kClassItemTable = QStringLiteral("BJXT");
// SJFXSet: the paper analysis's setting, one row: 分组比例 (0.25, 0.27 or 0.33).
inline const QString kPaperSettingTable = QStringLiteral("SJFXSet");
inline const QString kGroupFractionColumn = QStringLiteral("分组比例");

TableLayout PaperSettingTableLayout();
