/*
 * Manages a temporary folder for a test and writes its input files, reporting through gtest when a
 * file or folder cannot be made.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <ostream>

ProgramFolder::ProgramFolder() {
    EXPECT_TRUE(m_dir.isValid());
}

QString ProgramFolder::path() const {
    return m_dir.path() + QLatin1Char('/');
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const {
    const QString target = file(name);
    // The result is not checked, because a missing parent folder makes the open below fail.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << target.toStdString();
    // Comparing the count also catches a short write.
    ASSERT_EQ(out.write(bytes), bytes.size());
}

void ProgramFolder::writeGbk(const QString &name, const QString &text) const {
    // GB18030 extends GBK, so text within GBK gets the same bytes.
    QStringEncoder gbk("GB18030");
    write(name, gbk.encode(text));
}

void ProgramFolder::makeFolder(const QString &name) const {
    ASSERT_TRUE(QDir().mkpath(file(name)));
}

QByteArray FileBytes(const QString &path) {
    // A missing file and an empty one give the same result, so a test that must tell them apart
    // has to check existence itself.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
