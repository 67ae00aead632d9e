/*
 * Turns one pass over scored cards into figures for the paper, its items, their options and the
 * classes. chooseGroups fixes from the totals which positions are upper and lower; addCard then
 * matches cards to those marks by arrival order alone and adds up integer moments. finish checks
 * that both saw the same number of cards, derives the figures and hands out the class rates last.
 * Class sums sit in a limited number of slots, go to a spill when these run out, and are joined
 * again in classRates.
 */
#include "analysis/PaperAnalysis.h"

#include "common/RecordSpill.h"
#include "paper/AnswerCodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Int128 = WideInt;

// sqrt((a1·a2) / (b1·b2)) rounded half up; all factors ≥ 0, b1·b2 > 0. t is the result when
// (2t − 1)² · b1·b2 ≤ 4 · a1·a2 holds for t and fails for t + 1.
qint64 RoundedSquareRoot(Int128 a1, Int128 a2, Int128 b1, Int128 b2) {
    // Products of two moments need up to 256 bits; only comparisons of them are ever needed.
    WideProduct fourA;
    MultiplyChecked(MultiplyMagnitudes(a1, a2), 4, &fourA);
    const WideProduct b = MultiplyMagnitudes(b1, b2);
    // True up to the rounded root and false above it, which both loops below rely on. For a ratio
    // of 6, t = 2 gives 9 ≤ 24 and t = 3 gives 25 > 24, so the result is 2.
    const auto fits = [&](qint64 t) {
        if (t <= 0)
            return true;
        const quint64 odd = quint64(2 * t - 1);
        WideProduct once, twice;
        // A product too wide to hold counts as not fitting, since it exceeds whatever fourA holds.
        return MultiplyChecked(b, odd, &once) && MultiplyChecked(once, odd, &twice) && twice <= fourA;
    };
    // Only a starting point: floating point may land beside the exact result, and the two loops
    // settle it by integer comparison.
    const long double estimate = std::sqrt(static_cast<long double>(a1) * static_cast<long double>(a2) /
                                           (static_cast<long double>(b1) * static_cast<long double>(b2)));
    qint64 t = qint64(std::llround(estimate));
    while (!fits(t))
        --t;
    while (fits(t + 1))
        ++t;
    return t;
}

// Checked arithmetic: a figure too large for 127 bits is refused, never wrapped.
struct Exact {
    // Once set it stays set, so a long chain of steps needs a single check at its end; figures
    // computed after an overflow mean nothing and have to be dropped.
    bool overflow = false;
    Int128 mul(Int128 a, Int128 b) {
        Int128 r;
        overflow |= !MultiplyChecked(a, b, &r);
        return r;
    }
    Int128 add(Int128 a, Int128 b) {
        Int128 r;
        overflow |= !AddChecked(a, b, &r);
        return r;
    }
    Int128 sub(Int128 a, Int128 b) {
        Int128 r;
        overflow |= !SubtractChecked(a, b, &r);
        return r;
    }
    // n·Σv² − (Σv)²: n² times the population variance.
    Int128 spread(Int128 n, Int128 sum, Int128 squares) { return sub(mul(n, squares), mul(sum, sum)); }
};

// num / den rounded to a whole number, halves away from zero; den > 0.
Int128 RoundDiv(Int128 num, Int128 den) {
    // Integer division cuts towards zero, so the half is added to the magnitude and the sign put
    // back after. For −7 / 2 that is (14 + 2) / 4 = 4, returned as −4.
    const Int128 magnitude = (2 * (num < 0 ? -num : num) + den) / (2 * den);
    return num < 0 ? -magnitude : magnitude;
}

double Scaled(Int128 value, double scale) {
    return double(qint64(value)) / scale;
}

qint64 Units(double points) {
    return std::llround(points * double(kUnitsPerPoint));
}

// The classes' sums kept in memory at most; past this they are put aside.
constexpr size_t kOpenClassBytes = 8 << 20;

