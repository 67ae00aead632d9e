/*
 * Runs the groups command on a fresh folder for each case and checks its exit code, its output and
 * what became of DB.mdb. A group is added through the command line, so the tests see what a user
 * would see. The refusal tests take the bytes of DB.mdb before the refused call and compare them
 * afterwards, which shows that nothing was stored. Only the damaged row is put in by SQL.
 */
#include "Database.h"
#include "ProgramFolder.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

ProgramRun Groups(const ProgramFolder &folder, const QStringList &args) {
    return RunQuillmark(QStringList{QStringLiteral("groups"), QStringLiteral("--folder"), folder.path()} +
                        args);
}

QStringList Add(const QString &name, const QString &first, const QString &last) {
    return {QStringLiteral("--add"), name, first, last};
}

} // namespace

// The name's limit is said in words, before the database is touched: a refused group leaves the folder
// as it was, with or without a DB.mdb.
TEST(GroupsCommand, ANameOverTenCharactersIsRefusedWithTheLimit) {
    const QString tooLong = QStringLiteral("填空题第一部分第二小节");
    // The first pass has no DB.mdb, so it also catches a refusal that creates one; the second has
    // a group 1 to 10 stored. The refused range 11 to 15 doesn't overlap it, leaving the name as
    // the only fault.
    for (const bool hadDatabase : {false, true}) {
        SCOPED_TRACE(hadDatabase ? "with DB.mdb" : "without DB.mdb");
        ProgramFolder folder;
        if (hadDatabase) {
            const ProgramRun added =
                Groups(folder, Add(QStringLiteral("选择"), QStringLiteral("1"), QStringLiteral("10")));
            ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        }
        const QByteArray before = FileBytes(folder.file(QStringLiteral("DB.mdb")));

        const ProgramRun refused = Groups(folder, Add(tooLong, QStringLiteral("11"), QStringLiteral("15")));
        // Exit code 2 marks an argument refused, against 1 in the damaged table test, where the
        // stored data is at fault.
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
        EXPECT_EQ(refused.err, QStringLiteral("大题名称最多 10 个字，“%1”有 11 个字。\n").arg(tooLong));
        EXPECT_EQ(QFile::exists(folder.file(QStringLiteral("DB.mdb"))), hadDatabase);
        EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), before);
    }
}

// Ten characters fit, counted as the database counts them: a character outside the BMP is one.
TEST(GroupsCommand, ANameOfTenCharactersIsStored) {
    ProgramFolder folder;
    const QString tenCharacters = QStringLiteral("填空\U00020000一二三四五六七");
    // QString counts UTF-16 units: nine characters of one unit and U+20000 as a surrogate pair
    // make 11. A limit checked with size() would wrongly refuse this name.
    ASSERT_EQ(tenCharacters.size(), 11);
    const ProgramRun added = Groups(folder, Add(tenCharacters, QStringLiteral("11"), QStringLiteral("15")));
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, tenCharacters + QStringLiteral(" 11 15\n"));
    EXPECT_TRUE(added.err.isEmpty()) << added.err.toStdString();
}

// A group table with a row the run cannot use: --add says why, stores nothing and fails.
TEST(GroupsCommand, AddingToADamagedGroupTableFailsAndStoresNothing) {
    ProgramFolder folder;
    ASSERT_EQ(Groups(folder, Add(QStringLiteral("选择"), QStringLiteral("1"), QStringLiteral("10"))).exitCode,
              0);
    {
        // The block destroys this database object before the snapshot is taken and the command
        // runs.
        ProgramDatabase database(folder.path());
        QString error;
        ASSERT_TRUE(database.connect(&error)) << error.toStdString();
        // The row gets ID 2, after 选择, and the message below names it by that ID.
        Exec(database,
             QStringLiteral("INSERT INTO DTSet (大题名称, 起始题号, 终止题号) VALUES (NULL, 11, 15)"));
    }
    const QByteArray before = FileBytes(folder.file(QStringLiteral("DB.mdb")));

    const ProgramRun refused =
        Groups(folder, Add(QStringLiteral("新组"), QStringLiteral("16"), QStringLiteral("20")));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_TRUE(
        refused.err.startsWith(QStringLiteral("没有添加大题“新组”：大题设置中 ID 为 2 的大题缺少名称或题号")))
        << refused.err.toStdString();
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), before);
}
