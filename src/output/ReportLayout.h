#pragma once

#include "output/PreparedReport.h"
#include "output/ReportData.h"

#include <QString>
#include <QStringList>

#include <functional>

class ReportTemplate;

// Rows laid out so far and in all; called once per page.
using LayoutProgress = std::function<void(qint64 done, qint64 total)>;

// The fields the template's cells print from a data link, e.g. 考号 for [scores."考号"].
QStringList FieldNames(const ReportTemplate &reportTemplate, const QString &link);
// The cell text that prints `field` of `link`: [link."field"], a quote in the field's name doubled.
QString FieldExpression(const QString &link, const QString &field);

// Builds the document: every template page becomes as many pages as its data rows need, each with the
// title band at the top, the column title band before the first row and on every further page, then
// one data band per row. False, with `*error` naming it, when a data link has no snapshot.
bool PrepareReport(const ReportTemplate &reportTemplate, const ReportData &data,
                   const LayoutProgress &progress, PreparedReport *document, QString *error);
