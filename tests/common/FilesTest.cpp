/*
 * Checks the file helpers: matching names against masks, listing folders, ordering names,
 * following links, refusing to overwrite protected files and wording the message after an export.
 * Most tests walk a table of inputs and expected results; those on listings and links build a
 * scratch folder first. The tests on protection build on each other: ResolvedPath gives the place
 * a link leads to, the refusal from ProtectedFiles names that place, and a WriteGuard makes
 * WriteFileAtomically fail with the same refusal while it is in scope.
 */
#include "common/Files.h"

#include "common/AtomicFile.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TEST(Files, WildcardMatchIgnoresCaseAndKnowsStarAndQuestionMark) {
    struct Case {
        const char *name;
        const char *mask;
        bool matches;
    };
    // A mask must cover the whole name, so "a.Txt.bak" fails "*.Txt". A star may stand for
    // nothing, which lets ".Txt" and even the empty name through, while a question mark takes
    // exactly one character: "b.Txt" fits "?.Txt" and "ab.Txt" does not.
    const Case cases[] = {
        {"a.Txt", "*.Txt", true},
        {"A.TXT", "*.Txt", true},
        {"key.da", "*.DA", true},
        {"notes.doc", "*.Txt", false},
        {"a.Txt.bak", "*.Txt", false},
        {".Txt", "*.Txt", true},
        {"ab.Txt", "?.Txt", false},
        {"b.Txt", "?.Txt", true},
        {"考试.txt", "*.TXT", true},
        {"x", "*", true},
        {"", "*", true},
        {"a.b.Txt", "*.*.txt", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(Files, ListFilesTakesHiddenFilesAndMatchingFoldersInEnumerationOrder) {
    ProgramFolder folder;
    folder.write(QStringLiteral("b.Txt"), "1");
    folder.write(QStringLiteral("a.TXT"), "2");
    folder.write(QStringLiteral(".hidden.txt"), "3");
    folder.write(QStringLiteral("notes.doc"), "4");
    // A folder whose name fits the mask is listed like a file; the other folder is there to be
    // left out.
    folder.makeFolder(QStringLiteral("old.Txt"));
    folder.makeFolder(QStringLiteral("other"));

    // The file system's own order, unsorted, is what the lists show.
    QStringList expected =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Filters by suffix instead of calling WildcardMatch, so a mistake in the matching cannot
    // creep into the expected list as well.
    expected.removeIf(
        [](const QString &name) { return !name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive); });

    const QStringList listed = ListFiles(folder.path(), QStringLiteral("*.Txt"));
    EXPECT_EQ(listed, expected);
    // The four are b.Txt, a.TXT, .hidden.txt and old.Txt. The fixed count keeps the comparison
    // above from passing on two lists that lack the same entry.
    EXPECT_EQ(listed.size(), 4);
    EXPECT_TRUE(listed.contains(QStringLiteral(".hidden.txt")));
    EXPECT_TRUE(listed.contains(QStringLiteral("old.Txt")));
}

TEST(Files, ListFilesOfAMissingFolderIsEmpty) {
    // A folder that cannot be listed gives an empty list, so the result alone does not tell it
    // from an empty folder.
    EXPECT_TRUE(ListFiles(QStringLiteral("/nonexistent/quillmark"), QStringLiteral("*")).isEmpty());
}

TEST(Files, NaturalOrderReadsNumbersAsNumbersAndIgnoresCase) {
    // Each row in order: every name sorts before the next.
    const QList<QStringList> orders = {
        {"Class1.Txt", "Class2.Txt", "Class9.Txt", "Class10.Txt", "Class11.Txt", "Class100.Txt"},
        {"1班.Txt", "2班.Txt", "9班.Txt", "10班.Txt", "高一1班.Txt", "高一10班.Txt"},
        // Case is ignored between names, and decides only between names equal without it.
        {"a.txt", "B.txt", "c.txt", "CLASS1.txt", "Class1.txt", "class1.txt", "class2.TXT", "CLASS10.txt"},
        // Leading zeros: the value first, then fewer zeros.
        {"a1", "a01", "a001", "a2", "a010", "a11"},
        // A name before its own longer forms; full-width digits are digits.
        {"Exam", "Exam1", "Exam1b", "Exam2", "２班", "１０班"},
        // Numbers longer than any integer type still compare by value.
        {"x99999999999999999999", "x100000000000000000000"},
        // Chinese numerals are numbers too, with units or digit by digit.
        {"一班", "二班", "三班", "九班", "十班", "十一班", "十二班", "十九班", "二十班", "二十一班", "一百班",
         "一百零五班"},
        {"高一1班", "高一2班", "高一10班", "高二1班", "高三1班"},
        {"二〇二四届", "二〇二五届", "二〇二五届2班"},
        // Digits before numerals; numerals all where 一 stands among other characters, whatever their
        // codes, so that the order holds from name to name.
        {"2班", "3班", "10班", "两班", "二班", "三班", "十班"},
        {"A", "二", "三", "中", "乙"},
    };
    // Every pair of a row is compared, not just neighbours, since an order can hold from name to
    // name and still break further apart. The first row's six names give 15 pairs, each tried in
    // both directions.
    for (const QStringList &order : orders) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            // No name may sort before itself: std::sort and its kin require a strict order, and
            // their behaviour is undefined without one.
            EXPECT_FALSE(NaturalLess(order.at(i), order.at(i))) << order.at(i).toStdString();
            for (qsizetype j = i + 1; j < order.size(); ++j) {
                EXPECT_TRUE(NaturalLess(order.at(i), order.at(j)))
                    << (order.at(i) + " < " + order.at(j)).toStdString();
                // The reverse must be false too; a comparison that is true both ways would pass
                // the check above and still be no order.
                EXPECT_FALSE(NaturalLess(order.at(j), order.at(i)))
                    << (order.at(j) + " !< " + order.at(i)).toStdString();
            }
        }
    }
}

