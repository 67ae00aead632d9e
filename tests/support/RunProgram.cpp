/*
 * Runs programs as child processes for tests and gathers what they print. The functions that
 * return a ProgramRun each prepare their own QProcess (environment, resource limits, timeout) and
 * hand it to Run, which starts it, feeds its input, waits and collects the result. StartQuillmark
 * and RunTool bypass Run: the first hands back a process still running, the second expects exit
 * code 0 and returns only the output.
 */
#include "RunProgram.h"

#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace {

ProgramRun Run(QProcess &process, const QStringList &arguments, const QString &workingFolder,
               const QByteArray &input, int timeoutMs = 600000) {
    process.setProgram(QStringLiteral(QUILLMARK_BIN));
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    // Gives the program end of file after the input, even when that is empty; one that reads
    // standard input to its end would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << "quillmark " << arguments.join(u' ').toStdString() << " still ran after "
                      << timeoutMs << " ms";
        process.kill();
        // Reaps the killed child, so that the exit status and the output read below are final.
        process.waitForFinished();
    }
    ProgramRun run;
    // A program ended by a signal, the kill() above included, reports CrashExit, and its
    // exitCode() then means nothing.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

ProgramRun RunQuillmark(const QStringList &arguments, const QString &workingFolder, const QByteArray &input) {
    QProcess process;
    return Run(process, arguments, workingFolder, input);
}

ProgramRun RunQuillmarkWithoutDisplay(const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test environment that sets it to `offscreen`, say, would let a
    // window open without any display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    return Run(process, arguments, QString(), QByteArray());
}

ProgramRun RunQuillmarkWithFileSizeLimit(const QStringList &arguments, const QString &workingFolder,
                                         qint64 bytes, bool survives) {
    QProcess process;
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([bytes, survives] {
        // An ignored signal stays ignored across exec, so the write itself returns the error.
        // SIG_DFL is set outright because the child would also inherit an ignored signal from the
        // test process.
        signal(SIGXFSZ, survives ? SIG_IGN : SIG_DFL);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes; the hard one is written back as it was read.
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    return Run(process, arguments, workingFolder, QByteArray());
}

ProgramRun RunQuillmarkWithMemoryLimit(const QStringList &arguments, qint64 bytes, int seconds) {
    QProcess process;
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([bytes] { LimitAddressSpace(rlim_t(bytes)); });
    return Run(process, arguments, QString(), QByteArray(), seconds * 1000);
}

// The caller owns the process and has to keep it until the program ends: destroying a QProcess
// kills what it still runs.
std::unique_ptr<QProcess> StartQuillmark(const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(QUILLMARK_BIN), arguments);
    return process;
}

QString RunTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
