/*
 * Scores card files into the table CJK in two passes over the same files. The first pass collects
 * one total per card and one checksum per file, and the ranks are worked out from all totals
 * together. The second pass reads the files again in the same order and inserts a row per card,
 * taking its total and rank by a running card index. That index is right only if both passes see
 * the same lines, which the bounds check, the checksums and the final count verify. Rows are
 * already inserted when a late check fails, so a false result leaves the rollback to the caller.
 */
#include "scoring/BuildScores.h"

#include "store/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "exam/AnswerCodes.h"
#include "scoring/CardScoring.h"
#include "common/GbkText.h"
#include "scoring/Ranking.h"
#include "scoring/TextLineReader.h"
#include "store/ProgramDatabase.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int kExamNumberLimit = 18;

// The database stores UTF-8; card bytes are GBK, and nearly always plain ASCII that needs no conversion.
// Converted texts are kept until the row has been stored.
class Utf8Texts {
public:
    std::string_view Of(std::string_view bytes) {
        if (bytes.empty())
            return std::string_view("", 0); // an empty text, not NULL
        // Plain ASCII is the same in GBK and UTF-8, so the caller's own bytes are returned; they
        // have to live until the row is stored.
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
    // A deque does not move its elements on push_back, so views handed out earlier for the same
    // row stay valid while more texts are converted.
    std::deque<QByteArray> m_held;
};

std::string_view View(const QByteArray &bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

const QString kCardFileKind = QStringLiteral("读卡文件");

} // namespace

// The column order here is the order in which BuildScores binds its values, so the two must change
// together. There are five fixed columns, one per group and one per question: 2 groups and 3
// questions give 10 columns and 10 question marks.
QString ScoreInsertSql(const std::vector<QuestionGroup> &groups, int questionCount) {
    QStringList columns = {QStringLiteral("试卷类型"), QStringLiteral("考号"), QStringLiteral("成绩")};
    for (const QuestionGroup &group : groups)
        columns.append(group.Name);
    columns.append(QStringLiteral("名次"));
    columns.append(QStringLiteral("答案"));
    for (int q = 1; q <= questionCount; ++q)
        columns.append(QStringLiteral("T%1").arg(q));
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QuoteIdent(column));
    QStringList parameters;
    for (qsizetype i = 0; i < columns.size(); ++i)
        parameters.append(QStringLiteral("?"));
    // Both lists go into one arg call, which fills the places in a single pass, so a group name
    // containing "%2" is not taken for a placeholder.
    return QStringLiteral("INSERT INTO CJK (%1) VALUES (%2)")
        .arg(quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

bool BuildScores(ProgramDatabase &dm, const AnswerKeys &keys, const std::vector<QuestionGroup> &groups,
                 int questionCount, const ScoreRequest &request, const ProgressCallback &progress,
                 qint64 *cardCount, QString *error) {
    // A first pass takes every card's total, so that each row is stored with its rank at once instead
    // of being rewritten afterwards. Each file's checksum from this pass must come back in the second,
    // so that no run mixes the totals of one version of a file with the rows of another.
    qint64 total = 0;
    std::vector<double> totals;
    std::vector<quint64> checksums;
    for (const QString &path : request.cardFiles) {
        quint64 checksum = 0;
        const bool read = ForEachTextLine(
            path, kCardFileKind,
            [&](const QByteArray &line, qint64) {
                // Blank lines count here as they do in the second pass, so that done ends at
                // total. The number of cards is totals.size(), which can be smaller.
                ++total;
                if (progress)
                    progress(total, -1);
                if (!IsBlankBytes(View(line))) {
                    const QByteArray answers = CardAnswers(line);
                    totals.push_back(ScoreCard(keys, View(CardPaperType(line)), View(answers), true));
                }
                return true;
            },
            &checksum, error);
        if (!read)
            return false;
        checksums.push_back(checksum);
    }
    if (totals.empty()) {
        *error = QStringLiteral("选择的读卡文件中没有答题卡");
        return false;
    }
    // Ranks need every card of every file, so they can't be worked out file by file. Like totals,
    // they are indexed by the card's place in the whole run.
    const std::vector<int> ranks = CompetitionRanks(totals);

    const QString sql = ScoreInsertSql(groups, questionCount);
    SqliteStatement insert;
    if (!insert.Prepare(dm.connection(), sql, error))
        return false;

    Utf8Texts texts;
    qint64 done = 0;
    size_t cards = 0;
    for (qsizetype file = 0; file < request.cardFiles.size(); ++file) {
        const QString &path = request.cardFiles.at(file);
        const QString changed = QStringLiteral("读卡文件 %1 在统计过程中被修改，请重新统计。").arg(path);
        quint64 checksum = 0;
        const bool stored = ForEachTextLine(
            path, kCardFileKind,
            [&](const QByteArray &line, qint64 lineNumber) {
                ++done;
                if (progress)
                    progress(done, total);
                if (IsBlankBytes(View(line)))
                    return true;
                // A file that has gained cards since the first pass would run past the end of
                // totals, and its checksum is compared only after its last line. This check
                // therefore comes before totals and ranks are indexed.
                if (cards >= totals.size()) {
                    *error = changed;
                    return false;
                }

                const QByteArray paperType = CardPaperType(line);
                const QByteArray answers = CardAnswers(line);
                // These views point into paperType and answers, which is why both are kept as
                // locals instead of being passed on as temporaries.
                const std::string_view type = View(paperType);
                const std::string_view given = View(answers);
                const QString examNumber = CutExamNumber(line, request.mode, request.width);
                // The length is counted in characters of the decoded text, not in bytes of the
                // card: 18 pass and 19 are refused.
                if (examNumber.size() > kExamNumberLimit) {
                    *error =
                        QStringLiteral("读卡文件 %1 第 %2 行：考号“%3”超过 %4 个字符，请检查考号提取设置。")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(examNumber)
                            .arg(kExamNumberLimit);
                    return false;
                }

                // Parameters count from 1 and follow the columns of ScoreInsertSql: type, exam
                // number, total, groups, rank, answers, questions.
                int at = 1;
                insert.BindText(at++, texts.Of(type));
                insert.BindText(at++, texts.Of(examNumber));
                insert.BindDouble(at++, totals[cards]);
                for (const QuestionGroup &group : groups)
                    insert.BindDouble(at++, ScoreCardRange(keys, type, given, true, group.firstQuestion,
                                                           group.lastQuestion));
                insert.BindInt(at++, ranks[cards]);
                insert.BindText(at++, texts.Of(given));
                const PaperKey &kindKey = ColumnKeyFor(keys, type);
                // Column values point into static storage, so they outlive the statement's run.
                for (int q = 1; q <= questionCount; ++q)
                    insert.BindText(at++, texts.Of(View(QuestionColumnValue(kindKey, given, q))));
                QString sqlError;
                if (!insert.Execute(&sqlError)) {
                    *error = QStringLiteral("读卡文件 %1 第 %2 行无法写入成绩表。\r\n\r\n")
                                 .arg(path)
                                 .arg(lineNumber) +
                             sqlError;
                    return false;
                }
                // Converted texts may be dropped only after Execute, since the bound views can
                // point into them.
                texts.Clear();
                // Moves on only for a stored card, as the first pass added a total only for a line
                // that was not blank. This keeps the index in step with totals.
                ++cards;
                return true;
            },
            &checksum, error);
        if (!stored)
            return false;
        // Catches edits that leave the number of cards as it was, such as one changed answer,
        // where the stored total would no longer fit the row's answers.
        if (checksum != checksums[size_t(file)]) {
            *error = changed;
            return false;
        }
    }
    // The check inside the loop catches too many cards; this one catches too few.
    if (cards != totals.size()) {
        *error = QStringLiteral("读卡文件在统计过程中被修改，请重新统计。");
        return false;
    }
    if (cardCount)
        *cardCount = qint64(cards);
    return true;
}
