#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test, removed afterwards.
class ProgramFolder {
public:
    ProgramFolder();

    QString path() const; // ends in "/"
    QString file(const QString &name) const { return path() + name; }

    // Writes `bytes` to `name` in the folder (sub-folders are created).
    void write(const QString &name, const QByteArray &bytes) const;
    // Writes text encoded as GBK, the encoding of card and key files.
    void writeGbk(const QString &name, const QString &text) const;
    void makeFolder(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString &path);

// Prints Qt strings in gtest failure messages.
void PrintTo(const QString &text, std::ostream *os);
