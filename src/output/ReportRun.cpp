#include "output/ReportRun.h"

#include "common/Dialogs.h"
#include "output/NameCopy.h"
#include "output/ReportLayout.h"
#include "output/ReportTemplate.h"
#include "store/GroupTable.h"
#include "store/ResultReads.h"
#include "store/Schema.h"
#include "store/Tables.h"

namespace {

constexpr int kGroupColumns = 10;

// Reads a report's rows into `data` under its link name, keeping the columns in `fields`; rows that
// cannot be read are shown in the SQL error box and leave the link out.
bool ReadLink(ProgramDatabase &dm, const QString &link, ResultRows which, const QStringList &fields,
              ReportData *data) {
    RowCursor rows;
    QString error;
    if (!OpenResultRows(dm, which, &rows, &error)) {
        ShowWarning(error);
        return false;
    }
    data->insert(link, ReadSnapshot(rows, &fields));
    return true;
}

// The fields of the group columns that today's groups do not bind.
QStringList EarlierGroupFields(ReportTemplate &reportTemplate, int groupCount) {
    QStringList fields;
    for (int k = groupCount + 1; k <= kGroupColumns; ++k) {
        if (const ReportCell *value = reportTemplate.FindObject(QStringLiteral("MemoFdt%1").arg(k)))
            fields += CellFieldNames(value->text, QStringLiteral("RMDBDataSet1"));
    }
    return fields;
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

ReportOutcome BuildLastRunReport(ProgramDatabase &dm, ReportTemplate &reportTemplate,
                                 const LayoutProgress &progress, PreparedReport *document) {
    if (!CopyNamesBeforeOutput(dm))
        return ReportOutcome::Failed;

    std::vector<QuestionGroup> groups;
    QString error;
    if (!LoadGroups(dm, &groups, &error)) {
        ShowError(error);
        return ReportOutcome::Failed;
    }
    const QStringList groupNames = GroupNames(groups);
    BindGroupColumns(reportTemplate, groupNames);

    // The columns the score report prints must be there and filled as a run leaves them: a group added
    // since the run would otherwise print as blanks. Columns still bound to groups of an earlier preview
    // beyond today's groups print what the table has.
    const QString scores = QStringLiteral("RMDBDataSet1");
    const QStringList printed = FieldNames(reportTemplate, scores);
    const QStringList earlier = EarlierGroupFields(reportTemplate, int(groupNames.size()));
    QStringList required, filled;
    for (const QString &name : printed) {
        const bool current = groupNames.contains(name);
        if (earlier.contains(name) && !current)
            continue;
        required.append(name);
        if (current || name == kTotalColumn || name == kRankColumn)
            filled.append(name);
    }
    if (!CheckScoreTable(dm, required, filled, &error)) {
        ShowError(error);
        return ReportOutcome::Failed;
    }

    ReportData data;
    if (!ReadLink(dm, scores, ResultRows::ScoreReport, printed, &data))
        return ReportOutcome::Failed;
    if (data.value(scores).rows.isEmpty())
        return ReportOutcome::Empty;

    // A missing ZdlTmp shows both SQL boxes; the build below then names the report it cannot fill.
    const QString rates = QStringLiteral("RMDBDataSet2");
    const QString wrong = QStringLiteral("RMDBDataSet3");
    ReadLink(dm, rates, ResultRows::ItemRatesReport, FieldNames(reportTemplate, rates), &data);
    ReadLink(dm, wrong, ResultRows::WrongCountsReport, FieldNames(reportTemplate, wrong), &data);

    if (!PrepareReport(reportTemplate, data, progress, document, &error)) {
        ShowError(error);
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Built;
}
