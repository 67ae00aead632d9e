#pragma once

#include <QString>

// Turns a "description|pattern|description|pattern" filter into Qt's "description (pattern);;..." form.
QString QtFileFilter(const QString &pipeFilter);
