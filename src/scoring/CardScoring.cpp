#include "scoring/CardScoring.h"

#include "common/GbkText.h"
#include "common/StringHelpers.h"
#include "paper/AnswerCodes.h"
#include "scoring/AnswerKey.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Whether a multiple-choice answer that differs from the key still earns the partial score: its
// expansion lies within the key's, as a substring or letter by letter.
bool EarnsPartialScore(char answer, char keyCode) {
    const std::string_view marked = ExpandAnswerByte(answer);
    const std::string_view keyLetters = ExpandAnswerByte(keyCode);
    if (marked.size() > keyLetters.size())
        return false;
    if (keyLetters.find(marked) != std::string_view::npos)
        return true;
    return !marked.empty() && std::all_of(marked.begin(), marked.end(), [&](char c) {
        return keyLetters.find(c) != std::string_view::npos;
    });
}

// EarnsPartialScore for every pair of bytes, computed once as a bit table (8 KB, so that it stays in
// the cache): scoring asks it per question per card.
class PartialTable {
public:
    PartialTable() {
        for (int answer = 0; answer < 256; ++answer)
            for (int keyCode = 0; keyCode < 256; ++keyCode)
                if (EarnsPartialScore(char(answer), char(keyCode)))
                    m_bits[size_t(answer)][size_t(keyCode) / 64] |= std::uint64_t(1) << (keyCode % 64);
    }
    bool operator()(char answer, char keyCode) const {
        const auto key = static_cast<unsigned char>(keyCode);
        return (m_bits[static_cast<unsigned char>(answer)][key / 64] >> (key % 64)) & 1;
    }

private:
    std::array<std::array<std::uint64_t, 4>, 256> m_bits{};
};

const PartialTable &PartialCredit() {
    static const PartialTable table;
    return table;
}

// What `answer` earns on the question of `entry`.
double Earned(const KeyEntry &entry, char answer, const PartialTable &partialCredit) {
    // Picked by index rather than branched on: right and wrong answers alternate unpredictably.
    const int full = int(entry.answer == answer) & int(answer != '.');
    const int partial = int(entry.kind == 'M') & int(partialCredit(answer, entry.answer));
    const double earned[3] = {0.0, entry.partialScore, entry.score};
    return earned[2 * full + (partial & (full ^ 1))];
}

} // namespace

double ScoreRange(const PaperKey &key, std::string_view answers, int first, int last) {
    if (last == 0) {
        first = 1;
        last = int(key.size());
    }
    double total = 0;
    if (last < first)
        return total;
    const int from = std::max(first, 1);
    const int to =
        int(std::min<qsizetype>({qsizetype(last), qsizetype(key.size()), qsizetype(answers.size())}));
    const PartialTable &partialCredit = PartialCredit();
    // Adding 0 for a wrong answer leaves the sum as it was.
    for (int q = from; q <= to; ++q)
        total += Earned(key[size_t(q - 1)], answers[size_t(q - 1)], partialCredit);
    return total;
}

std::vector<double> QuestionMarks(const PaperKey &key, std::string_view answers) {
    std::vector<double> marks;
    FillQuestionMarks(key, answers, &marks);
    return marks;
}

void FillQuestionMarks(const PaperKey &key, std::string_view answers, std::vector<double> *marks) {
    marks->assign(key.size(), 0.0);
    const PartialTable &partialCredit = PartialCredit();
    const size_t answered = std::min(key.size(), answers.size());
    for (size_t q = 0; q < answered; ++q)
        (*marks)[q] = Earned(key[q], answers[q], partialCredit);
}

QByteArray CardPaperType(const QByteArray &line) {
    return line.left(1);
}

QByteArray CardAnswers(const QByteArray &line) {
    return TrimmedField(line);
}

QString CutExamNumber(const QByteArray &line, ExamNumberMode mode, int width) {
    if (width <= 0)
        return {};
    if (mode == ExamNumberMode::Left)
        return DecodeGbk(line.mid(kExamNumberFieldStart - 1, width));
    const QString number = DecodeGbk(line.mid(kExamNumberFieldStart - 1, kExamNumberFieldWidth));
    return number.mid(CharacterOffset(number, CharacterCount(number) - width));
}

const PaperKey &ColumnKeyFor(const AnswerKeys &keys, std::string_view paperType) {
    return paperType == "A" ? keys.paperA : keys.paperB;
}

QByteArray QuestionColumnValue(const PaperKey &kindKey, std::string_view answers, int q) {
    if (q < 1 || size_t(q) > answers.size())
        return {};
    const char answer = answers[size_t(q - 1)];
    const bool multipleChoice = size_t(q) <= kindKey.size() && kindKey[size_t(q - 1)].kind == 'M';
    // Both views point into static storage, so the column value needs no allocation.
    const std::string_view value = multipleChoice ? ExpandAnswerByte(answer) : AnswerByteText(answer);
    return QByteArray::fromRawData(value.data(), qsizetype(value.size()));
}