// Takes the figure already rounded, so band and shown value agree: 0.39996 arrives as 4000 and
// gets the top band. Negative values fall to the last one.
QString BandOf(qint64 discriminationTenThousandths) {
    if (discriminationTenThousandths >= 4000)
        return QStringLiteral("优");
    if (discriminationTenThousandths >= 3000)
        return QStringLiteral("良");
    if (discriminationTenThousandths >= 2000)
        return QStringLiteral("中");
    return QStringLiteral("差");
}

// A wrong letter the upper group chose more often than the lower one by a tenth of the group and by two
// cards at least: a card or two is chance, and a small margin is noise in a large group.
bool DrawsTheUpperGroup(qint64 moreInUpper, qint64 groupSize) {
    // In a group of 27 a lead of 2 fails (20 < 27) and 3 passes; in a group of 15 a lead of 2 is
    // enough.
    return moreInUpper >= 2 && 10 * moreInUpper >= groupSize;
}

} // namespace

bool IsPaperItem(const KeyEntry &entry) {
    return entry.answer != '.' && entry.score > 0;
}

PaperAnalyzer::PaperAnalyzer(const PaperKey &key, int groupPercent)
    : m_key(key), m_groupPercent(groupPercent) {
    // Skipped questions leave gaps, so an index into m_items, m_units or a class's sums is not a
    // question number; item.question leads back to the key.
    for (size_t q = 0; q < m_key.size(); ++q) {
        if (!IsPaperItem(m_key[q]))
            continue;
        Item item;
        item.question = int(q);
        item.fullPoints = m_key[q].score;
        item.fullMarks = Units(item.fullPoints);
        item.partialPoints = m_key[q].partialScore;
        item.partialMarks = Units(item.partialPoints);
        item.singleChoice = m_key[q].kind == 'S';
        m_items.push_back(item);
        m_largest = std::max({m_largest, std::fabs(item.fullPoints), std::fabs(item.partialPoints)});
    }
    m_units.resize(m_items.size());
    // A slot is charged for a whole spill record, its k sums plus class and count. With 98 items
    // and 16-byte integers that is 1600 bytes, hence 5242 slots.
    m_mostSlots = std::max<size_t>(1, kOpenClassBytes / (sizeof(WideInt) * (m_items.size() + 2)));
}

// Defined here because the header only declares RecordSpill, and destroying the unique_ptr needs
// the full type.
PaperAnalyzer::~PaperAnalyzer() = default;

// A mark is the item's full score, its partial score or nothing: known units, no rounding per card.
qint64 PaperAnalyzer::itemUnits(const Item &item, const double *marks) {
    const double mark = marks[item.question];
    if (mark == 0)
        return 0;
    if (mark == item.fullPoints)
        return item.fullMarks;
    if (mark == item.partialPoints)
        return item.partialMarks;
    m_largest = std::max(m_largest, std::fabs(mark));
    return Units(mark);
}

void PaperAnalyzer::chooseGroups(const std::vector<double> &totals) {
    const size_t n = totals.size();
    std::vector<qint64> units(n);
    for (size_t i = 0; i < n; ++i) {
        m_largest = std::max(m_largest, std::fabs(totals[i]));
        // Ranking in whole units lets tiny floating-point differences tie; the card index then
        // decides, so the order is the same on every run.
        units[i] = Units(totals[i]);
    }
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return units[a] != units[b] ? units[a] > units[b] : a < b; });
    // The percentage of cards rounded half up: 27 % of 50 is (1350 + 50) / 100 = 14. A small run
    // still gets one card per group.
    m_groupSize = n == 0 ? 0 : std::max<qint64>(1, (qint64(m_groupPercent) * qint64(n) + 50) / 100);
    m_group.assign(n, 0);
    for (size_t k = 0; k < size_t(m_groupSize); ++k) {
        // Bits are or-ed because the groups may overlap: a single card is both upper and lower.
        m_group[order[k]] |= kUpper;
        m_group[order[n - 1 - k]] |= kLower;
    }
}

