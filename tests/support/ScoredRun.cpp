/*
 * Scores cards inside the test's own process through RunStatistics; a failure is recorded with
 * EXPECT_TRUE, so the caller goes on and has to look at the returned value.
 */
#include "ScoredRun.h"

#include "app/StatisticsRun.h"

#include <gtest/gtest.h>

bool ScoreCards(ProgramDatabase &database, const QString &keyFile, const QStringList &cardFiles,
                RunSummary *summary) {
    RunRequest request;
    request.keyFile = keyFile;
    request.cardFiles = cardFiles;
    QString error;
    const bool done = RunStatistics(database, request, RunObserver(), summary, &error);
    EXPECT_TRUE(done) << error.toStdString();
    return done;
}
