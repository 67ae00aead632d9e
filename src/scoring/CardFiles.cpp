/*
 * Scores card files in two steps that the caller runs in order. TotalCardFiles reads all files
 * once and fills CardTotals with the line count, a total and rank per card and a checksum per
 * file. ScoreCardFiles reads them again with the same request and hands each card to the store
 * callback as a row, picking its total and rank by a running card index. Both steps skip blank
 * lines and incomplete cards by the same tests, which keeps that index in line. Checksums and card
 * counts refuse a run whose files changed in between.
 */
#include "scoring/CardFiles.h"

#include "common/GbkText.h"
#include "common/StringHelpers.h"
#include "paper/ExamNumber.h"
#include "scoring/CardScoring.h"
#include "scoring/Ranking.h"
#include "scoring/TextLineReader.h"

#include <algorithm>
#include <deque>

namespace {

// The database stores UTF-8; card bytes are GBK, and nearly always plain ASCII that needs no conversion.
// Converted texts are kept until the row has been stored.
class Utf8Texts {
public:
    std::string_view Of(std::string_view bytes) {
        if (bytes.empty())
            return std::string_view("", 0); // an empty text, not NULL
        // ASCII bytes come back as a view of the caller's own memory, so that memory has to
        // outlast the row's storing.
        if (IsPlainAscii(bytes))
            return bytes;
        m_held.push_back(DecodeGbk(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).toUtf8());
        return std::string_view(m_held.back().constData(), size_t(m_held.back().size()));
    }
    std::string_view Of(const QString &text) {
        m_held.push_back(text.toUtf8());
        return std::string_view(m_held.back().isNull() ? "" : m_held.back().constData(),
                                size_t(m_held.back().size()));
    }
    void Clear() { m_held.clear(); }

private:
    // Views into earlier elements must survive later additions for the same row, which push_back
    // on a deque guarantees.
    std::deque<QByteArray> m_held;
};

const QString kCardFileKind = QStringLiteral("读卡文件");

constexpr qsizetype kFirstAnswerColumn = 15;
// The last column of the field, counted from 1: 2 + 9 - 1 = 10.
constexpr qsizetype kExamNumberFieldEnd = kExamNumberFieldStart + kExamNumberFieldWidth - 1;

} // namespace

// The length needed is the larger of the first answer column and the end of the exam number, in
// bytes. From the left, width 9 ends at column 10, so 15 bytes are enough, while width 18 ends at
// column 19 and needs 19. From the right the field ends at column 10 whatever the width, so 15
// holds. A negative width counts as 0.
bool IsCompleteCard(const QByteArray &line, ExamNumberMode mode, int width) {
    // The left side reaches column 1 + width; the right side takes from the field of columns 2 to 10.
    const qsizetype examNumberEnd =
        mode == ExamNumberMode::Left ? 1 + qsizetype(std::max(width, 0)) : kExamNumberFieldEnd;
    return line.size() >= std::max(kFirstAnswerColumn, examNumberEnd);
}

bool TotalCardFiles(const AnswerKeys &keys, const ScoreRequest &request, const ProgressCallback &progress,
                    CardTotals *totals, QString *error) {
    // Each file's checksum from this reading must come back in the second, so that no run mixes the
    // totals of one version of a file with the rows of another.
    CardTotals found;
    // Short lines matter to the result only when no card is found at all; then their number and
    // the first of them explain the refusal.
    qint64 shortLines = 0;
    QString firstShortLine;
    for (const QString &name : request.cardFiles) {
        // Folder and name are joined with nothing between them, so the folder has to bring its own
        // separator.
        const QString path = request.folder + name;
        quint64 checksum = 0;
        const bool read = ForEachTextLine(
            path, kCardFileKind,
            [&](const QByteArray &line, qint64 lineNumber) {
                // Counts blank and short lines too, because ScoreCardFiles reports its progress
                // per line against this number.
                ++found.lines;
                if (progress)
                    progress(found.lines, -1);
                if (IsBlankBytes(View(line)))
                    return true;
                // Must stay the same test as in ScoreCardFiles: a line counted as a card in one
                // pass only would shift the total and rank of every card after it.
                if (!IsCompleteCard(line, request.mode, request.width)) {
                    if (shortLines++ == 0)
                        firstShortLine = QStringLiteral("%1 第 %2 行只有 %3 个字符")
                                             .arg(path)
                                             .arg(lineNumber)
                                             .arg(line.size());
                    return true;
                }
                // Every card, whatever its paper type, is scored against paper A.
                found.totals.push_back(ScoreRange(keys.paperA, View(CardAnswers(line)), 0, 0));
                return true;
            },
            &checksum, error, kLongestCardLine);
        if (!read)
            return false;
        found.checksums.push_back(checksum);
    }
    if (found.totals.empty()) {
        *error = QStringLiteral("选择的读卡文件中没有答题卡");
        if (shortLines > 0)
            *error +=
                QStringLiteral("：%1 行都不是完整的答题卡（如 %2）").arg(shortLines).arg(firstShortLine);
        return false;
    }
    // Ranks compare the cards of all files, so they wait for the last one. The caller's totals are
    // replaced only after this, and a failed run leaves them as they were.
    found.ranks = CompetitionRanks(found.totals);
    *totals = std::move(found);
    return true;
}

