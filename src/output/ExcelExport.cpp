#include "output/ExcelExport.h"

#include "common/AtomicFile.h"
#include "common/Dialogs.h"
#include "common/Files.h"
#include "common/StringHelpers.h"
#include "output/NameCopy.h"
#include "output/xls/XlsTable.h"
#include "scoring/AnswerKey.h"
#include "store/GroupTable.h"
#include "store/ProgramDatabase.h"
#include "store/ResultReads.h"
#include "store/Schema.h"
#include "store/Tables.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One source of a workbook: its open rows and the captions of its columns.
struct ExportSource {
    RowCursor rows;
    QStringList captions;
    bool hasRow = false; // the first row has been read already
};

// Opens the source's rows with `open` (a failure is shown in the SQL error box) and reads the first row.
bool OpenSource(ExportSource *source, const std::function<bool(RowCursor *, QString *)> &open) {
    QString error;
    if (!open(&source->rows, &error)) {
        ShowWarning(error);
        return false;
    }
    if (source->captions.isEmpty())
        source->captions = source->rows.columnNames();
    source->hasRow = source->rows.next();
    return true;
}

bool OpenSource(ExportSource *source, ProgramDatabase &dm, ResultRows which) {
    return OpenSource(
        source, [&](RowCursor *rows, QString *error) { return OpenResultRows(dm, which, rows, error); });
}

void AppendRows(ExportSource &source, XlsTableWriter &table) {
    const int columns = int(source.captions.size());
    QList<QVariant> row;
    for (bool more = source.hasRow; more; more = source.rows.next()) {
        row.clear();
        for (int i = 0; i < columns; ++i)
            row.append(source.rows.value(i));
        table.AppendRow(row);
    }
}

struct WrittenWorkbook {
    QString path;
    qint64 records = 0;
    int sheets = 0;
};

