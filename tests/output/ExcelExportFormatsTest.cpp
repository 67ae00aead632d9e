// The export as .xlsx and .csv, read back by independent readers (openpyxl, Python's csv module).
#include "output/ExcelExport.h"

#include "app/ExcelExportFlow.h"
#include "app/StatisticsRun.h"
#include "settings/GroupChanges.h"

#include "Database.h"
#include "FileSizeLimit.h"
#include "RecordingDialogs.h"
#include "ScoredRun.h"
#include "RunProgram.h"
#include "xls/XlsReaders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QProcess>

namespace {

QVariant Text(const char *text) {
    return QString::fromUtf8(text);
}

// A key of `questions` single-choice questions of one mark each, answer A, the same on papers A and B.
QByteArray WideKey(int questions) {
    const QByteArray prefix(14, '-');
    QByteArray scores = QByteArray("0,").repeated(14) + QByteArray("1,").repeated(questions);
    scores.chop(1);
    QByteArray partial = QByteArray("0,").repeated(14 + questions);
    partial.chop(1);
    const QByteArray paper = prefix + QByteArray(questions, 'A') + "\r\n" + prefix +
                             QByteArray(questions, 'S') + "\r\n" + scores + "\r\n" + partial + "\r\n";
    return paper + paper + (prefix + "\r\n").repeated(8);
}

// `count` cards numbered from 100000000, answering A and B in turn.
QByteArray Cards(int count, int questions) {
    QByteArray cards;
    for (int i = 0; i < count; ++i) {
        QByteArray answers(questions, 'A');
        for (int q = i % 2; q < questions; q += 2)
            answers[q] = 'B';
        cards += "A" + QByteArray::number(100000000 + i) + "----" + answers + "\r\n";
    }
    return cards;
}

// Cards whose answers vary from card to card and question to question, as real ones do: their sheet
// compresses far less than a pattern would.
QByteArray VariedCards(int count, int questions) {
    QByteArray cards;
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        QByteArray answers(questions, 'A');
        for (int q = 0; q < questions; ++q) {
            state = state * 1103515245u + 12345u;
            answers[q] = char('A' + (state >> 16) % 5);
        }
        cards += "A" + QByteArray::number(100000000 + i) + "----" + answers + "\r\n";
    }
    return cards;
}

class ExportFormatsTest : public ::testing::Test {
protected:
    void score(const QByteArray &key, const QByteArray &cards) {
        program.folder.write(QStringLiteral("Exam.DA"), key);
        program.folder.write(QStringLiteral("a.Txt"), cards);
        ASSERT_TRUE(ScoreCards(program.database, QStringLiteral("Exam.DA"), {QStringLiteral("a.Txt")}));
        program.folder.makeFolder(QStringLiteral("out"));
    }

    ExportOutcome exportTo(const QString &name) {
        return RunExcelExport(program.database, dialogs, QStringLiteral("Exam.DA"), out(name), nullptr);
    }
    QString out(const QString &name) const { return program.folder.file(QStringLiteral("out/") + name); }
    QSet<QString> outFiles() const {
        const QStringList names = QDir(program.folder.file(QStringLiteral("out")))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return QSet<QString>(names.begin(), names.end());
    }

    // The score workbook's rows as the database holds them, captions first.
    CellRows scoreCells(const QStringList &groups, int questions) {
        const QStringList columns = ScoreExportColumns(groups, questions);
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(QLatin1Char('"') + column + QLatin1Char('"'));
        CellRows rows = {{}};
        for (const QString &column : columns)
            rows.first().append(column);
        for (const QVariantList &row : QueryRows(
                 program.database, QStringLiteral("select %1 from CJK order by 考号").arg(quoted.join(','))))
            rows.append(row);
        return Normalized(rows);
    }

    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
};

// Three cards of the five-question key, two groups, a named candidate, and every analysis.
class SmallExportTest : public ExportFormatsTest {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("单选"), 1, 3}, &error));
        ASSERT_TRUE(AddGroup(program.database, {QStringLiteral("多选"), 4, 5}, &error));
        score(FiveQuestionKey(), "A000000003----CAH.G\r\nA000000001----CADHW\r\nB000000002----ACHDW\r\n");
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('000000001', '李雷')"));
        RebuildAnalyses(program.database);
    }
};

