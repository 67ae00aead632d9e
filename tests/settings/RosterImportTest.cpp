/*
 * Runs roster imports end to end, on real files and a started program database, through the menu
 * flow, the library calls and the command line, then compares the stored rows with the boxes or
 * terminal output produced. Menu tests queue their answers on RecordingDialogs before the import
 * starts, because the flow asks for them while it runs. A failed import must leave the stored
 * roster alone, so many tests store a known one first and read it back afterwards. The workbooks
 * come from the Python fixture scripts, while text files with exact bytes are written directly.
 */
#include "app/ProgramStart.h"
#include "app/RosterImportFlow.h"
#include "settings/RosterBook.h"
#include "settings/RosterSheet.h"
#include "app/widgets/MainWindow.h"
#include "common/GbkText.h"
#include "store/ProgramDatabase.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RosterFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>

#include <functional>

namespace {

using Shown = RecordingDialogs::Shown;

// Writes `source` again as `name`, in another layout of its compound file or damaged, as
// tests/settings/rewrite_xls.py describes `action`, and returns the path.
QString RewriteWorkbook(const ProgramFolder &folder, const QString &source, const QString &name,
                        const QString &action) {
    const QString path = folder.file(name);
    // Nothing is piped to this script: it gets the source workbook by its path, so that file must
    // already have been written.
    RunFixtureScript(QStringLiteral("rewrite_xls.py"), {source, path, action});
    return path;
}

// A formula cell travels through the JSON as an object, which keeps it apart from text that looks
// the same: Formula("1+2") becomes {"formula": "1+2"}, while the plain string "1+2" stays text.
QJsonObject Formula(const char *text) {
    return {{QStringLiteral("formula"), QString::fromUtf8(text)}};
}

// An error cell is marked like a formula cell, under the key "error". The text is the spelling the
// writer script takes, which can differ from the one the import reports.
QJsonObject ErrorValue(const char *text) {
    return {{QStringLiteral("error"), QString::fromUtf8(text)}};
}

// `rows` is taken by value, so adding the header leaves the caller's array as it was. The header
// takes row 1, hence the first row passed in is row 2 in the import's messages.
QString WriteRoster(const ProgramFolder &folder, const QString &name, QJsonArray rows) {
    rows.prepend(kHeader);
    return WriteWorkbook(folder, name, {Sheet(QStringLiteral("Sheet1"), rows)});
}

// 120 candidates in Sheet1, after a sheet of notes: records enough to damage the middle of the sheet.
QString WriteLongRoster(const ProgramFolder &folder) {
    // Candidate n stands in row n + 1 because of the header: 202300001 is in row 2 and 202300120
    // in row 121. A message about a break after row 50 therefore means after candidate 49.
    QJsonArray rows{kHeader};
    for (int n = 1; n <= 120; ++n)
        rows.append(QJsonArray{QString::number(202300000 + n), QStringLiteral("学生%1").arg(n)});
    return WriteWorkbook(folder, QStringLiteral("long.xls"),
                         {Sheet(QStringLiteral("说明"), {QJsonArray{"名单在 Sheet1 中"}}),
                          Sheet(QStringLiteral("Sheet1"), rows)});
}

// Expected boxes to compare with dialogs.shown(). The icon tells the two stages of refusal apart:
// a file that cannot be opened gives an Error box, while content refused when the sheet is read
// gives an Information box, as success does.
Shown Info(const QString &text) {
    return {MessageIcon::Information, kInfoCaption, text};
}
Shown Question(const QString &text) {
    return {MessageIcon::Question, kConfirmCaption, text};
}
Shown Error(const QString &text) {
    return {MessageIcon::Error, kErrorCaption, text};
}

::testing::AssertionResult SameShown(const QList<Shown> &actual, const QList<Shown> &expected) {
    auto show = [](const QList<Shown> &list) {
        std::string text;
        for (const Shown &shown : list)
            text += "  [" + std::to_string(int(shown.icon)) + " " + shown.caption.toStdString() + "] " +
                    shown.text.toStdString() + "\n";
        return text;
    };
    // The sizes are compared first and `same` guards the loop, so neither index can run past its
    // list. The loop stops at the first difference, and the failure text then prints both lists in
    // full.
    bool same = actual.size() == expected.size();
    for (qsizetype i = 0; same && i < actual.size(); ++i)
        same = actual[i].icon == expected[i].icon && actual[i].caption == expected[i].caption &&
               actual[i].text == expected[i].text;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown:\n" << show(actual) << "expected:\n" << show(expected);
}

// The menu command with both questions answered OK and `path` chosen in the file dialog.
void ImportFromMenu(RecordingDialogs &dialogs, ProgramDatabase &database, const QString &path) {
    // All answers are queued up front because RunRosterImport goes through its dialogs before it
    // returns. A test that expects the question about the sheet has to queue that answer itself
    // before calling this.
    dialogs.answerConfirm(true);
    dialogs.answerFile(path);
    dialogs.answerConfirm(true);
    RunRosterImport(database, dialogs, RosterSource(), nullptr);
}

} // namespace

// Twelve rows go in and eight are stored. A row without a name, without an exam number, with a
// blank exam number or with neither is passed over without a message, and the count in the success
// box covers the stored rows only.
TEST(RosterImport, StoresEachRowAsTheTeacherTypedItAndReplacesTheRoster) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    FillPrevious(program.database);
    // Both values sit exactly on their limits: ten letters and eight digits make the 18 characters
    // an exam number may have, and 20 is the most for a name. They must arrive whole, neither
    // refused nor shortened.
    const QString x18 = QStringLiteral("ABCDEFGHIJ12345678");
    const QString name20 = QString(20, QChar(0x5F20));
    const QString path = WriteRoster(program.folder, QStringLiteral("名单.xls"),
                                     {
                                         QJsonArray{20230002, "张三"},            // integer cell
                                         QJsonArray{12345678901.0, "李四"},       // a double too big for RK
                                         QJsonArray{2.5, "王五"},                 // not an integer
                                         QJsonArray{1234567.125, "赵六"},         // a plain double
                                         QJsonArray{"  202300003 ", " 钱七\t"},   // padded text
                                         QJsonArray{"0012", "孙八"},              // text keeps its zeros
                                         QJsonArray{"202300004", ""},             // no name
                                         QJsonArray{"", "周九"},                  // no exam number
                                         QJsonArray{"   ", "吴十"},               // blank exam number
                                         QJsonArray{QJsonValue(), QJsonValue()},  // empty row
                                         QJsonArray{202300005, "郑十一", "备注"}, // further columns ignored
                                         QJsonArray{x18, name20}, // exactly as long as allowed
                                     });
    // The stored rows keep the order of the sheet. Numbers become plain digits, so 12345678901.0
    // is stored without a fraction or an exponent while 2.5 keeps its fraction; text is trimmed
    // but otherwise kept, so "0012" does not turn into 12.
    const QList<QVariantList> expected = {
        {QStringLiteral("20230002"), QStringLiteral("张三")},
        {QStringLiteral("12345678901"), QStringLiteral("李四")},
        {QStringLiteral("2.5"), QStringLiteral("王五")},
        {QStringLiteral("1234567.125"), QStringLiteral("赵六")},
        {QStringLiteral("202300003"), QStringLiteral("钱七")},
        {QStringLiteral("0012"), QStringLiteral("孙八")},
        {QStringLiteral("202300005"), QStringLiteral("郑十一")},
        {x18, name20},
    };

    ImportFromMenu(dialogs, program.database, path);
    EXPECT_EQ(Roster(program.database), expected);
    EXPECT_TRUE(SameShown(dialogs.shown(), {Question(kRosterFormatQuestion), Question(kRosterReplaceQuestion),
                                            Info(QStringLiteral("数据导入成功！ 共导入记录数：8"))}));
    // The file dialog starts in the exam folder, on the type that lists every roster together.
    EXPECT_EQ(dialogs.fileRequests(),
              QStringList(
                  {QStringLiteral("选择导入的文件"),
                   QStringLiteral(
                       "所有名单文件|*.xls;*.xlsx;*.ods;*.csv|Excel 97-2003 工作簿|*.xls|Excel 工作簿|*.xlsx|"
                       "OpenDocument 电子表格|*.ods|CSV 文件|*.csv"),
                   program.database.folder()}));
    // The busy state goes on once and off once, so a finished import leaves no waiting state
    // behind. An import that the user cancels must not switch it at all, which the test of the
    // cancelled steps checks.
    EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false}));

    // A second import replaces the roster again instead of adding to it.
    dialogs.clear();
    ImportFromMenu(dialogs, program.database, path);
    EXPECT_EQ(Roster(program.database), expected);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("数据导入成功！ 共导入记录数：8"));
}

