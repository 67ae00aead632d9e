// Every table a run writes, on the sample exam and on a generated one with ties across three files: the
// figures taken while the cards are stored must be those that reading the stored cards back gives.
#include "app/StatisticsRun.h"

#include "analysis/ItemTally.h"
#include "scoring/AnswerKey.h"
#include "settings/GroupChanges.h"

#include "Database.h"
#include "RecordingDialogs.h"
#include "SampleExam.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

// Cards for the sample key's 40 questions from a fixed seed: few distinct answers, so that many totals tie,
// with blank and multiple marks, and a last card whose answers are a Chinese character and blanks.
QByteArray GeneratedCards(quint32 seed, int cards, int firstNumber) {
    const char kAnswers[] = "AACDE.>GNX";
    QByteArray text;
    for (int card = 0; card < cards; ++card) {
        seed = seed * 1103515245u + 12345u;
        text += (seed >> 16) % 3 == 0 ? 'B' : 'A';
        text += QByteArray::number(202400000 + firstNumber + card) + "0101";
        for (int q = 0; q < 40; ++q) {
            seed = seed * 1103515245u + 12345u;
            text += kAnswers[(seed >> 16) % 10];
        }
        text += "\r\n";
    }
    text += "A2024999990101\xb0\xe0" + QByteArray(38, ' ') + "\r\n\r\n";
    return text;
}

// Every stored value of every table but the run's time, with its type, in a digest.
std::string TablesDigest(ProgramDatabase &database) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QList<QVariantList> tables = QueryRows(
        database, QStringLiteral("select name from sqlite_schema where type = 'table' and name not in "
                                 "('RunInfo', 'sqlite_sequence') order by name"));
    for (const QVariantList &table : tables) {
        const QString name = table.first().toString();
        hash.addData(name.toUtf8());
        for (const QVariantList &row :
             QueryRows(database, QStringLiteral("select * from \"%1\" order by rowid").arg(name))) {
            for (const QVariant &value : row) {
                const QString text = value.typeId() == QMetaType::Double
                                         ? QString::number(value.toDouble(), 'g', 17)
                                         : value.toString();
                hash.addData(QByteArray::number(value.isNull() ? -1 : value.typeId()) + ':' + text.toUtf8() +
                             '\x1f');
            }
            hash.addData("\n");
        }
    }
    return hash.result().toHex().toStdString();
}

struct ExamCase {
    const char *what;
    QList<QPair<QString, QByteArray>> cardFiles;
    // The digest of the tables the run wrote before it took its figures as it stored the cards.
    std::string digest;
};

void PrintTo(const ExamCase &exam, std::ostream *os) {
    *os << exam.what;
}

class StatisticsRunTablesTest : public ::testing::TestWithParam<ExamCase> {};

} // namespace

TEST_P(StatisticsRunTablesTest, FiguresTakenWhileStoringAreThoseOfTheStoredCards) {
    RecordingDialogs dialogs;
    StartedProgram program{dialogs};
    program.folder.write(QStringLiteral("Exam.DA"), SampleExamFile(kSampleKeyFile));
    RunRequest request;
    request.keyFile = QStringLiteral("Exam.DA");
    for (const auto &[name, bytes] : GetParam().cardFiles) {
        program.folder.write(name, bytes);
        request.cardFiles.append(name);
    }
    QString error;
    for (const QuestionGroup &group :
         {QuestionGroup{QStringLiteral("单选"), 1, 30}, QuestionGroup{QStringLiteral("多选"), 31, 40},
          QuestionGroup{QStringLiteral("全卷"), 1, 0}})
        ASSERT_TRUE(AddGroup(program.database, group, &error)) << error.toStdString();
    RunSummary summary;
    ASSERT_TRUE(RunStatistics(program.database, request, RunObserver(), &summary, &error))
        << error.toStdString();

    // The average row as SQLite's own round(avg()) gives it over the stored cards.
    const QString means = QStringLiteral("round(avg(成绩), 2), round(avg(单选), 2), round(avg(多选), 2), "
                                         "round(avg(全卷), 2)");
    const QList<QVariantList> expectedAverage =
        QueryRows(program.database, QStringLiteral("select %1 from CJK where 姓名 is null").arg(means));
    EXPECT_EQ(QueryRows(program.database,
                        QStringLiteral("select 成绩, 单选, 多选, 全卷 from CJK where 姓名 = '平均分'")),
              expectedAverage);
    EXPECT_EQ(summary.average, expectedAverage.first().first().toDouble());

    // ZdlTmp as counting the stored answers against paper A gives it.
    AnswerKeys keys;
    int loaded = 0;
    ASSERT_TRUE(LoadAnswerKeys(program.folder.path() + QStringLiteral("/Exam.DA"), &keys, &loaded, &error));
    ItemTally tally(keys.paperA, QStringLiteral("A"));
    for (const QVariantList &row :
         QueryRows(program.database, QStringLiteral("select 答案 from CJK order by ID")))
        tally.addStored(row.first().toString().toStdString());
    QList<QVariantList> expectedStats;
    for (const ItemStatsRow &row : tally.rows()) {
        QVariantList values = {row.paperType, row.number, row.answer, row.correctRate, row.wrongCount};
        for (size_t option = 0; option < row.optionCounts.size(); ++option)
            values << row.optionCounts[option] << row.optionRates[option];
        expectedStats.append(values);
    }
    ASSERT_FALSE(expectedStats.isEmpty());
    EXPECT_EQ(QueryRows(program.database, QStringLiteral("select * from ZdlTmp order by rowid")),
              expectedStats);

    // And every table, the class and paper analyses included, as the run wrote them before.
    EXPECT_EQ(TablesDigest(program.database), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Exams, StatisticsRunTablesTest,
    ::testing::Values(ExamCase{"sample",
                               {{QStringLiteral("Class1.Txt"), SampleExamFile(QStringLiteral("Class1.Txt"))},
                                {QStringLiteral("Class2.Txt"), SampleExamFile(QStringLiteral("Class2.Txt"))}},
                               "e41191a1b45e8fbd9431c1c9d905d4bb5f46f51bee22e7dcbcfc050b5fd0c8be"},
                      ExamCase{"generated",
                               {{QStringLiteral("C1.Txt"), GeneratedCards(7, 150, 0)},
                                {QStringLiteral("C2.Txt"), GeneratedCards(11, 120, 150)},
                                {QStringLiteral("C3.Txt"), GeneratedCards(13, 131, 270)}},
                               "92cba23149d3203f052ab6edee1da2c8e8adf39c51d7f39547f82613e8950189"}));