void PaperAnalyzer::addCard(int classIndex, std::string_view answers, const double *marks) {
    const size_t card = m_cards++;
    const quint8 group = card < m_group.size() ? m_group[card] : 0;
    const size_t k = m_items.size();
    qint64 x = 0;
    // The card's total x has to be complete before the next loop, which multiplies each item score
    // by it. It adds up the items only and is not the 成绩 used for the groups.
    for (size_t i = 0; i < k; ++i) {
        m_units[i] = itemUnits(m_items[i], marks);
        x += m_units[i];
    }
    // A key without items has no sums at all: data(), not [], on the empty vector.
    WideInt *classSums = classIndex >= 0 ? this->classSums(size_t(classIndex)) : nullptr;
    for (size_t i = 0; i < k; ++i) {
        Item &item = m_items[i];
        const qint64 y = m_units[i];
        item.sum += y;
        // Widened before multiplying: a score of a million points is 10^12 units, and its square
        // of 10^24 is beyond 64 bits.
        item.squares += WideInt(y) * y;
        item.withTotal += WideInt(y) * x;
        if (classSums)
            classSums[i] += y;
        if (group & kUpper)
            item.upperSum += y;
        if (group & kLower)
            item.lowerSum += y;
        if (item.singleChoice && size_t(item.question) < answers.size()) {
            const int option = OptionIndex(answers[size_t(item.question)]);
            if (option >= 0) {
                ++item.chosen[size_t(option)];
                if (group & kUpper)
                    ++item.upperChosen[size_t(option)];
                if (group & kLower)
                    ++item.lowerChosen[size_t(option)];
            }
        }
    }
    m_totalSum += x;
    m_totalSquares += WideInt(x) * x;
}

// Counts the card as well as finding the sums, so it is to be called once per card. The pointer
// holds only until the next call, which may move or empty the storage.
WideInt *PaperAnalyzer::classSums(size_t c) {
    const size_t k = m_items.size();
    if (c >= m_classSlot.size())
        m_classSlot.resize(c + 1, -1);
    if (m_classSlot[c] < 0) {
        // A spill that failed keeps everything in memory; finish reports the failure.
        if (m_slotClass.size() >= m_mostSlots && m_spillFailure.isEmpty())
            spillSlots();
        m_classSlot[c] = qint32(m_slotClass.size());
        m_slotClass.push_back(quint32(c));
        m_slotCounts.push_back(0);
        m_slotSums.resize(m_slotClass.size() * k, 0);
    }
    const size_t slot = size_t(m_classSlot[c]);
    ++m_slotCounts[slot];
    return m_slotSums.data() + slot * k;
}

bool PaperAnalyzer::spillSlots() {
    const size_t k = m_items.size();
    if (!m_spill)
        m_spill = std::make_unique<RecordSpill>(m_spillFolder, sizeof(WideInt) * (k + 2));
    // Record layout: class, card count, then the k sums in item order. classRates reads it back by
    // these positions.
    std::vector<WideInt> record(k + 2);
    for (size_t slot = 0; slot < m_slotClass.size(); ++slot) {
        record[0] = m_slotClass[slot];
        record[1] = m_slotCounts[slot];
        std::copy_n(m_slotSums.begin() + qint64(slot * k), k, record.begin() + 2);
        if (!m_spill->append(record.data(), &m_spillFailure))
            return false;
        // Appended in step with the records, because classRates takes an index here as the record
        // number to read.
        m_spilledClass.push_back(m_slotClass[slot]);
        m_classSlot[m_slotClass[slot]] = -1;
    }
    m_slotClass.clear();
    m_slotCounts.clear();
    m_slotSums.clear();
    return true;
}

