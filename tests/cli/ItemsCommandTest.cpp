#include "common/StringHelpers.h"

#include "SampleExam.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

class ItemsCommandTest : public FolderCommandTest {
protected:
    // The sample exam's key and, with `firstCardOnly`, nothing but the first card of Class1.
    void copyExam(bool firstCardOnly) {
        if (!firstCardOnly) {
            CopySampleExam(m_folder);
            return;
        }
        m_folder.write(kSampleKeyFile, SampleExamFile(kSampleKeyFile));
        m_folder.write(QStringLiteral("Class1.Txt"),
                       SampleExamFile(QStringLiteral("Class1.Txt")).split('\n').first() + '\n');
    }

    void runAndAnalyze() { RunQuillmarkStepsOn(m_folder, {kSampleRun, {QStringLiteral("analyze")}}); }

    void drop(const QStringList &tables) {
        for (const QString &table : tables)
            exec(QStringLiteral("drop table if exists \"%1\"").arg(table));
    }
};

const QStringList kPaperTables = {"SJFX", "STFX", "XXFX", "BJXT"};

// How a stored value is printed: kText as it is, kPlain as short as exact, otherwise with that many
// decimals; NULL as an empty cell.
constexpr int kText = -2;
constexpr int kPlain = -1;

void ExpectPrintedAsStored(const QStringList &printed, const QVariantList &stored,
                           const QList<int> &formats) {
    ASSERT_EQ(printed.size(), stored.size()) << printed.join('|').toStdString();
    for (qsizetype c = 0; c < stored.size(); ++c) {
        const QString cell = printed.at(c);
        const QVariant &value = stored.at(c);
        const int format = formats.at(c);
        if (value.isNull() || (format == kText && value.toString().isEmpty())) {
            EXPECT_EQ(cell, QString()) << "column " << c;
        } else if (format == kText) {
            EXPECT_EQ(cell, value.toString()) << "column " << c;
        } else {
            EXPECT_DOUBLE_EQ(cell.toDouble(), value.toDouble())
                << "column " << c << ": " << cell.toStdString();
            const QString decimals = format == 0 ? QString() : QStringLiteral("\\.\\d{%1}").arg(format);
            const QRegularExpression fixed(QStringLiteral("^-?\\d+%1$").arg(decimals));
            EXPECT_TRUE(format < 0 || fixed.match(cell).hasMatch())
                << "column " << c << ": " << cell.toStdString();
        }
    }
}

const QList<int> kPaperFormats = {0, 0, kPlain, 2, 2, 4, 4, 2, 0};
const QList<int> kItemFormats = {0, kText, kPlain, 2, 4, 4, kText, 4, 4, kText};

} // namespace

// Without the tables the command says what to do, by what the database still has.
TEST_F(ItemsCommandTest, WithoutTheTablesItSaysWhatToDo) {
    const QString needsRun = QStringLiteral(
        "数据库中还没有试卷分析，也没有生成它所需的统计结果（较早版本的统计不保存它们），请先统计。\n");
    const QString needsAnalyze = QStringLiteral("数据库中还没有试卷分析（较早版本的统计不生成它）。"
                                                "请运行 quillmark analyze，从上次统计的结果生成试卷分析。\n");
    const struct {
        const char *what;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {"no run", [] {}, needsRun},
        // Results of a version that kept the key but had no paper analysis.
        {"no paper tables", [&] { runAndAnalyze(), drop(kPaperTables); }, needsAnalyze},
        // Results of a version that kept neither.
        {"no kept key", [&] { runAndAnalyze(), drop(kPaperTables + QStringList{"BZDA"}); }, needsRun},
    };
    copyExam(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const ProgramRun items = quillmark({QStringLiteral("items")});
        EXPECT_EQ(items.exitCode, 1);
        EXPECT_EQ(items.out, QString());
        EXPECT_EQ(items.err, c.message);
    }
}

