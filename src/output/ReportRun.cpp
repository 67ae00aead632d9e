#include "output/ReportRun.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "output/ReportTemplate.h"
#include "scoring/Groups.h"
#include "store/DataModule.h"
#include "store/Dialect.h"

#include <QSqlQuery>

namespace {

constexpr int kGroupColumns = 10;

// Reads a report's rows into `data` under its link name; a failed query leaves the link out.
bool ReadLink(TDM &dm, const QString &link, const QString &sql, ReportData *data) {
    QSqlQuery query(dm.ADOcon());
    query.setForwardOnly(true);
    if (!OpenQuery(query, sql))
        return false;
    data->insert(link, ReadSnapshot(query));
    return true;
}

} // namespace

void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames) {
    for (int k = 1; k <= std::min(int(groupNames.size()), kGroupColumns); ++k) {
        const QString &name = groupNames.at(k - 1);
        if (ReportCell *title = reportTemplate.FindObject(QStringLiteral("MemoDT%1").arg(k)))
            title->text = name;
        if (ReportCell *value = reportTemplate.FindObject(QStringLiteral("MemoFdt%1").arg(k)))
            value->text = QStringLiteral("[RMDBDataSet1.\"") + name + QStringLiteral("\"]");
    }
}

bool RzButton3Click(TDM &dm, ReportTemplate &reportTemplate, const LayoutProgress &progress,
                    PreparedReport *document) {
    // A failed name update is reported and the report shows the names as they are.
    ExecSql(dm.ADOC(), NameUpdateSql());

    ReportData data;
    if (!ReadLink(dm, QStringLiteral("RMDBDataSet1"), kScoreReportSql, &data) ||
        data.value(QStringLiteral("RMDBDataSet1")).rows.isEmpty())
        return false;

    std::vector<Tdt> groups;
    QString error;
    if (LoadGroups(dm, &groups, &error)) {
        QStringList names;
        for (const Tdt &group : groups)
            names.append(group.Name);
        BindGroupColumns(reportTemplate, names);
    } else {
        ShowError(error);
    }

    // A missing ZdlTmp shows both SQL boxes; the build below then names the report it cannot fill.
    ReadLink(dm, QStringLiteral("RMDBDataSet2"), kRateReportSql, &data);
    ReadLink(dm, QStringLiteral("RMDBDataSet3"), kWrongReportSql, &data);

    if (!PrepareReport(reportTemplate, data, progress, document, &error)) {
        ShowError(error);
        return false;
    }
    return true;
}
