#pragma once

#include "output/PreparedReport.h"

#include <QString>

// The program's own file of a built document, so that a preview can be kept and opened again.
inline const QString kPreparedReportSuffix = QStringLiteral("qmr");

bool SavePreparedReport(const PreparedReport &document, const QString &path, QString *error);
bool LoadPreparedReport(const QString &path, PreparedReport *document, QString *error);