// Groups the pieces by class with a counting sort, then adds up one class at a time, so that one
// record and one set of sums are enough.
bool PaperAnalyzer::classRates(const QStringList &classNames, const ClassItemRateSink &take, QString *error) {
    const size_t k = m_items.size();
    const size_t named = size_t(classNames.size());
    // Each class with cards in natural order, and where its sums lie: records of the spill (r) and
    // slots (-1 - slot).
    std::vector<qint32> rank(named, -1);
    std::vector<quint32> order;
    const auto meet = [&](quint32 c) {
        // rank serves first as a mark for classes already met, later as the position in the sorted
        // order. Indices without a name are left out.
        if (c < named && rank[c] < 0) {
            rank[c] = 0;
            order.push_back(c);
        }
    };
    for (const quint32 c : m_spilledClass)
        meet(c);
    for (const quint32 c : m_slotClass)
        meet(c);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        return ClassNameLess(classNames.at(qsizetype(a)), classNames.at(qsizetype(b)));
    });
    for (size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = qint32(r);
    // Counts go one place further on, so that after the running sum the pieces of rank r lie from
    // starts[r] to starts[r + 1]: two pieces for the first class and one for the second give 0, 2,
    // 3.
    std::vector<size_t> starts(order.size() + 1, 0);
    const auto countPiece = [&](quint32 c) {
        if (c < named)
            ++starts[size_t(rank[c]) + 1];
    };
    for (const quint32 c : m_spilledClass)
        countPiece(c);
    for (const quint32 c : m_slotClass)
        countPiece(c);
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<qint64> pieces(starts.back());
    {
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t r = 0; r < m_spilledClass.size(); ++r)
            if (m_spilledClass[r] < named)
                pieces[next[size_t(rank[m_spilledClass[r]])]++] = qint64(r);
        for (size_t slot = 0; slot < m_slotClass.size(); ++slot)
            if (m_slotClass[slot] < named)
                pieces[next[size_t(rank[m_slotClass[slot]])]++] = -1 - qint64(slot);
    }
    rank = {};

    Exact e;
    std::vector<WideInt> record(k + 2), sums(k);
    for (size_t r = 0; r < order.size(); ++r) {
        Int128 count = 0;
        std::fill(sums.begin(), sums.end(), 0);
        for (size_t at = starts[r]; at < starts[r + 1]; ++at) {
            const WideInt *piece = nullptr;
            if (pieces[at] >= 0) {
                if (!m_spill->read(pieces[at], record.data(), error))
                    return false;
                count = e.add(count, record[1]);
                piece = record.data() + 2;
            } else {
                // Undoes the negative coding: -4 is slot 3, and slot 0 is stored as -1 to stay
                // apart from record 0.
                const size_t slot = size_t(-1 - pieces[at]);
                count = e.add(count, m_slotCounts[slot]);
                piece = m_slotSums.data() + slot * k;
            }
            for (size_t i = 0; i < k; ++i)
                sums[i] = e.add(sums[i], piece[i]);
        }
        const QString &name = classNames.at(qsizetype(order[r]));
        for (size_t i = 0; i < k; ++i) {
            // The rate in hundredths of a percent: 5 points gained by two cards on a 3-point item
            // give 50000 / 6, rounded to 8333, handed on as 83.33. count is at least 1, as opening
            // a slot counts a card.
            const Int128 rate = RoundDiv(e.mul(sums[i], 10000), e.mul(count, m_items[i].fullMarks));
            if (!take({name, m_items[i].question + 1, Scaled(rate, 100)}, error))
                return false;
        }
    }
    // Checked after the loop, so the sink may already have taken rows; they count only when the
    // result is true.
    if (e.overflow) {
        *error = QStringLiteral("答题卡太多或分数太大，试卷分析不能精确计算。");
        return false;
    }
    return true;
}

bool PaperAnalyzer::finish(const QStringList &classNames, PaperAnalysisTables *tables, QString *error) {
    // Collects the rows apart, since the other finish replaces *tables as a whole; they go in only
    // after it has succeeded.
    std::vector<ClassItemRate> rates;
    if (!finish(
            classNames, tables,
            [&](const ClassItemRate &row, QString *) {
                rates.push_back(row);
                return true;
            },
            error))
        return false;
    tables->classRates = std::move(rates);
    return true;
}

