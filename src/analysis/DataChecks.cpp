/*
 * Finds exam numbers shared by several cards, cards the roster does not know and roster entries
 * without a card, and turns findings into counts and a few lines of text. AppendCardChecks sorts
 * card indices by exam number once and uses that order twice, to group repeats and to search for
 * roster entries. SummarizeDataChecks walks the rows in the order given and relies on the rows of
 * one repeated number standing next to each other, as AppendCardChecks writes them.
 */
#include "analysis/DataChecks.h"

#include "common/StringHelpers.h"

#include <algorithm>
#include <numeric>

namespace {

QString ShownNumber(const QString &number) {
    return number.isEmpty() ? QStringLiteral("（空）") : number;
}

} // namespace

void AppendCardChecks(const ExamNumberList &numbers, const CardOrigins &origins, const RosterEntries &roster,
                      std::vector<DataCheckRow> *checks) {
    // Exam numbers in byte order, each one's cards in card order.
    const size_t n = numbers.size();
    std::vector<quint32> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 0);
    // Stability matters: the indices start out ascending, so cards with equal numbers stay in card
    // order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](quint32 a, quint32 b) { return numbers.at(a) < numbers.at(b); });
    const auto rosterName = [&](std::string_view number) {
        const qint64 entry = roster.find(number);
        return entry < 0 ? QString() : Utf8(roster.name(size_t(entry)));
    };
    const auto origin = [&](quint32 card, DataCheckRow *row) {
        // The ends are running card counts, so the first end greater than the card's index marks
        // its file. With ends 3, 3, 5, card 2 belongs to file 0 and card 3 to file 2, file 1 being
        // empty. The card must lie below the last end, or there is no file to take.
        const auto end = std::upper_bound(origins.fileEnds.begin(), origins.fileEnds.end(), qint64(card));
        row->file = origins.files.at(qsizetype(end - origins.fileEnds.begin()));
        row->line = origins.lines[card];
    };
    for (size_t at = 0; at < n;) {
        size_t end = at + 1;
        while (end < n && numbers.at(sorted[end]) == numbers.at(sorted[at]))
            ++end;
        if (end - at > 1) {
            const QString number = Utf8(numbers.at(sorted[at]));
            for (size_t k = at; k < end; ++k) {
                DataCheckRow row;
                row.kind = DataCheckKind::DuplicateExamNumber;
                row.examNumber = number;
                row.name = rosterName(numbers.at(sorted[at]));
                origin(sorted[k], &row);
                checks->push_back(row);
            }
        }
        at = end;
    }
    // Without a roster every card would count as missing from it, so both roster checks are
    // skipped.
    if (!roster.empty()) {
        for (size_t i = 0; i < n; ++i) {
            if (roster.find(numbers.at(i)) >= 0)
                continue;
            DataCheckRow row;
            row.kind = DataCheckKind::NotInRoster;
            row.examNumber = Utf8(numbers.at(i));
            origin(quint32(i), &row);
            checks->push_back(row);
        }
        for (size_t entry = 0; entry < roster.size(); ++entry) {
            const std::string_view wanted = roster.examNumber(entry);
            // The comparison must order numbers just as the sort above does, or the binary search
            // misses cards that exist.
            const auto found = std::lower_bound(
                sorted.begin(), sorted.end(), wanted,
                [&](quint32 card, std::string_view number) { return numbers.at(card) < number; });
            if (found != sorted.end() && numbers.at(*found) == wanted)
                continue;
            // There is no card to point to, so file and line keep their defaults.
            DataCheckRow row;
            row.kind = DataCheckKind::NoCard;
            row.examNumber = Utf8(wanted);
            row.name = Utf8(roster.name(entry));
            checks->push_back(row);
        }
    }
}

DataCheckSummary SummarizeDataChecks(const std::vector<DataCheckRow> &checks, qint64 cardCount,
                                     int lineLimit) {
    DataCheckSummary summary;
    qint64 duplicateCards = 0;
    for (const DataCheckRow &row : checks)
        duplicateCards += row.kind == DataCheckKind::DuplicateExamNumber;
    // Hundreds of repeated numbers come from a wrong width or side, not from hundreds of slips.
    const bool manyDuplicates = duplicateCards * 10 > cardCount;
    const auto add = [&](const QString &line) {
        // Only the text is capped; the counters go on past the limit.
        if (summary.firstLines.size() < lineLimit)
            summary.firstLines.append(line);
    };
    const auto where = [](const DataCheckRow &row) {
        return QStringLiteral("%1 第 %2 行").arg(row.file).arg(row.line);
    };
    for (size_t at = 0; at < checks.size();) {
        const DataCheckRow &row = checks[at];
        size_t end = at + 1;
        switch (row.kind) {
        case DataCheckKind::ShortLine:
            ++summary.shortLines;
            add(QStringLiteral("%1只有 %2 个字符，不是完整的答题卡").arg(where(row)).arg(row.length));
            break;
        case DataCheckKind::DuplicateExamNumber: {
            QStringList places = {where(row)};
            // Takes in all neighbouring rows of the same number, moving `end` along, so that the
            // number is counted once and its places share one line.
            while (end < checks.size() && checks[end].kind == row.kind &&
                   checks[end].examNumber == row.examNumber)
                places.append(where(checks[end++]));
            // The increment runs for each repeated number, while the general message is added at
            // the first one only.
            if (summary.duplicateNumbers++ == 0 && manyDuplicates)
                add(QStringLiteral("%1 张答题卡（共 %2 张）的考号与别的答题卡重复，多半是考号位数或左取/右取"
                                   "设置得不对：请检查这两项后重新统计。")
                        .arg(duplicateCards)
                        .arg(cardCount));
            if (!manyDuplicates)
                add(QStringLiteral("考号 %1 重复：%2")
                        .arg(ShownNumber(row.examNumber), places.join(QStringLiteral("，"))));
            break;
        }
        case DataCheckKind::NotInRoster:
            ++summary.notInRoster;
            add(QStringLiteral("考号 %1 不在姓名库：%2").arg(ShownNumber(row.examNumber), where(row)));
            break;
        case DataCheckKind::NoCard:
            ++summary.withoutCard;
            add(QStringLiteral("姓名库中的考号 %1（%2）没有答题卡").arg(row.examNumber, row.name));
            break;
        }
        at = end;
    }
    return summary;
}
