#pragma once

#include <QString>
#include <QStringList>

// One run of the built `quillmark` executable.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun RunQuillmark(const QStringList &arguments, const QString &workingFolder = QString(),
                        const QByteArray &input = QByteArray());
