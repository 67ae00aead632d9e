/*
 * Reads, checks and stores how the exam number is cut out. The width stays a text when loaded, so
 * that ParseWidth can judge a stored value and a typed one by the same rules. Saving takes the
 * number ParseWidth produced and does not check it again.
 */
#include "store/ExamNoSetting.h"

#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/SqlHelpers.h"
#include "store/Tables.h"

#include <QSqlError>
#include <QVariant>

std::optional<ExamNoSetting> LoadExamNoSetting(ProgramDatabase &database, QString *error) {
    QSqlQuery query(database.connection());
    if (!RunSql(query, ExamNoSettingReadSql(), error))
        return std::nullopt;
    ExamNoSetting setting;
    // A table without rows is not a failure: the defaults, Left and an empty width, are returned.
    if (query.next()) {
        setting.mode = ExamNumberMode(query.value(kExamNoModeColumn).toInt());
        setting.width = query.value(kExamNoWidthColumn).toString();
    }
    return setting;
}

bool ParseWidth(const QString &text, int *width, QString *error) {
    const QString trimmed = TrimControl(text);
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // An empty text, 9.5 and 3000000000 all fail here, the last because it exceeds 32 bits. The
    // caller's width is left unchanged on either failure.
    if (!ok) {
        if (error)
            *error = QStringLiteral("考号位数“%1”不是整数，请填考号的位数，如 9。").arg(trimmed);
        return false;
    }
    // No digits would leave every card without an exam number.
    if (value < 1) {
        if (error)
            *error = QStringLiteral("考号位数 %1 太小：至少是 1，否则每张答题卡的考号都是空的。").arg(value);
        return false;
    }
    *width = value;
    return true;
}

bool SaveExamNoSetting(ProgramDatabase &database, ExamNumberMode mode, int width, QString *error) {
    const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(kExamNoSettingTable);
    QSqlQuery query(database.connection());
    if (!RunSql(query, count, error))
        return false;
    const bool empty = query.next() && query.value(0).toLongLong() == 0;
    // Ends the count's result before the same query object is prepared for the write.
    query.finish();
    const QString sql =
        empty ? QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(kExamNoSettingTable, kExamNoModeColumn, kExamNoWidthColumn)
              : QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = (SELECT min(%4) FROM %1)")
                    .arg(kExamNoSettingTable, kExamNoModeColumn, kExamNoWidthColumn, kIdColumn);
    if (query.prepare(sql)) {
        query.bindValue(0, int(mode));
        query.bindValue(1, width);
        if (query.exec())
            return true;
    }
    if (error)
        *error = SqlErrorText(sql, query.lastError());
    return false;
}
