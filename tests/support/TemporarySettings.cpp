#include "TemporarySettings.h"

#include <QSettings>

namespace {

// QSettings tells no path back, so the one in force is kept here.
QString g_current;

void UseSettingsPath(const QString &path) {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path);
    g_current = path;
}

} // namespace

TemporarySettings::TemporarySettings() : m_previous(g_current) {
    UseSettingsPath(m_dir.path());
}

TemporarySettings::~TemporarySettings() {
    UseSettingsPath(m_previous);
}
