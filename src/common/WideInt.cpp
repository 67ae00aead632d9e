/*
 * Carries out the longer parts of 128-bit arithmetic: division, conversion to and from long
 * double, and the checked operations. Division and multiplication work on unsigned magnitudes and
 * put the sign back at the end, which lets −2^127 through although it has no positive counterpart.
 * Checked addition and subtraction wrap first and then judge overflow from the signs. The 256-bit
 * product serves the checked multiplication as well as comparisons of products too large for a
 * WideInt.
 */
#include "common/WideInt.h"

#include <cmath>
#include <limits>

namespace {

constexpr long double kTwoTo64 = 18446744073709551616.0L;

// The magnitude of `value` as an unsigned pair of words; −2^127's is 2^127, which still fits.
void Magnitude(const WideInt &value, quint64 *high, quint64 *low) {
    // Negating −2^127 wraps to the same bits, high word 2^63 and low word 0, which read as
    // unsigned are 2^127.
    const WideInt m = value.isNegative() ? -value : value;
    *high = m.high();
    *low = m.low();
}

// Unsigned 128-bit division by shifting and subtracting; divisor ≠ 0. Only the final figures divide,
// so the simple way is fast enough.
void DivideMagnitudes(quint64 high, quint64 low, quint64 divisorHigh, quint64 divisorLow,
                      quint64 *quotientHigh, quint64 *quotientLow, quint64 *remainderHigh,
                      quint64 *remainderLow) {
    quint64 qh = 0, ql = 0, rh = 0, rl = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // Shifts the remainder left as one 128-bit number and brings down the dividend's next bit.
        // The remainder is below the divisor, itself at most 2^127 here, so doubling it loses no
        // bit.
        rh = (rh << 1) | (rl >> 63);
        rl = (rl << 1) | ((bit >= 64 ? high >> (bit - 64) : low >> bit) & 1);
        if (rh > divisorHigh || (rh == divisorHigh && rl >= divisorLow)) {
            // The borrow is taken from the old low word, so the high word must be reduced first.
            rh = rh - divisorHigh - (rl < divisorLow ? 1 : 0);
            rl -= divisorLow;
            if (bit >= 64)
                qh |= quint64(1) << (bit - 64);
            else
                ql |= quint64(1) << bit;
        }
    }
    *quotientHigh = qh;
    *quotientLow = ql;
    *remainderHigh = rh;
    *remainderLow = rl;
}

// a / b and a % b, truncated toward zero as the built-in integers do; b ≠ 0.
void Divide(const WideInt &a, const WideInt &b, WideInt *quotient, WideInt *remainder) {
    const qint64 a64 = qint64(a), b64 = qint64(b);
    // −2^63 / −1 is kept from the built-in division, where its quotient 2^63 would overflow a
    // qint64.
    if (a.fits64() && b.fits64() && !(b64 == -1 && a64 == std::numeric_limits<qint64>::min())) {
        *quotient = a64 / b64;
        *remainder = a64 % b64;
        return;
    }
    quint64 ah, al, bh, bl, qh, ql, rh, rl;
    Magnitude(a, &ah, &al);
    Magnitude(b, &bh, &bl);
    DivideMagnitudes(ah, al, bh, bl, &qh, &ql, &rh, &rl);
    // The signs follow the built-in rule by which −7 / 2 is −3 and −7 % 2 is −1: the remainder
    // takes the dividend's sign.
    const WideInt q = WideInt::fromWords(qh, ql), r = WideInt::fromWords(rh, rl);
    *quotient = a.isNegative() != b.isNegative() ? -q : q;
    *remainder = a.isNegative() ? -r : r;
}

} // namespace

WideInt::WideInt(long double value) {
    const bool negative = value < 0;
    const long double magnitude = std::trunc(negative ? -value : value);
    // For 1.5 × 2^64 the high word is 1 and the rest, 2^63, becomes the low word.
    const long double high = std::floor(magnitude / kTwoTo64);
    *this = fromWords(quint64(high), quint64(magnitude - high * kTwoTo64));
    if (negative)
        *this = -*this;
}