bool ScoreCardFiles(const AnswerKeys &keys, const std::vector<QuestionGroup> &groups, int questionCount,
                    const ScoreRequest &request, const CardTotals &totals, const ProgressCallback &progress,
                    const CardRowSink &store, const ShortLineSink &shortLine, qint64 *cardCount,
                    QString *error) {
    Utf8Texts texts;
    // One row is reused for all cards to spare allocations. Its two lists get their sizes here
    // once, and each card overwrites every field before the row is handed over.
    CardScoreRow row;
    row.groupScores.resize(groups.size());
    row.questionColumns.resize(size_t(questionCount));
    qint64 done = 0;
    size_t cards = 0;
    for (qsizetype file = 0; file < request.cardFiles.size(); ++file) {
        const QString path = request.folder + request.cardFiles.at(file);
        const QString changed = QStringLiteral("读卡文件 %1 在统计过程中被修改，请重新统计。").arg(path);
        quint64 checksum = 0;
        const bool stored = ForEachTextLine(
            path, kCardFileKind,
            [&](const QByteArray &line, qint64 lineNumber) {
                ++done;
                if (progress)
                    progress(done, totals.lines);
                if (IsBlankBytes(View(line)))
                    return true;
                if (!IsCompleteCard(line, request.mode, request.width)) {
                    // Incomplete cards are reported in this pass only, and only if the caller gave
                    // a sink; blank lines are passed over silently.
                    if (shortLine)
                        shortLine(int(file), lineNumber, line.size(),
                                  CutExamNumber(line, request.mode, request.width));
                    return true;
                }
                // Stops a file that has grown before totals and ranks are read past their end; the
                // checksum is known only after the file's last line.
                if (cards >= totals.totals.size()) {
                    *error = changed;
                    return false;
                }

                const QByteArray paperType = CardPaperType(line);
                const QByteArray answers = CardAnswers(line);
                // The two views borrow from paperType and answers above, which must stay alive
                // until the row is stored.
                const std::string_view type = View(paperType);
                const std::string_view given = View(answers);
                const QString examNumber = CutExamNumber(line, request.mode, request.width);
                // Counts characters after decoding, so a number of exactly 18 is still accepted.
                if (examNumber.size() > kExamNumberLength) {
                    *error =
                        QStringLiteral("读卡文件 %1 第 %2 行：考号“%3”超过 %4 个字符，请检查考号提取设置。")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(examNumber)
                            .arg(kExamNumberLength);
                    return false;
                }

                row.paperType = texts.Of(type);
                row.examNumber = texts.Of(examNumber);
                row.total = totals.totals[cards];
                // The scores go in by group index, so they keep the order of groups. A group from
                // 0 to 0 covers the whole paper, the same range as the card's total.
                for (size_t g = 0; g < groups.size(); ++g)
                    row.groupScores[g] =
                        ScoreRange(keys.paperA, given, groups[g].firstQuestion, groups[g].lastQuestion);
                row.rank = totals.ranks[cards];
                row.file = int(file);
                row.line = lineNumber;
                row.answers = texts.Of(given);
                const PaperKey &kindKey = ColumnKeyFor(keys, type);
                // Column values point into static storage, so they outlive the row.
                for (int q = 1; q <= questionCount; ++q)
                    row.questionColumns[size_t(q - 1)] =
                        texts.Of(View(QuestionColumnValue(kindKey, given, q)));
                QString storeError;
                if (!store(row, &storeError)) {
                    *error = QStringLiteral("读卡文件 %1 第 %2 行无法写入成绩表。\r\n\r\n")
                                 .arg(path)
                                 .arg(lineNumber) +
                             storeError;
                    return false;
                }
                // From here on the row's converted texts are gone, so the store callback has to
                // copy whatever it keeps.
                texts.Clear();
                ++cards;
                return true;
            },
            &checksum, error, kLongestCardLine);
        if (!stored)
            return false;
        // Rows of this file have already gone to the store by now, so on failure the caller has to
        // discard them.
        if (checksum != totals.checksums[size_t(file)]) {
            *error = changed;
            return false;
        }
    }
    // Too many cards are stopped inside the loop, so what is left to catch here is fewer cards
    // than were totalled.
    if (cards != totals.totals.size()) {
        *error = QStringLiteral("读卡文件在统计过程中被修改，请重新统计。");
        return false;
    }
    if (cardCount)
        *cardCount = qint64(cards);
    return true;
}
