#pragma once

#include "store/ResultReads.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ProgramDatabase;

inline const QString kScoreWorkbookName = QStringLiteral("成绩表.xls");
inline const QString kRateWorkbookName = QStringLiteral("正答率表.xls");
inline const QString kWrongWorkbookName = QStringLiteral("错答人数表.xls");
inline const QString kExportFilter = QStringLiteral("Excel 文件(*.xls)|*.xls");

// Why the export must not write `target`: it is the program's database or its journal, the chosen key
// file, or a card or key file of the program folder (found by resolved path, letter case ignored).
// Empty when it may be written.
QString ProgramFileReason(ProgramDatabase &dm, const QString &keyFile, const QString &target);

// Why the score workbook must not be `target`: the name of a statistics workbook written beside it, or
// a file of the program (see ProgramFileReason). Empty when it may be written.
QString ExportTargetRefusal(ProgramDatabase &dm, const QString &keyFile, const QString &target);

// One source of a workbook: its open rows and the captions of its columns.
struct ExportSource {
    RowCursor rows;
    QStringList captions;
    bool hasRow = false; // the first row has been read already
    qint64 rowCount = 0; // for the progress
};

// Steps done so far and in all; false stops the job (the user cancelled).
using WriteProgress = std::function<bool(qint64 done, qint64 total)>;

// "正答率表.xls" and "错答人数表.xls" in the folder of the score workbook `target`.
QStringList CompanionWorkbooks(const QString &target);

struct WrittenWorkbook {
    QString path;
    qint64 records = 0;
    int sheets = 0;
};

// The three workbooks of the export, read from the last run's tables: the score workbook and, beside
// it, "正答率表.xls" and "错答人数表.xls".
class WorkbookExport {
public:
    // Opens the rows of the score workbook: the columns of the groups and of `questionCount` questions.
    // False with the SQL error box text when the score table lacks one of them, has one the run would
    // have filled left empty, or cannot be read.
    bool openScores(ProgramDatabase &dm, const QStringList &groupNames, int questionCount, QString *error);
    // Whether the score table has a row to write.
    bool hasScores() const { return m_scores.hasRow; }
    // Opens the rows of the two statistics workbooks; false with the SQL error box text.
    bool openStatistics(ProgramDatabase &dm, QString *error);
    // Writes the score workbook as `target` and the statistics workbooks beside it. Every workbook goes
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
    bool m_cancelled = false;
};
