#include "output/ExcelExport.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "output/xls/XlsTable.h"
#include "store/ProgramDatabase.h"
#include "store/Schema.h"
#include "store/Tables.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Takes the captions (unless given) and reads the first row of rows just opened.
void ReadFirstRow(ExportSource *source) {
    if (source->captions.isEmpty())
        source->captions = source->rows.columnNames();
    source->hasRow = source->rows.next();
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

QString ExportTargetRefusal(ProgramDatabase &dm, const QString &keyFile, const QString &target) {
    return IsFixedName(target) ? ClashMessage(target) : ProgramFileReason(dm, keyFile, target);
}

bool WorkbookExport::openScores(ProgramDatabase &dm, const QStringList &groupNames, int questionCount,
                                QString *error) {
    // Captions from the names themselves: the driver drops quote characters from column names.
    m_scores.captions = ScoreExportColumns(groupNames, questionCount);
    // Groups or a key that changed since the run would otherwise give columns the run never filled.
    if (!CheckScoreTable(dm, m_scores.captions, QStringList({kTotalColumn, kRankColumn}) + groupNames,
                         error) ||
        !OpenScoreExport(dm, groupNames, questionCount, &m_scores.rows, error))
        return false;
    ReadFirstRow(&m_scores);
    return true;
}

bool WorkbookExport::openStatistics(ProgramDatabase &dm, QString *error) {
    if (!OpenResultRows(dm, ResultRows::ItemRatesExport, &m_rates.rows, error))
        return false;
    ReadFirstRow(&m_rates);
    if (!OpenResultRows(dm, ResultRows::WrongCountsExport, &m_wrong.rows, error))
        return false;
    ReadFirstRow(&m_wrong);
    return true;
}

bool WorkbookExport::write(const QString &target, std::vector<WrittenWorkbook> *written, QString *error) {
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    return WriteWorkbooks({{&m_scores, target},
                           {&m_rates, folder + kRateWorkbookName},
                           {&m_wrong, folder + kWrongWorkbookName}},
                          written, error);
}
