#pragma once

#include <QString>

#include <memory>
#include <string>

class QTemporaryFile;

// Records of one fixed size put aside in a temporary file and read back by number, so that figures kept
// per class or per file need no memory once their class is done. The file is unlinked where the system
// allows it and goes with the object.
class RecordSpill {
public:
    // `folder` holds the temporary (empty: the system's temporary folder); `recordSize` bytes a record.
    RecordSpill(QString folder, size_t recordSize);
    ~RecordSpill();
    RecordSpill(const RecordSpill &) = delete;
    RecordSpill &operator=(const RecordSpill &) = delete;

    // Appends one record of recordSize bytes; false with `*error` when the file cannot take it.
    bool append(const void *record, QString *error);
    // Copies record `index` (< count()) into `record`.
    bool read(qint64 index, void *record, QString *error);
    qint64 count() const { return m_count; }

private:
    bool flush(QString *error);
    bool failed(QString *error);

    QString m_folder;
    size_t m_recordSize;
    std::string m_buffer; // records not yet in the file
    qint64 m_count = 0;
    qint64 m_inFile = 0; // records written to the file
    std::unique_ptr<QTemporaryFile> m_file;
};
