#pragma once

#include "common/WriteProgress.h"
#include "output/ExportTarget.h"
#include "output/ExportWrite.h"
#include "output/WorkbookWriters.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ProgramDatabase;

// The analysis workbook's sheets, one per class table.
inline const QString kClassStatsSheet = QStringLiteral("班级分析");
inline const QString kScoreBandSheet = QStringLiteral("分数段");
inline const QString kDataCheckSheet = QStringLiteral("数据检查");
// The paper workbook's sheets, one per table of the paper quality analysis.
inline const QString kPaperFiguresSheet = QStringLiteral("试卷");
inline const QString kItemFiguresSheet = QStringLiteral("小题");
inline const QString kOptionCountSheet = QStringLiteral("选项");
inline const QString kClassItemSheet = QStringLiteral("班级小题");

// The workbooks of the export, read from the last run's tables: the score workbook and, beside it,
// "正答率表.xls", "错答人数表.xls", when the run built the class tables, "成绩分析.xls" with the
// sheets 班级分析, 分数段 and 数据检查, and, when the paper quality analysis is stored, "试卷分析.xls"
// with the sheets 试卷, 小题, 选项 and 班级小题.
class WorkbookExport {
public:
    // Opens the rows of the score workbook: the columns of the groups and of `questionCount` questions.
    // False with the SQL error box text when the score table lacks one of them, has one the run would
    // have filled left empty, or cannot be read.
    bool openScores(ProgramDatabase &database, const QStringList &groupNames, int questionCount,
                    QString *error);
    // Whether the score table has a row to write.
    bool hasScores() const { return m_scores.hasRow; }
    // Opens the rows of the two statistics workbooks and reads the analyses' tables; false with the SQL
    // error box text. A database without the class tables (an older version's) or without the paper
    // quality analysis is no failure: hasAnalysis() and hasPaperAnalysis() then tell that the analysis or
    // the paper workbook is left out.
    bool openStatistics(ProgramDatabase &database, QString *error);
    bool hasAnalysis() const { return m_hasAnalysis; }
    bool hasPaperAnalysis() const { return m_hasPaperAnalysis; }
    // Writes the score workbook as `target` and the statistics workbooks beside it, in the type `target`
    // names (WorkbookFormatOf). A table wider than an .xls sheet, or longer than an .xlsx one, is refused
    // before any file is made, with a message that says the size, the limit and what to choose instead.
    // The .xlsx and CSV files are streamed: each row goes from the database to the file as it is read.
    // Every workbook goes
    // to a temporary beside its target first and is given its name only when all are complete, so a
    // failure leaves every file of those names as it was. `progress` hears of every row read and
    // written; when it returns false the write stops, removes its temporaries and fails with
    // cancelled() set.
    bool write(const QString &target, const WriteProgress &progress, std::vector<WrittenWorkbook> *written,
               QString *error);
    bool cancelled() const { return m_cancelled; }

private:
    ExportSource m_scores;
    ExportSource m_rates;
    ExportSource m_wrong;
    ExportSource m_classStats;
    ExportSource m_scoreBands;
    ExportSource m_dataChecks;
    ExportSource m_paperFigures;
    ExportSource m_itemFigures;
    ExportSource m_optionCounts;
    ExportSource m_classItemRates;
    bool m_hasAnalysis = false;
    bool m_hasPaperAnalysis = false;
    bool m_cancelled = false;
};