TEST(Files, ListsInNameOrder) {
    ProgramFolder folder;
    for (const char *name : {"Class10.Txt", "class2.txt", "Class1.TXT", "notes.doc", "Exam.DA"})
        folder.write(QString::fromUtf8(name), "x");
    // By plain character codes Class10 would come before class2, both because 1 is less than 2 and
    // because capitals precede small letters. Here 2 counts as less than 10 and case plays no
    // part. The mask has already dropped notes.doc and Exam.DA.
    EXPECT_EQ(ListFilesInNameOrder(folder.path(), kCardFileMask),
              QStringList({"Class1.TXT", "class2.txt", "Class10.Txt"}));
    EXPECT_EQ(ListFilesInNameOrder(folder.path(), kKeyFileMask), QStringList({"Exam.DA"}));
}

TEST(Files, ResolvedPathFollowsLinksToTheirEndAsTheSystemDoes) {
    ProgramFolder folder;
    folder.makeFolder(QStringLiteral("exam"));
    folder.makeFolder(QStringLiteral("deep/inner"));
    // This second folder named exam makes the ".." case telling: in/../exam is deep/exam when the
    // link is followed first, but the top exam when the text alone is shortened.
    folder.makeFolder(QStringLiteral("deep/exam"));
    folder.write(QStringLiteral("exam/DB.mdb"), "db");
    // The expected paths are canonical because the scratch folder may itself lie below a link,
    // which ResolvedPath would follow as well.
    const QString exam = QDir(folder.file(QStringLiteral("exam"))).canonicalPath();
    ASSERT_TRUE(
        QFile::link(folder.file(QStringLiteral("exam/DB.mdb")), folder.file(QStringLiteral("a.pdf"))));
    // A relative link to another link: b.pdf leads to a.pdf and from there to exam/DB.mdb, so one
    // step is not enough.
    ASSERT_TRUE(QFile::link(QStringLiteral("a.pdf"), folder.file(QStringLiteral("b.pdf"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("exam/DB.mdb-journal"), folder.file(QStringLiteral("j.pdf"))));
    // A linked folder, and ".." after it, which the system takes from where the link leads.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("deep/inner")), folder.file(QStringLiteral("in"))));
    folder.write(QStringLiteral("deep/x.pdf"), "x");
    // A relative link counts from the folder that holds it: ../x.pdf in deep/inner is deep/x.pdf.
    // The path in/up.pdf tests this through a linked folder, where counting from the typed path
    // would give x.pdf beside the link `in`.
    ASSERT_TRUE(QFile::link(QStringLiteral("../x.pdf"), folder.file(QStringLiteral("deep/inner/up.pdf"))));
    const QString root = QDir(folder.path()).canonicalPath();
    const struct {
        QString path;
        QString resolved;
    } cases[] = {
        {folder.file(QStringLiteral("exam/DB.mdb")), exam + QStringLiteral("/DB.mdb")},
        {folder.file(QStringLiteral("exam/new.pdf")), exam + QStringLiteral("/new.pdf")},
        {folder.file(QStringLiteral("a.pdf")), exam + QStringLiteral("/DB.mdb")},
        {folder.file(QStringLiteral("b.pdf")), exam + QStringLiteral("/DB.mdb")},
        // A link to a file that does not exist yet leads there all the same.
        {folder.file(QStringLiteral("j.pdf")), exam + QStringLiteral("/DB.mdb-journal")},
        {folder.file(QStringLiteral("in/../exam/DB.mdb")), root + QStringLiteral("/deep/exam/DB.mdb")},
        {folder.file(QStringLiteral("in/up.pdf")), root + QStringLiteral("/deep/x.pdf")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolvedPath(c.path), c.resolved) << c.path.toStdString();
}

TEST(Files, AProtectedFileIsRefusedByNameAndThroughEveryLinkThatLeadsToIt) {
    ProgramFolder folder;
    folder.makeFolder(QStringLiteral("exam"));
    folder.makeFolder(QStringLiteral("out"));
    folder.write(QStringLiteral("exam/DB.mdb"), "db");
    folder.write(QStringLiteral("名单.xls"), "roster");
    ProtectedFiles files;
    files.addFile(folder.file(QStringLiteral("exam/DB.mdb")), QStringLiteral("数据库"));
    // No journal file is created in this test; a name has to be protected before the file exists.
    files.addFile(folder.file(QStringLiteral("exam/DB.mdb-journal")), QStringLiteral("数据库"));
    // A mask protects every matching name in the folder, present or not: neither b.txt nor new.TXT
    // is ever created, yet both are refused.
    files.addMask(folder.file(QStringLiteral("exam")), QStringLiteral("*.Txt"), QStringLiteral("读卡文件"));
    files.addFile(folder.file(QStringLiteral("名单.xls")), QStringLiteral("名单"));
    const QString exam = QDir(folder.file(QStringLiteral("exam"))).canonicalPath();
    // Returns the new link's path, so that one link can serve as the destination of the next. `to`
    // is stored as given; a relative one therefore counts from the folder out.
    const auto link = [&](const QString &to, const QString &name) {
        EXPECT_TRUE(QFile::link(to, folder.file(name))) << name.toStdString();
        return folder.file(name);
    };
    const QString toDatabase = link(folder.file(QStringLiteral("exam/DB.mdb")), QStringLiteral("out/r.pdf"));
    const QString chained = link(toDatabase, QStringLiteral("out/again.html"));
    const QString toJournal = link(QStringLiteral("../exam/DB.mdb-journal"), QStringLiteral("out/j.xls"));
    const QString toCards = link(QStringLiteral("../exam/new.TXT"), QStringLiteral("out/cards.csv"));
    const QString toRoster = link(folder.file(QStringLiteral("名单.xls")), QStringLiteral("out/成绩表.xls"));
    // Here the folder is the link and DB.mdb inside it is not, so the refusal expected below is
    // the direct one.
    const QString linkedFolder = link(folder.file(QStringLiteral("exam")), QStringLiteral("out/exam"));

    // The wording for a target that is itself protected. It repeats the name as typed: db.MDB is
    // refused as db.MDB, although the file was added as DB.mdb.
    const auto direct = [](const QString &name, const QString &what) {
        return QStringLiteral("“%1”是%2，不能用作输出的文件名。请另选一个文件名或文件夹。").arg(name, what);
    };
    // The wording for a link. It names the end of the chain, not the next step: again.html leads
    // to r.pdf, but the message gives the path of DB.mdb.
    const auto through = [](const QString &name, const QString &to, const QString &what) {
        return QStringLiteral("“%1”是指向 %2 的链接，那是%3，写入链接就会替换它，不能用作输出的文件名。"
                              "请另选一个文件名或文件夹。")
            .arg(name, to, what);
    };
    // The last four rows may be written, and each is a near miss: the protected name in another
    // folder, another name in the protected folder, a protected name with a longer ending, and
    // .xlsx instead of .xls.
    const struct {
        QString target;
        QString refusal; // empty: may be written
    } cases[] = {
        {folder.file(QStringLiteral("exam/DB.mdb")),
         direct(QStringLiteral("DB.mdb"), QStringLiteral("数据库"))},
        {folder.file(QStringLiteral("exam/db.MDB")),
         direct(QStringLiteral("db.MDB"), QStringLiteral("数据库"))},
        {folder.file(QStringLiteral("exam/DB.mdb-journal")),
         direct(QStringLiteral("DB.mdb-journal"), QStringLiteral("数据库"))},
        {folder.file(QStringLiteral("exam/b.txt")),
         direct(QStringLiteral("b.txt"), QStringLiteral("读卡文件"))},
        {linkedFolder + QStringLiteral("/DB.mdb"),
         direct(QStringLiteral("DB.mdb"), QStringLiteral("数据库"))},
        {toDatabase,
         through(QStringLiteral("r.pdf"), exam + QStringLiteral("/DB.mdb"), QStringLiteral("数据库"))},
        {chained,
         through(QStringLiteral("again.html"), exam + QStringLiteral("/DB.mdb"), QStringLiteral("数据库"))},
        {toJournal, through(QStringLiteral("j.xls"), exam + QStringLiteral("/DB.mdb-journal"),
                            QStringLiteral("数据库"))},
        {toCards,
         through(QStringLiteral("cards.csv"), exam + QStringLiteral("/new.TXT"), QStringLiteral("读卡文件"))},
        {toRoster, through(QStringLiteral("成绩表.xls"),
                           ResolvedPath(folder.file(QStringLiteral("名单.xls"))), QStringLiteral("名单"))},
        {folder.file(QStringLiteral("out/DB.mdb")), QString()},
        {folder.file(QStringLiteral("exam/报表.pdf")), QString()},
        {folder.file(QStringLiteral("exam/DB.mdb.pdf")), QString()},
        {folder.file(QStringLiteral("名单.xlsx")), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(files.refusal(c.target), c.refusal) << c.target.toStdString();
    // For several targets the first refused one in list order supplies the message: a.pdf is free,
    // so the answer is the journal link's, and the database link after it is not reported.
    EXPECT_EQ(files.refusal(QStringList({folder.file(QStringLiteral("exam/a.pdf")), toJournal, toDatabase})),
              files.refusal(toJournal));
    // Without any entries nothing is refused, not even a link to a database.
    EXPECT_EQ(ProtectedFiles().refusal(toDatabase), QString());
}

TEST(Files, AGuardRefusesTheAtomicWritesWhileItLives) {
    ProgramFolder folder;
    folder.write(QStringLiteral("DB.mdb"), "the results");
    const QString link = folder.file(QStringLiteral("r.pdf"));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("DB.mdb")), link));
    ProtectedFiles files;
    files.addFile(folder.file(QStringLiteral("DB.mdb")), QStringLiteral("本程序的数据库文件"));
    // The same write is tried under the guard and after it, so only the guard can explain the
    // different results.
    const auto write = [&](QString *error) {
        return WriteFileAtomically(
            link, [](QIODevice &device, QString *) { return device.write("%PDF") == 4; }, error);
    };
    QString error;
    {
        // The guard is not passed to the write; it works by being alive, so its scope must enclose
        // every write it should stop.
        const WriteGuard guard(files);
        EXPECT_FALSE(write(&error));
        EXPECT_EQ(error, files.refusal(link));
        EXPECT_EQ(GuardedRefusal(link), files.refusal(link));
        EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), "the results");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // Just the file and the link: the refused write left no temporary in the folder.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList({QStringLiteral("DB.mdb"), QStringLiteral("r.pdf")}));
    }
    EXPECT_EQ(GuardedRefusal(link), QString());
    EXPECT_TRUE(write(&error)) << error.toStdString();
    // With the guard gone the same write follows the link and replaces DB.mdb, which is exactly
    // the loss the guard prevents.
    EXPECT_EQ(FileBytes(folder.file(QStringLiteral("DB.mdb"))), "%PDF");
}

