#pragma once

// The most characters an exam number has, on a card and in the roster; a longer one is refused.
inline constexpr int kExamNumberLength = 18;

// A card's exam-number field: the nine columns from column 2 on.
inline constexpr int kExamNumberFieldStart = 2;
inline constexpr int kExamNumberFieldWidth = 9;

// How many characters of the field make the exam number when nobody has said otherwise: KHSet's row in a
// new database, and a run that names no width.
inline constexpr int kDefaultExamNumberWidth = kExamNumberFieldWidth;

// The side of the field the exam number is cut from. KHSet stores it as ModeIndex, the index of the
// window's list (左取, 右取); any other stored value is kept as it is and cuts from the right.
enum class ExamNumberMode : int { Left = 0, Right = 1 };
