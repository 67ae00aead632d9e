#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QProcess>

ProgramRun RunQuillmark(const QStringList &arguments, const QString &workingFolder, const QByteArray &input) {
    QProcess process;
    process.setProgram(QStringLiteral(QUILLMARK_BIN));
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(600000));
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
