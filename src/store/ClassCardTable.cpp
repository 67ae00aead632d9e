/*
 * Carries the class cards between memory and KSBJ, with one function for each direction. Loading
 * folds repeated file names into one list and gives each row an index into it; writing works back
 * from a card's position to its file and class name. Both convert a name only when it differs from
 * the previous card's, so a long stretch of cards from one file costs a single conversion.
 */
#include "store/ClassCardTable.h"

#include "common/StringHelpers.h"
#include "store/ProgramDatabase.h"
#include "store/TableRows.h"
#include "store/Tables.h"

#include <QHash>

bool LoadCardOrigins(ProgramDatabase &database, CardOrigins *origins, QString *error) {
    CardOrigins read;
    QHash<QString, int> fileIndex;
    int lastFile = -1;
    // Kept as UTF-8 so that a row's raw text is compared without building a QString for it.
    QByteArray lastName;
    const bool done = ReadRows(
        database,
        QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
            .arg(kFileColumn, kLineColumn, kClassCardTable, kIdColumn),
        [&](SqlStatement &row) {
            const std::string_view file = row.columnText(0);
            // Cards of one file come together; look the name up only when it changes.
            if (lastFile < 0 || View(lastName) != file) {
                const QString name = Utf8(file);
                lastName = name.toUtf8();
                const auto found = fileIndex.constFind(name);
                // A file that comes back after another keeps its first index: the names A, B, A
                // give 0, 1, 0.
                if (found == fileIndex.constEnd()) {
                    read.files.append(name);
                    lastFile = int(read.files.size() - 1);
                    fileIndex.insert(name, lastFile);
                } else {
                    lastFile = found.value();
                }
            }
            read.add(lastFile, row.columnInt(1));
        },
        error);
    // The caller's origins stay as they were when the read fails partway.
    if (!done)
        return false;
    *origins = std::move(read);
    return true;
}

bool WriteClassCards(ProgramDatabase &database, const ClassTables &tables, QString *error) {
    std::unique_ptr<SqlStatement> insert;
    if (!PrepareStatement(database.sql(), &insert, InsertSql(ClassCardTableLayout()), error))
        return false;
    const ClassCards &cards = tables.cards;
    // Names are converted as they change, not all at once: a run may have a million files and classes.
    size_t file = 0;
    qsizetype fileShown = -1;
    QByteArray fileName, className;
    qint64 classShown = -1;
    for (size_t i = 0; i < cards.ids.size(); ++i) {
        // Each end is the position just past its file's last card, and together they must cover
        // every card. With ends 3, 3 and 5, card 3 passes the first file and the empty second one
        // and belongs to file 2.
        while (file < tables.origins.fileEnds.size() && tables.origins.fileEnds[file] <= qint64(i))
            ++file;
        if (qsizetype(file) != fileShown) {
            fileName = tables.origins.files.at(qsizetype(file)).toUtf8();
            fileShown = qsizetype(file);
        }
        if (qint64(cards.classOf[i]) != classShown) {
            className = tables.classNames.at(qsizetype(cards.classOf[i])).toUtf8();
            classShown = qint64(cards.classOf[i]);
        }
        insert->bindInt(1, cards.ids.at(i));
        insert->bindText(2, cards.examNumbers.at(i));
        insert->bindText(3, View(className));
        insert->bindText(4, View(fileName));
        insert->bindInt(5, tables.origins.lines[i]);
        insert->bindInt(6, cards.classRanks[i]);
        if (!insert->execute(error))
            return false;
    }
    return true;
}