struct CsvFile {
    bool byteOrderMark = false;
    int lineEnds = 0; // CRLF pairs in the file
    QList<QStringList> rows;
};

// Reads a CSV file with Python's csv module.
CsvFile ReadCsv(const QString &path) {
    static const char *const kScript =
        "import csv, io, json, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "rows = list(csv.reader(io.StringIO(data.decode('utf-8-sig'), newline='')))\n"
        "json.dump({'bom': data.startswith(b'\\xef\\xbb\\xbf'), 'crlf': data.count(b'\\r\\n'), 'rows': rows},"
        " sys.stdout)\n";
    QProcess python;
    python.start(QStringLiteral(QUILLMARK_PYTHON),
                 {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    CsvFile file;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "csv could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return file;
    }
    const QJsonObject dump = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    file.byteOrderMark = dump.value(QStringLiteral("bom")).toBool();
    file.lineEnds = dump.value(QStringLiteral("crlf")).toInt();
    for (const QJsonValue &row : dump.value(QStringLiteral("rows")).toArray()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        file.rows.append(fields);
    }
    return file;
}

// Whether a CSV field holds the stored value: texts as they are, integers in full, reals as text that
// reads back as the same double.
::testing::AssertionResult HoldsValue(const QString &field, const QVariant &value) {
    bool exact = false;
    switch (value.typeId()) {
    case QMetaType::Double:
        exact = field.toDouble() == value.toDouble();
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        exact = field == QString::number(value.toLongLong());
        break;
    default:
        exact = field == value.toString();
    }
    if (exact)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << field.toStdString() << "\" for " << value.toString().toStdString();
}

} // namespace

// Every workbook as .xlsx: the database's cells on one sheet each (exam numbers as text, numbers as
// numbers), and the same sheets, captions, fonts, widths and footers as the .xls export.
TEST_F(SmallExportTest, EveryXlsxWorkbookHoldsTheDatabaseAsTheXlsDoes) {
    program.folder.makeFolder(QStringLiteral("out/xls"));
    ASSERT_EQ(exportTo(QStringLiteral("xls/成绩表.xls")), ExportOutcome::Written);
    ASSERT_EQ(exportTo(QStringLiteral("成绩表.xlsx")), ExportOutcome::Written);
    EXPECT_EQ(outFiles(),
              QSet<QString>({QStringLiteral("xls"), QStringLiteral("成绩分析.xlsx"),
                             QStringLiteral("成绩表.xlsx"), QStringLiteral("正答率表.xlsx"),
                             QStringLiteral("错答人数表.xlsx"), QStringLiteral("试卷分析.xlsx")}));

    const ReadBook scores = ReadWithOpenpyxl(out(QStringLiteral("成绩表.xlsx")));
    ASSERT_EQ(scores.sheets.size(), 1);
    EXPECT_TRUE(SameCells(scores.sheets.first().rows,
                          scoreCells({QStringLiteral("单选"), QStringLiteral("多选")}, 5)));
    EXPECT_EQ(scores.sheets.first().rows.at(2).first(), Text("000000001"));
    const QString itemSql = QStringLiteral("select * from ZdlTmp order by 题号");
    CellRows rates = {{}};
    for (const QString &column : QueryColumns(program.database, itemSql))
        rates.first().append(column);
    rates += QueryRows(program.database, itemSql);
    EXPECT_TRUE(SameCells(ReadWithOpenpyxl(out(QStringLiteral("正答率表.xlsx"))).sheets.first().rows,
                          Normalized(rates)));

    for (const QString &name :
         {QStringLiteral("成绩表"), QStringLiteral("正答率表"), QStringLiteral("错答人数表"),
          QStringLiteral("成绩分析"), QStringLiteral("试卷分析")}) {
        SCOPED_TRACE(name.toStdString());
        const ReadBook xls = ReadWithXlrd(out(QStringLiteral("xls/") + name + QStringLiteral(".xls")));
        const ReadBook xlsx = ReadWithOpenpyxl(out(name + QStringLiteral(".xlsx")));
        ASSERT_EQ(xlsx.sheets.size(), xls.sheets.size());
        for (qsizetype i = 0; i < xls.sheets.size(); ++i) {
            const ReadSheet &want = xls.sheets.at(i);
            const ReadSheet &got = xlsx.sheets.at(i);
            EXPECT_EQ(got.name, want.name);
            EXPECT_TRUE(SameCells(got.rows, want.rows));
            EXPECT_EQ(got.boldCells, want.boldCells);
            EXPECT_EQ(got.fonts, QSet<QString>({QStringLiteral("宋体 12")}));
            EXPECT_EQ(got.footer, want.footer);
            // Excel shows the whole characters of a width; .xlsx stores the cell margin beside them.
            ASSERT_EQ(got.widths.keys(), want.widths.keys());
            for (const int column : want.widths.keys())
                EXPECT_EQ(got.widths.value(column) / 256, want.widths.value(column) / 256) << column;
        }
    }
}

