#include "store/ExamNoSetting.h"

#include "store/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"

#include <QSqlError>
#include <QVariant>

std::optional<ExamNoSetting> LoadExamNoSetting(ProgramDatabase &dm) {
    QSqlQuery query(dm.connection());
    if (!OpenQuery(query, QStringLiteral("select * from khSet")))
        return std::nullopt;
    ExamNoSetting setting;
    if (query.next()) {
        setting.modeIndex = query.value(QStringLiteral("ModeIndex")).toInt();
        setting.width = query.value(QStringLiteral("Ws")).toString();
    }
    return setting;
}

bool ParseWidth(const QString &text, int *width, QString *error) {
    const QString trimmed = TrimControl(text);
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid integer value").arg(trimmed);
        return false;
    }
    *width = value;
    return true;
}

bool SaveExamNoSetting(ProgramDatabase &dm, int modeIndex, int width, QString *error) {
    const QString count = QStringLiteral("SELECT count(*) FROM KHSet");
    QSqlQuery query(dm.connection());
    if (!RunSql(query, count, error))
        return false;
    const bool empty = query.next() && query.value(0).toLongLong() == 0;
    query.finish();
    const QString sql = empty ? QStringLiteral("INSERT INTO KHSet (ModeIndex, Ws) VALUES (?, ?)")
                              : QStringLiteral("UPDATE KHSet SET ModeIndex = ?, Ws = ? "
                                               "WHERE ID = (SELECT min(ID) FROM KHSet)");
    if (query.prepare(sql)) {
        query.bindValue(0, modeIndex);
        query.bindValue(1, width);
        if (query.exec())
            return true;
    }
    if (error)
        *error = SqlErrorText(sql, query.lastError());
    return false;
}
