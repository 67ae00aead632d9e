#pragma once

#include <QByteArray>
#include <QList>

// Answer key files for the scoring tests.

// Fourteen unread columns in front of a code or kind field.
inline QByteArray CodeLine(const QByteArray &field) {
    return QByteArray(14, '-') + field;
}

// A score line: fourteen unread items, then the given ones.
inline QByteArray ScoreLine(const QByteArray &items) {
    return "0,0,0,0,0,0,0,0,0,0,0,0,0,0," + items;
}

// The five-question exam: papers A and B hold the same questions in another order.
inline QList<QByteArray> ExampleKeyLines() {
    QList<QByteArray> lines = {
        CodeLine("CADHW"),    CodeLine("SSSMM"),    ScoreLine("2,2,2,4,4"), ScoreLine("0,0,0,2,2"),
        CodeLine("ACHDW..."), CodeLine("SSMSM..."), ScoreLine("2,2,4,2,4"), ScoreLine("0,0,2,0,2"),
    };
    while (lines.size() < 16)
        lines.append(CodeLine(""));
    return lines;
}

inline QByteArray JoinLines(const QList<QByteArray> &lines) {
    return lines.join("\r\n") + "\r\n";
}
