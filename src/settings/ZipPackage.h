#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QXmlStreamReader;

// The version of the zlib library that inflates .xlsx and .ods rosters.
QString ZlibVersion();

// The parts of a zip package (.xlsx, .ods), read from the file and inflated with zlib as the XML reader
// asks for them, so that no part is ever held whole. A part that would inflate past its limit, or by
// more than kRatioLimit times, is refused before a byte of it is read, and one that inflates past what
// the package's directory says is refused as damaged. What Qt's XML
// reader holds whole is bounded too: a text, tag or comment longer than kTokenLimit, elements nested
// deeper than kDepthLimit, and a document type (which could declare entities) are refused.
class ZipPackage {
public:
    // What a part may inflate to: one whose content the import keeps (the shared strings) a roster's
    // worth; a sheet, read a row at a time, a full sheet of a roster (a million rows of a few columns).
    static constexpr qint64 kPartLimit = 200 * 1000 * 1000;
    static constexpr qint64 kSheetLimit = 512 * 1000 * 1000;
    static constexpr qint64 kRatioLimit = 1000;
    static constexpr qint64 kTokenLimit = 4 * 1024 * 1024;
    static constexpr int kDepthLimit = 1000;

    // Where a part lies in the file and what the directory says of it.
    struct Entry {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
        quint64 headerOffset = 0;
    };

    // `*error` names the file when it is missing, no zip file at all (then `notThisType` completes the
    // message "不能打开 FILE：它不是 …"), or its directory is damaged.
    bool open(const QString &path, const QString &notThisType, QString *error);
    bool has(const QString &part) const;
    // Reads the XML of `part`, of at most `limit` bytes, with `read`, which stops at its first fault.
    // `*error` names the file and part when the part is missing, damaged, beyond the limits or no well-formed
    // XML, else is what `read` said.
    bool readXml(const QString &part, qint64 limit,
                 const std::function<bool(QXmlStreamReader &xml, QString *error)> &read,
                 QString *error) const;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    qint64 m_fileSize = 0;
    QHash<QString, Entry> m_entries;
};
