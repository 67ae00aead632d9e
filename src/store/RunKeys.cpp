/*
 * Stores an answer key as one table row per question and rebuilds it from those rows. Saving
 * recreates the table and runs one prepared insert for every entry of both papers. Loading reads
 * the rows in order of paper and question number, and restores each entry to the slot its number
 * names. Both directions share the column list and the byte-to-text conversion, so a change to
 * either must suit the other.
 */
#include "store/RunKeys.h"

#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"
#include "store/SqlConnection.h"

#include <QStringList>

#include <array>

namespace {

// The papers a key file loads; BZDA has rows of no other.
constexpr std::array<char, 2> kPaperTypes = {'A', 'B'};

// The order matches kPaperTypes, so one index picks both the letter and its paper.
std::array<PaperKey *, 2> Papers(AnswerKeys &keys) {
    return {&keys.paperA, &keys.paperB};
}

// Codes and kinds are single bytes of the key file, any byte above a blank: stored as the Latin-1
// character of that byte, so that every byte comes back as it was.
QByteArray ByteText(char byte) {
    // The cast to uchar keeps bytes from 0x80 up from being taken as negative: 0xC1 becomes
    // U+00C1, stored as the two UTF-8 bytes C3 81.
    return QString(QChar(uchar(byte))).toUtf8();
}

// Reverses ByteText from the low eight bits of the first character, so U+00C1 gives 0xC1 again.
// Empty text becomes '.', the mark LoadRunKeys also gives to filler entries.
char TextByte(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return text.isEmpty() ? '.' : char(text.at(0).unicode() & 0xFF);
}

// Bind positions 1 to 6 in SaveRunKeys and read positions 0 to 5 in LoadRunKeys both rely on the
// order of the layout's columns.
QString ColumnList(const TableLayout &layout) {
    QStringList quoted;
    for (const QString &column : layout.columnNames())
        quoted.append(QuoteIdent(column));
    return quoted.join(QLatin1Char(','));
}

} // namespace

bool SaveRunKeys(ProgramDatabase &database, const AnswerKeys &keys, QString *error) {
    const TableLayout layout = RunKeyTableLayout();
    QSqlQuery command(database.connection());
    if (!RunSql(command, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdent(layout.name)), error) ||
        !RunSql(command, database.sql().createTableSql(layout), error))
        return false;
    std::unique_ptr<SqlStatement> insert;
    if (!PrepareStatement(database.sql(), &insert,
                          QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?)")
                              .arg(QuoteIdent(layout.name), ColumnList(layout)),
                          error))
        return false;
    const std::array<const PaperKey *, 2> papers = {&keys.paperA, &keys.paperB};
    for (size_t p = 0; p < papers.size(); ++p) {
        const char paperType[] = {kPaperTypes[p], '\0'};
        for (const KeyEntry &entry : *papers[p]) {
            // Named locals keep the bytes behind the bound views alive until execute has run.
            const QByteArray answer = ByteText(entry.answer);
            const QByteArray kind = ByteText(entry.kind);
            insert->bindText(1, paperType);
            insert->bindInt(2, entry.number);
            insert->bindText(3, std::string_view(answer.constData(), size_t(answer.size())));
            insert->bindDouble(4, entry.score);
            insert->bindText(5, std::string_view(kind.constData(), size_t(kind.size())));
            insert->bindDouble(6, entry.partialScore);
            if (!insert->execute(error))
                return false;
        }
    }
    return true;
}

bool LoadRunKeys(ProgramDatabase &database, AnswerKeys *keys, bool *present, QString *error) {
    *present = database.sql().tableExists(kRunKeyTable);
    if (!*present)
        return true;
    const TableLayout layout = RunKeyTableLayout();
    std::unique_ptr<SqlStatement> query;
    if (!PrepareStatement(database.sql(), &query,
                          QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                              .arg(ColumnList(layout), QuoteIdent(layout.name), QuoteIdent(kPaperTypeColumn),
                                   QuoteIdent(kQuestionNumberColumn)),
                          error))
        return false;
    // Rows are gathered in a local key, so a failure halfway leaves the caller's `*keys`
    // untouched.
    AnswerKeys read;
    const std::array<PaperKey *, 2> papers = Papers(read);
    QString stepError;
    while (query->step(&stepError)) {
        const std::string_view paperType = query->columnText(0);
        const qint64 number = query->columnInt(1);
        size_t p = 0;
        while (p < kPaperTypes.size() && paperType != std::string_view(&kPaperTypes[p], 1))
            ++p;
        // A question number no key file can have means the table was changed by hand.
        if (p == kPaperTypes.size() || number < 1 || number > 255) {
            *error = QStringLiteral("数据库中的标准答案表 %1 有无法识别的行（试卷类型“%2”，题号 %3），"
                                    "可能已损坏。请重新统计。")
                         .arg(kRunKeyTable, QString::fromUtf8(paperType.data(), qsizetype(paperType.size())))
                         .arg(number);
            // The reset waits until the message is built, because paperType is only a view of the
            // current row's text.
            query->reset();
            return false;
        }
        PaperKey &key = *papers[p];
        // Gaps are filled so that entry i always has number i + 1. With rows for questions 1 and 3
        // only, row 3 finds one entry, appends fillers 2 and 3, and then overwrites filler 3. A
        // repeated number overwrites the earlier entry.
        while (key.size() < size_t(number))
            key.push_back({int(key.size()) + 1, '.', 0, '.', 0});
        key[size_t(number - 1)] = {int(number), TextByte(query->columnText(2)), query->columnDouble(3),
                                   TextByte(query->columnText(4)), query->columnDouble(5)};
    }
    query->reset();
    // A false step means either the end of the rows or a failure; only the error text tells them
    // apart.
    if (!stepError.isEmpty()) {
        *error = stepError;
        return false;
    }
    *keys = std::move(read);
    return true;
}
