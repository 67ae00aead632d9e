/*
 * Runs command lines and SQL on a test's program folder, opening the database anew for each SQL
 * call instead of keeping it open between commands.
 */
#include "FolderCommands.h"

#include "Database.h"

ProgramRun RunQuillmarkOn(const ProgramFolder &folder, QStringList arguments, const QString &workingFolder) {
    // The command must be present as the first argument: {analyze, X} becomes {analyze, --folder,
    // path, X}.
    arguments.insert(1, QStringLiteral("--folder"));
    arguments.insert(2, folder.path());
    return RunQuillmark(arguments, workingFolder);
}

void RunQuillmarkStepsOn(const ProgramFolder &folder, const QList<QStringList> &commands) {
    for (const QStringList &command : commands) {
        const ProgramRun run = RunQuillmarkOn(folder, command);
        // Stops at the first command that fails, as later steps may build on it, and names the
        // command with its error output.
        ASSERT_EQ(run.exitCode, 0) << command.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
}

QList<QVariantList> FolderRows(const ProgramFolder &folder, const QString &sql) {
    ProgramDatabase database(folder.path());
    QString error;
    EXPECT_TRUE(database.startUp(&error)) << error.toStdString();
    return QueryRows(database, sql);
}

void FolderExec(const ProgramFolder &folder, const QString &sql) {
    ProgramDatabase database(folder.path());
    QString error;
    ASSERT_TRUE(database.startUp(&error)) << error.toStdString();
    Exec(database, sql);
}
