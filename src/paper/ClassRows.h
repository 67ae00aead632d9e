#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The class analysis's data as plain values: what the store reads for it and writes from it.

// Where a card's class comes from: the card file it was read from, or the roster's class column.
enum class ClassSource { File, Roster };

// The analysis settings as the user gives them: lines as "60%" (of full marks) or "72" (points), the
// band width in points.
struct AnalysisSettings {
    QString passLine = QStringLiteral("60%");
    QString excellentLine = QStringLiteral("85%");
    QString lowLine = QStringLiteral("40%");
    QString bandWidth = QStringLiteral("10");
    ClassSource classSource = ClassSource::File;
};

inline const QString kClassSourceFile = QStringLiteral("file");
inline const QString kClassSourceRoster = QStringLiteral("roster");
// The last row of the class tables, for all cards together.
inline const QString kWholeRunClass = QStringLiteral("全体");
// The class of a card whose exam number has no class in the roster.
inline const QString kNoClass = QStringLiteral("未分班");

// Where each card of a run was read from, in card order, compactly: a district's million cards must
// not cost a string each. Card i lies in the file whose `fileEnds` entry is the first above i.
struct CardOrigins {
    QStringList files;            // file names without folder, in the order read
    std::vector<qint64> fileEnds; // per file, the number of cards read up to and including it
    std::vector<quint32> lines;   // per card, its 1-based line in its file

    qint64 cardCount() const { return qint64(lines.size()); }
    void add(int file, qint64 line) {
        while (fileEnds.size() <= size_t(file))
            fileEnds.push_back(cardCount());
        lines.push_back(quint32(line));
        fileEnds[size_t(file)] = cardCount();
    }
};

// Exam numbers in one buffer (UTF-8), for the same reason.
class ExamNumberList {
public:
    void append(std::string_view number) {
        m_bytes.append(number);
        m_ends.push_back(quint32(m_bytes.size()));
    }
    std::string_view at(size_t i) const {
        const size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
    }
    size_t size() const { return m_ends.size(); }
    void reserve(size_t count) { m_ends.reserve(count); }

private:
    std::string m_bytes;
    std::vector<quint32> m_ends;
};

// CJK IDs in card order, kept as runs of consecutive IDs: a run's IDs count up from 1 without a gap,
// so a million cards cost one run instead of eight megabytes.
class IdList {
public:
    void append(qint64 id) {
        if (m_runs.empty() || id != m_runs.back().firstId + qint64(m_count - m_runs.back().firstCard))
            m_runs.push_back({m_count, id});
        ++m_count;
    }
    qint64 at(size_t i) const {
        const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                                          [](size_t card, const Run &r) { return card < r.firstCard; }) -
                         1;
        return run->firstId + qint64(i - run->firstCard);
    }
    size_t size() const { return m_count; }

private:
    struct Run {
        size_t firstCard;
        qint64 firstId;
    };
    std::vector<Run> m_runs;
    size_t m_count = 0;
};

// One row of the class table BJTJ: figures in points; means, deviation, median, rates (percent) and the
// difference of means are rounded to two decimals.
struct ClassStatsRow {
    QString className;
    qint64 count = 0;
    double fullMarks = 0;
    double mean = 0;
    double standardDeviation = 0;
    double highest = 0;
    double lowest = 0;
    double median = 0;
    qint64 passCount = 0;
    double passRate = 0;
    qint64 excellentCount = 0;
    double excellentRate = 0;
    qint64 lowCount = 0;
    double lowRate = 0;
    double meanDifference = 0;
    std::vector<double> groupMeans; // one per group, in the groups' order
};

// One row of the score bands FSD: cards of the class with a total in [lower, upper) (the top band
// includes its upper end), and their percentage of the class.
struct ScoreBandRow {
    QString className;
    double lower = 0;
    double upper = 0;
    qint64 count = 0;
    double share = 0;
};

enum class DataCheckKind { ShortLine, DuplicateExamNumber, NotInRoster, NoCard };

// The kinds as SJJC stores them.
inline QString DataCheckKindText(DataCheckKind kind) {
    switch (kind) {
    case DataCheckKind::ShortLine:
        return QStringLiteral("答题卡不完整");
    case DataCheckKind::DuplicateExamNumber:
        return QStringLiteral("考号重复");
    case DataCheckKind::NotInRoster:
        return QStringLiteral("不在姓名库");
    case DataCheckKind::NoCard:
        break;
    }
    return QStringLiteral("无答题卡");
}

// One finding of the data checks; `line` is 0 for a roster entry (no file and line).
struct DataCheckRow {
    DataCheckKind kind = DataCheckKind::DuplicateExamNumber;
    QString examNumber; // of a line too short for a card, what the setting cuts from it
    QString name;       // the roster's name, empty when the roster has none
    QString file;
    qint64 line = 0;
    qint64 length = 0; // the bytes of a line too short for a card, else 0
};

// The cards of a run as the class analysis keeps them, in CJK's ID order, with what it found per card.
struct ClassCards {
    IdList ids;
    ExamNumberList examNumbers;
    std::vector<quint32> classOf; // index into ClassTables::classNames
    std::vector<int> classRanks;
};

// Everything the class tables hold after an analysis.
struct ClassTables {
    QStringList groupNames;
    QStringList classNames; // natural order (未分班 last), without 全体
    ClassCards cards;
    CardOrigins origins;
    std::vector<ClassStatsRow> stats; // one per class, then 全体
    std::vector<ScoreBandRow> bands;  // per class (全体 last), top band first
    std::vector<DataCheckRow>
        checks; // short lines, duplicates, cards not in the roster, entries without card
};
