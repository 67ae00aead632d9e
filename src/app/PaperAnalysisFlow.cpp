/*
 * Turns stored cards into the paper analysis tables by reading the cards twice. The first pass
 * collects only the totals, from which the analyzer chooses its groups; the second marks each
 * card's answers and adds them under a class index. The analyzer then finishes, and its results go
 * to the table writer. The class index is a position in the list of class names, so the same list
 * must be passed on to the writing step.
 */
#include "app/PaperAnalysisFlow.h"

#include "analysis/PaperAnalysis.h"
#include "scoring/CardScoring.h"
#include "store/ClassTables.h"
#include "store/PaperTables.h"
#include "store/ProgramDatabase.h"
#include "store/SlipReads.h"

#include <QHash>

bool WritePaperAnalysis(ProgramDatabase &database, PaperAnalyzer &analyzer, const QStringList &classNames,
                        QString *error) {
    PaperTableWriter writer;
    PaperAnalysisTables tables;
    // The order matters: the writer is started before the analyzer hands it class rates, and
    // `tables` is filled before it is written. The first failure skips the rest and leaves its
    // text in `error`.
    return writer.start(database, error) &&
           analyzer.finish(
               classNames, &tables,
               [&](const ClassItemRate &row, QString *failure) { return writer.addClassRate(row, failure); },
               error) &&
           writer.finish(tables, error);
}

bool BuildPaperTables(ProgramDatabase &database, const AnswerKeys &keys, QString *error) {
    const PaperKey &key = keys.paperA;
    int percent = kDefaultGroupPercent;
    QStringList classes;
    StoredClassRun classRun;
    // Without a stored class run the class list stays empty, and each card is then added under
    // index -1.
    if (!LoadGroupPercent(database, &percent, error) || !LoadStoredClassRun(database, &classRun, error) ||
        (classRun.present && !LoadSlipClasses(database, &classes, error)))
        return false;
    QHash<QString, int> classIndex;
    for (qsizetype c = 0; c < classes.size(); ++c)
        classIndex.insert(classes.at(c), int(c));
    // The groups need every 成绩 before the first card is added.
    std::vector<double> totals;
    if (!ForEachPaperCard(
            database,
            [&](qint64, double total, std::string_view, std::string_view) { totals.push_back(total); },
            error))
        return false;
    PaperAnalyzer analyzer(key, percent);
    analyzer.setSpillFolder(database.folder());
    analyzer.chooseGroups(totals);
    totals = {};
    QByteArray lastClass;
    int lastIndex = -1;
    std::vector<double> marks;
    return ForEachPaperCard(
               database,
               [&](qint64, double, std::string_view className, std::string_view answers) {
                   // Cards of one class mostly come together; look the name up only when it changes.
                   if (std::string_view(lastClass.constData(), size_t(lastClass.size())) != className) {
                       // The name is copied, so the next comparison does not rely on a view from
                       // an earlier card. Cards of classes A, A, B cost two lookups.
                       lastClass = QByteArray(className.data(), qsizetype(className.size()));
                       lastIndex = classIndex.value(QString::fromUtf8(lastClass), -1);
                   }
                   FillQuestionMarks(key, answers, &marks);
                   analyzer.addCard(lastIndex, answers, marks.data());
               },
               error) &&
           WritePaperAnalysis(database, analyzer, classes, error);
}
