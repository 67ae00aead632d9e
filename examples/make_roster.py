#!/usr/bin/python3
"""Writes the sample roster Roster.xls for the exam numbers of the sample card files.

The same seed always gives the same names, so the committed workbook can be checked by running this
again (xlwt stamps no date into the file). The sheet looks like the ones teachers type: most exam
numbers typed as numbers, some as text, a few cells with stray spaces, one empty row, and a few
candidates missing, so that they stay without a name in the reports.
"""
import os
import random

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢"
GIVEN = "伟芳娜秀敏静丽强磊军洋勇艳杰娟涛明超霞平刚桂英华玉萍红鹏辉建国志文斌宇浩然梓涵欣怡子轩雨婷嘉俊思远佳琪晨阳"
MISSING = 5


def exam_numbers():
    numbers = []
    for name in ("Class1.Txt", "Class2.Txt"):
        with open(os.path.join(HERE, name), "rb") as cards:
            for line in cards.read().decode("gb18030").splitlines():
                if line.strip():
                    numbers.append(line[1:10])
    return numbers


def main():
    rng = random.Random(2026)
    numbers = exam_numbers()
    left_out = set(rng.sample(numbers, MISSING))
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    sheet.write(0, 0, "考号")
    sheet.write(0, 1, "姓名")
    blank_at = len(numbers) // 2
    row = 1
    for index, number in enumerate(numbers):
        if index == blank_at:
            row += 1  # an empty row in the middle of the list
        if number in left_out:
            continue
        name = rng.choice(SURNAMES) + "".join(rng.choice(GIVEN) for _ in range(rng.choice([1, 2, 2])))
        roll = rng.random()
        if roll < 0.6:
            exam_no = int(number)
        elif roll < 0.9:
            exam_no = number
        else:
            exam_no = " " + number + "  "
        if rng.random() < 0.05:
            name = name + " "
        sheet.write(row, 0, exam_no)
        sheet.write(row, 1, name)
        row += 1
    sheet.col(1).width = 12 * 256
    book.save(os.path.join(HERE, "Roster.xls"))
    print("Roster.xls: %d candidates of %d" % (len(numbers) - MISSING, len(numbers)))


if __name__ == "__main__":
    main()
