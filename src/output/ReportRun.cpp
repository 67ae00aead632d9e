#include "output/ReportRun.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "output/ReportLayout.h"
#include "output/ReportTemplate.h"
#include "scoring/Groups.h"
#include "store/DataModule.h"
#include "store/Dialect.h"

#include <QSqlQuery>

namespace {

constexpr int kGroupColumns = 10;

// Reads a report's rows into `data` under its link name, keeping the columns in `fields`; a failed
// query leaves the link out.
bool ReadLink(TDM &dm, const QString &link, const QString &sql, const QStringList &fields, ReportData *data) {
    QSqlQuery query(dm.ADOcon());
    query.setForwardOnly(true);
    if (!OpenQuery(query, sql))
        return false;
    data->insert(link, ReadSnapshot(query, &fields));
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

    // The score snapshot keeps the columns the pages print, the groups to be bound among them.
    std::vector<Tdt> groups;
    QString error;
    const bool groupsLoaded = LoadGroups(dm, &groups, &error);
    QStringList groupNames;
    for (const Tdt &group : groups)
        groupNames.append(group.Name);
    const QString scores = QStringLiteral("RMDBDataSet1");
    ReportData data;
    if (!ReadLink(dm, scores, kScoreReportSql, FieldNames(reportTemplate, scores) + groupNames, &data) ||
        data.value(scores).rows.isEmpty())
        return false;

    if (groupsLoaded)
        BindGroupColumns(reportTemplate, groupNames);
    else
        ShowError(error);

    // A missing ZdlTmp shows both SQL boxes; the build below then names the report it cannot fill.
    const QString rates = QStringLiteral("RMDBDataSet2");
    const QString wrong = QStringLiteral("RMDBDataSet3");
    ReadLink(dm, rates, kRateReportSql, FieldNames(reportTemplate, rates), &data);
    ReadLink(dm, wrong, kWrongReportSql, FieldNames(reportTemplate, wrong), &data);

    if (!PrepareReport(reportTemplate, data, progress, document, &error)) {
        ShowError(error);
        return false;
    }
    return true;
}