// More columns than an .xls sheet has: .xlsx takes them all on one sheet, .xls is refused before any
// file is made, saying the count and the limit and suggesting .xlsx.
TEST_F(ExportFormatsTest, ThreeHundredColumnsGoToXlsxAndAreRefusedAsXls) {
    // A card line holds at most 241 answers; 55 groups make up the other columns.
    QStringList groups;
    for (int i = 1; i <= 55; ++i) {
        groups.append(QStringLiteral("组%1").arg(i));
        QString error;
        ASSERT_TRUE(AddGroup(program.database, {groups.last(), i, 241}, &error)) << error.toStdString();
    }
    score(WideKey(241), Cards(2, 241));
    ASSERT_EQ(exportTo(QStringLiteral("宽.xlsx")), ExportOutcome::Written);
    const ReadBook wide = ReadWithOpenpyxl(out(QStringLiteral("宽.xlsx")));
    ASSERT_EQ(wide.sheets.size(), 1);
    ASSERT_EQ(wide.sheets.first().rows.first().size(), 300);
    EXPECT_TRUE(SameCells(wide.sheets.first().rows, scoreCells(groups, 241)));

    program.folder.write(QStringLiteral("out/宽.xls"), "an earlier workbook");
    const QSet<QString> before = outFiles();
    dialogs.clear();
    EXPECT_EQ(exportTo(QStringLiteral("宽.xls")), ExportOutcome::Failed);
    EXPECT_EQ(
        dialogs.texts(),
        QStringList(
            {QStringLiteral("无法写出 %1：它有 300 列，而 Excel 97-2003 工作簿（.xls）一个工作表最多只能有 "
                            "256 列。请改为导出 Excel 工作簿（.xlsx），它一个工作表可以有 16384 列。")
                 .arg(QDir::toNativeSeparators(out(QStringLiteral("宽.xls"))))}));
    EXPECT_EQ(FileBytes(out(QStringLiteral("宽.xls"))), QByteArray("an earlier workbook"));
    EXPECT_EQ(outFiles(), before);
}

TEST_F(ExportFormatsTest, SeventyThousandRecordsStayOnOneXlsxSheet) {
    score(FiveQuestionKey(), Cards(70000, 5));
    ASSERT_EQ(exportTo(QStringLiteral("all.xlsx")), ExportOutcome::Written);
    // No word of further sheets.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join('\n').toStdString();
    const ReadBook book = ReadWithOpenpyxl(out(QStringLiteral("all.xlsx")));
    ASSERT_EQ(book.sheets.size(), 1);
    const CellRows &rows = book.sheets.first().rows;
    ASSERT_EQ(rows.size(), 1 + 1 + 70000);
    EXPECT_EQ(rows.first().first(), Text("考号"));
    EXPECT_EQ(rows.at(2).first(), Text("100000000"));
    EXPECT_EQ(rows.last().first(), Text("100069999"));
    // The last card (an odd one) answers B from the second question on.
    EXPECT_EQ(rows.last().mid(4), QList<QVariant>({Text("A"), Text("B"), Text("A"), Text("B"), Text("A")}));
}

