#include "analysis/ItemTally.h"

#include "common/GbkText.h"
#include "common/StringHelpers.h"
#include "paper/AnswerCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSignificantDigits = 18; // what the extended type prints

// Rounds the digits of 0.<digits> * 10^pointPosition half upwards to `decimals` places and writes the
// result with at least one integer digit and no trailing fraction zeros.
std::string RoundDecimalDigits(std::string digits, int pointPosition, int decimals) {
    const int kept = pointPosition + decimals;
    if (kept < 0) {
        digits.clear();
    } else if (kept < int(digits.size())) {
        const bool roundUp = digits[size_t(kept)] >= '5';
        digits.resize(size_t(kept));
        if (roundUp) {
            int i = kept - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPosition;
            }
        }
    }
    const auto digitAt = [&](int index) {
        return index >= 0 && index < int(digits.size()) ? digits[size_t(index)] : '0';
    };
    std::string text;
    for (int index = 0; index < pointPosition; ++index)
        if (!text.empty() || digitAt(index) != '0')
            text += digitAt(index);
    if (text.empty())
        text.push_back('0');
    std::string fraction;
    for (int place = 1; place <= decimals; ++place)
        fraction += digitAt(pointPosition + place - 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

} // namespace

QString FormatRate(double value, double nudge, int decimals) {
    const long double sum = static_cast<long double>(value) + static_cast<long double>(nudge);
    if (!std::isfinite(sum))
        return QString::number(double(sum));
    decimals = std::max(decimals, 0);
    // "d.ddddddddddddddddde+XX": the sum rounded to 18 significant digits, as extended formatting does,
    // before the pattern rounds again on those decimal digits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", kSignificantDigits - 1, sum);
    std::string text(buffer);
    const bool negative = text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const size_t exponentAt = text.find('e');
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    std::string digits = text.substr(0, exponentAt);
    digits.erase(1, 1); // the decimal point
    const std::string rounded = RoundDecimalDigits(digits, exponent + 1, decimals);
    const bool zero = rounded.find_first_not_of("0.") == std::string::npos;
    return QString::fromLatin1(negative && !zero ? '-' + rounded : rounded);
}

double RoundOptionRate(double x) {
    // volatile keeps each step in double, without contraction into a fused multiply-add.
    volatile double scaled = x / 0.01 + 0.5;
    return std::trunc(scaled) * 0.01;
}

bool IsCountedAnswer(std::string_view answer) {
    return !IsBlankBytes(answer);
}

ItemTally::ItemTally(const PaperKey &key, const QString &paperType) : m_key(key), m_paperType(paperType) {
    std::string codes;
    codes.reserve(key.size());
    for (const KeyEntry &entry : key)
        codes += entry.answer;
    // Trailing dots and blanks are filler; an inner blank reads as "." and gets no row either.
    codes.resize(size_t(CodedLength(codes)));
    for (char &code : codes) {
        if (code == ' ')
            code = '.';
    }
    m_keyCodes = std::move(codes);
    m_questions.resize(m_keyCodes.size());
}

void ItemTally::add(std::string_view answers) {
    ++m_cards;
    const size_t count = std::min(answers.size(), m_keyCodes.size());
    for (size_t i = 0; i < count; ++i) {
        const char keyCode = m_keyCodes[i];
        const char answer = answers[i];
        if (keyCode == '.' || answer == '.' || answer == '>')
            continue;
        Question &question = m_questions[i];
        if (answer == keyCode)
            ++question.correct;
        const std::string_view options =
            m_key[i].kind == 'S' ? AnswerByteText(answer) : ExpandAnswerByte(answer);
        for (const char option : options) {
            const int index = OptionIndex(option);
            if (index >= 0)
                ++question.optionCounts[size_t(index)];
        }
    }
}

void ItemTally::addStored(std::string_view utf8) {
    if (!IsCountedAnswer(utf8))
        return;
    // Answer positions are byte positions of the card line, so a text that is not plain ASCII goes back
    // to its GBK bytes before it is counted.
    if (IsPlainAscii(utf8)) {
        add(utf8);
        return;
    }
    const QByteArray bytes = EncodeGbk(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    add(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::vector<ItemStatsRow> ItemTally::rows() const {
    std::vector<ItemStatsRow> rows;
    if (m_cards == 0)
        return rows;
    for (size_t i = 0; i < m_keyCodes.size(); ++i) {
        const char keyCode = m_keyCodes[i];
        if (keyCode == '.')
            continue;
        const Question &question = m_questions[i];
        ItemStatsRow row{m_paperType, int(i) + 1, {}, {}, 0, question.optionCounts, {}};
        const std::string_view shownKey = ShownKeyAnswer(keyCode, m_key[i].kind);
        row.answer = DecodeGbk(QByteArrayView(shownKey.data(), qsizetype(shownKey.size())));
        // Division first, then the product with 100, as the rates have always been computed.
        row.correctRate = FormatRate(double(question.correct) / m_cards * 100, kRateNudge, 2);
        row.wrongCount = m_cards - question.correct;
        for (size_t option = 0; option < row.optionCounts.size(); ++option)
            row.optionRates[option] = RoundOptionRate(double(row.optionCounts[option]) / m_cards * 100);
        rows.push_back(std::move(row));
    }
    return rows;
}