WideInt::operator long double() const {
    quint64 high, low;
    Magnitude(*this, &high, &low);
    const long double magnitude = static_cast<long double>(high) * kTwoTo64 + static_cast<long double>(low);
    return isNegative() ? -magnitude : magnitude;
}

WideInt operator/(const WideInt &a, const WideInt &b) {
    WideInt quotient, remainder;
    Divide(a, b, &quotient, &remainder);
    return quotient;
}

WideInt operator%(const WideInt &a, const WideInt &b) {
    WideInt quotient, remainder;
    Divide(a, b, &quotient, &remainder);
    return remainder;
}

bool AddChecked(const WideInt &a, const WideInt &b, WideInt *result) {
    const WideInt sum = a + b;
    *result = sum;
    // Only two numbers of one sign can overflow, and then the sum's sign differs from theirs.
    return a.isNegative() != b.isNegative() || sum.isNegative() == a.isNegative();
}

bool SubtractChecked(const WideInt &a, const WideInt &b, WideInt *result) {
    const WideInt difference = a - b;
    *result = difference;
    // Subtraction can overflow only when the signs differ, and the result then loses the sign of
    // a: max() − (−1) wraps to min(), which is negative, so this is false.
    return a.isNegative() == b.isNegative() || difference.isNegative() == a.isNegative();
}

bool MultiplyChecked(const WideInt &a, const WideInt &b, WideInt *result) {
    const WideProduct p = MultiplyMagnitudes(a, b);
    const bool negative = a.isNegative() != b.isNegative();
    // The magnitude may reach 2^127 for a negative product, 2^127 − 1 for any other.
    const WideInt limit = negative ? WideInt::min() : WideInt::max();
    const WideInt low = WideInt::fromWords(p.words[1], p.words[0]);
    *result = negative ? -low : low;
    // The words are compared as unsigned because a magnitude of 2^127 would count as negative in
    // WideInt's own comparison.
    return p.words[2] == 0 && p.words[3] == 0 &&
           (low.high() < limit.high() || (low.high() == limit.high() && low.low() <= limit.low()));
}

bool operator<=(const WideProduct &a, const WideProduct &b) {
    // The most significant word that differs decides; equal numbers fall through to true.
    for (int i = 3; i >= 0; --i) {
        if (a.words[i] != b.words[i])
            return a.words[i] < b.words[i];
    }
    return true;
}

WideProduct MultiplyMagnitudes(const WideInt &a, const WideInt &b) {
    quint64 x[2], y[2];
    Magnitude(a, &x[1], &x[0]);
    Magnitude(b, &y[1], &y[0]);
    WideProduct p;
    for (int i = 0; i < 2; ++i) {
        quint64 carry = 0;
        for (int j = 0; j < 2; ++j) {
            quint64 high = 0;
            const quint64 low = WideInt::multiplyWords(x[i], y[j], &high);
            // word + low + carry < 2^128, so one extra word of carry is enough.
            quint64 sum = p.words[i + j] + low;
            // An unsigned sum smaller than one of its terms has wrapped, and that wrap belongs to
            // the next word.
            high += sum < low ? 1 : 0;
            sum += carry;
            high += sum < carry ? 1 : 0;
            p.words[i + j] = sum;
            carry = high;
        }
        // No earlier row has reached this word, so the carry is stored rather than added.
        p.words[i + 2] = carry;
    }
    return p;
}

bool MultiplyChecked(const WideProduct &x, quint64 m, WideProduct *result) {
    WideProduct p;
    quint64 carry = 0;
    for (int i = 0; i < 4; ++i) {
        quint64 high = 0;
        const quint64 low = WideInt::multiplyWords(x.words[i], m, &high);
        p.words[i] = low + carry;
        // The high word of a product is at most 2^64 − 2, so adding the wrap cannot overflow it.
        carry = high + (p.words[i] < low ? 1 : 0);
    }
    if (carry != 0)
        return false;
    *result = p;
    return true;
}
