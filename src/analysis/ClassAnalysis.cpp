#include "analysis/ClassAnalysis.h"

#include "analysis/ScoreUnits.h"
#include "common/Files.h"
#include "common/StringHelpers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Int128 = WideInt;
using ScoreUnits::Points;
using ScoreUnits::Units;

// num / den rounded to a whole number, halves away from zero; den > 0.
Int128 RoundDiv(Int128 num, Int128 den) {
    const Int128 magnitude = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    return num < 0 ? -magnitude : magnitude;
}

// num / den to two decimals, as stored.
double Hundredths(Int128 num, Int128 den) {
    return double(qint64(RoundDiv(num * 100, den))) / 100.0;
}

// The largest whole number whose square is at most `value`.
Int128 IntegerSquareRoot(Int128 value) {
    if (value <= 0)
        return 0;
    Int128 root = Int128(std::sqrt(static_cast<long double>(value)));
    while (root > 0 && root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

// A line as a comparison in units: total × den ≥ num.
struct Threshold {
    Int128 num = 0;
    Int128 den = 1;
    bool reachedBy(qint64 total) const { return Int128(total) * den >= num; }
};

Threshold ThresholdOf(const ScoreLine &line, qint64 fullMarks) {
    if (line.percent) // full × p / 100, p in ten-thousandths of a percent
        return {Int128(fullMarks) * line.value, Int128(100) * 10000};
    return {line.value, 1};
}

// What one class (or the whole run) adds up to.
struct ClassFigures {
    qint64 count = 0;
    Int128 sum = 0;
    Int128 squares = 0;
    qint64 highest = 0;
    qint64 lowest = 0;
    Int128 medianTwice = 0; // the two middle values added (the middle one twice)
    qint64 pass = 0;
    qint64 excellent = 0;
    qint64 low = 0;
    std::vector<qint64> bands;
};

struct Bands {
    qint64 width = 1;
    qint64 count = 1;
    qint64 fullMarks = 0;

    // A total below 0 counts in the lowest band, one above full marks in the top band.
    qint64 of(qint64 total) const { return total < 0 ? 0 : std::min(total / width, count - 1); }
};

// Figures of `units` (reordered).
ClassFigures Figure(std::vector<qint64> &units, const Threshold &pass, const Threshold &excellent,
                    const Threshold &low, const Bands &bands) {
    ClassFigures f;
    f.count = qint64(units.size());
    f.bands.assign(size_t(bands.count), 0);
    if (units.empty())
        return f;
    f.highest = f.lowest = units.front();
    for (const qint64 u : units) {
        f.sum += u;
        f.squares += Int128(u) * u;
        f.highest = std::max(f.highest, u);
        f.lowest = std::min(f.lowest, u);
        f.pass += pass.reachedBy(u);
        f.excellent += excellent.reachedBy(u);
        f.low += !low.reachedBy(u);
        ++f.bands[size_t(bands.of(u))];
    }
    const size_t middle = units.size() / 2;
    std::nth_element(units.begin(), units.begin() + qint64(middle), units.end());
    const qint64 upper = units[middle];
    const qint64 lower =
        units.size() % 2 ? upper : *std::max_element(units.begin(), units.begin() + qint64(middle));
    f.medianTwice = Int128(lower) + upper;
    return f;
}

ClassStatsRow StatsRow(const QString &name, const ClassFigures &f, const ClassFigures &whole,
                       qint64 fullMarks, const std::vector<Int128> &groupSums) {
    ClassStatsRow row;
    row.className = name;
    row.count = f.count;
    row.fullMarks = Points(fullMarks);
    if (f.count == 0)
        return row;
    const Int128 n = f.count;
    row.mean = Hundredths(f.sum, n * kUnitsPerPoint);
    // sd × 100 = sqrt(N) / q with N = n·Σu² − (Σu)² and q = n·10^4 units; rounded half up that is
    // floor((sqrt(4N) + q) / 2q), and the floor of sqrt(4N) is enough to get it exactly.
    const Int128 spread = n * f.squares - f.sum * f.sum;
    const Int128 q = n * (kUnitsPerPoint / 100);
    row.standardDeviation = double(qint64((IntegerSquareRoot(4 * spread) + q) / (2 * q))) / 100.0;
    row.highest = Points(f.highest);
    row.lowest = Points(f.lowest);
    row.median = Hundredths(f.medianTwice, 2 * kUnitsPerPoint);
    row.passCount = f.pass;
    row.passRate = Hundredths(Int128(f.pass) * 100, n);
    row.excellentCount = f.excellent;
    row.excellentRate = Hundredths(Int128(f.excellent) * 100, n);
    row.lowCount = f.low;
    row.lowRate = Hundredths(Int128(f.low) * 100, n);
    // The exact class mean minus the exact mean of all, rounded once.
    row.meanDifference = Hundredths(f.sum * whole.count - whole.sum * n, n * whole.count * kUnitsPerPoint);
    for (const Int128 sum : groupSums)
        row.groupMeans.push_back(Hundredths(sum, n * kUnitsPerPoint));
    return row;
}

// A class named after its card file: the name without its extension.
QString FileClass(const QString &file) {
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.left(dot) : file;
}

} // namespace

bool ClassNameLess(const QString &a, const QString &b) {
    if ((a == kNoClass) != (b == kNoClass))
        return b == kNoClass;
    return NaturalLess(a, b);
}

ClassAnalyzer::ClassAnalyzer(const AnalysisLines &lines, QStringList groupNames, CardOrigins origins,
                             RosterEntries roster, RankFunction ranks)
    : m_lines(lines), m_ranks(ranks), m_groupNames(std::move(groupNames)), m_origins(std::move(origins)),
      m_roster(std::move(roster)) {
    m_fileClass.assign(size_t(m_origins.files.size()), -1);
    m_rosterClassIndex.assign(size_t(m_roster.classNames().size()), -1);
    if (m_lines.classSource == ClassSource::File) {
        // Lists of a name per file are sized once: a million of them grown by doubling waste megabytes.
        m_classNames.reserve(m_origins.files.size());
        // Files of one class (Class1.Txt and Class1.dat) are found once by sorting, not by a hash of every
        // name kept through the run: each file points to the first file of its class.
        const auto stem = [&](quint32 f) {
            const QString &name = m_origins.files.at(qsizetype(f));
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            return QStringView(name).left(dot > 0 ? dot : name.size());
        };
        std::vector<quint32> byName(size_t(m_origins.files.size()));
        std::iota(byName.begin(), byName.end(), 0);
        std::stable_sort(byName.begin(), byName.end(),
                         [&](quint32 a, quint32 b) { return stem(a) < stem(b); });
        m_sameClass.resize(byName.size());
        for (size_t i = 0; i < byName.size(); ++i)
            m_sameClass[byName[i]] =
                i > 0 && stem(byName[i]) == stem(byName[i - 1]) ? m_sameClass[byName[i - 1]] : byName[i];
    }
    const size_t cards = size_t(m_origins.cardCount());
    m_cards.examNumbers.reserve(cards);
    m_cards.classOf.reserve(cards);
    m_totals.reserve(cards);
}

int ClassAnalyzer::addClass(const QString &name) {
    m_classNames.append(name);
    m_groupSums.resize(size_t(m_classNames.size()) * size_t(m_groupNames.size()), 0);
    return int(m_classNames.size() - 1);
}

int ClassAnalyzer::classNamed(const QString &name) {
    const auto found = m_classIndex.constFind(name);
    if (found != m_classIndex.constEnd())
        return found.value();
    const int added = addClass(name);
    m_classIndex.insert(name, added);
    return added;
}

int ClassAnalyzer::classOfCard(std::string_view examNumber) {
    if (m_lines.classSource == ClassSource::File) {
        const qint64 card = qint64(m_cards.ids.size());
        while (m_file < m_origins.fileEnds.size() && m_origins.fileEnds[m_file] <= card)
            ++m_file;
        // A card beyond the origins is refused in finish().
        if (m_file >= m_fileClass.size())
            return classNamed(kNoClass);
        int &cls = m_fileClass[m_sameClass[m_file]];
        if (cls < 0)
            cls = addClass(FileClass(m_origins.files.at(qsizetype(m_file))));
        return cls;
    }
    // The first entry of an exam number decides its class, as it decides its name.
    const qint64 entry = m_roster.find(examNumber);
    const int rosterClass = entry < 0 ? RosterEntries::kNoClass : m_roster.classOf(size_t(entry));
    if (rosterClass == RosterEntries::kNoClass)
        return classNamed(kNoClass);
    int &cls = m_rosterClassIndex[size_t(rosterClass)];
    if (cls < 0)
        cls = classNamed(m_roster.classNames().at(rosterClass));
    return cls;
}

void ClassAnalyzer::addCard(qint64 id, std::string_view examNumber, double total, const double *groupScores) {
    const int cls = classOfCard(examNumber);
    m_cards.ids.append(id);
    m_cards.examNumbers.append(examNumber);
    m_cards.classOf.push_back(quint32(cls));
    m_totals.push_back(total);
    m_largest = std::max(m_largest, std::abs(total));
    for (qsizetype g = 0; g < m_groupNames.size(); ++g) {
        m_largest = std::max(m_largest, std::abs(groupScores[g]));
        m_groupSums[size_t(cls) * size_t(m_groupNames.size()) + size_t(g)] += Units(groupScores[g]);
    }
}

bool ClassAnalyzer::finish(double fullMarksPoints, ClassTables *tables, QString *error) {
    std::vector<ClassStatsRow> stats;
    std::vector<ScoreBandRow> bands;
    const ClassRowSink keep{[&](const ClassStatsRow &row, QString *) {
                                stats.push_back(row);
                                return true;
                            },
                            [&](const ScoreBandRow &row, QString *) {
                                bands.push_back(row);
                                return true;
                            }};
    if (!finish(fullMarksPoints, tables, keep, error))
        return false;
    tables->stats = std::move(stats);
    tables->bands = std::move(bands);
    return true;
}

bool ClassAnalyzer::finish(double fullMarksPoints, ClassTables *tables, const ClassRowSink &rows,
                           QString *error) {
    const size_t n = m_totals.size();
    // Files without cards end where the one before them does.
    m_origins.fileEnds.resize(size_t(m_origins.files.size()), 0);
    for (size_t f = 1; f < m_origins.fileEnds.size(); ++f)
        m_origins.fileEnds[f] = std::max(m_origins.fileEnds[f], m_origins.fileEnds[f - 1]);
    if (qint64(n) != m_origins.cardCount()) {
        *error =
            QStringLiteral("成绩表 CJK 有 %1 张答题卡，上次统计记下的答题卡来源有 %2 张：成绩表在统计之后"
                           "被改过。请重新统计。")
                .arg(n)
                .arg(m_origins.cardCount());
        return false;
    }
    // Sums of a million scores and their squares must stay exact in 128 bits.
    const double largest = std::max(m_largest, std::abs(fullMarksPoints));
    if (!(largest * double(kUnitsPerPoint) * double(std::max<size_t>(n, 1)) < std::ldexp(1.0, 61))) {
        *error = QStringLiteral("成绩或满分太大（%1 分），班级分析不能精确计算。请检查答案文件中的分数。")
                     .arg(largest);
        return false;
    }
    const qint64 fullMarks = Units(fullMarksPoints);
    Bands bands;
    bands.width = m_lines.bandWidth;
    bands.fullMarks = fullMarks;
    if (fullMarks > 0) {
        const qint64 count = (fullMarks + bands.width - 1) / bands.width;
        if (count > kMostBands) {
            *error =
                QStringLiteral("分数段宽度 %1 分把满分 %2 分成 %3 段，最多可以分 %4 段。请加大分数段宽度。")
                    .arg(Points(bands.width))
                    .arg(fullMarksPoints)
                    .arg(count)
                    .arg(kMostBands);
            return false;
        }
        bands.count = count;
    }

    const qsizetype classCount = m_classNames.size();
    std::vector<int> order(static_cast<size_t>(classCount));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return ClassNameLess(m_classNames.at(a), m_classNames.at(b)); });
    std::vector<quint32> newIndex(static_cast<size_t>(classCount));
    QStringList names;
    names.reserve(classCount);
    for (qsizetype i = 0; i < classCount; ++i) {
        newIndex[size_t(order[size_t(i)])] = quint32(i);
        names.append(m_classNames.at(order[size_t(i)]));
    }
    for (quint32 &cls : m_cards.classOf)
        cls = newIndex[cls];

    // The cards of each class together, in card order.
    std::vector<size_t> starts(size_t(classCount) + 1, 0);
    for (const quint32 cls : m_cards.classOf)
        ++starts[cls + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<quint32> byClass(n);
    {
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < n; ++i)
            byClass[next[m_cards.classOf[i]]++] = quint32(i);
    }

    const Threshold pass = ThresholdOf(m_lines.pass, fullMarks);
    const Threshold excellent = ThresholdOf(m_lines.excellent, fullMarks);
    const Threshold low = ThresholdOf(m_lines.low, fullMarks);
    std::vector<qint64> all(n);
    for (size_t i = 0; i < n; ++i)
        all[i] = Units(m_totals[i]);
    const ClassFigures whole = Figure(all, pass, excellent, low, bands);
    all = {};

    // Each class's rows go as soon as its figures are known; 全体 comes last.
    const size_t groupCount = size_t(m_groupNames.size());
    std::vector<Int128> wholeGroups(groupCount, 0);
    const auto sendClass = [&](const QString &name, const ClassFigures &f,
                               const std::vector<Int128> &groups) {
        if (!rows.stats(StatsRow(name, f, whole, fullMarks, groups), error))
            return false;
        for (qint64 b = bands.count - 1; b >= 0; --b) {
            ScoreBandRow band;
            band.className = name;
            band.lower = Points(b * bands.width);
            band.upper = Points(b == bands.count - 1 ? fullMarks : (b + 1) * bands.width);
            band.count = f.bands[size_t(b)];
            band.share = f.count ? Hundredths(Int128(band.count) * 100, f.count) : 0;
            if (!rows.band(band, error))
                return false;
        }
        return true;
    };
    m_cards.classRanks.assign(n, 0);
    std::vector<qint64> units;
    std::vector<double> totals;
    std::vector<Int128> groups(groupCount);
    for (qsizetype c = 0; c < classCount; ++c) {
        units.clear();
        totals.clear();
        for (size_t at = starts[size_t(c)]; at < starts[size_t(c) + 1]; ++at) {
            units.push_back(Units(m_totals[byClass[at]]));
            totals.push_back(m_totals[byClass[at]]);
        }
        // Ranked as 名次 is: totals compared exactly.
        const std::vector<int> ranks = m_ranks(totals);
        for (size_t k = 0; k < ranks.size(); ++k)
            m_cards.classRanks[byClass[starts[size_t(c)] + k]] = ranks[k];
        const auto classGroups = m_groupSums.begin() + qint64(size_t(order[size_t(c)]) * groupCount);
        std::copy_n(classGroups, groupCount, groups.begin());
        for (size_t g = 0; g < groupCount; ++g)
            wholeGroups[g] += groups[g];
        if (!sendClass(names.at(c), Figure(units, pass, excellent, low, bands), groups))
            return false;
    }
    byClass = {};
    if (!sendClass(kWholeRunClass, whole, wholeGroups))
        return false;

    ClassTables result;
    result.groupNames = m_groupNames;
    result.classNames = names;

    // Data checks: the lines that are no cards first, as the run met them.
    result.checks = std::move(m_shortLines);
    AppendCardChecks(m_cards.examNumbers, m_origins, m_roster, &result.checks);

    result.cards = std::move(m_cards);
    result.origins = std::move(m_origins);
    *tables = std::move(result);
    return true;
}
