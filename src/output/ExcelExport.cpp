#include "output/ExcelExport.h"

#include "common/Dialogs.h"
#include "common/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "output/xls/XlsTable.h"
#include "scoring/AnswerKey.h"
#include "scoring/Groups.h"
#include "store/DataModule.h"
#include "store/Dialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One source of a workbook: an open query and the captions of its columns.
struct ExportSource {
    explicit ExportSource(QSqlDatabase &db) : query(db) { query.setForwardOnly(true); }
    QSqlQuery query;
    QStringList captions;
    bool open = false;
    bool hasRow = false; // the first row has been read already
};

bool OpenSource(ExportSource *source, const QString &sql) {
    source->open = OpenQuery(source->query, sql);
    if (source->open) {
        if (source->captions.isEmpty()) {
            for (int i = 0; i < source->query.record().count(); ++i)
                source->captions.append(source->query.record().fieldName(i));
        }
        source->hasRow = source->query.next();
    }
    return source->open;
}

bool WriteWorkbook(ExportSource &source, const QString &path, QString *error) {
    if (!source.open) {
        *error = QStringLiteral("无法写入 %1：它的数据没有读出。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    XlsTableWriter writer(source.captions);
    const int columns = int(source.captions.size());
    QList<QVariant> row;
    for (bool more = source.hasRow; more; more = source.query.next()) {
        row.clear();
        for (int i = 0; i < columns; ++i)
            row.append(source.query.value(i));
        writer.AppendRow(row);
    }
    if (!writer.Save(path, error))
        return false;
    if (writer.SheetCount() > 1) {
        ShowInfo(QStringLiteral("%1 有 %2 条记录，超过一个工作表能放的 %3 条，已依次写在 %4 个工作表中。")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(writer.RecordCount())
                     .arg(XlsTableWriter::kRecordsPerSheet)
                     .arg(writer.SheetCount()));
    }
    return true;
}

bool IsFixedName(const QString &path) {
    const QFileInfo chosen(path);
    for (const QString &fixed : {kRateWorkbookName, kWrongWorkbookName}) {
        if (chosen.absoluteFilePath() == QFileInfo(chosen.absoluteDir(), fixed).absoluteFilePath())
            return true;
    }
    return false;
}

QString ClashMessage(const QString &path) {
    return QStringLiteral("“%1”是随成绩表一起写出的统计表的名字，成绩表不能用这个名字，请另选一个文件名。")
        .arg(QFileInfo(path).fileName());
}

} // namespace

QString ScoreExportSql(const QStringList &groupNames, int questionCount) {
    QString sql = QStringLiteral("SELECT 考号, 姓名, 成绩, 名次");
    for (const QString &name : groupNames)
        sql += QStringLiteral(", ") + QuoteIdent(name);
    for (int q = 1; q <= questionCount; ++q)
        sql += QStringLiteral(", T%1").arg(q);
    return sql + QStringLiteral(" FROM CJK ORDER BY 考号");
}

ExportOutcome RunExcelExport(TDM &dm, const QString &keyFile, const QString &path, QStringList *written) {
    ExecSql(dm.ADOC(), NameUpdateSql());

    QString error;
    std::vector<Tdt> groups;
    if (!LoadGroups(dm, &groups, &error)) {
        ShowError(error);
        return ExportOutcome::Failed;
    }
    if (IsBlank(keyFile)) {
        ShowInfo(QStringLiteral("请选择答案文件!"));
        return ExportOutcome::Failed;
    }
    int questionCount = 0;
    if (!CountKeyFileQuestions(dm.folder() + keyFile, &questionCount, &error)) {
        ShowError(error);
        return ExportOutcome::Failed;
    }

    ExportSource scores(dm.ADOcon());
    scores.captions = {QStringLiteral("考号"), QStringLiteral("姓名"), QStringLiteral("成绩"),
                       QStringLiteral("名次")};
    QStringList groupNames;
    for (const Tdt &group : groups)
        groupNames.append(group.Name);
    // Captions from the names themselves: the driver drops quote characters from column names.
    scores.captions += groupNames;
    for (int q = 1; q <= questionCount; ++q)
        scores.captions.append(QStringLiteral("T%1").arg(q));
    if (!OpenSource(&scores, ScoreExportSql(groupNames, questionCount)) || !scores.hasRow)
        return ExportOutcome::NothingToExport;

    ExportSource rates(dm.ADOcon());
    ExportSource wrong(dm.ADOcon());
    OpenSource(&rates, QStringLiteral("SELECT * FROM ZdlTmp ORDER BY 题号"));
    OpenSource(&wrong, QStringLiteral("SELECT 题号, 错答人数 FROM ZdlTmp ORDER BY 题号"));
    SetBusyCursor(false);

    QString target = path;
    if (target.isEmpty()) {
        for (;;) {
            target = CurrentDialogs().ChooseSaveFile(QStringLiteral("导出Excel"), kExportFilter,
                                                     kScoreWorkbookName);
            if (target.isEmpty())
                return ExportOutcome::Cancelled;
            if (!IsFixedName(target))
                break;
            ShowInfo(ClashMessage(target));
        }
    } else if (IsFixedName(target)) {
        ShowError(ClashMessage(target));
        return ExportOutcome::Failed;
    }

    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    const std::pair<ExportSource *, QString> workbooks[] = {
        {&scores, target}, {&rates, folder + kRateWorkbookName}, {&wrong, folder + kWrongWorkbookName}};
    SetBusyCursor(true);
    for (const auto &[source, file] : workbooks) {
        if (!WriteWorkbook(*source, file, &error)) {
            SetBusyCursor(false);
            ShowError(error);
            return ExportOutcome::Failed;
        }
        if (written)
            written->append(file);
    }
    SetBusyCursor(false);
    return ExportOutcome::Written;
}
