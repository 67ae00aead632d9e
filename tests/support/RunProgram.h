#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// One run of the built `quillmark` executable.
struct ProgramRun {
    int exitCode = -1; // -1 when the program was killed
    QString out;
    QString err;
};

ProgramRun RunQuillmark(const QStringList &arguments, const QString &workingFolder = QString(),
                        const QByteArray &input = QByteArray());

// A run with no display and no Qt platform named, as on a server or over ssh: anything that needs a
// window would fail to start.
ProgramRun RunQuillmarkWithoutDisplay(const QStringList &arguments);

// A run that cannot make any file larger than `bytes`. With `survives`, a write past the limit fails
// with "File too large", as on a full disk; without it, the program is killed by SIGXFSZ at that write.
ProgramRun RunQuillmarkWithFileSizeLimit(const QStringList &arguments, const QString &workingFolder,
                                         qint64 bytes, bool survives);

// A run with no more than `bytes` of address space, stopped (and failed) after `seconds`: a program that
// runs out of memory is killed or aborts (exitCode -1), one that waits for ever is stopped.
ProgramRun RunQuillmarkWithMemoryLimit(const QStringList &arguments, qint64 bytes, int seconds);

// Starts the program and returns at once, e.g. to run two at the same time.
std::unique_ptr<QProcess> StartQuillmark(const QStringList &arguments);

// Runs another program (a poppler tool) and returns its standard output; a failure to run fails the test.
QString RunTool(const QString &program, const QStringList &arguments);
