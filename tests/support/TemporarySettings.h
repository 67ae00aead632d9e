#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the user's settings (QSettings, user scope) at an empty folder of its own while it lives, then
// back at the previous one: a test starts with nothing remembered, and no test ever reads or writes the
// real user's settings (the test programs' main() holds one for the whole run).
class TemporarySettings {
public:
    TemporarySettings();
    ~TemporarySettings();
    TemporarySettings(const TemporarySettings &) = delete;
    TemporarySettings &operator=(const TemporarySettings &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