// Names with commas, quotes and line breaks survive the trip through Python's csv module, as do the
// numbers; the analyses are left out of a CSV export, and it says so.
TEST_F(SmallExportTest, CsvFilesRoundTripThroughPythonsCsvModule) {
    const QStringList names = {QStringLiteral("李, 雷"), QStringLiteral("韩\"梅\"梅"),
                               QStringLiteral("两\n行")};
    Exec(program.database, QStringLiteral("DELETE FROM XMK"));
    for (int i = 0; i < names.size(); ++i)
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('00000000%1', '%2')")
                                   .arg(i + 1)
                                   .arg(names.at(i)));
    const ProgramRun run = RunQuillmark(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), out(QStringLiteral("成绩.csv"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(outFiles(), QSet<QString>({QStringLiteral("成绩.csv"), QStringLiteral("正答率表.csv"),
                                         QStringLiteral("错答人数表.csv")}));
    EXPECT_TRUE(run.err.contains(QStringLiteral("没有写出 成绩分析 和 试卷分析：CSV 文件只能放一张表")))
        << run.err.toStdString();

    const struct {
        QString file;
        QString sql;
    } tables[] = {
        {QStringLiteral("成绩.csv"),
         QStringLiteral(
             "select 考号, 姓名, 成绩, 名次, \"单选\", \"多选\", T1, T2, T3, T4, T5 from CJK order by 考号")},
        {QStringLiteral("正答率表.csv"), QStringLiteral("select * from ZdlTmp order by 题号")},
        {QStringLiteral("错答人数表.csv"), QStringLiteral("select 题号, 错答人数 from ZdlTmp order by 题号")},
    };
    for (const auto &table : tables) {
        SCOPED_TRACE(table.file.toStdString());
        const CsvFile csv = ReadCsv(out(table.file));
        EXPECT_TRUE(csv.byteOrderMark);
        const QList<QVariantList> stored = QueryRows(program.database, table.sql);
        ASSERT_EQ(csv.rows.size(), stored.size() + 1);
        EXPECT_EQ(csv.rows.first(), QueryColumns(program.database, table.sql));
        // Every record ends in CRLF; the line break inside a name stays a bare LF.
        EXPECT_EQ(csv.lineEnds, csv.rows.size());
        for (qsizetype r = 0; r < stored.size(); ++r) {
            ASSERT_EQ(csv.rows.at(r + 1).size(), stored.at(r).size()) << r;
            for (qsizetype c = 0; c < stored.at(r).size(); ++c)
                EXPECT_TRUE(HoldsValue(csv.rows.at(r + 1).at(c), stored.at(r).at(c))) << r << ", " << c;
        }
    }
    // The names reached the scores, so the comparison above covered them.
    const CsvFile scores = ReadCsv(out(QStringLiteral("成绩.csv")));
    ASSERT_EQ(scores.rows.size(), 5);
    EXPECT_EQ(QStringList({scores.rows.at(2).at(1), scores.rows.at(3).at(1), scores.rows.at(4).at(1)}),
              names);
}

// Texts reach the sheet XML (or its shared strings) escaped: markup characters as entities, a literal
// _xHHHH_ kept literal (Excel would read it as its own escape of a character); a control character XML
// cannot hold is left out.
TEST_F(SmallExportTest, XlsxTextsAreEscapedAsExcelReadsThem) {
    Exec(program.database, QStringLiteral("DELETE FROM XMK"));
    const QStringList names = {QStringLiteral("A&B<C>"), QStringLiteral("_x0041_"),
                               QStringLiteral("李") + QChar(1) + QStringLiteral("雷")};
    for (int i = 0; i < names.size(); ++i)
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('00000000%1', '%2')")
                                   .arg(i + 1)
                                   .arg(names.at(i)));
    ASSERT_EQ(exportTo(QStringLiteral("成绩.xlsx")), ExportOutcome::Written);
    const QString sheet =
        RunTool(QStringLiteral(QUILLMARK_PYTHON),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "book = zipfile.ZipFile(sys.argv[1])\n"
                                "for part in ('xl/worksheets/sheet1.xml', 'xl/sharedStrings.xml'):\n"
                                "    if part in book.namelist():\n"
                                "        sys.stdout.buffer.write(book.read(part))\n"),
                 out(QStringLiteral("成绩.xlsx"))});
    for (const QString &escaped : {QStringLiteral("<t>A&amp;B&lt;C&gt;</t>"),
                                   QStringLiteral("<t>_x005F_x0041_</t>"), QStringLiteral("<t>李雷</t>")})
        EXPECT_TRUE(sheet.contains(escaped)) << escaped.toStdString();
    // openpyxl keeps _xHHHH_ as it stands, so the entities are what it shows undone.
    const ReadBook book = ReadWithOpenpyxl(out(QStringLiteral("成绩.xlsx")));
    QStringList shown;
    for (const auto &row : book.sheets.first().rows)
        shown.append(row.value(1).toString());
    EXPECT_TRUE(shown.contains(QStringLiteral("A&B<C>"))) << shown.join('|').toStdString();
}

