#pragma once

#include <QString>

// One question group: its subtotal column covers firstQuestion..lastQuestion (0 = whole paper).
struct QuestionGroup {
    QString Name;
    int firstQuestion = 0;
    int lastQuestion = 0;
};
