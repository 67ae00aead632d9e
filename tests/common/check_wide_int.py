#!/usr/bin/env python3
"""Checks the wide-integer results a test wrote against Python's own integers.

Each line of the file holds hexadecimal 128-bit words (two's complement) and flags:
  a b sum sumOk difference differenceOk product productOk quotient remainder less
  productWords(4, of |a|·|b|) m scaledOk scaledWords(4, of |a|·|b|·m)
Every mismatch is printed as "line N: what"; then "checked N".
"""
import sys

BITS = 128
MASK = (1 << BITS) - 1


def signed(word):
    value = int(word, 16)
    return value - (1 << BITS) if value >> (BITS - 1) else value


def wrapped(value):
    return signed(format(value & MASK, 'x'))


def fits(value):
    return -(1 << (BITS - 1)) <= value < (1 << (BITS - 1))


def truncated_division(a, b):
    q = abs(a) // abs(b)
    q = -q if (a < 0) != (b < 0) else q
    return q, a - q * b


def main():
    count = 0
    for number, line in enumerate(open(sys.argv[1]), 1):
        f = line.split()
        a, b = signed(f[0]), signed(f[1])
        expected = {
            'sum': (wrapped(a + b), fits(a + b)),
            'difference': (wrapped(a - b), fits(a - b)),
            'product': (wrapped(a * b), fits(a * b)),
        }
        got = {
            'sum': (signed(f[2]), f[3] == '1'),
            'difference': (signed(f[4]), f[5] == '1'),
            'product': (signed(f[6]), f[7] == '1'),
        }
        for what in expected:
            if expected[what] != got[what]:
                print(f'line {number}: {what} of {a} and {b}: {got[what]} instead of {expected[what]}')
        if b != 0:
            q, r = truncated_division(a, b)
            if (wrapped(q), r) != (signed(f[8]), signed(f[9])):
                print(f'line {number}: {a} / {b}: {f[8]} {f[9]} instead of {q} {r}')
        if (a < b) != (f[10] == '1'):
            print(f'line {number}: {a} < {b} said {f[10]}')
        product = sum(int(w, 16) << (64 * i) for i, w in enumerate(f[11:15]))
        if product != abs(a) * abs(b):
            print(f'line {number}: |{a}|·|{b}| is {abs(a) * abs(b)}, got {product}')
        m = int(f[15], 16)
        scaled = abs(a) * abs(b) * m
        scaled_fits = scaled < (1 << 256)
        if scaled_fits != (f[16] == '1'):
            print(f'line {number}: |{a}|·|{b}|·{m} fits said {f[16]}')
        elif scaled_fits and scaled != sum(int(w, 16) << (64 * i) for i, w in enumerate(f[17:21])):
            print(f'line {number}: |{a}|·|{b}|·{m} is {scaled}, got {f[17:21]}')
        count += 1
    print(f'checked {count}')


main()