// Names a spreadsheet would run as formulas, or that hold control characters, as each format keeps them: a
// .csv text that begins like a formula gets a leading "'" (.xls and .xlsx hold them as text cells, which
// no spreadsheet runs); control characters other than tab and line breaks are left out everywhere, and a
// name of nothing else leaves its cell empty. The numbers of the same rows stay as stored.
TEST_F(ExportFormatsTest, NamesThatLookLikeFormulasOrHoldControlCharactersAreDefused) {
    const struct {
        const char *sql; // the name, as an SQL expression
        QString csv;
        QString sheet;
    } cases[] = {
        {"'=cmd|'' /C calc''!A0'", QStringLiteral("'=cmd|' /C calc'!A0"),
         QStringLiteral("=cmd|' /C calc'!A0")},
        {"'=HYPERLINK(\"x.cn\")'", QStringLiteral("'=HYPERLINK(\"x.cn\")"),
         QStringLiteral("=HYPERLINK(\"x.cn\")")},
        {"'+1'", QStringLiteral("'+1"), QStringLiteral("+1")},
        {"'-2+3'", QStringLiteral("'-2+3"), QStringLiteral("-2+3")},
        {"'@SUM(A1)'", QStringLiteral("'@SUM(A1)"), QStringLiteral("@SUM(A1)")},
        {"char(9) || '=1+1'", QStringLiteral("'\t=1+1"), QStringLiteral("\t=1+1")},
        {"char(13) || '=1+1'", QStringLiteral("'\r=1+1"), QStringLiteral("\r=1+1")},
        {"'李' || char(1) || '雷' || char(27) || char(7)", QStringLiteral("李雷"), QStringLiteral("李雷")},
        {"char(127) || '王' || char(133) || '五' || char(159)", QStringLiteral("王五"),
         QStringLiteral("王五")},
        {"'张' || char(9) || '三' || char(10) || '丰'", QStringLiteral("张\t三\n丰"),
         QStringLiteral("张\t三\n丰")},
        {"'a=b'", QStringLiteral("a=b"), QStringLiteral("a=b")},
        {"char(1, 2, 31)", QString(), QString()},
    };
    const int count = int(std::size(cases));
    score(FiveQuestionKey(), Cards(count, 5));
    for (int i = 0; i < count; ++i)
        Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('%1', %2)")
                                   .arg(100000000 + i)
                                   .arg(QString::fromUtf8(cases[i].sql)));
    for (const QString &name :
         {QStringLiteral("成绩.csv"), QStringLiteral("成绩.xls"), QStringLiteral("成绩.xlsx")})
        ASSERT_EQ(exportTo(name), ExportOutcome::Written) << name.toStdString();

    // Each file's name and score cells by exam number.
    QMap<QString, QPair<QVariant, QVariant>> csv, xls, xlsx;
    for (const QStringList &row : ReadCsv(out(QStringLiteral("成绩.csv"))).rows)
        csv.insert(row.value(0), {row.value(1), row.value(2)});
    const auto byExamNumber = [](const ReadBook &book, QMap<QString, QPair<QVariant, QVariant>> *cells) {
        ASSERT_EQ(book.sheets.size(), 1);
        for (const QList<QVariant> &row : book.sheets.first().rows)
            cells->insert(row.value(0).toString(), {row.value(1), row.value(2)});
    };
    byExamNumber(ReadWithXlrd(out(QStringLiteral("成绩.xls"))), &xls);
    byExamNumber(ReadWithOpenpyxl(out(QStringLiteral("成绩.xlsx"))), &xlsx);
    const QList<QVariantList> scores =
        QueryRows(program.database, QStringLiteral("select 考号, 成绩 from CJK"));
    ASSERT_EQ(scores.size(), count + 1);
    for (const QVariantList &stored : scores) {
        const QString examNumber = stored.at(0).toString();
        SCOPED_TRACE(examNumber.toStdString());
        EXPECT_TRUE(HoldsValue(csv.value(examNumber).second.toString(), stored.at(1)));
        EXPECT_EQ(xls.value(examNumber).second.toDouble(), stored.at(1).toDouble());
        EXPECT_EQ(xlsx.value(examNumber).second.toDouble(), stored.at(1).toDouble());
    }
    for (int i = 0; i < count; ++i) {
        const QString examNumber = QString::number(100000000 + i);
        SCOPED_TRACE(cases[i].sql);
        EXPECT_EQ(csv.value(examNumber).first.toString(), cases[i].csv);
        // The readers give no cell for an empty one.
        EXPECT_EQ(xls.value(examNumber).first.toString(), cases[i].sheet);
        EXPECT_EQ(xlsx.value(examNumber).first.toString(), cases[i].sheet);
    }
}

