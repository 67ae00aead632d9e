/*
 * Checks the 128-bit integer WideInt against Python's unbounded integers and against long double.
 * The first test runs each operation on each pair from Operands(), writes operands, results and
 * overflow flags as one line of hexadecimal per pair, and has a script check the file. The Hex
 * overloads define that text form, so they and the script have to agree. The second test covers
 * conversions, where truncation and sign extension matter.
 */
#include "common/WideInt.h"

#include "RunProgram.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

QByteArray Hex(quint64 word) {
    return QByteArray::number(word, 16);
}

QByteArray Hex(const WideInt &value) {
    // The low word is padded to 16 digits so that the high word's digits keep their place: 2^64 is
    // 1 followed by 16 zeros, and would read as 10 without the padding.
    return QByteArray::number(value.high(), 16) + QByteArray::number(value.low(), 16).rightJustified(16, '0');
}

QByteArray Hex(const WideProduct &p) {
    QByteArray words;
    for (const quint64 word : p.words)
        words += ' ' + Hex(word);
    // Each word was added with a space before it; this drops the first one.
    return words.mid(1);
}

// The edges of each word and of the whole, and numbers of every width and sign.
std::vector<WideInt> Operands() {
    const quint64 all = ~quint64(0);
    std::vector<WideInt> operands = {
        0,
        1,
        -1,
        2,
        -2,
        3,
        10000,
        1000000,
        std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(),
        all,
        quint64(1) << 32,
        WideInt::fromWords(1, 0),
        WideInt::fromWords(all, 0),
        WideInt::fromWords(0, all - 1),
        WideInt::max(),
        WideInt::min(),
        WideInt::fromWords(all >> 1, all - 1),
        WideInt::fromWords(quint64(1) << 63, 1),
        WideInt::fromWords(quint64(1) << 62, 0),
        WideInt::fromWords(all << 62, 0),
        WideInt::fromWords(0xb504f333f9de6484ULL >> 1, 0), // about 2^63.5: its square just fits, or not
        WideInt::fromWords(0xffffffff, all),
        WideInt::fromWords(all - 0xffffffff, 1)};
    // The fixed seed repeats the same operands on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 40; ++i) {
        // Widths run from 0 to 128. Small ones matter because plain random words would nearly
        // always fill both halves.
        const int width = int(random() % 129);
        WideInt value = WideInt::fromWords(random(), random());
        // Keep `width` bits of the magnitude, then the sign.
        if (width < 128) {
            // Width 70 keeps the low 6 bits of the high word and the whole low word; width 10
            // clears the high word and masks the low one with 1023. The two comparisons with 64
            // also keep the shift counts below 64, since shifting a 64-bit word by 64 is
            // undefined.
            const quint64 high = width > 64 ? value.high() & ((quint64(1) << (width - 64)) - 1) : 0;
            const quint64 low = width >= 64 ? value.low() : value.low() & ((quint64(1) << width) - 1);
            value = WideInt::fromWords(high, low);
        }
        operands.push_back(random() % 2 ? -value : value);
    }
    return operands;
}

} // namespace

// Every operation on every pair of operands, at the edges and at random, checked by Python's integers.
TEST(WideInt, AgreesWithPythonsIntegersAtEveryEdge) {
    const std::vector<WideInt> operands = Operands();
    // One multiplier is used per pair, in turn. The 64 operands are no multiple of 5, so the same
    // b meets another multiplier with the next a.
    const quint64 multipliers[] = {0, 1, 4, 1999999, ~quint64(0)};
    QByteArray lines;
    int line = 0;
    for (const WideInt &a : operands) {
        for (const WideInt &b : operands) {
            WideInt sum, difference, product;
            // The result is used even when the flag is false: it must then hold the wrapped value,
            // which is compared with the operator's and written out.
            const bool sumFits = AddChecked(a, b, &sum);
            const bool differenceFits = SubtractChecked(a, b, &difference);
            const bool productFits = MultiplyChecked(a, b, &product);
            // The operators wrap as the checked functions do.
            EXPECT_EQ(sum, a + b);
            EXPECT_EQ(difference, a - b);
            EXPECT_EQ(product, a * b);
            // Division by zero is not tried; zeros fill both fields so that each line keeps its
            // layout. The pairs do include WideInt::min() with -1, whose true quotient does not
            // fit.
            const WideInt quotient = b == 0 ? WideInt() : a / b;
            const WideInt remainder = b == 0 ? WideInt() : a % b;
            const WideProduct magnitudes = MultiplyMagnitudes(a, b);
            const quint64 m = multipliers[line++ % std::size(multipliers)];
            WideProduct scaled;
            // Whatever a failed call leaves in scaled is not checked: the line then carries a zero
            // product beside the flag 0.
            const bool scaledFits = MultiplyChecked(magnitudes, m, &scaled);
            lines += Hex(a) + ' ' + Hex(b) + ' ' + Hex(sum) + (sumFits ? " 1 " : " 0 ") + Hex(difference) +
                     (differenceFits ? " 1 " : " 0 ") + Hex(product) + (productFits ? " 1 " : " 0 ") +
                     Hex(quotient) + ' ' + Hex(remainder) + (a < b ? " 1 " : " 0 ") + Hex(magnitudes) + ' ' +
                     Hex(m) + (scaledFits ? " 1 " : " 0 ") + Hex(scaledFits ? scaled : WideProduct()) + '\n';
        }
    }
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("results.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size());
    // Closing flushes the buffered lines before the other process reads them.
    file.close();
    const QString script = SourceFile(QStringLiteral("tests/common/check_wide_int.py"));
    // The expected count is 64 * 64 = 4096 pairs, so a script that stopped early would fail the
    // test as well as one that found a difference.
    EXPECT_EQ(RunTool(QStringLiteral(QUILLMARK_PYTHON), {script, file.fileName()}),
              QStringLiteral("checked %1\n").arg(operands.size() * operands.size()));
}

TEST(WideInt, ConvertsToAndFromLongDoubleAsTheBuiltInIntegersDo) {
    const struct {
        long double value;
        WideInt whole;
    } cases[] = {
        {0.0L, 0},
        {-2.75L, -2}, // truncated toward zero
        {2.75L, 2},
        {18446744073709551616.0L, WideInt::fromWords(1, 0)},
        {-18446744073709551618.0L, -WideInt::fromWords(1, 2)},
        {std::ldexp(1.0L, 126), WideInt::fromWords(quint64(1) << 62, 0)},
        {-std::ldexp(1.0L, 100) * 3, -WideInt::fromWords(quint64(3) << 36, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WideInt(c.value), c.whole) << double(c.value);
        // Converting back gives the truncated value, not the original: -2.75 becomes -2 and
        // returns as -2.0.
        EXPECT_EQ(static_cast<long double>(c.whole), std::trunc(c.value)) << double(c.value);
    }
    // The lowest value has no positive counterpart, so a conversion that simply negates first
    // would go wrong here. As a power of two it is exact in long double.
    EXPECT_EQ(static_cast<long double>(WideInt::min()), -std::ldexp(1.0L, 127));
    EXPECT_EQ(qint64(WideInt(std::numeric_limits<qint64>::min())), std::numeric_limits<qint64>::min());
    EXPECT_EQ(WideInt(~quint64(0)),
              WideInt::fromWords(0, ~quint64(0))); // unsigned values are not sign-extended
}
