#pragma once

#include "output/xls/CompoundFile.h"

#include <QIODevice>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <string>
#include <string_view>

// Bytes put aside now and copied into the workbook later: the encoded rows, which come before the file
// can start (it opens with the shared strings). They stay in memory up to 1 MB, then go to a hidden
// temporary file in the folder given (the target's, which has room for the workbook anyway). The file
// is unlinked as soon as it is open, so not even a killed program leaves it behind.
class XlsSpill {
public:
    // Where the temporary goes; before anything is put aside. Empty: the system's temporary folder.
    void setPlace(const QString &folder, const QString &targetName);
    // Past this many bytes the file fails anyway, so only the size is still counted.
    void setLimit(quint64 bytes) { m_limit = bytes; }

    // The first failure is kept; later bytes are only counted.
    void append(std::string_view bytes);
    // Bytes put aside so far.
    qint64 size() const { return m_size; }
    // Empty, or why the temporary could not take the bytes.
    const QString &failure() const { return m_failure; }

    // Writes the bytes put aside at [from, to) to `device`. False with the reason.
    bool copyTo(QIODevice &device, qint64 from, qint64 to, QString *error);

private:
    bool flush();

    QString m_folder;
    QString m_targetName = QStringLiteral("workbook.xls");
    std::string m_buffer; // bytes from m_flushed on
    qint64 m_flushed = 0; // bytes in the file
    qint64 m_size = 0;
    quint64 m_limit = CompoundFile::kMaxStreamSize; // the .xls stream's
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_failure;
};
