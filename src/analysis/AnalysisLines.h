#pragma once

#include "paper/ClassRows.h"

#include <QString>

#include <optional>

// The class analysis's settings as the user types them, read and checked: the pass, excellence and low
// lines and the width of the score bands.

// A pass, excellence or low line: a share of full marks (`percent`, in ten-thousandths of a percent)
// or a number of points (in units).
struct ScoreLine {
    bool percent = false;
    qint64 value = 0;
};

struct AnalysisLines {
    ScoreLine pass;
    ScoreLine excellent;
    ScoreLine low;
    qint64 bandWidth = 0; // units
    ClassSource classSource = ClassSource::File;
};

// Reads a line as the user typed it: "60%" (0 to 100, up to four decimals) or "72" (points, up to six
// decimals). `what` names it in the message ("及格线").
bool ParseScoreLine(const QString &text, const QString &what, ScoreLine *line, QString *error);
// The band width: points greater than 0, up to six decimals.
bool ParseBandWidth(const QString &text, qint64 *units, QString *error);
// The settings the user types, in the order they are checked.
enum class AnalysisField { PassLine, ExcellentLine, LowLine, BandWidth };
// All of the settings; the message names the first that is refused, and `*refused`, when given, tells
// which it is.
bool ParseAnalysisSettings(const AnalysisSettings &settings, AnalysisLines *lines, QString *error,
                           AnalysisField *refused = nullptr);

// Refuses lines that contradict each other or the paper: a line above full marks, or lines out of the
// order 低分线 ≤ 及格线 ≤ 优秀线, naming the field (and telling it in `*refused`). Without `fullMarks`
// (no run yet) a line in points is compared only with lines in points, and none with full marks.
bool CheckAnalysisLines(const AnalysisLines &lines, std::optional<double> fullMarks, QString *error,
                        AnalysisField *refused = nullptr);