bool PaperAnalyzer::finish(const QStringList &classNames, PaperAnalysisTables *tables,
                           const ClassItemRateSink &classRates, QString *error) {
    if (!m_spillFailure.isEmpty()) {
        *error = m_spillFailure;
        return false;
    }
    if (m_cards != m_group.size()) {
        *error = QStringLiteral("试卷分析读到 %1 张答题卡，分组时有 %2 张：成绩表在分析时变了。")
                     .arg(m_cards)
                     .arg(m_group.size());
        return false;
    }
    // Scores up to a million points keep every moment of ten million cards within 127 bits.
    if (m_largest >= 1e6) {
        *error = QStringLiteral("成绩或满分太大（%1 分），试卷分析不能精确计算。请检查答案文件中的分数。")
                     .arg(m_largest);
        return false;
    }
    Exact e;
    const Int128 n = Int128(m_cards);
    const Int128 k = Int128(m_items.size());
    const qint64 groupSize = m_groupSize;
    PaperAnalysisTables result;
    PaperFigures &paper = result.paper;
    paper.itemCount = int(k);
    paper.cardCount = qint64(n);
    paper.groupPercent = m_groupPercent;
    paper.groupSize = groupSize;
    qint64 fullMarks = 0;
    for (const Item &item : m_items)
        fullMarks += item.fullMarks;
    paper.fullMarks = double(fullMarks) / double(kUnitsPerPoint);

    const Int128 totalSpread = e.spread(n, m_totalSum, m_totalSquares);
    Int128 itemSpreads = 0;
    for (const Item &item : m_items)
        itemSpreads = e.add(itemSpreads, e.spread(n, item.sum, item.squares));
    if (n > 0) {
        paper.mean = Scaled(RoundDiv(e.mul(m_totalSum, 100), e.mul(n, kUnitsPerPoint)), 100);
        // The root of the spread is n times the deviation in units; dividing by n·10000 leaves
        // hundredths of a point. Cards of 1 and 3 points have a spread of 4·10^12, so 2000000 /
        // 20000 = 100, that is 1.00.
        const Int128 scale = e.mul(n, kUnitsPerPoint / 100);
        paper.standardDeviation = Scaled(RoundedSquareRoot(totalSpread, 1, scale, scale), 100);
    }
    const bool reliable = n >= 2 && k >= 2 && totalSpread > 0;
    if (reliable) {
        // α = k / (k − 1) · (1 − ΣV / V) over one denominator: two items with ΣV = 5 and V = 8
        // give 2 · 3 / 8 = 0.75.
        paper.reliability = Scaled(
            RoundDiv(e.mul(e.mul(k, e.sub(totalSpread, itemSpreads)), 10000), e.mul(k - 1, totalSpread)),
            1e4);
        // SEM² = (k·ΣV − V) / ((k − 1)·n²) in units², V the spreads (n² times the variances).
        const Int128 error2 = e.sub(e.mul(k, itemSpreads), totalSpread);
        // error2 is not negative, because the variance of a sum of k scores is at most k times the
        // sum of their variances. The 10000 turns units into ten-thousandths of a point.
        paper.measurementError = Scaled(RoundedSquareRoot(error2, 1, e.mul(k - 1, 10000), e.mul(n, n)), 1e4);
    }

    // A paper's single-choice items share their options: a letter beyond every key answer and every mark
    // (E on a paper of four options) is no distractor.
    int highestOption = -1;
    for (const Item &item : m_items) {
        if (!item.singleChoice)
            continue;
        highestOption = std::max(highestOption, OptionIndex(m_key[size_t(item.question)].answer));
        for (int option = 0; option < int(item.chosen.size()); ++option) {
            if (item.chosen[size_t(option)] > 0)
                highestOption = std::max(highestOption, option);
        }
    }

    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const KeyEntry &entry = m_key[size_t(item.question)];
        ItemFigures row;
        row.number = item.question + 1;
        const std::string_view shownKey = ShownKeyAnswer(entry.answer, entry.kind);
        row.answer = QString::fromLatin1(shownKey.data(), qsizetype(shownKey.size()));
        row.fullMarks = entry.score;
        const Int128 full = item.fullMarks;
        Int128 difference = 0;
        if (n > 0) {
            row.mean = Scaled(RoundDiv(e.mul(item.sum, 100), e.mul(n, kUnitsPerPoint)), 100);
            row.difficulty = Scaled(RoundDiv(e.mul(item.sum, 10000), e.mul(n, full)), 1e4);
            difference = e.sub(item.upperSum, item.lowerSum);
            const Int128 d = RoundDiv(e.mul(difference, 10000), e.mul(groupSize, full));
            row.discrimination = Scaled(d, 1e4);
            row.discriminationBand = BandOf(qint64(d));
        }
        // The rest R = X − y: ΣR, ΣyR and ΣR² from the item's and the total's moments.
        const Int128 itemSpread = e.spread(n, item.sum, item.squares);
        const Int128 restSum = e.sub(m_totalSum, item.sum);
        const Int128 restSquares = e.add(e.sub(m_totalSquares, e.mul(2, item.withTotal)), item.squares);
        const Int128 restSpread = e.spread(n, restSum, restSquares);
        // n² times the covariance of y and R, with ΣyR taken as ΣXy − Σy².
        const Int128 covariance =
            e.sub(e.mul(n, e.sub(item.withTotal, item.squares)), e.mul(item.sum, restSum));
        bool negative = false;
        if (itemSpread > 0 && restSpread > 0) {
            // The root takes no negative input, so the sign waits outside. The scaled covariance
            // goes in twice to stand squared: covariance 3 with spreads 4 and 9 gives 30000 / 6 =
            // 5000, that is 0.5.
            const Int128 scaled = e.mul(covariance < 0 ? -covariance : covariance, 10000);
            const qint64 r = RoundedSquareRoot(scaled, scaled, itemSpread, restSpread);
            row.correlation = (covariance < 0 ? -r : r) / 1e4;
            // Taken from the covariance, not from r, which may have rounded to 0.
            negative = covariance < 0;
        }
        // α of the k − 1 items left, with R as their total; its divisor k − 2 is why three items
        // are needed.
        if (n >= 2 && k >= 3 && restSpread > 0) {
            const Int128 others = e.sub(itemSpreads, itemSpread);
            row.alphaIfDeleted = Scaled(
                RoundDiv(e.mul(e.mul(k - 1, e.sub(restSpread, others)), 10000), e.mul(k - 2, restSpread)),
                1e4);
        }
        QStringList warnings;
        if (negative && difference < 0)
            warnings.append(kWarningWrongKey);
        if (item.singleChoice && n > 0) {
            QString unchosen, upper;
            const int keyOption = OptionIndex(entry.answer);
            for (int option = 0; option < int(OptionLetters.size()); ++option) {
                const size_t o = size_t(option);
                const QString letter = QString::fromLatin1(OptionLetters[o].data(), 1);
                // Comes before the key's letter is skipped, so the option rows include the right
                // answer while the warnings look at wrong letters only.
                if (item.chosen[o] > 0)
                    result.options.push_back(
                        {row.number, letter, item.chosen[o], item.upperChosen[o], item.lowerChosen[o]});
                if (option == keyOption)
                    continue;
                if (option <= highestOption && item.chosen[o] == 0)
                    unchosen += letter;
                if (DrawsTheUpperGroup(item.upperChosen[o] - item.lowerChosen[o], groupSize))
                    upper += letter;
            }
            if (!unchosen.isEmpty())
                warnings.append(QStringLiteral("%1（%2）").arg(kWarningUnchosen, unchosen));
            if (!upper.isEmpty())
                warnings.append(QStringLiteral("%1（%2）").arg(kWarningUpperDistractor, upper));
        }
        row.warnings = warnings.join(QStringLiteral("；"));
        result.items.push_back(row);
    }

    // Checked before any class rate goes out, so the sink gets no rows when a paper or item figure
    // overflowed.
    if (e.overflow) {
        *error = QStringLiteral("答题卡太多或分数太大，试卷分析不能精确计算。");
        return false;
    }
    // The last step that can fail; *tables is replaced only after it, so a failed run leaves it as
    // it was.
    if (!this->classRates(classNames, classRates, error))
        return false;
    *tables = std::move(result);
    return true;
}
