#include "store/ExamNoSetting.h"

#include "common/SqlHelpers.h"
#include "store/DataModule.h"

#include <QVariant>

std::optional<ExamNoSetting> LoadExamNoSetting(TDM &dm) {
    QSqlQuery query(dm.ADOcon());
    if (!OpenQuery(query, QStringLiteral("select * from khSet")))
        return std::nullopt;
    ExamNoSetting setting;
    if (query.next()) {
        setting.modeIndex = query.value(QStringLiteral("ModeIndex")).toInt();
        setting.width = query.value(QStringLiteral("Ws")).toString();
    }
    return setting;
}
