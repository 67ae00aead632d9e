#pragma once

#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <csignal>

// While it lives, this process cannot make a file larger than `bytes`: a write past the limit fails
// with EFBIG ("File too large"), as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    struct sigaction m_previousAction {};
};

// The hidden temporaries an interrupted write leaves in `folder` (".name.xxxxxxxx.tmp").
QStringList TemporariesIn(const QString &folder);
