#pragma once

#include <QtGlobal>

#include <functional>

// Steps done so far and in all; false stops the job (the user cancelled).
using WriteProgress = std::function<bool(qint64 done, qint64 total)>;