// A third column headed "班级" is the roster's class, stored in XMBJ beside XMK; a roster without it
// empties XMBJ, and a third column under another header is no class.
TEST(RosterImport, TheClassColumnIsStoredBesideTheRoster) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    int count = 0;
    // The table is queried anew at each call, because the second import has to empty what the
    // first one stored. Ordering by rowid makes the comparison independent of the order SQLite
    // would otherwise pick.
    const auto classes = [&] {
        return QueryRows(program.database, QStringLiteral("SELECT 考号, 班级 FROM XMBJ ORDER BY rowid"));
    };
    // The header " 班级 " is padded to show that header cells are trimmed before they are compared.
    // The three candidates have a text class, no class and a class typed as the number 3.
    const QString withClasses = WriteWorkbook(
        program.folder, QStringLiteral("classes.xls"),
        {Sheet(QStringLiteral("Sheet1"),
               {QJsonArray{"考号", "姓名", " 班级 "}, QJsonArray{"202300001", "甲", "高一(2)班"},
                QJsonArray{"202300002", "乙", QJsonValue()}, QJsonArray{"202300003", "丙", 3}})});
    ASSERT_TRUE(ImportRosterFile(program.database, withClasses, &count, &error)) << error.toStdString();
    EXPECT_EQ(count, 3);
    // All three candidates count as imported, but only two rows reach XMBJ: a candidate without a
    // class gets no row there rather than an empty one. The number 3 is stored as the text "3".
    EXPECT_EQ(classes(), Pairs({{"202300001", "高一(2)班"}, {"202300003", "3"}}));

    // The formula in the third column makes this case strict. In a class column it would be
    // refused, so the successful import shows that a column headed 备注 is not read as the class at
    // all.
    const QString otherHeader =
        WriteWorkbook(program.folder, QStringLiteral("notes.xls"),
                      {Sheet(QStringLiteral("Sheet1"), {QJsonArray{"考号", "姓名", "备注"},
                                                        QJsonArray{"202300001", "甲", Formula("1+2")}})});
    ASSERT_TRUE(ImportRosterFile(program.database, otherHeader, &count, &error)) << error.toStdString();
    EXPECT_EQ(Roster(program.database), Pairs({{"202300001", "甲"}}));
    EXPECT_EQ(classes(), QList<QVariantList>());
}

