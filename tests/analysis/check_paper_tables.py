#!/usr/bin/env python3
"""Recomputes the paper quality analysis (SJFX, STFX, XXFX, BJXT) of a generated exam from its card files
and its key with exact fractions, by the definitions below, and compares every figure and every warning
with what quillmark stored: after the run, after `quillmark analyze` with the default group share and
with 0.33, after a run that keeps 0.33, and the figures `quillmark items --csv` prints.

    check_paper_tables.py QUILLMARK

The exam has single-choice items, multiple-choice items with partial credit, a question without a key
answer and one worth nothing (neither is an item), an item everyone answers right, an item whose key is
wrong, cards of paper B (scored against paper A like every card of a run), lower-case and out-of-range
marks, three classes, and ties at the boundary of the upper and the lower group.

Definitions: an item is a question with a key answer (not ".") worth more than 0; its score on a card is
what it adds to the card's total; X is the sum of a card's item scores, N the number of cards.
P = mean / full; the upper (lower) group is the first (last) n = round(f × N) cards (halves up, at least
one) by total descending, ties by ID; D = (upper mean − lower mean) / full; r = Pearson(item, X − item);
α = k/(k−1) (1 − Σ var(item) / var(X)) with population variances; α without an item is that of the
others; SEM = sd(X) √(1 − α). Everything rounded once, halves away from zero. Warnings of a single-choice item:
干扰项无人选 names the wrong letters nobody chose among the paper's options (A up to the highest letter that
a single-choice item's key or any mark on one uses); 干扰项高分组多选 names the wrong letters the upper group
chose more often than the lower group by at least 2 cards and at least a tenth of the group size.
"""
import csv
import io
import math
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile
from decimal import Decimal
from fractions import Fraction

# The combination codes of multiple-choice answers.
CODES = {"F": "BC", "G": "ABC", "H": "AB", "I": "AD", "J": "BD", "K": "ABD", "L": "CD", "M": "ACD",
         "N": "BCD", "O": "ABCD", "P": "AC", "Q": "AE", "R": "BE", "S": "ABE", "T": "CE", "U": "ACE",
         "V": "BCE", "W": "ABCE", "X": "DE", "Y": "ADE", "Z": "BDE", "[": "ABDE", "\\": "CDE", "]": "ACDE",
         "^": "BCDE", "_": "ABCDE"}

# Each question: key answer, kind, score, partial score, the answer a strong student gives, and what a
# weak one picks from. Question 5's key is wrong (its true answer is B); 8 everyone answers right; 12
# has no key answer and 13 is worth nothing.
QUESTIONS = [
    ("A", "S", "2", "0", "A", "BCD"),
    ("C", "S", "2", "0", "C", "ABDEFa.K"),
    ("D", "S", "2", "0", "D", "ABCE"),
    ("E", "S", "2", "0", "E", "ABCD"),
    ("C", "S", "2", "0", "B", "ACCCDE"),
    ("B", "S", "1.5", "0", "B", "ACDEG"),
    ("A", "S", "1.5", "0", "A", "BCDb"),
    ("D", "S", "2", "0", "D", ""),
    ("G", "M", "4", "2", "G", "ABCHPFIO.>"),
    ("H", "M", "4", "1.5", "H", "ABCDIJ."),
    ("W", "M", "3", "1.25", "W", "ABCEGHTUXO"),
    (".", "S", "2", "0", "A", "ABCD"),
    ("A", "S", "0", "0", "A", "BCD"),
    ("B", "S", "2.5", "0", "B", "ACDE"),
    ("N", "M", "3.5", "1.75", "N", "BCDFJLGO"),
    ("E", "S", "2", "0", "E", "ABCD"),
]
FILES = ["Class2.Txt", "Class10.Txt", "Class1.Txt"]


def decimal(text):
    return Fraction(Decimal(text))


def key_text():
    answers = "".join(q[0] for q in QUESTIONS)
    kinds = "".join(q[1] for q in QUESTIONS)

    def scores(index):
        return ",".join(["0"] * 14 + [q[index] for q in QUESTIONS])
    lines = []
    for _ in "AB":
        lines += ["-" * 14 + answers, "-" * 14 + kinds, scores(2), scores(3)]
    lines += ["-" * 14] * 5
    return "\r\n".join(lines) + "\r\n"


def write_exam(folder, rng):
    """Writes the key and the card files; returns each card as (file, paper, exam number, answers)."""
    with open(os.path.join(folder, "Exam.DA"), "w", newline="") as f:
        f.write(key_text())
    number = 202600000
    cards = {}
    for name in FILES:
        lines = []
        for _ in range(rng.randint(40, 60)):
            number += 1
            skill = rng.random()
            answers = ""
            for _, _, _, _, true, weak in QUESTIONS:
                if not weak or rng.random() < 0.2 + 0.75 * skill:
                    answers += true
                elif skill > 0.75 and true == "E" and rng.random() < 0.5:
                    answers += "D"  # a distractor that draws strong students
                else:
                    answers += rng.choice(weak)
            paper = rng.choice("AAAAB")
            lines.append(f"{paper}{number}----{answers}")
        cards[name] = lines
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
    return cards


