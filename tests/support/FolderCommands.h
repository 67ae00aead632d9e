#pragma once

#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QList>
#include <QVariantList>

// `quillmark COMMAND --folder FOLDER OPTIONS...` for `arguments` {COMMAND, OPTIONS...}.
ProgramRun RunQuillmarkOn(const ProgramFolder &folder, QStringList arguments,
                          const QString &workingFolder = QString());
// Runs each of `commands` on the folder as RunQuillmarkOn does; each must succeed.
void RunQuillmarkStepsOn(const ProgramFolder &folder, const QList<QStringList> &commands);

// Every row of `sql` in the database of `folder`, started up as the program starts it.
QList<QVariantList> FolderRows(const ProgramFolder &folder, const QString &sql);
// Runs a statement that must succeed on the database of `folder`, started up as the program starts it.
void FolderExec(const ProgramFolder &folder, const QString &sql);

// A test on a program folder of its own, whose commands it runs and whose database it reads.
class FolderCommandTest : public ::testing::Test {
protected:
    ProgramRun quillmark(const QStringList &arguments) const {
        return RunQuillmarkOn(m_folder, arguments, m_workingFolder);
    }
    QList<QVariantList> rows(const QString &sql) const { return FolderRows(m_folder, sql); }
    void exec(const QString &sql) const { FolderExec(m_folder, sql); }

    ProgramFolder m_folder;
    // Where the program runs; empty for the test's own working folder, so that a path taken from the
    // working folder instead of --folder is not found.
    QString m_workingFolder;
};
