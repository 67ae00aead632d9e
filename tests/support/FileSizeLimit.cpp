/*
 * Lowers the process's file size limit for a scope and then restores it, so tests can make a write
 * fail part way.
 */
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    // Ignored before the limit is set, since the signal's default action ends the process.
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &m_previousAction), 0);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_previous), 0);
    // The hard limit is kept, because an unprivileged process could not raise it again.
    const rlimit limited{bytes, m_previous.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit() {
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &m_previous), 0);
    EXPECT_EQ(sigaction(SIGXFSZ, &m_previousAction, nullptr), 0);
}

// Names starting with a dot count as hidden on Unix, so QDir lists them only with the Hidden flag.
QStringList TemporariesIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}
