/*
 * Carries out one statistics run over the chosen key and card files and words its outcome for the
 * user. RunStatistics opens a single transaction around the private Run, which loads the groups
 * and keys, has StoreCardScores take in the cards, and then writes the tables that can only be
 * filled once the last card has been seen. StoreCardScores first collects the totals, then scores
 * and stores the cards, handing each one to the analyzers that are present. A failing step returns
 * false with its text in `*error`, and that ends the run.
 */
#include "app/StatisticsRun.h"

#include "analysis/ItemTally.h"
#include "app/ClassAnalysisFlow.h"
#include "app/PaperAnalysisFlow.h"
#include "common/StringHelpers.h"
#include "scoring/AnswerKey.h"
#include "scoring/CardScoring.h"
#include "store/ExamNoSetting.h"
#include "store/GroupTable.h"
#include "store/ItemStatsRows.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/RunInfo.h"
#include "store/RunKeys.h"
#include "store/Schema.h"
#include "store/ScoreRows.h"
#include "store/Transaction.h"

#include <QFileInfo>

namespace {

// The name without its folder; a plain name is shared, not copied, as a million of them may come.
QString FileNameOf(const QString &card) {
    return card.contains(QLatin1Char('/')) || card.contains(QLatin1Char('\\')) ? QFileInfo(card).fileName()
                                                                               : card;
}

void Announce(const RunObserver &observer, const QString &text) {
    // The callback may be left unset; calling an empty std::function would throw.
    if (observer.status)
        observer.status(text);
}

// The steps of a run in order, stopping at the first that fails. Nothing is undone here: that is
// left to the transaction RunStatistics holds. `*summary` is filled piece by piece, so after a
// failure it may hold the figures of the steps that did succeed.
bool Run(ProgramDatabase &database, const RunRequest &request, const RunObserver &observer,
         RunSummary *summary, QString *error) {
    // The setting is kept only with the results it produced: a failed run leaves the previous one.
    if (!SaveExamNoSetting(database, request.mode, request.width, error))
        return false;
    // Folder and name are joined with nothing between them, so the separator has to come from one
    // of the two.
    const QString keyPath = database.folder() + request.keyFile;

    Announce(observer, kStatusScoreTable);
    std::vector<QuestionGroup> groups;
    int questionCount = 0;
    // The question count is taken from the key file ahead of the keys themselves, because both the
    // check of the groups and the creation of the score table need it.
    if (!LoadGroups(database, &groups, error) || !CountKeyFileQuestions(keyPath, &questionCount, error))
        return false;
    if (!CheckGroupNames(groups, questionCount, error) ||
        !CreateScoreTable(database, groups, questionCount, error))
        return false;

    Announce(observer, kStatusAnswerKeys);
    AnswerKeys keys;
    int loadedCount = 0;
    // The key is kept with the results it made, so that the slips show marks that agree with them.
    if (!LoadAnswerKeys(keyPath, &keys, &loadedCount, error) || !SaveRunKeys(database, keys, error))
        return false;

    Announce(observer, kStatusScoring);
    ScoreRequest scoring;
    scoring.folder = database.folder();
    scoring.cardFiles = request.cardFiles;
    scoring.mode = request.mode;
    scoring.width = request.width;
    std::unique_ptr<ClassAnalyzer> classes;
    if (request.classAnalysis) {
        CardOrigins origins;
        origins.files.reserve(request.cardFiles.size());
        // The names keep the order of `request.cardFiles`, since card files are referred to by
        // their index in that list.
        for (const QString &card : request.cardFiles)
            origins.files.append(FileNameOf(card));
        if (!PrepareClassAnalyzer(database, GroupNames(groups), std::move(origins), &classes, error))
            return false;
    }
    // Stays null when the paper analysis is turned off; StoreCardScores then skips it, and the end
    // of the run drops the paper tables instead of writing them.
    std::unique_ptr<PaperAnalyzer> paper;
    if (request.paperAnalysis) {
        int groupPercent = kDefaultGroupPercent;
        if (!LoadGroupPercent(database, &groupPercent, error))
            return false;
        paper = std::make_unique<PaperAnalyzer>(keys.paperA, groupPercent);
        paper->setSpillFolder(database.folder());
    }
    // Every card counts against paper A under paper type "A" in ZdlTmp.
    ItemTally items(keys.paperA, QStringLiteral("A"));
    ScoreSums sums(groups.size());
    // The average row has to follow the last card: `sums` is complete only when StoreCardScores
    // has returned. A null `classes` or `paper` is passed on as it is and means that analysis is
    // off.
    if (!StoreCardScores(database, keys, groups, questionCount, scoring, observer.progress, &summary->cards,
                         {classes.get(), paper.get(), &items, &sums}, error) ||
        !AppendAverageRow(database, groups, sums, &summary->average, error))
        return false;

    Announce(observer, kStatusItemStats);
    if (!CreateItemStatsTable(database, error) || !WriteItemStatsRows(database, items.rows(), error))
        return false;
    // The class analysis is written from what the analyzer gathered during scoring, and it fills
    // in the data checks of the summary. The paper analysis after it gets the class names as well,
    // because its cards came with only a number for the class, or -1 without the class analysis.
    if (classes && !WriteClassAnalysis(database, *classes, FullMarks(keys.paperA), &summary->checks, error))
        return false;
    // Without the paper analysis the figures of an earlier run must go.
    if (paper ? !WritePaperAnalysis(database, *paper, classes ? classes->classNamesAsMet() : QStringList(),
                                    error)
              : !DropPaperTables(database, error))
        return false;
    summary->questions = questionCount;
    return true;
}

} // namespace

