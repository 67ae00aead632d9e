#pragma once

#include <QString>
#include <QStringList>

class ProtectedFiles;

inline const QString kScoreWorkbookName = QStringLiteral("成绩表.xls");
inline const QString kRateWorkbookName = QStringLiteral("正答率表.xls");
inline const QString kWrongWorkbookName = QStringLiteral("错答人数表.xls");
inline const QString kAnalysisWorkbookName = QStringLiteral("成绩分析.xls");
inline const QString kPaperWorkbookName = QStringLiteral("试卷分析.xls");

// Why the score workbook must not be `target`: the name of a statistics workbook written beside it, or
// it or one of those beside it is a file `protectedFiles` protects. Empty when they may be written.
QString ExportTargetRefusal(const ProtectedFiles &protectedFiles, const QString &target);

// "正答率表.xls" and "错答人数表.xls" in the folder of the score workbook `target`, "成绩分析.xls" when
// `withAnalysis` and "试卷分析.xls" when `withPaperAnalysis`, each with the extension of `target`'s type
// (.xls, .xlsx or .csv; the analyses never as CSV).
QStringList CompanionWorkbooks(const QString &target, bool withAnalysis, bool withPaperAnalysis);
