#include "app/SlipsFlow.h"
#include "common/StringHelpers.h"

#include "app/NameCopyFlow.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/GbkText.h"
#include "output/PageFooter.h"
#include "output/SlipPages.h"
#include "scoring/CardScoring.h"
#include "store/ClassTables.h"
#include "store/ProgramDatabase.h"
#include "store/ResultReads.h"
#include "store/RunInfo.h"
#include "store/RunKeys.h"
#include "store/Schema.h"
#include "store/SlipReads.h"
#include "store/Tables.h"

#include <algorithm>

namespace {

// The card's answer codes as the card line had them: positions are bytes of the line, so a stored
// text that is not plain ASCII goes back to GBK.
QByteArray AnswerBytes(std::string_view stored) {
    if (IsPlainAscii(stored))
        return QByteArray(stored.data(), qsizetype(stored.size()));
    return EncodeGbk(Utf8(stored));
}

// The stored key and the class tables the slips need; false, told, when the results have none.
bool LoadSlipBasis(ProgramDatabase &database, Dialogs &dialogs, AnswerKeys *keys, StoredClassRun *run) {
    bool keyPresent = false;
    QString error;
    if (!LoadRunKeys(database, keys, &keyPresent, &error) || !LoadStoredClassRun(database, run, &error)) {
        dialogs.showWarning(error);
        return false;
    }
    if (!keyPresent || !run->present) {
        dialogs.showError(kSlipsNeedNewRun);
        return false;
    }
    return true;
}

} // namespace

bool ListSlipClasses(ProgramDatabase &database, Dialogs &dialogs, QStringList *classes) {
    if (!HasScoreTable(database)) {
        dialogs.showError(kNoResultsYet);
        return false;
    }
    AnswerKeys keys;
    StoredClassRun run;
    if (!LoadSlipBasis(database, dialogs, &keys, &run))
        return false;
    QString error;
    if (!LoadSlipClasses(database, classes, &error)) {
        dialogs.showWarning(error);
        return false;
    }
    return true;
}

ReportOutcome BuildSlips(ProgramDatabase &database, Dialogs &dialogs, const QString &className,
                         PreparedReport *document) {
    if (!CopyNamesTellingTheUser(database, dialogs))
        return ReportOutcome::Failed;
    AnswerKeys keys;
    StoredClassRun run;
    if (!LoadSlipBasis(database, dialogs, &keys, &run))
        return ReportOutcome::Failed;

    QString error;
    QStringList classes;
    if (!LoadSlipClasses(database, &classes, &error)) {
        dialogs.showWarning(error);
        return ReportOutcome::Failed;
    }
    if (!className.isEmpty() && !classes.contains(className)) {
        dialogs.showError(QStringLiteral("没有班级“%1”。统计结果中的班级：%2")
                              .arg(className, classes.join(QStringLiteral("、"))));
        return ReportOutcome::Failed;
    }
    // The groups or the key may have changed CJK's columns behind the class tables' back.
    if (!CheckScoreTable(database, QStringList({kAnswersColumn}) + run.groupNames, {}, &error)) {
        dialogs.showError(error);
        return ReportOutcome::Failed;
    }
    const std::shared_ptr<const SlipCardRows> cards =
        SlipCardRows::open(database, run.groupNames, className, &error);
    if (!cards) {
        dialogs.showWarning(error);
        return ReportOutcome::Failed;
    }
    if (cards->size() == 0)
        return ReportOutcome::Empty;

    const size_t questionCount = std::max(keys.paperA.size(), keys.paperB.size());
    const auto storedKeys = std::make_shared<const AnswerKeys>(std::move(keys));
    const auto read = [cards, storedKeys](qint64 first, qint64 count, std::vector<SlipCard> *slips,
                                          QString *failure) {
        slips->resize(size_t(count));
        size_t next = 0;
        return cards->read(
            first, count,
            [&](const SlipCardRow &card, QString *) {
                SlipCard &slip = (*slips)[next++];
                slip.examNumber = Utf8(card.examNumber);
                slip.name = Utf8(card.name);
                slip.className = Utf8(card.className);
                slip.total = card.total;
                slip.classRank = card.classRank;
                slip.rank = card.rank;
                slip.groupScores.assign(card.groupScores, card.groupScores + cards->groupCount());
                slip.answers = AnswerBytes(card.answers);
                // Marked as the run marked it: every paper type on paper A's key, question by question.
                const std::string_view answers(slip.answers.constData(), size_t(slip.answers.size()));
                slip.key = &storedKeys->paperA;
                slip.marks = QuestionMarks(*slip.key, answers);
                return true;
            },
            failure);
    };
    PreparedReport built;
    SlipPages::plan(
        std::make_shared<SlipPages>(FolderDisplayName(database.folder()) + QStringLiteral("  成绩单"),
                                    run.groupNames, int(questionCount), cards->size(), read),
        &built);
    // Without its time (a table that cannot be read) the slips are still worth having.
    PageFooter footer{FolderDisplayName(database.folder()), {}};
    if (!LoadRunTime(database, &footer.runTime, &error))
        dialogs.showWarning(error);
    AddPageFooters(&built, footer);
    *document = std::move(built);
    return ReportOutcome::Built;
}
