#include "analysis/ItemStats.h"

#include "common/StringHelpers.h"
#include "scoring/AnswerCodes.h"
#include "scoring/GbkText.h"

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

bool IsCountedAnswer(const QVariant &answer) {
    return !answer.isNull() && !IsBlank(answer.toString());
}

std::vector<ItemStatsRow> TallyPaper(const Tdalx &key, const std::vector<QByteArray> &answers,
                                     const QString &paperType) {
    std::vector<ItemStatsRow> rows;
    const int cardCount = int(answers.size());
    if (cardCount == 0)
        return rows;
    std::string keyCodes;
    keyCodes.reserve(key.size());
    for (const TDa &entry : key)
        keyCodes += entry.Answer;
    // Trailing dots and blanks are filler; an inner blank reads as "." and gets no row either.
    const int questionCount = CodedLength(keyCodes);
    for (int q = 1; q <= questionCount; ++q) {
        const TDa &entry = key[size_t(q - 1)];
        const char keyCode = entry.Answer == ' ' ? '.' : entry.Answer;
        if (keyCode == '.')
            continue;
        const bool singleChoice = entry.Kind == 'S';
        ItemStatsRow row{paperType, q, {}, {}, 0, {}, {}};
        int correct = 0;
        for (const QByteArray &card : answers) {
            if (card.size() < q)
                continue;
            const char answer = card.at(q - 1);
            if (answer == '.' || answer == '>')
                continue;
            if (answer == keyCode)
                ++correct;
            const std::string_view options = singleChoice ? AnswerByteText(answer) : ExpandAnswerByte(answer);
            for (const char option : options) {
                const int index = OptionIndex(option);
                if (index >= 0)
                    ++row.optionCounts[size_t(index)];
            }
        }
        const std::string_view shownKey = singleChoice ? AnswerByteText(keyCode) : ExpandAnswerByte(keyCode);
        row.answer = DecodeGbk(QByteArrayView(shownKey.data(), qsizetype(shownKey.size())));
        // Division first, then the product with 100, as the rates have always been computed.
        row.correctRate = FormatRate(double(correct) / cardCount * 100, kRateNudge, 2);
        row.wrongCount = cardCount - correct;
        for (size_t option = 0; option < row.optionCounts.size(); ++option)
            row.optionRates[option] = RoundOptionRate(double(row.optionCounts[option]) / cardCount * 100);
        rows.push_back(std::move(row));
    }
    return rows;
}
