#pragma once

#include "common/WriteProgress.h"
#include "output/PreparedReport.h"

#include <QString>

// The program's own file of a built document, so that a preview can be kept and opened again.
inline const QString kPreparedReportSuffix = QStringLiteral("qmr");

// Lays out and writes the pages one at a time, telling `progress`; a cancel writes nothing and leaves
// `*error` empty.
bool SavePreparedReport(const PreparedReport &document, const QString &path, QString *error,
                        const WriteProgress &progress = {});
bool LoadPreparedReport(const QString &path, PreparedReport *document, QString *error);
