#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QXmlStreamReader;

// The version of the liborcus library that unpacks .xlsx and .ods rosters.
QString OrcusVersion();

// The parts of a zip package (.xlsx, .ods), unpacked with liborcus's zip reader. Its spreadsheet filters
// are not used: those of version 0.17 read no inline strings (which openpyxl and pandas write), no part
// named by an absolute path, and stop at broken XML without a word, so that a damaged roster would import
// in part. The parts are read here with Qt's XML reader instead, which reports every fault.
class ZipPackage {
public:
    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // `*error` names the file when it is missing, no zip file at all (then `notThisType` completes the
    // message "不能打开 FILE：它不是 …"), or damaged.
    bool open(const QString &path, const QString &notThisType, QString *error);
    bool has(const QString &part) const;
    // The part's bytes; `*error` names the file and part when it is missing or cannot be unpacked.
    bool read(const QString &part, QByteArray *bytes, QString *error) const;
    // The message for a part whose XML breaks off or is not well formed.
    QString xmlFault(const QString &part, const QXmlStreamReader &xml) const;
    const QString &path() const { return m_path; }

private:
    struct Archive;
    QString m_path;
    QByteArray m_bytes;
    std::unique_ptr<Archive> m_archive;
};
