/*
 * Turns the typed lines and band width into whole numbers and checks that they fit together.
 * Parsing comes first and needs no knowledge of the paper; the check then compares the parsed
 * lines, using full marks when they are known. Everything is held as scaled integers, so
 * comparisons are exact and no rounding can make two equal lines differ. Each step stops at the
 * first problem, with a message and, if asked for, the field it belongs to.
 */
#include "analysis/AnalysisLines.h"

#include "analysis/ScoreUnits.h"
#include "common/StringHelpers.h"

namespace {

using Int128 = WideInt;
using ScoreUnits::Points;
using ScoreUnits::Units;

// A decimal without sign or exponent, as `*scaled` = value × 10^decimals; at most `decimals` digits
// after the point and nine before it.
bool ParseDecimal(const QString &text, int decimals, qint64 *scaled) {
    // With six decimals "7.5" gives the digits 7 and 500000, so 7500000. "7." and ".5" are read
    // too, while an empty text or a lone point is refused.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // These limits also keep the number within 15 digits for six decimals, far inside a qint64.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > 9 || fraction.size() > decimals)
        return false;
    qint64 value = 0;
    for (const QChar c : whole + fraction.leftJustified(decimals, QLatin1Char('0'))) {
        // A sign, an inner space or a second point ends up here as well, since none of them is a
        // digit.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    *scaled = value;
    return true;
}

QString LineText(const ScoreLine &line) {
    return line.percent ? QString::number(double(line.value) / 10000.0) + QLatin1Char('%')
                        : QString::number(Points(line.value));
}

// -1, 0 or 1 as `a` lies below, at or above `b`; nullopt when that cannot be told without full marks.
std::optional<int> CompareLines(const ScoreLine &a, const ScoreLine &b, std::optional<qint64> fullMarks) {
    // Lines of the same kind share a scale and compare as they are. The wide type is for the mixed
    // case: a points line can reach nearly 10^15 units, and times 10^6 that overflows 64 bits.
    Int128 left = a.value;
    Int128 right = b.value;
    if (a.percent != b.percent) {
        if (!fullMarks)
            return std::nullopt;
        // Both in units × 100 × 10^4: a percent p (ten-thousandths) of full marks F is F × p.
        left = a.percent ? Int128(*fullMarks) * a.value : Int128(a.value) * 100 * 10000;
        // With full marks of 100 points (10^8 units), 60% becomes 10^8 × 600000 = 6 × 10^13 and 72
        // points become 7.2 × 10^13, so the percent line lies below.
        right = b.percent ? Int128(*fullMarks) * b.value : Int128(b.value) * 100 * 10000;
    }
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace

bool ParseScoreLine(const QString &text, const QString &what, ScoreLine *line, QString *error) {
    const QString trimmed = TrimControl(text);
    // Filled locally, so the caller's line keeps its old value when the text is refused.
    ScoreLine parsed;
    parsed.percent = trimmed.endsWith(QLatin1Char('%'));
    const bool read = parsed.percent ? ParseDecimal(trimmed.chopped(1), 4, &parsed.value)
                                     : ParseDecimal(trimmed, 6, &parsed.value);
    if (!read) {
        *error = QStringLiteral("%1“%2”不是百分数（如 60%，最多四位小数）或分数（如 72，不小于 0，"
                                "最多六位小数）。")
                     .arg(what, text);
        return false;
    }
    // Exactly 100% passes. Points have no upper limit here, because full marks are not known until
    // CheckAnalysisLines.
    if (parsed.percent && parsed.value > 100 * 10000) {
        *error = QStringLiteral("%1“%2”超过 100%。").arg(what, text);
        return false;
    }
    *line = parsed;
    return true;
}

bool ParseBandWidth(const QString &text, qint64 *units, QString *error) {
    qint64 value = 0;
    // Zero has to be refused, as the class analysis divides totals by this width.
    if (!ParseDecimal(TrimControl(text), 6, &value) || value == 0) {
        *error = QStringLiteral("分数段宽度“%1”应是大于 0 的分数（最多六位小数）。").arg(text);
        return false;
    }
    *units = value;
    return true;
}

bool ParseAnalysisSettings(const AnalysisSettings &settings, AnalysisLines *lines, QString *error,
                           AnalysisField *refused) {
    AnalysisLines parsed;
    parsed.classSource = settings.classSource;
    // The entries refer to the caller's texts and point into `parsed`, so the loop below fills the
    // result directly. Their order decides which field is reported when several are wrong.
    const struct {
        AnalysisField field;
        const QString &text;
        const char *what;
        ScoreLine *line;
    } scoreLines[] = {{AnalysisField::PassLine, settings.passLine, "及格线", &parsed.pass},
                      {AnalysisField::ExcellentLine, settings.excellentLine, "优秀线", &parsed.excellent},
                      {AnalysisField::LowLine, settings.lowLine, "低分线", &parsed.low}};
    for (const auto &line : scoreLines) {
        if (!ParseScoreLine(line.text, QString::fromUtf8(line.what), line.line, error)) {
            if (refused)
                *refused = line.field;
            return false;
        }
    }
    if (!ParseBandWidth(settings.bandWidth, &parsed.bandWidth, error)) {
        if (refused)
            *refused = AnalysisField::BandWidth;
        return false;
    }
    *lines = parsed;
    return true;
}

bool CheckAnalysisLines(const AnalysisLines &lines, std::optional<double> fullMarksPoints, QString *error,
                        AnalysisField *refused) {
    const std::optional<qint64> fullMarks =
        fullMarksPoints ? std::optional<qint64>(Units(*fullMarksPoints)) : std::nullopt;
    struct Field {
        AnalysisField field;
        const char *what;
        const ScoreLine &line;
    };
    const Field pass{AnalysisField::PassLine, "及格线", lines.pass};
    const Field excellent{AnalysisField::ExcellentLine, "优秀线", lines.excellent};
    const Field low{AnalysisField::LowLine, "低分线", lines.low};
    // Returns false in every case, so a check can report and leave in one statement.
    const auto refuse = [&](const Field &field, const QString &problem) {
        *error = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(field.what), LineText(field.line), problem);
        if (refused)
            *refused = field.field;
        return false;
    };
    // Only points are compared here, since ParseScoreLine already holds percents to 100%. A line
    // equal to full marks is accepted.
    for (const Field &field : {pass, excellent, low}) {
        if (fullMarks && !field.line.percent && field.line.value > *fullMarks)
            return refuse(field, QStringLiteral("高于满分 %1 分。").arg(*fullMarksPoints));
    }
    const QString order = QStringLiteral("：应是低分线 ≤ 及格线 ≤ 优秀线。");
    // Each pair that can be compared; the line named is the one that leaves the order.
    const struct {
        const Field &lower;
        const Field &upper;
        bool nameLower;
    } pairs[] = {{low, pass, true}, {pass, excellent, false}, {low, excellent, true}};
    // The third pair matters when the pass line cannot be compared: without full marks, low 80,
    // pass 60% and excellent 70 leave the first two pairs undecided, and only low against
    // excellent shows 80 above 70.
    for (const auto &pair : pairs) {
        const std::optional<int> compared = CompareLines(pair.lower.line, pair.upper.line, fullMarks);
        // Equal lines are in order, and a pair that cannot be decided yet is let through rather
        // than refused.
        if (!compared || *compared <= 0)
            continue;
        if (pair.nameLower)
            return refuse(pair.lower,
                          QStringLiteral("高于%1 %2")
                                  .arg(QString::fromUtf8(pair.upper.what), LineText(pair.upper.line)) +
                              order);
        return refuse(
            pair.upper,
            QStringLiteral("低于%1 %2").arg(QString::fromUtf8(pair.lower.what), LineText(pair.lower.line)) +
                order);
    }
    return true;
}
