/*
 * Counts the stored answer strings per question and writes the results as rows of ZdlTmp.
 * BuildItemStats chooses which cards go with which key, and TallyPass reads them all into a tally
 * before InsertRows writes anything. The insert statement and the binding code share one column
 * order, so a change to either needs the same change in the other.
 */
#include "analysis/ItemStatsTable.h"

#include "analysis/ItemStats.h"
#include "store/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "exam/AnswerCodes.h"
#include "common/GbkText.h"
#include "store/ProgramDatabase.h"
#include "store/sqlite/Dialect.h"
#include "store/sqlite/SqliteStatement.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool InsertRows(ProgramDatabase &dm, const std::vector<ItemStatsRow> &rows, QString *error) {
    // Prepared once and executed per row; each round binds every parameter again, from position 0.
    const QString sql = ItemStatsInsertSql();
    QSqlQuery insert(dm.connection());
    if (!insert.prepare(sql)) {
        *error = SqlErrorText(sql, insert.lastError());
        return false;
    }
    for (const ItemStatsRow &row : rows) {
        int at = 0;
        insert.bindValue(at++, row.paperType);
        insert.bindValue(at++, row.number);
        insert.bindValue(at++, row.answer);
        insert.bindValue(at++, row.correctRate);
        insert.bindValue(at++, row.wrongCount);
        // Count and rate alternate for each option, as in the column list, so there must be as
        // many counts as option letters.
        for (size_t option = 0; option < row.optionCounts.size(); ++option) {
            insert.bindValue(at++, row.optionCounts[option]);
            insert.bindValue(at++, row.optionRates[option]);
        }
        if (!insert.exec()) {
            *error = SqlErrorText(sql, insert.lastError());
            return false;
        }
    }
    return true;
}

// Answer positions are byte positions of the card line, so a stored text that is not plain ASCII goes
// back to its GBK bytes before it is counted.
bool TallyPass(ProgramDatabase &dm, const PaperKey &key, const QString &select, const QString &paperType,
               QString *error) {
    SqliteStatement query;
    if (!query.Prepare(dm.connection(), select, error))
        return false;
    ItemTally tally(key, paperType);
    QString stepError;
    while (query.Step(&stepError)) {
        const std::string_view answer = query.ColumnText(0);
        if (!IsCountedAnswer(answer))
            continue; // the average row
        if (IsPlainAscii(answer)) {
            tally.Add(answer);
        } else {
            // A Chinese character takes three bytes in UTF-8 but two in GBK, so counting the UTF-8
            // text would shift each later answer by one question. The named array keeps the bytes
            // alive while the view is in use.
            const QByteArray bytes = EncodeGbk(QString::fromUtf8(answer.data(), qsizetype(answer.size())));
            tally.Add(std::string_view(bytes.constData(), size_t(bytes.size())));
        }
    }
    // The loop ends both at the last row and on a failure; only the error text tells them apart,
    // and a partial tally must not be written.
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    // Ends the read before the same connection starts inserting.
    query.Reset();
    return InsertRows(dm, tally.Rows(), error);
}

} // namespace

QString ItemStatsInsertSql() {
    QStringList columns = {QStringLiteral("试卷类型"), QStringLiteral("题号"), QStringLiteral("答案"),
                           QStringLiteral("正答率"), QStringLiteral("错答人数")};
    for (const std::string_view letter : OptionLetters) {
        const QString l = QString::fromLatin1(letter.data(), qsizetype(letter.size()));
        columns.append(QStringLiteral("答%1人数").arg(l));
        columns.append(QStringLiteral("答%1率").arg(l));
    }
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(QuoteIdent(column));
    // One placeholder per column, so the two lists cannot differ in length.
    const QStringList parameters(columns.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO ZdlTmp (%1) VALUES (%2)")
        .arg(quoted.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

bool BuildItemStats(ProgramDatabase &dm, const AnswerKeys &keys, bool wholeExam, QString *error) {
    if (wholeExam)
        return TallyPass(dm, keys.paperA, QStringLiteral("SELECT 答案 AS DA FROM CJK"), QStringLiteral("A"),
                         error);
    // Paper B is tallied only if A succeeded. Cards with any other paper type are in neither
    // count.
    return TallyPass(dm, keys.paperA, QStringLiteral("SELECT 答案 AS DA FROM CJK WHERE 试卷类型 = 'A'"),
                     QStringLiteral("A"), error) &&
           TallyPass(dm, keys.paperB, QStringLiteral("SELECT 答案 AS DA FROM CJK WHERE 试卷类型 = 'B'"),
                     QStringLiteral("B"), error);
}