TEST(Files, TheMessageOfFilesWrittenNamesTheFolderAndTheFiles) {
    QStringList pages;
    // The numbers are padded to two digits, so the names run from 报表_01.png to 报表_13.png.
    for (int page = 1; page <= 13; ++page)
        pages.append(QStringLiteral("/考试/期中/报表_%1.png").arg(page, 2, 10, QLatin1Char('0')));
    // The second and third rows mark the boundary: twelve files are all listed, while thirteen
    // shrink to the first, an ellipsis, the last and the total. The folder appears once at the
    // top, so the list holds bare names.
    const struct {
        QStringList paths;
        QString text;
    } cases[] = {
        {{QStringLiteral("/考试/期中/报表.pdf")},
         QStringLiteral("导出完毕，已写入文件夹 /考试/期中：\n\n报表.pdf")},
        {pages.mid(0, 12), QStringLiteral("导出完毕，已写入文件夹 /考试/期中：\n\n") +
                               QStringList(pages.mid(0, 12))
                                   .replaceInStrings(QStringLiteral("/考试/期中/"), QString())
                                   .join('\n')},
        {pages, QStringLiteral(
                    "导出完毕，已写入文件夹 /考试/期中：\n\n报表_01.png\n…\n报表_13.png\n（共 13 个文件）")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilesWrittenText(QStringLiteral("导出完毕"), c.paths), c.text);
}