def natural_key(name):
    return [(0, int(part), "") if part.isdigit() else (1, 0, part.casefold())
            for part in re.findall(r"\d+|\D", name)]


def mark(question, answer):
    """What one question adds to a card's total."""
    key, kind, score, partial = question[:4]
    if answer == key and answer != ".":
        return decimal(score)
    if kind != "M":
        return Fraction(0)
    marked, letters = CODES.get(answer, answer), CODES.get(key, key)
    if len(marked) > len(letters):
        return Fraction(0)
    if marked in letters or (marked and all(c in letters for c in marked)):
        return decimal(partial)
    return Fraction(0)


def rounded(value, places):
    """value rounded to `places` decimals, halves away from zero, as a float."""
    scaled = abs(value) * 10**places
    whole = math.floor(scaled + Fraction(1, 2))
    return float(Fraction(whole if value >= 0 else -whole, 10**places))


def rounded_root(square, places):
    """√square (square ≥ 0, exact) rounded to `places` decimals, halves up: the t with
    (2t − 1)² ≤ 4 · square · 100^places < (2t + 1)²."""
    four = 4 * square * 10 ** (2 * places)
    return float(Fraction((math.isqrt(math.floor(four)) + 1) // 2, 10**places))


def mean(values):
    return sum(values, Fraction(0)) / len(values)


def variance(values):
    m = mean(values)
    return sum(((v - m) ** 2 for v in values), Fraction(0)) / len(values)


def alpha(columns):
    """Cronbach's α of the item columns, None when it cannot be computed."""
    k, n = len(columns), len(columns[0]) if columns else 0
    if n < 2 or k < 2:
        return None
    total = variance([sum(row) for row in zip(*columns)])
    if total == 0:
        return None
    return Fraction(k, k - 1) * (1 - sum(variance(c) for c in columns) / total)


def expected(db, folder, cards, percent):
    """The four tables by their definitions, from the card files and the key."""
    rows = db.execute("select ID, 考号, 成绩 from CJK where 考号 is not null order by ID").fetchall()
    order = sorted(FILES, key=natural_key)
    read = [(name, line) for name in order for line in cards[name]]
    assert len(read) == len(rows), (len(read), len(rows))
    items = [q for q, question in enumerate(QUESTIONS) if question[0] != "." and decimal(question[2]) > 0]
    full = {q: decimal(QUESTIONS[q][2]) for q in items}
    people = []
    for (card_id, number, total), (name, line) in zip(rows, read):
        answers = line[14:].strip()
        assert number == line[1:10], (number, line)
        marks = [mark(QUESTIONS[q], answers[q]) if q < len(answers) else Fraction(0)
                 for q in range(len(QUESTIONS))]
        # Every card is scored against paper A, so its total is the sum of these marks.
        assert Fraction(round(Fraction(total) * 10**6), 10**6) == sum(marks), (number, total, sum(marks))
        people.append({"id": card_id, "total": sum(marks), "class": name[: name.rindex(".")],
                       "answers": answers, "y": [marks[q] for q in items]})
    n_cards, k = len(people), len(items)
    size = max(1, math.floor(Fraction(percent, 100) * n_cards + Fraction(1, 2)))
    ranked = sorted(people, key=lambda p: (-p["total"], p["id"]))
    upper, lower = ranked[:size], ranked[-size:]
    boundary_ties = (ranked[size - 1]["total"] == ranked[size]["total"],
                     ranked[-size]["total"] == ranked[-size - 1]["total"])
    columns = [[p["y"][i] for p in people] for i in range(k)]
    x = [sum(p["y"]) for p in people]

    a = alpha(columns)
    sjfx = [(k, n_cards, float(sum(full.values())), rounded(mean(x), 2), rounded_root(variance(x), 2),
             None if a is None else rounded(a, 4),
             None if a is None else rounded_root(variance(x) * (1 - a), 4), percent / 100, size)]

    # The options of the paper: the letters up to the highest that a single-choice item's key or any mark
    # on one uses.
    single = [q for q in items if QUESTIONS[q][1] == "S"]
    used = [QUESTIONS[q][0] for q in single]
    used += [p["answers"][q].upper() for q in single for p in people if q < len(p["answers"])]
    options = "ABCDEFGHIJ"[: max(("ABCDEFGHIJ".index(c) + 1 for c in used if c in "ABCDEFGHIJ"), default=0)]

    stfx, xxfx = [], []
    for i, q in enumerate(items):
        key, kind = QUESTIONS[q][0], QUESTIONS[q][1]
        y = columns[i]
        rest = [xv - yv for xv, yv in zip(x, y)]
        difference = mean([p["y"][i] for p in upper]) - mean([p["y"][i] for p in lower])
        d = rounded(difference / full[q], 4)
        band = "优" if d >= 0.4 else "良" if d >= 0.3 else "中" if d >= 0.2 else "差"
        r = None
        covariance = mean([a_ * b_ for a_, b_ in zip(y, rest)]) - mean(y) * mean(rest)
        if variance(y) > 0 and variance(rest) > 0:
            magnitude = rounded_root(covariance ** 2 / (variance(y) * variance(rest)), 4)
            r = -magnitude if covariance < 0 else magnitude
        without = alpha(columns[:i] + columns[i + 1:]) if k >= 3 else None
        warnings = []
        if covariance < 0 and difference < 0:
            warnings.append("可能答案有误")
        if kind == "S":
            def chose(group, letter):
                return sum(1 for p in group if q < len(p["answers"]) and p["answers"][q].upper() == letter)
            unchosen, drawn = "", ""
            for letter in "ABCDEFGHIJ":
                count = chose(people, letter)
                if count:
                    xxfx.append((q + 1, letter, count, chose(upper, letter), chose(lower, letter)))
                if letter == key:
                    continue
                if letter in options and count == 0:
                    unchosen += letter
                more = chose(upper, letter) - chose(lower, letter)
                if more >= 2 and Fraction(more) >= Fraction(size, 10):
                    drawn += letter
            if unchosen:
                warnings.append(f"干扰项无人选（{unchosen}）")
            if drawn:
                warnings.append(f"干扰项高分组多选（{drawn}）")
        shown = key if kind == "S" else CODES.get(key, key)
        stfx.append((q + 1, shown, float(full[q]), rounded(mean(y), 2), rounded(mean(y) / full[q], 4), d, band,
                     r, None if without is None else rounded(without, 4), "；".join(warnings)))

    bjxt = []
    for cls in sorted({p["class"] for p in people}, key=natural_key):
        members = [p for p in people if p["class"] == cls]
        for i, q in enumerate(items):
            bjxt.append((cls, q + 1, rounded(mean([p["y"][i] for p in members]) * 100 / full[q], 2)))
    return sjfx, stfx, xxfx, bjxt, boundary_ties


def compare(what, got, want):
    if got != want:
        for g, w in zip(got, want):
            if g != w:
                print(f"{what}: stored {g}\n{' ' * len(what)}  expected {w}")
                break
        print(f"{what}: {len(got)} rows stored, {len(want)} expected")
        sys.exit(1)


def quillmark(program, folder, *args):
    done = subprocess.run([program, args[0], "--folder", folder, *args[1:]], capture_output=True, text=True)
    if done.returncode != 0:
        print(f"quillmark {' '.join(args)} failed:\n{done.stderr}")
        sys.exit(1)
    return done


def check(program, folder, cards, percent):
    db = sqlite3.connect(os.path.join(folder, "DB.mdb"))
    sjfx, stfx, xxfx, bjxt, ties = expected(db, folder, cards, percent)
    compare("SJFX", db.execute("select * from SJFX").fetchall(), sjfx)
    compare("STFX", [tuple(row[:9]) + (row[9] or "",)
                     for row in db.execute("select * from STFX order by rowid").fetchall()], stfx)
    compare("XXFX", db.execute("select * from XXFX order by rowid").fetchall(), xxfx)
    compare("BJXT", db.execute("select * from BJXT order by rowid").fetchall(), bjxt)
    db.close()

    printed = quillmark(program, folder, "items", "--csv")
    tables = printed.stdout.split("\n\n")  # text mode reads CRLF as "\n"
    paper = list(csv.reader(io.StringIO(tables[0])))
    items = list(csv.reader(io.StringIO(tables[1])))

    def figures(row):
        return [float(v) if v and re.fullmatch(r"-?\d+(\.\d+)?", v) else (v or None) for v in row]
    compare("items --csv paper", [figures(row) for row in paper[1:]], [list(row) for row in sjfx])
    compare("items --csv items", [figures(row)[:9] + [row[9]] for row in items[1:]],
            [[float(v) if isinstance(v, (int, float)) else v for v in row] for row in stfx])
    warned = [f"第 {row[0]} 题：{row[9]}" for row in stfx if row[9]]
    compare("items stderr", printed.stderr.splitlines(), warned)
    return stfx, ties


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        cards = write_exam(folder, random.Random(24))
        # The run adds the figures up while it scores; analyze reads the stored cards back.
        quillmark(program, folder, "run", "--key", "Exam.DA", "--all-cards")
        check(program, folder, cards, 27)
        quillmark(program, folder, "analyze")
        stfx, ties = check(program, folder, cards, 27)
        # The fixture shows what it is meant to: the wrong key warned, every kind of warning, empty
        # figures on the item everyone answers right, ties across both group boundaries.
        warnings = {row[0]: row[9] for row in stfx}
        assert "可能答案有误" in warnings[5], stfx[4]
        assert any("干扰项无人选" in w for w in warnings.values())
        assert any("干扰项高分组多选" in w for w in warnings.values())
        assert [row[7] for row in stfx if row[0] == 8] == [None]
        assert all(ties), ties
        quillmark(program, folder, "analyze", "--groups", "0.33")
        _, ties = check(program, folder, cards, 33)
        assert all(ties), ties
        quillmark(program, folder, "run", "--key", "Exam.DA", "--all-cards")
        check(program, folder, cards, 33)
    print("paper tables agree")


if __name__ == "__main__":
    main()
