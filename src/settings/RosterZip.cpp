/*
 * Loads a whole zip file into memory and hands out its parts by name, each unpacked anew on
 * request. open() must succeed first: until then has() finds nothing and read() reports the part
 * as missing. Failures, including exceptions from liborcus, come back as false with a message
 * naming the file.
 */
#include "settings/RosterZip.h"

#include "settings/RosterSheet.h"

#include <orcus/info.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QXmlStreamReader>

#include <exception>
#include <vector>

// Reads straight from the package's m_bytes, so those bytes must stay unchanged while an Archive
// exists. `stream` is declared before `zip` because `zip` is constructed with its address.
struct ZipPackage::Archive {
    explicit Archive(const QByteArray &bytes)
        : stream(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size())),
          zip(&stream) {}
    orcus::zip_archive_stream_blob stream;
    orcus::zip_archive zip;
};

ZipPackage::ZipPackage() = default;
// Defined here, where Archive is complete, as unique_ptr needs for deleting it.
ZipPackage::~ZipPackage() = default;

bool ZipPackage::open(const QString &path, const QString &notThisType, QString *error) {
    // Dropped before m_bytes is refilled, since the old archive still points into it.
    m_archive.reset();
    m_path = path;
    if (!ReadRosterFile(path, &m_bytes, error))
        return false;
    // The signature of a zip's first entry. An empty file fails here, and so does a zip without
    // entries, which begins with PK\x05\x06.
    if (!m_bytes.startsWith("PK\x03\x04")) {
        *error = QStringLiteral("不能打开 %1：它不是 %2。").arg(path, notThisType);
        return false;
    }
    try {
        auto archive = std::make_unique<Archive>(m_bytes);
        archive->zip.load();
        // Kept only once the directory has loaded, so a failed open() leaves no archive behind.
        m_archive = std::move(archive);
        return true;
    } catch (const std::exception &e) {
        *error =
            DamagedText(path, QStringLiteral("压缩包的目录读不出来（%1）").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool ZipPackage::has(const QString &part) const {
    if (!m_archive)
        return false;
    // Names must match exactly, including case and any leading slash.
    const std::size_t count = m_archive->zip.get_file_entry_count();
    for (std::size_t i = 0; i < count; ++i)
        if (QString::fromUtf8(m_archive->zip.get_file_entry_name(i)) == part)
            return true;
    return false;
}

bool ZipPackage::read(const QString &part, QByteArray *bytes, QString *error) const {
    // Also covers a package that isn't open, so m_archive is non-null below.
    if (!has(part)) {
        *error = DamagedText(m_path, QStringLiteral("缺少 %1").arg(part));
        return false;
    }
    try {
        std::vector<unsigned char> buffer;
        const QByteArray name = part.toUtf8();
        if (!m_archive->zip.read_file_entry(std::string_view(name.constData(), name.size()), buffer)) {
            *error = DamagedText(m_path, QStringLiteral("%1 解压不出来").arg(part));
            return false;
        }
        // The reader ends each part with a NUL for C string parsers; no XML text holds one.
        while (!buffer.empty() && buffer.back() == 0)
            buffer.pop_back();
        *bytes = QByteArray(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
        return true;
    } catch (const std::exception &e) {
        *error =
            DamagedText(m_path, QStringLiteral("%1 解压不出来（%2）").arg(part, QString::fromUtf8(e.what())));
        return false;
    }
}

// Takes the position from `xml` as it stands, so call it before the reader is cleared or given new
// data.
QString ZipPackage::xmlFault(const QString &part, const QXmlStreamReader &xml) const {
    return DamagedText(m_path, QStringLiteral("%1 第 %2 行第 %3 列：%4")
                                   .arg(part)
                                   .arg(xml.lineNumber())
                                   .arg(xml.columnNumber())
                                   .arg(xml.errorString()));
}

QString OrcusVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(orcus::get_version_major())
        .arg(orcus::get_version_minor())
        .arg(orcus::get_version_micro());
}
