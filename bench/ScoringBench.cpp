// Scoring throughput in memory: 100,000 synthetic cards of 100 questions, mixed single and multiple
// choice, each scored in total and over three groups, with its per-question column values.
#include "paper/AnswerCodes.h"
#include "scoring/CardScoring.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string_view>
#include <vector>

namespace {

constexpr int kQuestions = 100;
constexpr int kCards = 100000;
// The order matters to MakeKeys: indexes 0 to 4 are A to E, 5 to 30 run from F to '_'. The last
// two, '.' and '>', are never drawn as a key and reach cards only through random answers.
constexpr std::string_view kCodes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_.>";

AnswerKeys MakeKeys(std::mt19937 &random) {
    AnswerKeys keys;
    for (int q = 1; q <= kQuestions; ++q) {
        // Questions 3, 6, ... 99 are multiple choice, 33 of the 100, so the points add up to 33 *
        // 4 + 67 * 2 = 266.
        const bool multipleChoice = q % 3 == 0;
        // The multiple choice index is 5 + 0..25, so it ends at 30, the '_'.
        const char answer = multipleChoice ? kCodes[5 + random() % 26] : kCodes[random() % 5];
        keys.paperA.push_back({q, answer, multipleChoice ? 4.0 : 2.0, multipleChoice ? 'M' : 'S', 2.0});
    }
    // Both papers share one key, so a card scores the same whichever paper it names.
    keys.paperB = keys.paperA;
    return keys;
}

std::vector<QByteArray> MakeCardLines(const AnswerKeys &keys, std::mt19937 &random) {
    std::vector<QByteArray> lines;
    lines.reserve(kCards);
    for (int card = 0; card < kCards; ++card) {
        // Card 0 starts "B100000000----" and card 1 "A100000001----"; the number keeps nine digits
        // for every card.
        QByteArray line = (card % 2 ? "A" : "B") + QByteArray::number(100000000 + card) + "----";
        // About half the answers copy the key; the others are drawn from all codes and may still
        // hit it by chance.
        for (int q = 0; q < kQuestions; ++q)
            line += random() % 2 ? keys.paperA[size_t(q)].answer : kCodes[random() % kCodes.size()];
        lines.push_back(line);
    }
    return lines;
}

struct Fixture {
    AnswerKeys keys;
    std::vector<QByteArray> lines;
    std::vector<QByteArray> answers;
    std::vector<QByteArray> paperTypes;
    Fixture() {
        // A fixed seed gives every run the same cards. Keys and lines draw from one generator, so
        // swapping the two calls changes the data.
        std::mt19937 random(20240601);
        keys = MakeKeys(random);
        lines = MakeCardLines(keys, random);
        for (const QByteArray &line : lines) {
            answers.push_back(CardAnswers(line));
            paperTypes.push_back(CardPaperType(line));
        }
    }
};

// Built on the first call and shared read-only. The benchmarks call it before their timed loop, so
// building is not measured.
const Fixture &Cards() {
    static const Fixture fixture;
    return fixture;
}

// Copies nothing: the bytes must outlive the view.
std::string_view View(const QByteArray &bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// What scoring does per card besides the database: total, three group subtotals, T1..T100.
double ScoreOneCard(const AnswerKeys &keys, std::string_view paperType, std::string_view answers) {
    // The range 0, 0 stands for the whole key.
    double sum = ScoreRange(keys.paperA, answers, 0, 0);
    sum += ScoreRange(keys.paperA, answers, 1, 40);
    sum += ScoreRange(keys.paperA, answers, 41, 100);
    // The third group spans the whole paper, so it costs as much as the total.
    sum += ScoreRange(keys.paperA, answers, 0, 0);
    // The column values take their key by paper type, while the totals above read paper A's
    // directly.
    const PaperKey &kindKey = ColumnKeyFor(keys, paperType);
    for (int q = 1; q <= kQuestions; ++q)
        benchmark::DoNotOptimize(QuestionColumnValue(kindKey, answers, q));
    // The sum has no meaning as a score; returning it gives the caller a result to keep alive.
    return sum;
}

void BM_ScoreCards(benchmark::State &state) {
    const Fixture &cards = Cards();
    for (auto _ : state) {
        for (size_t card = 0; card < cards.answers.size(); ++card)
            benchmark::DoNotOptimize(
                ScoreOneCard(cards.keys, View(cards.paperTypes[card]), View(cards.answers[card])));
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations()) * kCards, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScoreCards)->Unit(benchmark::kMillisecond);

// The same from the raw card lines: cutting paper type, exam number and answers included.
void BM_ScoreCardLines(benchmark::State &state) {
    const Fixture &cards = Cards();
    for (auto _ : state) {
        for (const QByteArray &line : cards.lines) {
            // These locals own the bytes that the views below point into.
            const QByteArray paperType = CardPaperType(line);
            const QByteArray answers = CardAnswers(line);
            // Scoring doesn't need the number, so without DoNotOptimize the cut could be dropped
            // from the measurement.
            benchmark::DoNotOptimize(CutExamNumber(line, ExamNumberMode::Right, kDefaultExamNumberWidth));
            benchmark::DoNotOptimize(ScoreOneCard(cards.keys, View(paperType), View(answers)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCards);
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations()) * kCards, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScoreCardLines)->Unit(benchmark::kMillisecond);

// Scoring alone: one ScoreRange over the whole key per card.
void BM_ScoreRange(benchmark::State &state) {
    const Fixture &cards = Cards();
    for (auto _ : state)
        for (const QByteArray &answers : cards.answers)
            benchmark::DoNotOptimize(ScoreRange(cards.keys.paperA, View(answers), 0, 0));
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_ScoreRange)->Unit(benchmark::kMillisecond);

} // namespace