// Looks only at whether names were given, not at whether the files exist. `*message` is written
// only when a choice is missing.
bool CheckRunChoices(const RunRequest &request, QString *message) {
    if (IsBlank(request.keyFile))
        *message = kChooseKeyFile;
    else if (request.cardFiles.isEmpty())
        *message = kChooseCardFiles;
    else
        return true;
    return false;
}

bool RunStatistics(ProgramDatabase &database, const RunRequest &request, const RunObserver &observer,
                   RunSummary *summary, QString *error) {
    // Refused before the transaction is begun and before any status text is sent.
    if (!database.isConnected()) {
        *error = QStringLiteral("数据库 %1 没有打开，无法统计。").arg(database.databasePath());
        return false;
    }
    // The reports print when the results were made; the time is stored with them or not at all.
    const QDateTime startedAt = QDateTime::currentDateTime();
    // Run fills this local copy, so the caller's summary stays untouched when a late step fails,
    // for example after the cards have already been counted.
    RunSummary result;
    const bool done = RunInTransaction(
        database.sql(), QStringLiteral("统计结果"),
        [&](QString *failure) {
            return Run(database, request, observer, &result, failure) &&
                   SaveRunTime(database, startedAt, failure);
        },
        error);
    // Sent after a failure too, so that the text of the last step does not stay on display.
    Announce(observer, QString());
    // The caller may pass null for `summary` if it does not want the figures; Run itself always
    // gets a valid pointer.
    if (done && summary)
        *summary = result;
    return done;
}

bool StoreCardScores(ProgramDatabase &database, const AnswerKeys &keys,
                     const std::vector<QuestionGroup> &groups, int questionCount, const ScoreRequest &request,
                     const ProgressCallback &progress, qint64 *cardCount, const RunAnalyzers &analyzers,
                     QString *error) {
    // The totals of all cards must be known before the first row is written, as a card's rank
    // depends on every other card.
    CardTotals totals;
    ScoreRowWriter writer;
    if (!TotalCardFiles(keys, request, progress, &totals, error))
        return false;
    // The groups of the paper analysis come from the totals, so that it adds up in the one pass below.
    if (analyzers.paper)
        analyzers.paper->chooseGroups(totals.totals);
    // Kept outside the callback so that one buffer serves all cards instead of being allocated for
    // each.
    std::vector<double> marks;
    // The writer must be prepared before the first card arrives; if that fails, the `&&` keeps the
    // scoring from starting.
    return writer.prepare(database, groups, questionCount, error) &&
           ScoreCardFiles(
               keys, groups, questionCount, request, totals, progress,
               [&](const CardScoreRow &row, QString *failure) {
                   // The row is written first because the class analysis below asks for
                   // `lastId()`, which must be the id of this very card.
                   if (!writer.write(row, failure))
                       return false;
                   if (analyzers.items)
                       analyzers.items->addStored(row.answers);
                   if (analyzers.sums)
                       analyzers.sums->add(row.total, row.groupScores);
                   // This block has to stay ahead of the paper analysis, which reads `lastClass()`
                   // and would otherwise get the class of the card before. The origin is likewise
                   // given before the card it belongs to.
                   if (analyzers.classes) {
                       analyzers.classes->addOrigin(row.file, row.line);
                       analyzers.classes->addCard(writer.lastId(), row.examNumber, row.total,
                                                  row.groupScores.data());
                   }
                   if (analyzers.paper) {
                       // The marks are worked out against paper A's key, the same key the
                       // PaperAnalyzer was built with in Run.
                       FillQuestionMarks(keys.paperA, row.answers, &marks);
                       analyzers.paper->addCard(analyzers.classes ? analyzers.classes->lastClass() : -1,
                                                row.answers, marks.data());
                   }
                   return true;
               },
               [&](int file, qint64 lineNumber, qint64 length, const QString &examNumber) {
                   // Short lines are noted only as data checks of the class analysis; without it
                   // they leave no trace here.
                   if (!analyzers.classes)
                       return;
                   DataCheckRow row;
                   row.kind = DataCheckKind::ShortLine;
                   row.examNumber = examNumber;
                   row.file = FileNameOf(request.cardFiles.at(file));
                   row.line = lineNumber;
                   row.length = length;
                   analyzers.classes->addShortLine(std::move(row));
               },
               cardCount, error);
}

QString RunSummaryText(const RunSummary &summary) {
    // The average goes through arg() in its default number format, which drops trailing zeros:
    // 54.50 reads 54.5 and 60.0 reads 60.
    return QStringLiteral("卡数 %1，题数 %2，平均分 %3")
        .arg(summary.cards)
        .arg(summary.questions)
        .arg(summary.average);
}

// Kinds with a count of zero are left out. With 3 short lines and 2 duplicate numbers the first
// line reads "数据检查：3 行不是完整的答题卡，2 个考号重复。", and the lines of `firstLines` follow below it.
QString DataCheckText(const DataCheckSummary &checks) {
    // Without this return a run with no findings would still print the heading with nothing after
    // it.
    if (checks.isEmpty())
        return QString();
    QStringList counts;
    if (checks.shortLines)
        counts.append(QStringLiteral("%1 行不是完整的答题卡").arg(checks.shortLines));
    if (checks.duplicateNumbers)
        counts.append(QStringLiteral("%1 个考号重复").arg(checks.duplicateNumbers));
    if (checks.notInRoster)
        counts.append(QStringLiteral("%1 张答题卡的考号不在姓名库中").arg(checks.notInRoster));
    if (checks.withoutCard)
        counts.append(QStringLiteral("姓名库中 %1 个考号没有答题卡").arg(checks.withoutCard));
    return QStringLiteral("数据检查：%1。\n").arg(counts.join(QStringLiteral("，"))) +
           checks.firstLines.join(QLatin1Char('\n'));
}