// Every non-empty cell of each table of an aligned printout in its column: the right-aligned ones end
// at one display column, the left-aligned ones start at one. `cells` are the same rows from the CSV.
void ExpectAligned(const QStringList &lines, const QList<QStringList> &cells, const QList<int> &leftColumns) {
    QList<QSet<int>> edges;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QString &line = lines.at(row);
        qsizetype from = 0;
        for (qsizetype c = 0; c < cells.at(row).size(); ++c) {
            const QString &cell = cells.at(row).at(c);
            if (cell.isEmpty())
                continue;
            const qsizetype at = line.indexOf(cell, from);
            ASSERT_GE(at, from) << line.toStdString();
            ASSERT_TRUE(line.mid(from, at - from).trimmed().isEmpty()) << line.toStdString();
            from = at + cell.size();
            const int start = DisplayWidth(line.left(at));
            if (edges.size() <= c)
                edges.resize(c + 1);
            edges[c].insert(leftColumns.contains(int(c)) ? start : start + DisplayWidth(cell));
        }
        EXPECT_TRUE(line.mid(from).isEmpty()) << line.toStdString();
    }
    for (qsizetype c = 0; c < edges.size(); ++c)
        EXPECT_LE(edges.at(c).size(), 1) << "column " << c;
}

class ItemsPrintTest : public ItemsCommandTest, public ::testing::WithParamInterface<bool> {};

// The stored figures printed as CSV and aligned (a Chinese character two columns wide), empty figures as
// empty cells, each item's warnings once more on stderr: on the sample exam (a mis-keyed item among
// them) and on a single card, where reliability and correlations cannot be computed.
TEST_P(ItemsPrintTest, PrintsTheStoredFiguresAndWarnsOnStderr) {
    const bool oneCard = GetParam();
    copyExam(oneCard);
    runAndAnalyze();
    const QList<QVariantList> paper = rows(QStringLiteral("select * from SJFX"));
    const QList<QVariantList> items = rows(QStringLiteral("select * from STFX order by 题号"));
    ASSERT_EQ(paper.size(), 1);
    ASSERT_FALSE(items.isEmpty());
    // The fixtures show what they are meant to: empty figures on one card, a wrong key otherwise.
    EXPECT_EQ(paper[0][5].isNull(), oneCard);
    EXPECT_EQ(
        rows(QStringLiteral("select count(*) > 0 from STFX where 警告 like '%可能答案有误%'"))[0][0].toBool(),
        !oneCard);

    const ProgramRun csv = quillmark({"items", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    ASSERT_FALSE(csv.out.contains(QLatin1Char('"')));
    QList<QStringList> csvRows;
    for (const QString &line : csv.out.split(QStringLiteral("\r\n")))
        csvRows.append(line.split(QLatin1Char(',')));
    ASSERT_EQ(csvRows.size(), 2 + 1 + 1 + items.size() + 1) << csv.out.toStdString();
    EXPECT_EQ(csvRows[0], QStringList({"题数", "人数", "满分", "平均分", "标准差", "信度α", "测量标准误",
                                       "分组比例", "分组人数"}));
    ExpectPrintedAsStored(csvRows[1], paper[0], kPaperFormats);
    EXPECT_EQ(csvRows[2], QStringList({QString()}));
    EXPECT_EQ(csvRows[3], QStringList({"题号", "答案", "满分", "平均分", "难度P(得分率)", "区分度D", "评价",
                                       "相关r", "删除后α", "警告"}));
    QString warnings;
    for (qsizetype i = 0; i < items.size(); ++i) {
        ExpectPrintedAsStored(csvRows[4 + i], items[i], kItemFormats);
        if (!items[i][9].toString().isEmpty())
            warnings += QStringLiteral("第 %1 题：%2\n").arg(items[i][0].toInt()).arg(items[i][9].toString());
    }
    EXPECT_EQ(csv.err, warnings);

    const ProgramRun aligned = quillmark({QStringLiteral("items")});
    ASSERT_EQ(aligned.exitCode, 0) << aligned.err.toStdString();
    EXPECT_EQ(aligned.err, warnings);
    const QStringList lines = aligned.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), csvRows.size());
    ExpectAligned(lines.mid(0, 2), csvRows.mid(0, 2), {});
    EXPECT_EQ(lines[2], QString());
    ExpectAligned(lines.mid(3, items.size() + 1), csvRows.mid(3, items.size() + 1), {0, 1, 6, 9});
}

INSTANTIATE_TEST_SUITE_P(SampleAndOneCard, ItemsPrintTest, ::testing::Bool());
