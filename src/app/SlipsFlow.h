#pragma once

#include "app/ReportFlow.h"

#include <QString>
#include <QStringList>

class Dialogs;
class ProgramDatabase;

// The result slips of the last run, shared by `quillmark slips` and the window's preview command.

inline const QString kSlipsNeedNewRun = QStringLiteral(
    "统计结果中没有成绩单所需的标准答案和班级（由较早的版本统计），请重新统计后再生成成绩单。");
inline const QString kAllClasses = QStringLiteral("全部班级");

// The classes that have slips, in natural order. False, told through `dialogs`, when there are no
// results to make slips from (before the first run, or results made by an earlier version).
bool ListSlipClasses(ProgramDatabase &database, Dialogs &dialogs, QStringList *classes);

// Copies the roster's names into CJK, then plans one slip per card of the last run (of `className` only,
// unless it is empty), each page with its footer. The pages are laid out when asked for (PageAt): each
// reads its cards through `database`, which must outlive the document, and marks every question from the
// stored answers and the key the run scored with. Failed when something went wrong (told through
// `dialogs`: an unknown class lists the known ones); Empty, silently, when there are no cards.
ReportOutcome BuildSlips(ProgramDatabase &database, Dialogs &dialogs, const QString &className,
                         PreparedReport *document);
