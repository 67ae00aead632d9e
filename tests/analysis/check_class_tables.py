#!/usr/bin/env python3
"""Recomputes the class tables (BJTJ, FSD, KSBJ) of a generated exam from CJK and the card files with
exact fractions, and compares every figure with what quillmark stored: after a run with the default
settings, and after `quillmark analyze` with lines in points and in percent and a band width with
decimals (and its --csv output).

    check_class_tables.py QUILLMARK
"""
import csv
import io
import os
import random
import re
import sqlite3
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_HALF_UP, getcontext
from fractions import Fraction

getcontext().prec = 60
QUESTIONS = 25
# Key scores with decimals; question 25 has no answer ("."), so it is not part of full marks.
SCORES = [2.5] * 10 + [1.25] * 10 + [4, 4, 3.75, 4] + [3]
PARTIAL = [0] * 20 + [1.5, 1.5, 0.75, 1.5] + [0]
KEY_A = "ABCDABCDABCDABCDABCD" + "GNXV" + "."
KEY_B = "BCDABCDABCDABCDABCDA" + "NGVX" + "."
KINDS = "S" * 20 + "MMMM" + "S"
FILES = ["Class1.Txt", "Class2.Txt", "Class10.Txt", "Class3.Txt"]
GROUPS = [("客观", 1, 20), ("主观", 21, 25)]


def key_text():
    def scores(values):
        return ",".join(["0"] * 14 + [format(v, "g") for v in values])
    lines = []
    for answers in (KEY_A, KEY_B):
        lines += ["-" * 14 + answers, "-" * 14 + KINDS, scores(SCORES), scores(PARTIAL)]
    lines += ["-" * 14] * 5
    return "\r\n".join(lines) + "\r\n"


def write_exam(folder, rng):
    with open(os.path.join(folder, "Exam.DA"), "w", newline="") as f:
        f.write(key_text())
    number = 202500000
    used = []
    for name in FILES:
        lines = []
        for _ in range(rng.randint(25, 60)):
            if rng.random() < 0.05:
                lines.append("")
                continue
            number += 1
            exam = str(number)
            if used and rng.random() < 0.04:
                exam = rng.choice(used)  # a duplicate, maybe in another file
            used.append(exam)
            paper = rng.choice("AAAB")
            key = KEY_A if paper == "A" else KEY_B
            skill = rng.uniform(0.2, 1.0)
            answers = "".join(k if rng.random() < skill else rng.choice("ABCDGNXV.EF") for k in key)
            lines.append(paper + exam + "----" + answers)
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")


def natural_key(name):
    return [(0, int(part), "") if part.isdigit() else (1, 0, part.casefold())
            for part in re.findall(r"\d+|\D", name)]


def exact(value):
    """The decimal a stored score stands for: the key's scores have at most six decimals."""
    return Fraction(round(Fraction(value) * 10**6), 10**6)


def r2(fraction):
    """Rounded to two decimals, halves away from zero, as a float."""
    magnitude = (abs(fraction) * 100 + Fraction(1, 2)).__floor__()
    return float(Fraction(magnitude if fraction >= 0 else -magnitude, 100))


def line_value(text, full):
    return full * Fraction(Decimal(text[:-1])) / 100 if text.endswith("%") else Fraction(Decimal(text))


def origins(folder):
    """Each card's (file, line), in the order the run reads the files (natural name order)."""
    found = []
    for name in sorted(FILES, key=natural_key):
        with open(os.path.join(folder, name), newline="") as f:
            for number, line in enumerate(f.read().split("\r\n")[:-1], start=1):
                if line.strip():
                    found.append((name, number))
    return found


