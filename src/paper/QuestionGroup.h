#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One question group: its subtotal column covers firstQuestion..lastQuestion (0 = whole paper).
struct QuestionGroup {
    QString name;
    int firstQuestion = 0;
    int lastQuestion = 0;
};

// The groups' names in their order: the names of their subtotal columns.
inline QStringList GroupNames(const std::vector<QuestionGroup> &groups) {
    QStringList names;
    names.reserve(qsizetype(groups.size()));
    for (const QuestionGroup &group : groups)
        names.append(group.name);
    return names;
}
