#include "output/ExcelExport.h"

#include "common/AtomicFile.h"
#include "common/Files.h"
#include "output/xls/XlsTable.h"
#include "store/ProgramDatabase.h"
#include "store/Schema.h"
#include "store/TableCounts.h"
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

// Counts the job's rows for its progress: each record once as it is read, once as it is written.
class ExportSteps {
public:
    ExportSteps(const WriteProgress &progress, qint64 total) : m_progress(progress), m_total(total) {}
    // False once the user has cancelled.
    bool reach(qint64 done) {
        m_done = done;
        m_stopped = m_stopped || (m_progress && !m_progress(done, m_total));
        return !m_stopped;
    }
    qint64 done() const { return m_done; }
    bool stopped() const { return m_stopped; }

private:
    const WriteProgress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    bool m_stopped = false;
};

bool AppendRows(ExportSource &source, XlsTableWriter &table, ExportSteps &steps) {
    const int columns = int(source.captions.size());
    QList<QVariant> row;
    for (bool more = source.hasRow; more; more = source.rows.next()) {
        row.clear();
        for (int i = 0; i < columns; ++i)
            row.append(source.rows.value(i));
        table.AppendRow(row);
        if (!steps.reach(steps.done() + 1))
            return false;
    }
    return true;
}

// Writes every workbook to a temporary beside its target and only then gives them their names, so a
// failure in any of them, or a cancel, leaves every file of those names as it was and no temporary.
bool WriteWorkbooks(const std::vector<std::pair<ExportSource *, QString>> &workbooks,
                    const WriteProgress &progress, bool *cancelled, std::vector<WrittenWorkbook> *written,
                    QString *error) {
    qint64 total = 0;
    for (const auto &[source, path] : workbooks)
        total += 2 * source->rowCount + 1;
    ExportSteps steps(progress, total);
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto &[source, path] : workbooks) {
        XlsTableWriter table(source->captions);
        if (!AppendRows(*source, table, steps))
            break;
        auto file = std::make_unique<AtomicFile>(path);
        if (!file->open(error))
            return false;
        QString reason;
        const qint64 before = steps.done();
        const bool complete =
            table.Write(*file->device(), &reason, [&](qint64 rows) { return steps.reach(before + rows); });
        if (steps.stopped())
            break;
        if (!file->finish(error))
            return false;
        if (!complete) {
            *error = CannotWriteFile(path, reason);
            return false;
        }
        written->push_back({path, table.RecordCount(), table.SheetCount()});
        files.push_back(std::move(file));
    }
    if (steps.stopped()) {
        *cancelled = true;
        written->clear();
        return false;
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
        !OpenScoreExport(dm, groupNames, questionCount, &m_scores.rows, error) ||
        !CountTableRows(dm, kScoreTable, &m_scores.rowCount, error))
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
    qint64 questions = 0;
    if (!CountTableRows(dm, kItemStatsTable, &questions, error))
        return false;
    m_rates.rowCount = m_wrong.rowCount = questions;
    return true;
}

QStringList CompanionWorkbooks(const QString &target) {
    const QDir folder = QFileInfo(target).absoluteDir();
    return {folder.filePath(kRateWorkbookName), folder.filePath(kWrongWorkbookName)};
}

bool WorkbookExport::write(const QString &target, const WriteProgress &progress,
                           std::vector<WrittenWorkbook> *written, QString *error) {
    const QStringList companions = CompanionWorkbooks(target);
    m_cancelled = false;
    return WriteWorkbooks({{&m_scores, target}, {&m_rates, companions.at(0)}, {&m_wrong, companions.at(1)}},
                          progress, &m_cancelled, written, error);
}
