/*
 * Builds roster files by handing JSON to Python scripts on their standard input, and moves rosters
 * into and out of the database so that tests can compare them. A script that fails is recorded as
 * a test failure, but the path is still returned, so an import error later in the same test may
 * only be its consequence. kPrevious and FillPrevious spell out the same two rows separately and
 * must change together.
 */
#include "RosterFixtures.h"

#include "settings/RosterBook.h"
#include "store/ProgramDatabase.h"

#include "Database.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>

QJsonObject Sheet(const QString &name, const QJsonArray &rows) {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("rows"), rows}};
}

void RunFixtureScript(const QString &script, const QStringList &args, const QByteArray &input) {
    QProcess python;
    python.start(QStringLiteral(QUILLMARK_PYTHON),
                 QStringList{SourceFile(QStringLiteral("tests/settings/") + script)} + args);
    python.write(input);
    // A script that reads its input to the end sees that end only once the channel is closed;
    // otherwise it would wait until the 60-second limit.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        ADD_FAILURE() << script.toStdString() << " " << args.join(u' ').toStdString()
                      << " failed: " << python.readAllStandardError().toStdString()
                      << python.errorString().toStdString();
}

QString WriteWorkbook(const ProgramFolder &folder, const QString &name, const QJsonArray &sheets) {
    const QString path = folder.file(name);
    RunFixtureScript(QStringLiteral("write_xls.py"), {path}, QJsonDocument(sheets).toJson());
    return path;
}

QString WriteBook(const ProgramFolder &folder, const QString &name, const QJsonArray &sheets,
                  const QStringList &csvFormat) {
    const QString path = folder.file(name);
    if (name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return WriteWorkbook(folder, name, sheets);
    RunFixtureScript(QStringLiteral("write_book.py"), QStringList{path} + csvFormat,
                     QJsonDocument(sheets).toJson());
    return path;
}

QList<QVariantList> Roster(ProgramDatabase &database) {
    return QueryRows(database, QStringLiteral("SELECT 考号, 姓名 FROM XMK ORDER BY ID"));
}

QList<QVariantList> FolderRoster(const ProgramFolder &folder) {
    ProgramDatabase database(folder.path());
    QString error;
    EXPECT_TRUE(database.startUp(&error)) << error.toStdString();
    return Roster(database);
}

QList<QVariantList> Pairs(const QList<std::pair<const char *, const char *>> &pairs) {
    QList<QVariantList> rows;
    for (const auto &[examNo, name] : pairs)
        rows.append({QString::fromUtf8(examNo), QString::fromUtf8(name)});
    return rows;
}

const QList<QVariantList> kPrevious = Pairs({{"202300001", "旧名一"}, {"202300002", "旧名二"}});

void FillPrevious(ProgramDatabase &database) {
    Exec(database,
         QStringLiteral(
             "INSERT INTO XMK (考号, 姓名) VALUES ('202300001', '旧名一'), ('202300002', '旧名二')"));
}

bool ImportRosterFile(ProgramDatabase &database, const QString &path, int *count, QString *error) {
    const std::unique_ptr<RosterBook> book = OpenRosterBook(path, error);
    if (!book)
        return false;
    // An empty default means that no sheet could be chosen without asking. kRosterSheet is then
    // requested by name, which leaves the outcome to readRoster.
    QString sheet = DefaultRosterSheet(book->sheetNames());
    if (sheet.isEmpty())
        sheet = kRosterSheet;
    // ReplaceRoster drives the reading: it supplies the sink for the rows, and a reader that stops
    // partway reports through the lambda's result and `failure`, while the replacement is still
    // under way.
    return ReplaceRoster(
        database,
        [&](const RosterRowSink &take, QString *failure) { return book->readRoster(sheet, take, failure); },
        count, error);
}
