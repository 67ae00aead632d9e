/*
 * Prepares the template and the data of the three reports. Score columns are bound first, since
 * binding writes the field expressions from which the columns to read are then derived. The list
 * of filled columns made there goes to ReadReportLink and afterwards to CheckScoresFilled, which
 * relies on its order. The score link keeps a handle to stored rows, while the other two are read
 * through a cursor into a snapshot.
 */
#include "output/ReportRun.h"

#include "output/ReportLayout.h"
#include "output/ReportTemplate.h"
#include "store/ResultReads.h"
#include "store/Schema.h"
#include "store/ScoreReportRows.h"
#include "store/Tables.h"

namespace {

constexpr int kGroupColumns = 10;

} // namespace

void BindGroupColumns(ReportTemplate &reportTemplate, const QStringList &groupNames) {
    // Cells count from 1 and names from 0: with 12 groups k runs from 1 to 10, with 3 it stops at
    // 3.
    for (int k = 1; k <= std::min(int(groupNames.size()), kGroupColumns); ++k) {
        const QString &name = groupNames.at(k - 1);
        if (ReportCell *title = reportTemplate.findCell(QStringLiteral("groupCaption%1").arg(k))) {
            title->text = name;
            // Literal text is not searched for field expressions, so a group name with brackets in
            // it prints as it stands.
            title->literal = true;
        }
        if (ReportCell *value = reportTemplate.findCell(QStringLiteral("groupValue%1").arg(k)))
            value->text = FieldExpression(kScoreReportLink, name);
    }
}

bool BindScoreColumns(ProgramDatabase &database, ReportTemplate &reportTemplate,
                      const QStringList &groupNames, QStringList *filled, QString *error) {
    BindGroupColumns(reportTemplate, groupNames);
    // The columns the score report prints must be there and filled as a run leaves them: a group added
    // since the run would otherwise print as blanks.
    const QStringList required = FieldNames(reportTemplate, kScoreReportLink);
    filled->clear();
    for (const QString &name : required) {
        if (groupNames.contains(name) || name == kTotalColumn || name == kRankColumn)
            filled->append(name);
    }
    return CheckScoreTable(database, required, {}, error);
}

// The score link must already be in `data`, as the lookup is dereferenced untested. Count i is
// taken to belong to filled[i], so pass the same list, in the same order, that ReadReportLink was
// given.
bool CheckScoresFilled(const ReportData &data, const QStringList &filled, QString *error) {
    const DataSnapshot &scores = *data.constFind(kScoreReportLink);
    for (qsizetype i = 0; i < filled.size(); ++i) {
        if (const qint64 empty = scores.stored->emptyCounts().at(size_t(i)); empty > 0) {
            *error = EmptyColumnText(empty, filled.at(i));
            return false;
        }
    }
    return true;
}

bool ReadReportLink(ProgramDatabase &database, const ReportTemplate &reportTemplate, const QString &link,
                    ReportData *data, QString *error, const QStringList &filled) {
    const QStringList fields = FieldNames(reportTemplate, link);
    if (link == kScoreReportLink) {
        DataSnapshot snapshot;
        snapshot.stored =
            ScoreReportRows::open(database, fields, filled, &snapshot.columns, &snapshot.numeric, error);
        if (!snapshot.stored)
            return false;
        data->insert(link, snapshot);
        return true;
    }
    // Any link other than the score and rate links is read as the wrong counts.
    const ResultRows which =
        link == kRateReportLink ? ResultRows::ItemRatesReport : ResultRows::WrongCountsReport;
    RowCursor rows;
    if (!openResultRows(database, which, &rows, error))
        return false;
    data->insert(link, ReadSnapshot(rows, &fields));
    return true;
}
