#pragma once

#include "common/WideInt.h"
#include "paper/ClassRows.h"
#include "paper/RosterEntries.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The class analysis: per class and for the whole run the count, mean, deviation, extremes, median, the
// pass, excellence and low-score rates, score bands and each card's rank in its class, and the data
// checks. Plain computation: the store reads the cards for it and writes what it finds.
//
// Figures are exact: every score becomes a whole number of millionths of a point (a key score with up
// to six decimals, and any sum of such, converts without loss), and sums, counts, medians, line
// comparisons and rates are integer arithmetic, rounded once, halves away from zero.

inline constexpr qint64 kUnitsPerPoint = 1000000;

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

// The order classes are listed in: their names' natural order, 未分班 (the cards the roster gives no
// class) after the classes.
bool ClassNameLess(const QString &a, const QString &b);

// The most bands a class is split into, so that a tiny width cannot flood the band table.
inline constexpr qint64 kMostBands = 1000;

// Competition ranks of totals in their order, as 名次 has them; the scoring's rule is handed in, so that
// class ranks follow it exactly.
using RankFunction = std::vector<int> (*)(const std::vector<double> &totals);

// Takes the rows of BJTJ and FSD as they are computed, class by class in natural order (全体 last), each
// class's row before its bands; false stops with `*error`.
struct ClassRowSink {
    std::function<bool(const ClassStatsRow &row, QString *error)> stats;
    std::function<bool(const ScoreBandRow &row, QString *error)> band;
};

// Takes the cards of a run one by one in card order and computes the class tables.
class ClassAnalyzer {
public:
    // `origins` tells each card's file and line, in card order: all of them when the cards come from
    // the stored results, or only the files when each card's origin comes with it (addOrigin);
    // `roster` is XMK's entries with their classes (empty without a roster), for the class by roster
    // and the data checks. A class is made by its first card, so none is empty.
    ClassAnalyzer(const AnalysisLines &lines, QStringList groupNames, CardOrigins origins,
                  RosterEntries roster, RankFunction ranks);

    // A line of a card file too short to be a card: no card, but a finding of the data checks.
    void addShortLine(DataCheckRow row) { m_shortLines.push_back(std::move(row)); }
    // The file (index into the origins' files) and line of the card that addCard takes next.
    void addOrigin(int file, qint64 line) { m_origins.add(file, line); }
    // The next card: its CJK ID, exam number (UTF-8), total and one score per group.
    void addCard(qint64 id, std::string_view examNumber, double total, const double *groupScores);
    // The class of the card addCard took last, as an index into classNamesAsMet().
    int lastClass() const { return m_cards.classOf.empty() ? -1 : int(m_cards.classOf.back()); }
    const QStringList &classNamesAsMet() const { return m_classNames; }
    const QStringList &groupNames() const { return m_groupNames; }

    // Computes everything into `*tables` (which takes over the cards). Refuses cards that do not
    // match the origins (the score table changed since the run), scores too large to count exactly,
    // and a band width that splits full marks into more than kMostBands bands.
    bool finish(double fullMarks, ClassTables *tables, QString *error);
    // The same, handing the class table's rows and the bands to `rows` as each class is done instead of
    // keeping them in `tables`, so that a run of a million classes holds none of them.
    bool finish(double fullMarks, ClassTables *tables, const ClassRowSink &rows, QString *error);

private:
    int classOfCard(std::string_view examNumber);
    int addClass(const QString &name);
    int classNamed(const QString &name);

    AnalysisLines m_lines;
    RankFunction m_ranks;
    QStringList m_groupNames;
    CardOrigins m_origins;
    RosterEntries m_roster;
    std::vector<int> m_rosterClassIndex; // the roster's class -> index into m_classNames, -1 until met
    QStringList m_classNames;            // in the order first met
    QHash<QString, int> m_classIndex;    // of classes by roster
    std::vector<int> m_fileClass;        // by the first file of each class
    std::vector<quint32> m_sameClass;    // by file: the first file of its class, by class from files
    size_t m_file = 0;                   // the file of the next card
    ClassCards m_cards;
    std::vector<double> m_totals;
    std::vector<WideInt> m_groupSums; // class × group, in units
    double m_largest = 0;             // the largest magnitude of any score seen
    std::vector<DataCheckRow> m_shortLines;
};

// What the window and the command line tell after a run: how many findings of each kind, and the
// first lines of text, such as "考号 2025001 重复：Class1.Txt 第 3 行，Class2.Txt 第 7 行".
struct DataCheckSummary {
    qint64 shortLines = 0;       // lines too short for a card
    qint64 duplicateNumbers = 0; // exam numbers that occur more than once
    qint64 notInRoster = 0;      // cards
    qint64 withoutCard = 0;      // roster entries
    QStringList firstLines;

    bool isEmpty() const {
        return shortLines == 0 && duplicateNumbers == 0 && notInRoster == 0 && withoutCard == 0;
    }
};

// Sums up the findings of a run of `cardCount` cards. When more than a tenth of the cards share their
// exam number with another, the setting is the likely cause: one line says so instead of one line per
// number.
DataCheckSummary SummarizeDataChecks(const std::vector<DataCheckRow> &checks, qint64 cardCount,
                                     int lineLimit = 10);
