#pragma once

// The most characters an exam number has, on a card and in the roster; a longer one is refused.
inline constexpr int kExamNumberLength = 18;
