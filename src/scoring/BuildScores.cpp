#include "scoring/BuildScores.h"

#include "common/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "scoring/AnswerCodes.h"
#include "scoring/CardScoring.h"
#include "scoring/GbkText.h"
#include "scoring/TextLineReader.h"
#include "store/DataModule.h"
#include "store/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>

namespace {

constexpr int kExamNumberLimit = 18;

// An empty text is stored as text, not NULL: only the average row has no exam number or answers.
QString NotNull(QString text) {
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

// The per-question values repeat a handful of short texts; build each QString once.
class ColumnTextCache {
public:
    const QString &text(const QByteArray &bytes) {
        if (bytes.size() == 1) {
            QString &cached = m_single[static_cast<unsigned char>(bytes.at(0))];
            if (cached.isNull())
                cached = NotNull(DecodeGbk(bytes));
            return cached;
        }
        auto it = m_other.find(bytes);
        if (it == m_other.end())
            it = m_other.insert(bytes, NotNull(DecodeGbk(bytes)));
        return it.value();
    }

private:
    std::array<QString, 256> m_single;
    QHash<QByteArray, QString> m_other;
};

bool IsBlankLine(const QByteArray &line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace

QString ScoreInsertSql(const std::vector<Tdt> &groups, int questionCount) {
    QStringList columns = {QStringLiteral("试卷类型"), QStringLiteral("考号"), QStringLiteral("成绩")};
    for (const Tdt &group : groups)
        columns.append(group.Name);
    columns.append(QStringLiteral("答案"));
    for (int q = 1; q <= questionCount; ++q)
        columns.append(QStringLiteral("T%1").arg(q));
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QuoteIdent(column));
    QStringList parameters;
    for (qsizetype i = 0; i < columns.size(); ++i)
        parameters.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO CJK (%1) VALUES (%2)")
        .arg(quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

bool BuildScores(TDM &dm, const AnswerKeys &keys, const std::vector<Tdt> &groups, int questionCount,
                 const ScoreRequest &request, const ProgressCallback &progress, qint64 *cardCount,
                 QString *error) {
    qint64 total = 0;
    for (const QString &path : request.cardFiles) {
        QString readError;
        const qint64 lines = CountTextLines(path, &readError);
        if (lines < 0) {
            *error = QStringLiteral("无法读取读卡文件 %1：%2").arg(path, readError);
            return false;
        }
        total += lines;
    }

    const QString sql = ScoreInsertSql(groups, questionCount);
    QSqlQuery insert(dm.ADOcon());
    if (!insert.prepare(sql)) {
        *error = SqlErrorText(sql, insert.lastError());
        return false;
    }

    ColumnTextCache texts;
    qint64 done = 0;
    qint64 cards = 0;
    QByteArray line;
    for (const QString &path : request.cardFiles) {
        TextLineReader reader(path);
        QString readError;
        if (!reader.open(&readError)) {
            *error = QStringLiteral("无法读取读卡文件 %1：%2").arg(path, readError);
            return false;
        }
        while (reader.next(&line)) {
            ++done;
            if (progress)
                progress(done, total);
            if (IsBlankLine(line))
                continue;

            const QByteArray paperType = CardPaperType(line);
            const QByteArray answers = CardAnswers(line);
            const std::string_view type(paperType.constData(), paperType.size());
            const std::string_view given(answers.constData(), answers.size());
            const QString examNumber = NotNull(CutExamNumber(line, request.mode, request.width));
            if (examNumber.size() > kExamNumberLimit) {
                *error = QStringLiteral("读卡文件 %1 第 %2 行：考号“%3”超过 %4 个字符，请检查考号提取设置。")
                             .arg(path)
                             .arg(reader.lineNumber())
                             .arg(examNumber)
                             .arg(kExamNumberLimit);
                return false;
            }

            int at = 0;
            insert.bindValue(at++, texts.text(paperType));
            insert.bindValue(at++, examNumber);
            insert.bindValue(at++, ScoreCard(keys, type, given, true));
            for (const Tdt &group : groups)
                insert.bindValue(
                    at++, ScoreCardRange(keys, type, given, true, group.FirstQuestion, group.LastQuestion));
            insert.bindValue(at++, NotNull(DecodeGbk(answers)));
            const Tdalx &kindKey = KindKeyFor(keys, type);
            for (int q = 1; q <= questionCount; ++q)
                insert.bindValue(at++, texts.text(QuestionColumnValue(kindKey, given, q)));
            if (!insert.exec()) {
                *error = QStringLiteral("读卡文件 %1 第 %2 行无法写入成绩表。\r\n\r\n")
                             .arg(path)
                             .arg(reader.lineNumber()) +
                         SqlErrorText(sql, insert.lastError());
                return false;
            }
            ++cards;
        }
        if (reader.failed()) {
            *error = QStringLiteral("读取读卡文件 %1 第 %2 行之后出错：%3")
                         .arg(path)
                         .arg(reader.lineNumber())
                         .arg(reader.errorString());
            return false;
        }
    }
    if (cardCount)
        *cardCount = cards;
    return true;
}
