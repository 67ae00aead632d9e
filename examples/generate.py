#!/usr/bin/python3
"""Writes the sample exam: an answer key with papers A and B and two card files.

The same seed always gives the same files, so the committed ones can be checked by running this
again. Files are GBK text with CR LF line ends, as the mark reader and the schools' editors write them.
"""
import os
import random

QUESTIONS = 40
SINGLE = 30  # questions 1-30 single choice, 31-40 multiple choice
OPTIONS = "ABCDE"
# Multiple-choice codes by option set (A 1, B 2, C 4, D 8, E 16; AB and AC take the free places).
COMBINATION_CODES = {
    "BC": "F", "ABC": "G", "AB": "H", "AD": "I", "BD": "J", "ABD": "K", "CD": "L", "ACD": "M",
    "BCD": "N", "ABCD": "O", "AC": "P", "AE": "Q", "BE": "R", "ABE": "S", "CE": "T", "ACE": "U",
    "BCE": "V", "ABCE": "W", "DE": "X", "ADE": "Y", "BDE": "Z", "ABDE": "[", "CDE": "\\",
    "ACDE": "]", "BCDE": "^", "ABCDE": "_",
}
HERE = os.path.dirname(os.path.abspath(__file__))


def code_for(letters):
    letters = "".join(sorted(letters))
    return letters if len(letters) == 1 else COMBINATION_CODES[letters]


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("gb18030"))


def score_line(values):
    # Fourteen unused leading items, then one item per question; the schools' files end in a comma.
    return ",".join(["0"] * 14 + [("%g" % v) for v in values]) + ","


def main():
    rng = random.Random(2026)
    key = []
    for q in range(QUESTIONS):
        if q < SINGLE:
            key.append(("S", rng.choice(OPTIONS), 2 if q < 20 else 3, 0))
        else:
            letters = rng.sample(OPTIONS, rng.choice([2, 2, 3, 3, 4]))
            key.append(("M", code_for(letters), 4, 1.5))
    # Paper B holds the same questions: the single-choice ones shuffled, the multiple-choice ones kept.
    order_b = list(range(SINGLE))
    rng.shuffle(order_b)
    order_b += list(range(SINGLE, QUESTIONS))
    key_b = [key[i] for i in order_b]

    def block(paper, entries):
        head = paper + "卷标准答案   "  # 14 bytes in GBK; the reader's own columns
        return [
            head + "".join(e[1] for e in entries),
            head + "".join(e[0] for e in entries),
            score_line(e[2] for e in entries),
            score_line(e[3] for e in entries),
        ]

    unused = ["-" * 14] * 4
    write("Exam.DA", block("A", key) + block("B", key_b) + unused + unused)

    number = 202300001
    for class_no, cards in ((1, 58), (2, 62)):
        lines = []
        for seat in range(1, cards + 1):
            paper = "A" if rng.random() < 0.55 else "B"
            entries = key if paper == "A" else key_b
            ability = rng.uniform(0.35, 0.95)
            answers = []
            for kind, answer, _, _ in entries:
                roll = rng.random()
                if roll < 0.03:
                    answers.append(".")
                elif roll < 0.04:
                    answers.append(">")
                elif rng.random() < ability:
                    if kind == "M" and rng.random() < 0.3:
                        # Partly right: a non-empty part of the key's options.
                        letters = [c for c in "ABCDE" if c in expand(answer)]
                        answers.append(code_for(rng.sample(letters, rng.randint(1, len(letters) - 1))))
                    else:
                        answers.append(answer)
                elif kind == "M":
                    answers.append(code_for(rng.sample(OPTIONS, rng.choice([1, 2, 3]))))
                else:
                    answers.append(rng.choice(OPTIONS))
            text = "".join(answers)
            if rng.random() < 0.05:
                text = text[: rng.randint(30, 39)]  # the reader lost the last marks
            if rng.random() < 0.04:
                i = rng.randrange(len(text))
                text = text[:i] + rng.choice("b*?") + text[i + 1:]
            lines.append("%s%09d%02d%02d%s" % (paper, number, class_no, seat, text))
            number += 1
        write("Class%d.Txt" % class_no, lines)


def expand(code):
    for letters, c in COMBINATION_CODES.items():
        if c == code:
            return letters
    return code


if __name__ == "__main__":
    main()
