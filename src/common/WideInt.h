#pragma once

#include <QtGlobal>

#include <concepts>

// A signed 128-bit integer in two's complement, for exact sums of squares and products of many scores,
// written in standard C++ so that every compiler builds it alike. Like the built-in integers, +, - and *
// wrap; the checked functions below say when a result does not fit. / and % truncate toward zero.
class WideInt {
public:
    // Uninitialized, as a built-in integer; WideInt() and WideInt{} are zero.
    WideInt() = default;
    template <std::integral T>
    constexpr WideInt(T value) // NOLINT: converts implicitly, as a built-in integer widens
        : m_low(quint64(value)), m_high(std::is_signed_v<T> && value < 0 ? ~quint64(0) : 0) {}
    // Truncated toward zero; `value` lies strictly between −2^127 and 2^127.
    explicit WideInt(long double value);

    static constexpr WideInt fromWords(quint64 high, quint64 low) {
        WideInt w{};
        w.m_high = high;
        w.m_low = low;
        return w;
    }
    static constexpr WideInt max() { return fromWords(~quint64(0) >> 1, ~quint64(0)); }
    static constexpr WideInt min() { return fromWords(quint64(1) << 63, 0); }

    constexpr quint64 high() const { return m_high; }
    constexpr quint64 low() const { return m_low; }
    constexpr bool isNegative() const { return (m_high >> 63) != 0; }
    // Whether the value fits in a qint64 unchanged.
    constexpr bool fits64() const { return m_high == (qint64(m_low) < 0 ? ~quint64(0) : 0); }

    // The low bits, as the built-in narrowing does.
    template <std::integral T> explicit constexpr operator T() const { return T(m_low); }
    explicit operator long double() const;

    friend constexpr bool operator==(const WideInt &a, const WideInt &b) = default;
    friend constexpr bool operator<(const WideInt &a, const WideInt &b) {
        if (a.m_high != b.m_high)
            return qint64(a.m_high) < qint64(b.m_high);
        return a.m_low < b.m_low;
    }
    friend constexpr bool operator>(const WideInt &a, const WideInt &b) { return b < a; }
    friend constexpr bool operator<=(const WideInt &a, const WideInt &b) { return !(b < a); }
    friend constexpr bool operator>=(const WideInt &a, const WideInt &b) { return !(a < b); }

    friend constexpr WideInt operator+(const WideInt &a, const WideInt &b) {
        const quint64 low = a.m_low + b.m_low;
        return fromWords(a.m_high + b.m_high + (low < a.m_low ? 1 : 0), low);
    }
    friend constexpr WideInt operator-(const WideInt &a) { return fromWords(~a.m_high, ~a.m_low) + 1; }
    friend constexpr WideInt operator-(const WideInt &a, const WideInt &b) {
        return fromWords(a.m_high - b.m_high - (a.m_low < b.m_low ? 1 : 0), a.m_low - b.m_low);
    }
    friend constexpr WideInt operator*(const WideInt &a, const WideInt &b) {
        quint64 high = 0;
        const quint64 low = multiplyWords(a.m_low, b.m_low, &high);
        if ((a.m_high | b.m_high) == 0)
            return fromWords(high, low);
        return fromWords(high + a.m_low * b.m_high + a.m_high * b.m_low, low);
    }
    friend WideInt operator/(const WideInt &a, const WideInt &b);
    friend WideInt operator%(const WideInt &a, const WideInt &b);

    WideInt &operator+=(const WideInt &b) { return *this = *this + b; }
    WideInt &operator-=(const WideInt &b) { return *this = *this - b; }
    WideInt &operator*=(const WideInt &b) { return *this = *this * b; }
    WideInt &operator++() { return *this = *this + 1; }
    WideInt &operator--() { return *this = *this - 1; }

    // a × b as a 128-bit number: the low word returned, the high one in `*high`.
    static constexpr quint64 multiplyWords(quint64 a, quint64 b, quint64 *high) {
        // Scores and their squares mostly fit in 32 and 64 bits: one multiplication then.
        if (((a | b) >> 32) == 0) {
            *high = 0;
            return a * b;
        }
        const quint64 mask = 0xffffffffu;
        const quint64 a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
        const quint64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const quint64 middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
        *high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        return (middle << 32) | (p00 & mask);
    }

private:
    quint64 m_low;
    quint64 m_high;
};

// Checked arithmetic: each returns false when the exact result needs more than 128 bits; `*result` gets
// the wrapped result either way, as from the operators.
bool AddChecked(const WideInt &a, const WideInt &b, WideInt *result);
bool SubtractChecked(const WideInt &a, const WideInt &b, WideInt *result);
bool MultiplyChecked(const WideInt &a, const WideInt &b, WideInt *result);

// An unsigned 256-bit number, for the products of two wide magnitudes that only need comparing.
struct WideProduct {
    quint64 words[4] = {0, 0, 0, 0}; // least significant first

    friend bool operator<=(const WideProduct &a, const WideProduct &b);
};

// |a| × |b|, exactly.
WideProduct MultiplyMagnitudes(const WideInt &a, const WideInt &b);
// x × m; false, leaving `*result` alone, when that needs more than 256 bits.
bool MultiplyChecked(const WideProduct &x, quint64 m, WideProduct *result);
