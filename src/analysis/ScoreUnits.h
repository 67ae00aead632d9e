#pragma once

#include "common/WideInt.h"

#include <QtGlobal>

#include <cmath>

// Points and the whole millionths of a point (units) the class analysis counts in.

inline constexpr qint64 kUnitsPerPoint = 1000000;

// In a namespace of their own, as other files have Points and Units of their own.
namespace ScoreUnits {

inline double Points(qint64 units) {
    return double(units) / double(kUnitsPerPoint);
}

inline qint64 Units(double points) {
    return std::llround(points * double(kUnitsPerPoint));
}

} // namespace ScoreUnits