// Writes every workbook to a temporary beside its target and only then gives them their names, so a
// failure in any of them leaves every file of those names as it was.
bool WriteWorkbooks(const std::vector<std::pair<ExportSource *, QString>> &workbooks,
                    std::vector<WrittenWorkbook> *written, QString *error) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto &[source, path] : workbooks) {
        XlsTableWriter table(source->captions);
        AppendRows(*source, table);
        auto file = std::make_unique<AtomicFile>(path);
        if (!file->open(error))
            return false;
        QString reason;
        const bool complete = table.Write(*file->device(), &reason);
        if (!file->finish(error))
            return false;
        if (!complete) {
            *error = CannotWriteFile(path, reason);
            return false;
        }
        written->push_back({path, table.RecordCount(), table.SheetCount()});
        files.push_back(std::move(file));
    }
    for (const std::unique_ptr<AtomicFile> &file : files) {
        if (!file->commit(error))
            return false;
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

QString ProgramFileReason(ProgramDatabase &dm, const QString &keyFile, const QString &target) {
    const QString programFolder = QFileInfo(dm.folder()).canonicalFilePath();
    const QFileInfo chosen(target);
    // The name as given, and where it leads when it is a link.
    QList<QFileInfo> places = {
        QFileInfo(QFileInfo(chosen.absolutePath()).canonicalFilePath(), chosen.fileName())};
    if (chosen.exists())
        places.append(QFileInfo(chosen.canonicalFilePath()));
    const auto any = [](const QStringList &names, const QString &name) {
        return std::any_of(names.begin(), names.end(), [&](const QString &listed) {
            return listed.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    const QString database = QFileInfo(dm.databasePath()).fileName();
    const QStringList databaseFiles = {database, database + QStringLiteral("-journal"),
                                       database + QStringLiteral("-wal"), database + QStringLiteral("-shm")};
    for (const QFileInfo &place : places) {
        if (programFolder.isEmpty() || place.absolutePath() != programFolder)
            continue;
        const QString name = place.fileName();
        if (any(databaseFiles, name))
            return QStringLiteral(
                       "“%1”是本程序的数据库文件，统计结果、姓名库和大题设置都在里面，不能用作导出的文件名。"
                       "请另选一个文件名。")
                .arg(chosen.fileName());
        if (any(QStringList(keyFile) + ListFiles(dm.folder(), QStringLiteral("*.DA")), name))
            return QStringLiteral("“%1”是答案文件，不能用作导出的文件名。请另选一个文件名。")
                .arg(chosen.fileName());
        if (any(ListFiles(dm.folder(), QStringLiteral("*.Txt")), name))
            return QStringLiteral("“%1”是读卡文件，不能用作导出的文件名。请另选一个文件名。")
                .arg(chosen.fileName());
    }
    return {};
}

namespace {

QString TargetRefusal(ProgramDatabase &dm, const QString &keyFile, const QString &target) {
    return IsFixedName(target) ? ClashMessage(target) : ProgramFileReason(dm, keyFile, target);
}

} // namespace

ExportOutcome RunExcelExport(ProgramDatabase &dm, const QString &keyFile, const QString &path,
                             QStringList *written) {
    // A target given beforehand is refused before anything is done.
    if (!path.isEmpty()) {
        if (const QString refusal = TargetRefusal(dm, keyFile, path); !refusal.isEmpty()) {
            ShowError(refusal);
            return ExportOutcome::Failed;
        }
    }
    if (!CopyNamesBeforeOutput(dm))
        return ExportOutcome::Failed;

    QString error;
    std::vector<QuestionGroup> groups;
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

    ExportSource scores;
    const QStringList groupNames = GroupNames(groups);
    // Captions from the names themselves: the driver drops quote characters from column names.
    scores.captions = ScoreExportColumns(groupNames, questionCount);
    // Groups or a key that changed since the run would otherwise give columns the run never filled.
    if (!CheckScoreTable(dm, scores.captions, QStringList({kTotalColumn, kRankColumn}) + groupNames,
                         &error)) {
        ShowWarning(error);
        return ExportOutcome::Failed;
    }
    if (!OpenSource(&scores, [&](RowCursor *rows, QString *failure) {
            return OpenScoreExport(dm, groupNames, questionCount, rows, failure);
        }))
        return ExportOutcome::Failed;
    if (!scores.hasRow)
        return ExportOutcome::NothingToExport;

    ExportSource rates;
    ExportSource wrong;
    if (!OpenSource(&rates, dm, ResultRows::ItemRatesExport) ||
        !OpenSource(&wrong, dm, ResultRows::WrongCountsExport))
        return ExportOutcome::Failed;
    SetBusyCursor(false);

    QString target = path;
    while (target.isEmpty()) {
        target =
            CurrentDialogs().chooseSaveFile(QStringLiteral("导出Excel"), kExportFilter, kScoreWorkbookName);
        if (target.isEmpty())
            return ExportOutcome::Cancelled;
        if (const QString refusal = TargetRefusal(dm, keyFile, target); !refusal.isEmpty()) {
            ShowInfo(refusal);
            target.clear();
        }
    }

    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    std::vector<WrittenWorkbook> done;
    SetBusyCursor(true);
    const bool saved = WriteWorkbooks(
        {{&scores, target}, {&rates, folder + kRateWorkbookName}, {&wrong, folder + kWrongWorkbookName}},
        &done, &error);
    SetBusyCursor(false);
    if (!saved) {
        ShowError(error);
        return ExportOutcome::Failed;
    }
    for (const WrittenWorkbook &workbook : done) {
        if (workbook.sheets > 1) {
            ShowInfo(QStringLiteral("%1 有 %2 条记录，超过一个工作表能放的 %3 条，已依次写在 %4 个工作表中。")
                         .arg(QDir::toNativeSeparators(workbook.path))
                         .arg(workbook.records)
                         .arg(XlsTableWriter::kRecordsPerSheet)
                         .arg(workbook.sheets));
        }
        if (written)
            written->append(workbook.path);
    }
    return ExportOutcome::Written;
}