// A cancel at any step, or a full disk, leaves every earlier .xlsx workbook as it was and no temporary.
// Wide rows, so that a full disk stops the score sheet part way.
TEST_F(ExportFormatsTest, AFailedOrCancelledXlsxExportKeepsEveryEarlierWorkbook) {
    score(WideKey(241), VariedCards(3000, 241));
    ASSERT_EQ(exportTo(QStringLiteral("成绩表.xlsx")), ExportOutcome::Written);
    ASSERT_EQ(dialogs.progress().size(), 1);
    const int steps = int(dialogs.progress().first().steps.size());
    ASSERT_GT(steps, 3000);
    const QSet<QString> names = outFiles();
    ASSERT_EQ(names.size(), 5);
    Exec(program.database, QStringLiteral("insert into XMK (考号, 姓名) values ('100000001', '韩梅梅')"));
    QList<QByteArray> before;
    for (const QString &name : names)
        before.append(FileBytes(out(name)));
    const auto unchanged = [&] {
        QList<QByteArray> after;
        for (const QString &name : names)
            after.append(FileBytes(out(name)));
        return after == before && outFiles() == names &&
               TemporariesIn(program.folder.file(QStringLiteral("out"))).isEmpty();
    };

    for (const int cancelAt : {0, 1500, 3002, 3010, steps - 1}) {
        dialogs.clear();
        dialogs.cancelProgressAfter(cancelAt);
        EXPECT_EQ(exportTo(QStringLiteral("成绩表.xlsx")), ExportOutcome::Cancelled) << cancelAt;
        EXPECT_TRUE(unchanged()) << cancelAt;
    }

    // The cancelled exports copied the name. Without a roster the export leaves the database alone, so
    // room for half the score sheet is all the disk needs to have.
    ASSERT_EQ(QueryRows(program.database, QStringLiteral("select 姓名 from CJK where 考号 = '100000001'")),
              QList<QVariantList>({{QStringLiteral("韩梅梅")}}));
    Exec(program.database, QStringLiteral("delete from XMK"));
    const ProgramRun full = RunQuillmarkWithFileSizeLimit(
        {QStringLiteral("export"), QStringLiteral("--folder"), program.folder.path(), QStringLiteral("--key"),
         QStringLiteral("Exam.DA"), QStringLiteral("--to"), out(QStringLiteral("成绩表.xlsx"))},
        QString(), QFileInfo(out(QStringLiteral("成绩表.xlsx"))).size() / 2, true);
    EXPECT_NE(full.exitCode, 0);
    EXPECT_TRUE(
        full.err.contains(QStringLiteral("无法写入文件 %1：").arg(out(QStringLiteral("成绩表.xlsx")))))
        << full.err.toStdString();
    EXPECT_TRUE(unchanged());
}
