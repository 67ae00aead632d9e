#pragma once

#include "analysis/ClassAnalysis.h"
#include "analysis/PaperAnalysis.h"
#include "paper/AnswerKeys.h"
#include "paper/ClassRows.h"
#include "paper/QuestionGroup.h"
#include "scoring/CardFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ItemTally;
class ProgramDatabase;
class ScoreSums;

// What the user chose for one statistics run: names of files in the program folder.
struct RunRequest {
    QString keyFile;
    QStringList cardFiles;
    ExamNumberMode mode = ExamNumberMode::Left;
    int width = kDefaultExamNumberWidth;
    // Builds the class tables and the paper analysis too; the benchmark turns them off to measure what
    // they cost.
    bool classAnalysis = true;
    bool paperAnalysis = true;
};

// The run tells how it goes: each step's status text (empty at the end) and the cards done so far.
struct RunObserver {
    std::function<void(const QString &text)> status;
    ProgressCallback progress;
};

struct RunSummary {
    qint64 cards = 0;
    int questions = 0;
    double average = 0;
    DataCheckSummary checks; // the data checks of the class analysis; they never stop a run
};

// The one line that sums a run up, as the command line prints it and the window's status bar keeps it:
// "卡数 120，题数 40，平均分 54.58".
QString RunSummaryText(const RunSummary &summary);

inline const QString kStatusScoreTable = QStringLiteral("正在创建成绩表...");
inline const QString kStatusAnswerKeys = QStringLiteral("正在装载标准答案...");
inline const QString kStatusScoring = QStringLiteral("正在生成成绩数据...");
inline const QString kStatusItemStats = QStringLiteral("正在计算正答率...");

inline const QString kChooseKeyFile = QStringLiteral("请选择答案文件!");
inline const QString kChooseCardFiles = QStringLiteral("请选择读卡文件!");

// The choices a run needs, the key file first: false with the message that asks for the missing one.
bool CheckRunChoices(const RunRequest &request, QString *message);

// Stores the exam-number setting in KHSet, recreates CJK and ZdlTmp from the key and the cards, keeps
// the key in BZDA, the class tables (see BuildClassTables) and the paper analysis (SJFX, STFX, XXFX,
// BJXT) from them and records in RunInfo when it started,
// in one transaction: the run either completes or leaves the previous results, setting and time exactly as
// they were, with `*error` saying what failed.
bool RunStatistics(ProgramDatabase &database, const RunRequest &request, const RunObserver &observer,
                   RunSummary *summary, QString *error);

// What takes each card as it is stored, so that the analyses need not read the cards back; any may be
// missing. The paper analysis takes the class the class analysis gave the card.
struct RunAnalyzers {
    ClassAnalyzer *classes = nullptr;
    PaperAnalyzer *paper = nullptr;
    ItemTally *items = nullptr; // counts each card's answers as stored
    ScoreSums *sums = nullptr;  // adds up the figures of the average row
};

// Scores every line of every card file into a freshly created CJK, each row with its rank among all
// cards (see TotalCardFiles and ScoreCardFiles), and hands each card to `analyzers`.
// On failure `*error` names the file and line (or the statement) and the caller rolls back.
bool StoreCardScores(ProgramDatabase &database, const AnswerKeys &keys,
                     const std::vector<QuestionGroup> &groups, int questionCount, const ScoreRequest &request,
                     const ProgressCallback &progress, qint64 *cardCount, const RunAnalyzers &analyzers,
                     QString *error);

// The text of the data checks after a run: the count of each kind and the first lines; empty when
// nothing was found.
QString DataCheckText(const DataCheckSummary &checks);
