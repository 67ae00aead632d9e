#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QListWidgetItem;

// The main window's two file lists: the card files as a check list, the key files in a drop-down list.
// Names too long for their list carry the whole name as a tooltip.

QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text, Qt::CheckState state);

// Replaces the items with `names`, ticking those in `ticked`.
void FillCardList(QListWidget *list, const QStringList &names, const QStringList &ticked);
// Replaces the items with `names` and selects `chosen`; nothing is selected when it is not among them.
void FillKeyBox(QComboBox *box, const QStringList &names, const QString &chosen);

QStringList TickedItems(const QListWidget *list);
// Ticks the items named in `names`, leaving the others as they are.
void TickItems(QListWidget *list, const QStringList &names);
// Selects `name` when the box holds it; false otherwise.
bool ChooseItem(QComboBox *box, const QString &name);