def expected(db, folder, settings):
    pass_text, excellent_text, low_text, band_text = settings
    full = sum(Fraction(Decimal(str(s))) for s, a in zip(SCORES, KEY_A) if a != ".")
    cards = db.execute("select ID, 考号, 成绩, 客观, 主观 from CJK where 考号 is not null order by ID").fetchall()
    places = origins(folder)
    assert len(places) == len(cards), (len(places), len(cards))
    classes = {}
    for (card_id, number, total, objective, subjective), (name, line) in zip(cards, places):
        cls = name[: name.rindex(".")]
        classes.setdefault(cls, []).append((card_id, number, total, objective, subjective, name, line))
    order = sorted(classes, key=natural_key)
    width = Fraction(Decimal(band_text))
    band_count = max(1, -(-full // width))
    lines = [line_value(t, full) for t in (pass_text, excellent_text, low_text)]
    everyone = [c for cls in order for c in classes[cls]]
    mean_all = sum(exact(c[2]) for c in everyone) / len(everyone)

    stats, bands, ksbj = [], [], []
    for cls in order + ["全体"]:
        members = everyone if cls == "全体" else classes[cls]
        totals = sorted(exact(c[2]) for c in members)
        n = len(totals)
        mean = sum(totals) / n
        variance = sum((t - mean) ** 2 for t in totals) / n
        sd = (Decimal(variance.numerator) / Decimal(variance.denominator)).sqrt()
        middle = totals[n // 2] if n % 2 else (totals[n // 2 - 1] + totals[n // 2]) / 2
        passed = sum(t >= lines[0] for t in totals)
        excellent = sum(t >= lines[1] for t in totals)
        low = sum(t < lines[2] for t in totals)
        stats.append((cls, n, float(full), r2(mean), float(sd.quantize(Decimal("0.01"), ROUND_HALF_UP)),
                      float(totals[-1]), float(totals[0]), r2(middle), passed, r2(Fraction(passed * 100, n)),
                      excellent, r2(Fraction(excellent * 100, n)), low, r2(Fraction(low * 100, n)),
                      r2(mean - mean_all), r2(sum(exact(c[3]) for c in members) / n),
                      r2(sum(exact(c[4]) for c in members) / n)))
        counts = [0] * band_count
        for t in totals:
            counts[0 if t < 0 else min(int(t // width), band_count - 1)] += 1
        for b in reversed(range(band_count)):
            upper = full if b == band_count - 1 else (b + 1) * width
            bands.append((cls, float(b * width), float(upper), counts[b], r2(Fraction(counts[b] * 100, n))))
        if cls != "全体":
            for c in members:
                rank = 1 + sum(other[2] > c[2] for other in members)  # as 名次: totals compared exactly
                ksbj.append((c[0], c[1], cls, c[5], c[6], rank))
    return stats, bands, sorted(ksbj)


def compare(what, got, want):
    if got != want:
        for g, w in zip(got, want):
            if g != w:
                print(f"{what}: stored {g}\n{' ' * len(what)}  expected {w}")
                break
        print(f"{what}: {len(got)} rows stored, {len(want)} expected")
        sys.exit(1)


def check(db_path, folder, settings):
    db = sqlite3.connect(db_path)
    stats, bands, ksbj = expected(db, folder, settings)
    compare("BJTJ", db.execute("select * from BJTJ order by rowid").fetchall(), stats)
    compare("FSD", db.execute("select * from FSD order by rowid").fetchall(), bands)
    compare("KSBJ", db.execute("select * from KSBJ order by ID").fetchall(), ksbj)
    db.close()
    return stats


def quillmark(program, folder, *args):
    done = subprocess.run([program, args[0], "--folder", folder, *args[1:]], capture_output=True, text=True)
    if done.returncode != 0:
        print(f"quillmark {' '.join(args)} failed:\n{done.stderr}")
        sys.exit(1)
    return done.stdout


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        write_exam(folder, random.Random(11))
        for name, first, last in GROUPS:
            quillmark(program, folder, "groups", "--add", name, str(first), str(last))
        quillmark(program, folder, "run", "--key", "Exam.DA", "--all-cards")
        db_path = os.path.join(folder, "DB.mdb")
        check(db_path, folder, ("60%", "85%", "40%", "10"))
        settings = ("31.25", "72.5%", "17.5", "7.5")
        out = quillmark(program, folder, "analyze", "--pass", settings[0], "--excellent", settings[1],
                        "--low", settings[2], "--band", settings[3], "--csv")
        stats = check(db_path, folder, settings)
        rows = list(csv.reader(io.StringIO(out)))
        compare("analyze --csv", [[float(v) for v in row[1:]] for row in rows[1:]],
                [[float(v) for v in row[1:]] for row in stats])
        compare("analyze --csv classes", [row[0] for row in rows], ["班级"] + [row[0] for row in stats])
    print("class tables agree")


if __name__ == "__main__":
    main()