// A class cell is refused as the other cells are, and the refusal keeps the roster and its classes.
TEST(RosterImport, ARefusedClassCellKeepsTheRosterAndItsClasses) {
    RecordingDialogs dialogs;
    StartedProgram program(dialogs);
    QString error;
    int count = 0;
    const QJsonArray header{"考号", "姓名", "班级"};
    ASSERT_TRUE(ImportRosterFile(
        program.database,
        WriteWorkbook(program.folder, QStringLiteral("old.xls"),
                      {Sheet(QStringLiteral("Sheet1"), {header, QJsonArray{"202300001", "旧名一", "1班"}})}),
        &count, &error))
        << error.toStdString();
    // The join returns a candidate only if both tables hold the exam number, so one query covers
    // the roster and its class together. Selecting all columns also compares those that the Roster
    // and Classes queries leave out.
    const QList<QVariantList> before =
        QueryRows(program.database, QStringLiteral("SELECT * FROM XMK JOIN XMBJ USING (考号)"));
    // Without this check two empty results would compare equal later, and the test would pass
    // although no class had ever been stored.
    ASSERT_EQ(before.size(), 1);
    // The first class has 21 characters, one over its limit of 20. Every bad cell is in column C
    // of the first row below the header, which is why the two messages that give a column say row
    // 2, column C.
    const struct {
        QJsonValue cell;
        QString message;
    } cases[] = {
        {QStringLiteral("一二三四五六七八九十一二三四五六七八九十一"),
         QStringLiteral("第 2 行的班级“一二三四五六七八九十一二三四五六七八九十一”超过 20 个字符。")},
        {Formula("1+2"), QStringLiteral("第 2 行第 C 列是公式，不能导入；请先把公式换成它的值。")},
        {ErrorValue("#DIV/0!"), QStringLiteral("第 2 行第 C 列是错误值 #DIV/0!，不能导入。")},
    };
    // The three cases run one after another on the same database. Since each must leave it
    // untouched, the single snapshot in `before` serves them all.
    for (const auto &c : cases) {
        const QString path = WriteWorkbook(
            program.folder, QStringLiteral("new.xls"),
            {Sheet(QStringLiteral("Sheet1"), {header, QJsonArray{"202300002", "新名", c.cell}})});
        EXPECT_FALSE(ImportRosterFile(program.database, path, &count, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(QueryRows(program.database, QStringLiteral("SELECT * FROM XMK JOIN XMBJ USING (考号)")),
                  before);
    }
}

// An import replaces the whole roster, so a sheet that gives no row at all is refused rather than taken
// for an empty roster: the previous roster stays.
TEST(RosterImport, ASheetThatGivesNoRowIsRefusedAndKeepsTheRoster) {
    // %1 is the name of the table that was read: Sheet1 for the workbooks, and for a CSV file the
    // file's name without its suffix, so commas.csv is reported as commas.
    const QString noRow =
        QStringLiteral("工作表 %1 中没有可以导入的行：表头下面没有一行同时写了考号和姓名。");
    const struct {
        const char *file;
        QByteArray bytes; // written as they are; else `rows` by the format's writer
        QJsonArray rows;
        QString message;
    } cases[] = {
        {"header.xls", {}, {kHeader}, noRow.arg(QStringLiteral("Sheet1"))},
        {"nameless.xlsx",
         {},
         {kHeader, QJsonArray{"202300009", QJsonValue()}, QJsonArray{"", "张三"}},
         noRow.arg(QStringLiteral("Sheet1"))},
        {"empty.ods", {}, {}, noRow.arg(QStringLiteral("Sheet1"))},
        {"commas.csv", ",,,\r\n,,\r\n,\r\n", {}, noRow.arg(QStringLiteral("commas"))},
        {"nothing.csv", "", {}, noRow.arg(QStringLiteral("nothing"))},
        // A header of one column only is no roster header.
        {"exam.xls",
         {},
         {QJsonArray{"考号"}},
         QStringLiteral(
             "工作表 Sheet1 的表头有“考号”，没有“姓名”：表头要么写出 考号 和 姓名 两列（顺序不限），"
             "要么两个都不写（那时第一列是考号，第二列是姓名）。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        const QString name = QString::fromUtf8(c.file);
        QString path = program.folder.file(name);
        // The CSV cases depend on exact bytes, such as lines of separators only or no bytes at
        // all, so they are written directly instead of through a writer that would choose its own
        // line ends and quoting.
        if (name.endsWith(QStringLiteral(".csv")))
            program.folder.write(name, c.bytes);
        else
            path = WriteBook(program.folder, name, {Sheet(QStringLiteral("Sheet1"), c.rows)});
        // These files can all be opened; what is wrong with them shows only when the sheet is
        // read. Hence both questions are asked, and the refusal is an information box that starts
        // with kRosterBadStructure.
        ImportFromMenu(dialogs, program.database, path);
        EXPECT_TRUE(
            SameShown(dialogs.shown(), {Question(kRosterFormatQuestion), Question(kRosterReplaceQuestion),
                                        Info(kRosterBadStructure + QStringLiteral("\r\n") + c.message)}));
        EXPECT_EQ(Roster(program.database), kPrevious);
    }
}

// Every failure shows its messages and leaves the previous roster exactly as it was.
TEST(RosterImport, AFailedImportLeavesThePreviousRoster) {
    struct Case {
        const char *what;
        // Writes the file into the folder and returns its path.
        std::function<QString(const ProgramFolder &)> write;
        // False when the file is refused on opening, which happens before the replace question;
        // true when it opens and the content of its sheet is refused. The flag decides both which
        // answers are queued and which boxes are expected.
        bool asksSecondQuestion;
        // The messages are built by a function because they quote the file's path, which is not
        // known until the case has its own program folder.
        std::function<QList<Shown>(const QString &path)> messages;
    };
    // Rewritten from the long roster; where each damage lies is said in rewrite_xls.py.
    const auto damaged = [](const char *action) {
        // The returned lambda is called long after this one has ended, so it copies the pointer
        // instead of referring to the parameter. Copying the pointer is enough, because the
        // actions passed in are string literals.
        return [action](const ProgramFolder &folder) {
            return RewriteWorkbook(folder, WriteLongRoster(folder), QStringLiteral("damaged.xls"),
                                   QString::fromUtf8(action));
        };
    };
    // For workbooks refused on opening, which give an Error box. The arg call with two values
    // fills both places in one pass, so a percent sign with a digit in the path cannot be mistaken
    // for a place.
    const auto refusedAtOpen = [](const char *what) {
        return [what](const QString &path) {
            return QList<Shown>{
                Error(QStringLiteral("工作簿 %1 已损坏：%2。").arg(path, QString::fromUtf8(what)))};
        };
    };
    // For a single cell that cannot be imported. The message gives its row and column and no file
    // name, so the path is ignored.
    const auto refusedCell = [](const char *what) {
        return [what](const QString &) {
            return QList<Shown>{Info(QStringLiteral("结构表不能正确导入！\r\n") + QString::fromUtf8(what))};
        };
    };
    // For damage that shows only while Sheet1 is being read. The box has the icon and first line
    // of a refused cell, but the text goes on to name the workbook and the sheet, as damage lies
    // in the file and not in what was typed.
    const auto refusedSheet = [](const char *what) {
        return [what](const QString &path) {
            return QList<Shown>{
                Info(QStringLiteral("结构表不能正确导入！\r\n工作簿 %1 已损坏：工作表 Sheet1 %2。")
                         .arg(path, QString::fromUtf8(what)))};
        };
    };
    // Each value is one character over its limit: 19 digits where 18 are allowed, and 21
    // characters where a name may have 20.
    const QString tooLongNo = QStringLiteral("2023000010000000001");
    const QString tooLongName = QString(21, QChar(0x674E));
    const QList<Case> cases = {
        {"not a workbook",
         [](const ProgramFolder &folder) {
             // CSV text under the suffix .xls. The suffix picks the reader and that reader rejects
             // the content, so the message says that it is no workbook, not that the type is
             // unsupported.
             folder.write(QStringLiteral("notes.xls"), "考号,姓名\r\n202300001,张三\r\n");
             return folder.file(QStringLiteral("notes.xls"));
         },
         false,
         [](const QString &path) {
             return QList<Shown>{
                 Error(QStringLiteral("不能打开 %1：它不是 Excel 97-2003 工作簿 (.xls)。").arg(path))};
         }},
        {"missing file", [](const ProgramFolder &folder) { return folder.file(QStringLiteral("gone.xls")); },
         false,
         [](const QString &path) {
             return QList<Shown>{Error(QStringLiteral("找不到文件 %1。").arg(path))};
         }},
        {"one column",
         [](const ProgramFolder &folder) {
             return WriteWorkbook(
                 folder, QStringLiteral("one.xls"),
                 {Sheet(QStringLiteral("Sheet1"), {QJsonArray{"考号"}, QJsonArray{"202300009"}})});
         },
         true,
         [](const QString &) {
             return QList<Shown>{Info(
                 QStringLiteral("结构表不能正确导入！\r\n工作表 Sheet1 只有 1 列，应有 考号、姓名 两列。"))};
         }},
        {"exam number too long",
         [&](const ProgramFolder &folder) {
             // The blank row is passed over but still counted. With the header in row 1, the good
             // candidate in row 2 and the blank row in row 3, the bad number is reported in row 4,
             // where the teacher sees it in the sheet.
             return WriteRoster(
                 folder, QStringLiteral("long.xls"),
                 {QJsonArray{"202300009", "张三"}, QJsonArray{"", ""}, QJsonArray{tooLongNo, "李四"}});
         },
         true,
         [&](const QString &) {
             return QList<Shown>{Info(
                 QStringLiteral("结构表不能正确导入！\r\n第 4 行的考号“%1”超过 18 个字符。").arg(tooLongNo))};
         }},
        {"name too long",
         [&](const ProgramFolder &folder) {
             return WriteRoster(folder, QStringLiteral("long.xls"), {QJsonArray{202300009, tooLongName}});
         },
         true,
         [&](const QString &) {
             return QList<Shown>{
                 Info(QStringLiteral("结构表不能正确导入！\r\n第 2 行的姓名“%1”超过 20 个字符。")
                          .arg(tooLongName))};
         }},
        // FreeXL leaves formula cells empty and reads error values and TRUE as 1.
        {"formula cell",
         [](const ProgramFolder &folder) {
             // The candidate in row 2 is good and the formula comes only in row 3, so the case
             // also shows that rows read before a refusal are not kept.
             return WriteRoster(
                 folder, QStringLiteral("f.xls"),
                 {QJsonArray{"202300009", "张三"}, QJsonArray{"202300010", Formula("\"李\"&\"四\"")}});
         },
         true, refusedCell("第 3 行第 B 列是公式，不能导入；请先把公式换成它的值。")},
        {"error value as exam number",
         [](const ProgramFolder &folder) {
             return WriteRoster(folder, QStringLiteral("e.xls"), {QJsonArray{ErrorValue("#DIV/0!"), "张三"}});
         },
         true, refusedCell("第 2 行第 A 列是错误值 #DIV/0!，不能导入。")},
        {"error value as name",
         [](const ProgramFolder &folder) {
             // The two spellings differ on purpose: "#N/A!" is what goes to the .xls writer, while
             // the import reports the cell as #N/A.
             return WriteRoster(
                 folder, QStringLiteral("e.xls"),
                 {QJsonArray{"202300009", "张三"}, QJsonArray{"202300010", ErrorValue("#N/A!")}});
         },
         true, refusedCell("第 3 行第 B 列是错误值 #N/A，不能导入。")},
        {"logical value",
         [](const ProgramFolder &folder) {
             // Read as the number 1, this cell would give a plausible candidate with exam number
             // 1. The refusal keeps such a row from entering the roster unnoticed.
             return WriteRoster(folder, QStringLiteral("b.xls"), {QJsonArray{true, "张三"}});
         },
         true, refusedCell("第 2 行第 A 列是逻辑值 TRUE，不能导入。")},
        {"rich-text cell FreeXL skips", damaged("rstring"), true,
         refusedCell("第 3 行第 B 列是 FreeXL 不能读取的带格式文字，不能导入。")},
        // The same refusals in the other formats.
        {"formula in an .xlsx",
         [](const ProgramFolder &folder) {
             return WriteBook(folder, QStringLiteral("f.xlsx"),
                              {Sheet(QStringLiteral("Sheet1"), {kHeader, QJsonArray{"202300009", "张三"},
                                                                QJsonArray{"202300010", Formula("1+2")}})});
         },
         true, refusedCell("第 3 行第 B 列是公式，不能导入；请先把公式换成它的值。")},
        {"error value in an .xlsx",
         [](const ProgramFolder &folder) {
             return WriteBook(
                 folder, QStringLiteral("e.xlsx"),
                 {Sheet(QStringLiteral("Sheet1"), {kHeader, QJsonArray{ErrorValue("#N/A"), "张三"}})});
         },
         true, refusedCell("第 2 行第 A 列是错误值 #N/A，不能导入。")},
        {"logical value in an .xlsx",
         [](const ProgramFolder &folder) {
             return WriteBook(folder, QStringLiteral("b.xlsx"),
                              {Sheet(QStringLiteral("Sheet1"), {kHeader, QJsonArray{"202300009", true}})});
         },
         true, refusedCell("第 2 行第 B 列是逻辑值 TRUE，不能导入。")},
        {"formula in an .ods",
         [](const ProgramFolder &folder) {
             return WriteBook(
                 folder, QStringLiteral("f.ods"),
                 {Sheet(QStringLiteral("Sheet1"), {kHeader, QJsonArray{Formula("1+2"), "张三"}})});
         },
         true, refusedCell("第 2 行第 A 列是公式，不能导入；请先把公式换成它的值。")},
        {"logical value in an .ods",
         [](const ProgramFolder &folder) {
             return WriteBook(folder, QStringLiteral("b.ods"),
                              {Sheet(QStringLiteral("Sheet1"), {kHeader, QJsonArray{false, "张三"}})});
         },
         true, refusedCell("第 2 行第 A 列是逻辑值 FALSE，不能导入。")},
        {"CSV quote left open",
         [](const ProgramFolder &folder) {
             folder.write(QStringLiteral("open.csv"), "考号,姓名\r\n202300009,\"张三\r\n202300010,李四\r\n");
             return folder.file(QStringLiteral("open.csv"));
         },
         false,
         [](const QString &path) {
             return QList<Shown>{Error(QStringLiteral("CSV 文件 %1 第 2 行：引号没有结束。").arg(path))};
         }},
        {"CSV text after a closing quote",
         [](const ProgramFolder &folder) {
             // The closing quote is followed by a 0, so the field could be read as 202300010 or as
             // 2023000100. The file is refused on opening instead of settling on either number.
             folder.write(QStringLiteral("after.csv"), "考号,姓名\n202300009,张三\n\"202300010\"0,李四\n");
             return folder.file(QStringLiteral("after.csv"));
         },
         false,
         [](const QString &path) {
             return QList<Shown>{
                 Error(QStringLiteral("CSV 文件 %1 第 3 行：引号结束后应是分隔符或行尾。").arg(path))};
         }},
        {".xlsx that is no zip package",
         [](const ProgramFolder &folder) {
             folder.write(QStringLiteral("notes.xlsx"), "考号,姓名\r\n202300001,张三\r\n");
             return folder.file(QStringLiteral("notes.xlsx"));
         },
         false,
         [](const QString &path) {
             return QList<Shown>{
                 Error(QStringLiteral("不能打开 %1：它不是 Excel 工作簿 (.xlsx)。").arg(path))};
         }},
        {"missing .ods", [](const ProgramFolder &folder) { return folder.file(QStringLiteral("gone.ods")); },
         false,
         [](const QString &path) {
             return QList<Shown>{Error(QStringLiteral("找不到文件 %1。").arg(path))};
         }},
        {"a type the import does not read",
         [](const ProgramFolder &folder) {
             folder.write(QStringLiteral("roster.txt"), "考号,姓名\n202300001,张三\n");
             return folder.file(QStringLiteral("roster.txt"));
         },
         false,
         [](const QString &path) {
             return QList<Shown>{Error(QStringLiteral("不能导入 %1：名单只能是 Excel 工作簿 (.xls、.xlsx)、"
                                                      "OpenDocument 电子表格 (.ods) 或 CSV 文件 (.csv)。")
                                           .arg(path))};
         }},
        // Damaged workbooks FreeXL cannot open, or opens and reads in part without a word.
        {"file cut in Sheet1", damaged("truncate"), false, refusedAtOpen("文件不完整")},
        {"sector chain ends in Sheet1", damaged("chain"), false, refusedAtOpen("文件不完整")},
        {"cell past the declared range", damaged("row"), false,
         refusedAtOpen("工作表 Sheet1 第 60001 行第 B 列超出了工作表声明的范围")},
        {"list of sheets broken off", damaged("globals"), false, refusedAtOpen("工作簿的全局记录不完整")},
        {"shared strings garbled", damaged("strings"), false, refusedAtOpen("FreeXL 没能读完它")},
        {"zeros over Sheet1's records", damaged("zeros"), true, refusedSheet("在第 50 行之后中断")},
        {"a later blank record over a name", damaged("blank"), true,
         refusedSheet("第 3 行第 B 列读出的值与文件不符")},
    };
    // Every case starts its own program with the previous roster freshly stored, so a case that
    // changed the roster could not affect the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        // The file has to exist before the dialogs are prepared, as its path is the answer to the
        // file dialog. For the two missing files the function only returns a path and writes
        // nothing.
        const QString path = c.write(program.folder);
        dialogs.answerConfirm(true);
        dialogs.answerFile(path);
        if (c.asksSecondQuestion)
            dialogs.answerConfirm(true);
        RunRosterImport(program.database, dialogs, RosterSource(), nullptr);

        // The expected boxes follow from the same flag as the queued answers. A refusal that moved
        // to the other stage would therefore fail here, even if its text were still right.
        QList<Shown> expected = {Question(kRosterFormatQuestion)};
        if (c.asksSecondQuestion)
            expected.append(Question(kRosterReplaceQuestion));
        expected.append(c.messages(path));
        EXPECT_TRUE(SameShown(dialogs.shown(), expected));
        EXPECT_EQ(Roster(program.database), kPrevious);
        // The waiting state must not outlast an import that stops early, at whichever stage it
        // stops, so this is checked for every failure.
        EXPECT_FALSE(dialogs.busy());
    }
}

// Formulas stand in A1, C1 and C2, an error value in D2 and a logical value in C3, and none of
// them stops the import. Such values are refused only below the header and in a column that is
// imported, here the exam numbers in A and the names in B.
TEST(RosterImport, FormulasAndErrorValuesOutsideTheImportedCellsDoNotMatter) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    const QString path = WriteWorkbook(
        program.folder, QStringLiteral("notes.xls"),
        {Sheet(QStringLiteral("Sheet1"), {QJsonArray{Formula("\"考\"&\"号\""), "姓名", Formula("1+1")},
                                          QJsonArray{202300009, "张三", Formula("A2*2"), ErrorValue("#REF!")},
                                          QJsonArray{"202300010", "李四", true}})});
    int count = 0;
    QString error;
    EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Roster(program.database), Pairs({{"202300009", "张三"}, {"202300010", "李四"}}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The compound file around a workbook has other valid layouts than xlwt's; each imports alike.
TEST(RosterImport, AHealthyWorkbookImportsInEveryCompoundFileLayout) {
    for (const char *layout : {"mini", "sectors4096", "large"}) {
        SCOPED_TRACE(layout);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        // Every layout is rewritten from the same small workbook with the same two candidates, so
        // a different result can come only from the container around the records and not from the
        // records themselves.
        const QString source = WriteRoster(program.folder, QStringLiteral("r.xls"),
                                           {QJsonArray{202300009, "张三"}, QJsonArray{"202300010", "李四"}});
        const QString path =
            RewriteWorkbook(program.folder, source, QStringLiteral("layout.xls"), QString::fromUtf8(layout));
        int count = 0;
        QString error;
        EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
        EXPECT_EQ(count, 2);
        EXPECT_EQ(Roster(program.database), Pairs({{"202300009", "张三"}, {"202300010", "李四"}}));
    }
}

TEST(RosterImport, ARowTheDatabaseRefusesRollsBackTheWholeImport) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    FillPrevious(program.database);
    // The delete and the first insert have run when the second insert fails.
    Exec(program.database,
         QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON XMK WHEN NEW.考号 = '202300010' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    // The trigger lets 202300009 through and stops 202300010. If the import did not undo its work,
    // the roster would be left with the first new candidate in place of the previous two.
    const QString path = WriteRoster(program.folder, QStringLiteral("r.xls"),
                                     {QJsonArray{"202300009", "张三"}, QJsonArray{"202300010", "李四"}});
    ImportFromMenu(dialogs, program.database, path);

    EXPECT_EQ(Roster(program.database), kPrevious);
    // Two questions and the failure. The size is asserted before last() is used, because calling
    // it on an empty list is not allowed.
    ASSERT_EQ(dialogs.shown().size(), 3);
    const QString message = dialogs.shown().last().text;
    // The refused candidate is the second below the header, hence row 3. Only the start of the
    // text and the trigger's own words are compared, which leaves the wording that the database
    // layer puts around them open.
    EXPECT_TRUE(message.startsWith(QStringLiteral("结构表不能正确导入！\r\n第 3 行不能写入名单。\r\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("refused by test"))) << message.toStdString();
    EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false}));
}

TEST(RosterImport, CancellingAnyOfTheThreeStepsChangesNothing) {
    struct Case {
        const char *where;
        QList<bool> answers;
        bool choosesFile;
        int questions;
    };
    // `questions` counts confirmation boxes only. The file dialog is not among the shown boxes, so
    // cancelling it still leaves a count of 1.
    const QList<Case> cases = {
        {"first question", {false}, false, 1},
        {"file dialog", {true}, false, 1},
        {"second question", {true, false}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        const QString path =
            WriteRoster(program.folder, QStringLiteral("r.xls"), {QJsonArray{"202300009", "张三"}});
        for (const bool answer : c.answers)
            dialogs.answerConfirm(answer);
        // After a "no" to the first question the file dialog must not open, so no file is queued
        // for it. An empty path stands for a file dialog that was closed without a choice.
        if (c.answers.first())
            dialogs.answerFile(c.choosesFile ? path : QString());
        RunRosterImport(program.database, dialogs, RosterSource(), nullptr);

        EXPECT_EQ(dialogs.shown().size(), c.questions);
        EXPECT_EQ(Roster(program.database), kPrevious);
        EXPECT_TRUE(dialogs.busyChanges().isEmpty());
    }
}

TEST(RosterImport, TheWindowsMenuItemRunsTheImport) {
    RecordingDialogs dialogs;
    ProgramFolder folder;
    ProgramDatabase database(folder.path());
    // The window and the import calls must share one database and one set of dialogs. Otherwise
    // the boxes raised by the menu item would not be recorded in the object that is checked below.
    MainWindow window(database, dialogs);
    StartProgramDatabase(database, dialogs);
    const QString path = WriteRoster(folder, QStringLiteral("r.xls"), {QJsonArray{202300009, "张三"}});
    ImportFromMenu(dialogs, database, path);
    // The boxes of the import above are dropped here, so that the comparison below sees only what
    // the menu item itself shows.
    dialogs.clear();

    // Answering "no" to the first question is enough: its box proves that the menu item reaches
    // the import, and the roster stored above has to stay.
    dialogs.answerConfirm(false);
    // The action is looked up by its object name, so renaming it in the window breaks this test.
    // The null check comes first because trigger() is called through the pointer.
    QAction *n2 = window.findChild<QAction *>(QStringLiteral("rosterAction"));
    ASSERT_NE(n2, nullptr);
    n2->trigger();
    EXPECT_TRUE(SameShown(dialogs.shown(), {Question(kRosterFormatQuestion)}));
    EXPECT_EQ(Roster(database), Pairs({{"202300009", "张三"}}));
}

TEST(RosterImport, TheSampleRosterNamesMostCandidatesOfTheSampleExam) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    int count = 0;
    QString error;
    ASSERT_TRUE(
        ImportRosterFile(program.database, SourceFile(QStringLiteral("examples/Roster.xls")), &count, &error))
        << error.toStdString();
    // The sample exam has 120 candidates, and the bounds admit 101 to 119 of them: most have a
    // name in the roster, but at least one is meant to have none.
    EXPECT_GT(count, 100);
    EXPECT_LT(count, 120);
    // Every exam number, typed as a number or as text, reads as one of the card files' numbers.
    QStringList cardNumbers;
    for (int n = 202300001; n <= 202300120; ++n)
        cardNumbers.append(QString::number(n));
    const QList<QVariantList> rows = Roster(program.database);
    // The count that the import reports has to equal the number of rows really stored, so neither
    // can be wrong alone.
    EXPECT_EQ(rows.size(), count);
    for (const QVariantList &row : rows) {
        EXPECT_TRUE(cardNumbers.contains(row.at(0).toString())) << row.at(0).toString().toStdString();
        EXPECT_FALSE(row.at(1).toString().isEmpty());
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(RosterCommand, ImportsLikeTheMenuAndAnswersOnTheTerminal) {
    ProgramFolder folder;
    // The returned path is not kept, because the first command below names this workbook by its
    // bare file name from inside the folder.
    WriteRoster(folder, QStringLiteral("first.xls"),
                {QJsonArray{202300009, "张三"}, QJsonArray{" 202300010", "李四 "}});
    const QString second =
        WriteRoster(folder, QStringLiteral("second.xls"), {QJsonArray{"202300011", "王五"}});
    // Two sheets and none called Sheet1. With just one sheet the import would take it whatever its
    // name, and the failure this file is meant for would not occur.
    const QString noSheet1 =
        WriteWorkbook(folder, QStringLiteral("other.xls"),
                      {Sheet(QStringLiteral("Sheet2"), {kHeader, QJsonArray{"1", "x"}}),
                       Sheet(QStringLiteral("Sheet3"), {kHeader, QJsonArray{"2", "y"}})});
    const QList<QVariantList> first = Pairs({{"202300009", "张三"}, {"202300010", "李四"}});
    // Each call opens the folder's database anew and closes it on return. It therefore sees what
    // the separate program process has stored, and holds no connection open while the next command
    // runs.
    auto roster = [&] {
        ProgramDatabase database(folder.path());
        QString error;
        EXPECT_TRUE(database.startUp(&error)) << error.toStdString();
        return Roster(database);
    };
    // `input` is what the user types on the terminal, one line for each question. With --yes it
    // can stay empty, as nothing is asked.
    auto run = [&](const QString &file, const QStringList &more, const QByteArray &input = QByteArray()) {
        return RunQuillmark(QStringList({QStringLiteral("roster"), QStringLiteral("--folder"), folder.path(),
                                         QStringLiteral("--import"), file}) +
                                more,
                            QString(), input);
    };

    // --yes answers both questions; without --folder the workbook and the program folder are the
    // current folder's.
    const ProgramRun yes = RunQuillmark({QStringLiteral("roster"), QStringLiteral("--import"),
                                         QStringLiteral("first.xls"), QStringLiteral("--yes")},
                                        folder.path());
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    // The output is compared as a whole, so standard output holds the result line and nothing
    // else, which a script calling the command can rely on.
    EXPECT_EQ(yes.out, QStringLiteral("数据导入成功！ 共导入记录数：2\n"));
    EXPECT_EQ(roster(), first);

    // Without --yes both questions are asked on the terminal; "n" to the second one changes nothing.
    const ProgramRun refused = run(second, {}, "y\nn\n");
    // Declining counts as failure for the caller, so the status is not zero. The questions go to
    // standard error, which keeps standard output empty when nothing was imported.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(kRosterFormatQuestion)) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(kRosterReplaceQuestion)) << refused.err.toStdString();
    EXPECT_EQ(roster(), first);

    // Only the second answer differs from the run before. The roster then holds the single
    // candidate of second.xls, so the two stored earlier were replaced and not added to.
    const ProgramRun accepted = run(second, {}, "y\ny\n");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    EXPECT_EQ(accepted.out, QStringLiteral("数据导入成功！ 共导入记录数：1\n"));
    EXPECT_EQ(roster(), Pairs({{"202300011", "王五"}}));

    // A failure goes to stderr with a non-zero status.
    const ProgramRun failed = run(noSheet1, {QStringLiteral("--yes")});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    // --yes answers the two questions but does not choose a sheet, so the command stops here
    // instead of taking Sheet2 as a guess.
    EXPECT_TRUE(failed.err.contains(QStringLiteral("没有名为 Sheet1 的工作表"))) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(kRosterNoSheet)) << failed.err.toStdString();
    EXPECT_EQ(roster(), Pairs({{"202300011", "王五"}}));

    const ProgramRun usage =
        RunQuillmark({QStringLiteral("roster"), QStringLiteral("--folder"), folder.path()});
    // A command line without --import is a usage error and has its own status 2; for imports that
    // fail, the tests require only a status other than zero.
    EXPECT_EQ(usage.exitCode, 2);
}

namespace {

// Reads the classes in the order of their rowid. Candidates without a class do not appear, so the
// result can be shorter than the roster.
QList<QVariantList> Classes(ProgramDatabase &database) {
    return QueryRows(database, QStringLiteral("SELECT 考号, 班级 FROM XMBJ ORDER BY rowid"));
}

// A notes sheet and the roster, neither named Sheet1.
QJsonArray TwoSheets() {
    // The roster has to stay the second element, because the test of the window's question also
    // writes it alone by taking TwoSheets().at(1). One exam number is a number cell and the other
    // a text cell, so both kinds are read from a chosen sheet.
    return {
        Sheet(QStringLiteral("说明"), {QJsonArray{"名单在第二张表"}}),
        Sheet(QStringLiteral("名单"), {kHeader, QJsonArray{202300021, "甲"}, QJsonArray{"202300022", "乙"}})};
}

// What an import of the second sheet of TwoSheets must store; the two have to be changed together.
const QList<QVariantList> kTwoSheetsRoster = Pairs({{"202300021", "甲"}, {"202300022", "乙"}});

} // namespace

// The same sheet written by each format's own writer arrives as the same rows: numbers as the digits
// typed, text trimmed, commas, quotes and line breaks kept, the class column read.
TEST(RosterImport, TheSameRowsArriveFromEveryFormat) {
    // Five rows stand below the header and four are imported: 无考号 has no exam number and is passed
    // over together with its class. The third has a line break in the name, which in a CSV file
    // puts one record on two lines.
    const QJsonArray rows{
        QJsonArray{"考号", "姓名", "班级"},
        QJsonArray{202300001, "张, \"三\"", "高一(1)班"},
        QJsonArray{" 202300002 ", "O'Brien, \"Bob\"", 2},
        QJsonArray{12345678901.0, "王\n五", QJsonValue()},
        QJsonArray{"", "无考号", "1班"},
        QJsonArray{"202300004", "李四", "高一(2)班"},
    };
    const QList<QVariantList> names = {
        {QStringLiteral("202300001"), QStringLiteral("张, \"三\"")},
        {QStringLiteral("202300002"), QStringLiteral("O'Brien, \"Bob\"")},
        {QStringLiteral("12345678901"), QStringLiteral("王\n五")},
        {QStringLiteral("202300004"), QStringLiteral("李四")},
    };
    // Three classes for four candidates: 12345678901 has an empty class cell and gets no row. The
    // class typed as the number 2 has to arrive as the text "2" from every format.
    const QList<QVariantList> classes =
        Pairs({{"202300001", "高一(1)班"}, {"202300002", "2"}, {"202300004", "高一(2)班"}});
    const QJsonObject notes = Sheet(QStringLiteral("说明"), {QJsonArray{"名单在 Sheet1 中"}});
    // R.XLSX has its suffix in capitals and just one sheet, named in small letters. The CSV case
    // has no sheet of notes, because such a file holds a single table.
    const struct {
        const char *file;
        QJsonArray sheets;
    } cases[] = {
        {"r.xls", {notes, Sheet(QStringLiteral("Sheet1"), rows)}},
        {"r.xlsx", {notes, Sheet(QStringLiteral("Sheet1"), rows)}},
        {"R.XLSX", {Sheet(QStringLiteral("sheet1"), rows)}},
        {"r.ods", {notes, Sheet(QStringLiteral("Sheet1"), rows)}},
        {"r.csv", {Sheet(QStringLiteral("Sheet1"), rows)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        const QString path = WriteBook(program.folder, QString::fromUtf8(c.file), c.sheets);
        ImportFromMenu(dialogs, program.database, path);
        // The last text is the success box with its count, so a refusal or a missing row shows
        // here before the rows themselves are compared.
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("数据导入成功！ 共导入记录数：4"));
        EXPECT_EQ(Roster(program.database), names);
        EXPECT_EQ(Classes(program.database), classes);
    }
}

// A CSV file is UTF-8 with or without its byte order mark, or GBK, separated by commas or tabs.
TEST(RosterImport, CsvIsReadInEitherEncodingWithEitherSeparator) {
    // The second name contains a comma. Between commas it has to be quoted, while between tabs it
    // can stand bare, so a reader that took every comma for a separator would split the name in
    // two.
    const QJsonArray sheets{
        Sheet(QStringLiteral("Sheet1"), {QJsonArray{"考号", "姓名"}, QJsonArray{"202300001", "张三"},
                                         QJsonArray{"202300002", "欧阳, 明"}})};
    const QList<QVariantList> expected = Pairs({{"202300001", "张三"}, {"202300002", "欧阳, 明"}});
    // The first string is the encoding and the second the separator. Both are passed on as
    // arguments of write_book.py, where the tab is given as the word "tab".
    const QStringList formats[] = {
        {QStringLiteral("utf-8-sig"), QStringLiteral(",")},
        {QStringLiteral("utf-8"), QStringLiteral("tab")},
        {QStringLiteral("gbk"), QStringLiteral(",")},
        {QStringLiteral("gbk"), QStringLiteral("tab")},
        {QStringLiteral("utf-8-sig"), QStringLiteral("tab")},
    };
    for (const QStringList &format : formats) {
        SCOPED_TRACE(format.join(u' ').toStdString());
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        int count = 0;
        QString error;
        const QString path = WriteBook(program.folder, QStringLiteral("名单.csv"), sheets, format);
        EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
        EXPECT_EQ(Roster(program.database), expected);
    }
}

// With several sheets and none named Sheet1 the window asks for the sheet; one sheet of any name is the
// roster without a question.
TEST(RosterImport, TheWindowAsksForTheSheetWhenNoneIsSheet1) {
    // CSV is left out because it holds one table, so there is never a sheet to choose.
    for (const char *suffix : {"xls", "xlsx", "ods"}) {
        SCOPED_TRACE(suffix);
        // An empty answer stands for closing the list without choosing a sheet; the other answer
        // names the second sheet, so simply taking the first would be noticed.
        for (const QString &answer : {QStringLiteral("名单"), QString()}) {
            RecordingDialogs dialogs;
            StartedProgram program{dialogs};
            FillPrevious(program.database);
            const QString path =
                WriteBook(program.folder, QStringLiteral("book.") + QString::fromUtf8(suffix), TwoSheets());
            dialogs.answerItem(answer);
            ImportFromMenu(dialogs, program.database, path);
            // A request is recorded as its title, its question and the sheet names joined by "|".
            // The names are offered in the order of the workbook, and the sheet of notes is among
            // them.
            EXPECT_EQ(dialogs.itemRequests(), QStringList({kRosterSheetTitle, RosterSheetQuestion(path),
                                                           QStringLiteral("说明|名单")}));
            if (answer.isEmpty()) {
                // Both questions have been shown although no sheet was chosen, so the sheet is
                // asked for last. Leaving that list ends the import without a further box and
                // without touching the roster.
                EXPECT_TRUE(SameShown(dialogs.shown(),
                                      {Question(kRosterFormatQuestion), Question(kRosterReplaceQuestion)}));
                EXPECT_EQ(Roster(program.database), kPrevious);
            } else {
                EXPECT_EQ(dialogs.texts().last(), QStringLiteral("数据导入成功！ 共导入记录数：2"));
                EXPECT_EQ(Roster(program.database), kTwoSheetsRoster);
            }
        }

        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        // The same roster sheet, still called 名单, now alone in its workbook. No answer about a
        // sheet is queued, and none may be asked for.
        const QString path = WriteBook(program.folder, QStringLiteral("one.") + QString::fromUtf8(suffix),
                                       {TwoSheets().at(1)});
        ImportFromMenu(dialogs, program.database, path);
        EXPECT_TRUE(dialogs.itemRequests().isEmpty());
        EXPECT_EQ(Roster(program.database), kTwoSheetsRoster);
    }
}

// The command line asks no question about the sheet: it takes --sheet, and without it refuses, naming
// the sheets it found.
TEST(RosterCommand, TheSheetOptionNamesTheSheet) {
    for (const char *suffix : {"xls", "xlsx", "ods"}) {
        SCOPED_TRACE(suffix);
        ProgramFolder folder;
        const QString path =
            WriteBook(folder, QStringLiteral("book.") + QString::fromUtf8(suffix), TwoSheets());
        // Every run passes --yes, so nothing is left to ask, and the runs differ only in the sheet
        // option.
        const auto run = [&](const QStringList &more) {
            return RunQuillmark(QStringList{QStringLiteral("roster"), QStringLiteral("--folder"),
                                            folder.path(), QStringLiteral("--import"), path,
                                            QStringLiteral("--yes")} +
                                more);
        };
        const auto roster = [&] {
            ProgramDatabase database(folder.path());
            QString error;
            EXPECT_TRUE(database.startUp(&error)) << error.toStdString();
            return Roster(database);
        };

        const ProgramRun unnamed = run({});
        EXPECT_NE(unnamed.exitCode, 0);
        // The refusal first names the Sheet1 it looked for, then lists the sheets that the
        // workbook has. Together with the mention of --sheet checked next, this tells the user how
        // to repeat the command.
        EXPECT_TRUE(unnamed.err.contains(MissingSheetText(path, QStringLiteral("Sheet1")) +
                                         QStringLiteral("\n工作簿中的工作表：说明、名单。")))
            << unnamed.err.toStdString();
        EXPECT_TRUE(unnamed.err.contains(QStringLiteral("--sheet"))) << unnamed.err.toStdString();
        // The folder is new and has had no import yet, so an empty roster shows that nothing was
        // stored from either sheet.
        EXPECT_TRUE(roster().isEmpty());

        // A sheet named by the user is taken literally: if it does not exist, the command refuses
        // and does not fall back to another one.
        const ProgramRun wrong = run({QStringLiteral("--sheet"), QStringLiteral("成绩")});
        EXPECT_NE(wrong.exitCode, 0);
        EXPECT_TRUE(wrong.err.contains(MissingSheetText(path, QStringLiteral("成绩"))))
            << wrong.err.toStdString();
        EXPECT_TRUE(roster().isEmpty());

        const ProgramRun named = run({QStringLiteral("--sheet"), QStringLiteral("名单")});
        EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
        EXPECT_EQ(named.out, QStringLiteral("数据导入成功！ 共导入记录数：2\n"));
        EXPECT_EQ(roster(), kTwoSheetsRoster);
    }
}

// A damaged package is refused naming the file and its broken part, and nothing is imported: the file's
// structure when it is opened, the roster's sheet when it is read.
TEST(RosterImport, ADamagedXlsxOrOdsKeepsTheRoster) {
    // An .xlsx keeps each sheet in a part of its own, so a broken sheet1.xml is met only when the
    // roster is read. The content.xml of an .ods holds all its sheets together, so damage there is
    // already found on opening.
    const struct {
        const char *source;
        QStringList damage;
        const char *named; // what the message names besides the file
        bool atOpen;
    } cases[] = {
        {"r.xlsx", {QStringLiteral("cut-file")}, "", true},
        {"r.xlsx", {QStringLiteral("cut-part"), QStringLiteral("xl/workbook.xml")}, "xl/workbook.xml", true},
        {"r.xlsx",
         {QStringLiteral("cut-part"), QStringLiteral("xl/worksheets/sheet1.xml")},
         "xl/worksheets/sheet1.xml",
         false},
        {"r.ods", {QStringLiteral("cut-file")}, "", true},
        {"r.ods", {QStringLiteral("cut-part"), QStringLiteral("content.xml")}, "content.xml", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.damage.join(u' ').toStdString());
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        QJsonArray rows{kHeader};
        for (int n = 1; n <= 200; ++n)
            rows.append(QJsonArray{202300000 + n, QStringLiteral("学生%1").arg(n)});
        const QString source =
            WriteBook(program.folder, QString::fromUtf8(c.source), {Sheet(QStringLiteral("Sheet1"), rows)});
        // The damaged copy keeps the suffix of its source, because the suffix decides which reader
        // gets the file. With another one the type check would refuse it and the damage would
        // never be reached.
        const QString path = program.folder.file(QStringLiteral("damaged.") + QFileInfo(source).suffix());
        RunFixtureScript(QStringLiteral("damage_zip.py"), QStringList{source, path} + c.damage);
        dialogs.answerConfirm(true);
        dialogs.answerFile(path);
        // The second answer is queued only where the file opens and the damage shows later, in the
        // sheet.
        if (!c.atOpen)
            dialogs.answerConfirm(true);
        RunRosterImport(program.database, dialogs, RosterSource(), nullptr);

        // The first question and the refusal make two boxes; the replace question makes a third
        // when the file could be opened.
        ASSERT_EQ(dialogs.shown().size(), c.atOpen ? 2 : 3);
        const Shown &refusal = dialogs.shown().last();
        const QString damaged = QStringLiteral("工作簿 %1 已损坏：%2").arg(path, QString::fromUtf8(c.named));
        EXPECT_EQ(refusal.icon, c.atOpen ? MessageIcon::Error : MessageIcon::Information);
        // Only the beginning is compared: the path, the word for damage and the broken part. Where
        // no part is given, as with a file cut short, the text after the colon is left open.
        EXPECT_TRUE(refusal.text.startsWith(
            c.atOpen ? damaged : kRosterBadStructure + QStringLiteral("\r\n") + damaged))
            << refusal.text.toStdString();
        EXPECT_EQ(Roster(program.database), kPrevious);
    }
}

// A header row naming 考号 and 姓名 says where they are, in any order and among other columns, with the
// class under 班级 or without one; a header naming neither keeps the usual places (考号, 姓名, and 班级
// third). Each format reads the same.
TEST(RosterImport, TheHeaderSaysWhichColumnIsWhich) {
    const struct {
        const char *what;
        QStringList header;
        // Runs parallel to `header`: entry i says what goes into column i. A column marked "note"
        // is filled with the same remark in every row, which must not turn up in the roster.
        QStringList fields; // what each column holds below it: exam, name, class, or a note
    } cases[] = {
        {"swapped", {QStringLiteral("姓名"), QStringLiteral("考号")}, {"name", "exam"}},
        {"class first",
         {QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("考号")},
         {"class", "name", "exam"}},
        {"among notes",
         {QStringLiteral("备注"), QStringLiteral("考号"), QStringLiteral("电话"), QStringLiteral(" 姓名 "),
          QStringLiteral("班级")},
         {"note", "exam", "note", "name", "class"}},
        {"no names",
         {QStringLiteral("编号"), QStringLiteral("名字"), QStringLiteral("班级")},
         {"exam", "name", "class"}},
    };
    // One exam number is a number and the other a text, so finding a column by its header is tried
    // with both kinds of cell.
    const QJsonValue candidates[2][3] = {{202300001, "张三", "1班"}, {"202300002", "李四", "2班"}};
    for (const auto &c : cases) {
        QJsonArray rows{QJsonArray::fromStringList(c.header)};
        for (const auto &candidate : candidates) {
            QJsonArray row;
            // Lays out one candidate in the order of the header. In "among notes" the first row
            // becomes 备注, 202300001, 备注, 张三, 1班, so reading by position would take 备注 for the exam
            // number.
            for (const QString &field : c.fields)
                row.append(field == u"exam"    ? candidate[0]
                           : field == u"name"  ? candidate[1]
                           : field == u"class" ? candidate[2]
                                               : QJsonValue(QStringLiteral("备注")));
            rows.append(row);
        }
        // Only the "swapped" header has no class column. There the class table must be empty, and
        // in the other cases it must hold both classes.
        const bool classes = c.fields.contains(QStringLiteral("class"));
        for (const char *suffix : {"xls", "xlsx", "ods", "csv"}) {
            SCOPED_TRACE(std::string(c.what) + " in ." + suffix);
            RecordingDialogs dialogs;
            StartedProgram program{dialogs};
            const QString path = WriteBook(program.folder, QStringLiteral("r.") + QString::fromUtf8(suffix),
                                           {Sheet(QStringLiteral("Sheet1"), rows)});
            int count = 0;
            QString error;
            EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
            EXPECT_EQ(Roster(program.database), Pairs({{"202300001", "张三"}, {"202300002", "李四"}}));
            EXPECT_EQ(Classes(program.database),
                      classes ? Pairs({{"202300001", "1班"}, {"202300002", "2班"}}) : QList<QVariantList>());
        }
    }
}

// A header naming only one of 考号 and 姓名, or one of them twice, cannot say which column is which: it
// is refused, and the roster stays.
TEST(RosterImport, AHeaderNamingOnlyOneColumnOrOneTwiceIsRefused) {
    // The first place takes the column that the header does name and the second the one it lacks,
    // so both halves of the fault share one text.
    const QString half = QStringLiteral("工作表 Sheet1 的表头有“%1”，没有“%2”：表头要么写出 考号 和 姓名 两列"
                                        "（顺序不限），要么两个都不写（那时第一列是考号，第二列是姓名）。");
    const struct {
        QJsonArray header;
        QString message;
    } cases[] = {
        {{"考号", "名字"}, half.arg(QStringLiteral("考号"), QStringLiteral("姓名"))},
        {{"学号", "姓名", "班级"}, half.arg(QStringLiteral("姓名"), QStringLiteral("考号"))},
        {{"考号", "姓名", "考号"},
         QStringLiteral("工作表 Sheet1 的表头有两列“考号”（第 A 列和第 C 列），不知道该读哪一列。")},
    };
    for (const auto &c : cases) {
        for (const char *suffix : {"xlsx", "csv"}) {
            SCOPED_TRACE(QJsonDocument(c.header).toJson().toStdString() + suffix);
            RecordingDialogs dialogs;
            StartedProgram program{dialogs};
            FillPrevious(program.database);
            // The third cell looks like another exam number. Under the header that names 考号 twice,
            // each of the two columns could supply a valid one, which is why the import refuses
            // instead of choosing.
            const QString path = WriteBook(
                program.folder, QStringLiteral("r.") + QString::fromUtf8(suffix),
                {Sheet(QStringLiteral("Sheet1"), {c.header, QJsonArray{"202300009", "张三", "202300010"}})});
            int count = 0;
            QString error;
            EXPECT_FALSE(ImportRosterFile(program.database, path, &count, &error));
            // A CSV file's one table is named after the file.
            const QString sheet = path.endsWith(u".csv") ? QStringLiteral("r") : QStringLiteral("Sheet1");
            // The expected texts are written for Sheet1. For r.csv the table is called r, so "工作表
            // Sheet1" becomes "工作表 r" before the comparison.
            EXPECT_EQ(error, QString(c.message).replace(QStringLiteral("Sheet1"), sheet));
            EXPECT_EQ(Roster(program.database), kPrevious);
        }
    }
}

namespace {

// The encoder writes no byte order mark unless it is told to. Callers put the mark in front
// themselves, or leave it out to test a file without one.
QByteArray Utf16(const QString &text, QStringEncoder::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

// Text a spreadsheet exports as "Unicode text" (UTF-16 with its byte order mark, tab separated) is read, in
// either byte order and with either separator. Bytes that are no text in the file's encoding are refused
// before anything is imported, naming the line: a UTF-8 line among GBK ones or the other way round (which
// would import as 寮犱笁), a NUL byte (UTF-16 without its mark is full of them), a broken character.
TEST(RosterImport, CsvTextIsReadInItsEncodingOrRefusedNamingTheLine) {
    const QString commas = QStringLiteral("考号,姓名\r\n202300001,张三\r\n202300002,欧阳明\r\n");
    QString tabs = commas;
    // Both texts have the same rows and differ in the separator alone. No value contains a comma,
    // so the replacement touches separators only.
    tabs.replace(QLatin1Char(','), QLatin1Char('\t'));
    const QList<QVariantList> expected = Pairs({{"202300001", "张三"}, {"202300002", "欧阳明"}});
    // The mark FF FE announces little-endian text and FE FF big-endian text, so each mark has to
    // go with the matching encoder.
    const QByteArray readable[] = {
        "\xFF\xFE" + Utf16(tabs, QStringEncoder::Utf16LE),
        "\xFF\xFE" + Utf16(commas, QStringEncoder::Utf16LE),
        "\xFE\xFF" + Utf16(tabs, QStringEncoder::Utf16BE),
    };
    for (const QByteArray &bytes : readable) {
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        program.folder.write(QStringLiteral("名单.csv"), bytes);
        int count = 0;
        QString error;
        EXPECT_TRUE(ImportRosterFile(program.database, program.folder.file(QStringLiteral("名单.csv")),
                                     &count, &error))
            << error.toStdString();
        EXPECT_EQ(Roster(program.database), expected);
    }
    // Python's csv module as a spreadsheet writes it.
    {
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        // Python's utf-16 codec writes the byte order mark by itself, so none is added here,
        // unlike for the byte strings above.
        const QString path =
            WriteBook(program.folder, QStringLiteral("unicode.csv"),
                      {Sheet(QStringLiteral("Sheet1"),
                             {kHeader, QJsonArray{"202300001", "张三"}, QJsonArray{"202300002", "欧阳明"}})},
                      {QStringLiteral("utf-16"), QStringLiteral("tab")});
        int count = 0;
        QString error;
        EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
        EXPECT_EQ(Roster(program.database), expected);
    }

    const QString header = QStringLiteral("考号,姓名\r\n");
    const QString first = QStringLiteral("202300001,张三\r\n");
    const QString second = QStringLiteral("202300002,欧阳明\r\n");
    const QString mixed = QStringLiteral("是 UTF-8 文字，而第 %1 行不是；一个文件只能用一种编码，"
                                         "请用电子表格程序把它重新存为 CSV 后再导入");
    // Also the answer to UTF-16 without its mark: there every digit and comma brings a zero byte
    // with it, so the first line already contains one.
    const QString nul = QStringLiteral("含有 0 字节，不是文本；UTF-16 文字的文件开头应有字节顺序标记");
    const struct {
        const char *what;
        // Literals with a zero byte are given their length, 11 and 2, because a QByteArray made
        // from a plain C string would end at that byte. The pair 00 D8 is the little-endian form
        // of U+D800, which is invalid with a comma after it.
        QByteArray bytes;
        int line;
        QString fault;
    } refused[] = {
        {"UTF-8, then GBK", (header + first).toUtf8() + EncodeGbk(second), 1, mixed.arg(3)},
        {"GBK, then UTF-8", EncodeGbk(header + first) + second.toUtf8(), 3, mixed.arg(1)},
        {"marked UTF-8 with a GBK line", "\xEF\xBB\xBF" + (header + first).toUtf8() + EncodeGbk(second), 3,
         QStringLiteral("不是有效的 UTF-8 文字，而文件开头标明它是 UTF-8")},
        {"a NUL byte", header.toUtf8() + QByteArray("202300001\0,", 11) + QStringLiteral("张三\r\n").toUtf8(),
         2, nul},
        {"UTF-16 without its mark", Utf16(header + first, QStringEncoder::Utf16LE), 1, nul},
        {"a broken GBK character", EncodeGbk(header + first) + "202300002,\x81\r\n", 3,
         QStringLiteral("既不是有效的 UTF-8 文字，也不是有效的 GBK 文字")},
        {"a lone surrogate",
         "\xFF\xFE" + Utf16(header, QStringEncoder::Utf16LE) + QByteArray("\x00\xD8", 2) +
             Utf16(QStringLiteral(",张三\r\n"), QStringEncoder::Utf16LE),
         2, QStringLiteral("不是有效的 UTF-16 文字")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        RecordingDialogs dialogs;
        StartedProgram program{dialogs};
        FillPrevious(program.database);
        program.folder.write(QStringLiteral("名单.csv"), c.bytes);
        const QString path = program.folder.file(QStringLiteral("名单.csv"));
        // One confirmation and the file are enough, since the text is decoded when the file is
        // opened. Nothing may be asked about replacing a roster that cannot be read.
        dialogs.answerConfirm(true);
        dialogs.answerFile(path);
        RunRosterImport(program.database, dialogs, RosterSource(), nullptr);
        EXPECT_TRUE(SameShown(
            dialogs.shown(),
            {Question(kRosterFormatQuestion),
             Error(QStringLiteral("CSV 文件 %1 第 %2 行：%3。").arg(path).arg(c.line).arg(c.fault))}));
        EXPECT_EQ(Roster(program.database), kPrevious);
    }
}

// Only the beginning of a cell can matter to a roster, so a cell of any length costs little: one longer
// than its column is refused naming its row, quoted in part; spaces after a value never count, however
// many.
TEST(RosterImport, ACellLongerThanItsColumnIsRefusedNamingItsRow) {
    // Two names around the same 1000 spaces. In the first they only trail and are trimmed away,
    // leaving two characters; in the second they lie inside, so the name counts 1002 characters
    // and is too long.
    const QString spaced = QStringLiteral("张三") + QString(1000, QLatin1Char(' '));
    const QString cut = QStringLiteral("张") + QString(1000, QLatin1Char(' ')) + QStringLiteral("三");
    const QString longName = QString(100000, QChar(0x674E));
    for (const char *suffix : {"xlsx", "ods", "csv"}) {
        SCOPED_TRACE(suffix);
        // Each call uses its own program and checks the roster for either outcome: both new
        // candidates after success, the previous two after a refusal. The caller then only has to
        // check the result and the message.
        const auto import = [&](const QString &name, QString *error) {
            RecordingDialogs dialogs;
            StartedProgram program{dialogs};
            FillPrevious(program.database);
            const QString path =
                WriteBook(program.folder, QStringLiteral("r.") + QString::fromUtf8(suffix),
                          {Sheet(QStringLiteral("Sheet1"),
                                 {kHeader, QJsonArray{"202300009", "李四"}, QJsonArray{"202300010", name}})});
            int count = 0;
            const bool imported = ImportRosterFile(program.database, path, &count, error);
            EXPECT_EQ(Roster(program.database),
                      imported ? Pairs({{"202300009", "李四"}, {"202300010", "张三"}}) : kPrevious);
            return imported;
        };
        QString error;
        EXPECT_TRUE(import(spaced, &error)) << error.toStdString();
        EXPECT_FALSE(import(cut, &error));
        // The quotation ends after 张: the spaces that follow it are left out, and the dots show
        // that the cell goes on.
        EXPECT_EQ(error, QStringLiteral("第 3 行的姓名“张…”超过 20 个字符。"));
        EXPECT_FALSE(import(longName, &error));
        // Of the 100000 characters only the first 50 are quoted before the dots, so the message
        // stays short enough to read however long the cell is.
        EXPECT_EQ(error,
                  QStringLiteral("第 3 行的姓名“%1…”超过 20 个字符。").arg(QString(50, QChar(0x674E))));
    }
}

// The text of a cell is read without recursion, however deeply a file nests its spans.
TEST(RosterImport, ANameInsideManySpansIsRead) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    const QString path = program.folder.file(QStringLiteral("spans.ods"));
    // This script takes the path to write as its first argument. A single candidate is enough: the
    // name has to come out whole from inside the spans, with nothing of them left in it.
    RunFixtureScript(QStringLiteral("write_hostile_roster.py"),
                     {path, QStringLiteral("ods-nested"), QStringLiteral("900")});
    int count = 0;
    QString error;
    EXPECT_TRUE(ImportRosterFile(program.database, path, &count, &error)) << error.toStdString();
    EXPECT_EQ(Roster(program.database), Pairs({{"202300001", "张三"}}));
}
