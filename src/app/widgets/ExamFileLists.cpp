/*
 * Fills, ticks, chooses from and reads back the two lists, with the item text as the key
 * throughout. Both fill functions clear their list first, so a caller that wants to keep ticks or
 * a choice must read them beforehand and pass them in as names. Tooltips are worked out during the
 * fill, from the width the list has then.
 */
#include "app/widgets/ExamFileLists.h"

#include <QComboBox>
#include <QListWidget>
#include <QStyle>

namespace {

// The room an item's text has: the list's inside less the check box, the margins and, as the list may
// grow one, the scroll bar.
int CardTextRoom(const QListWidget *list) {
    const QStyle *style = list->style();
    return list->contentsRect().width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) -
           style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) - 8;
}

int KeyTextRoom(const QComboBox *box) {
    return box->width() - box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box) - 12;
}

// A name that exactly fits gets a null string, which leaves the item without a tooltip.
QString ToolTipFor(const QString &name, const QFontMetrics &metrics, int room) {
    return metrics.horizontalAdvance(name) > room ? name : QString();
}

} // namespace

QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text, Qt::CheckState state) {
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(state);
    item->setSizeHint(QSize(0, 17));
    return item;
}

void FillCardList(QListWidget *list, const QStringList &names, const QStringList &ticked) {
    list->clear();
    const int room = CardTextRoom(list);
    for (const QString &name : names) {
        // A ticked name that is not in `names` is dropped, since items come from `names` alone.
        QListWidgetItem *item = AddCheckItem(list, name, ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(ToolTipFor(name, list->fontMetrics(), room));
    }
}

void FillKeyBox(QComboBox *box, const QStringList &names, const QString &chosen) {
    box->clear();
    box->addItems(names);
    const int room = KeyTextRoom(box);
    for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, ToolTipFor(names.at(i), box->fontMetrics(), room), Qt::ToolTipRole);
    // Adding items to an empty box makes Qt select the first one, so a failed choice has to be
    // undone with -1.
    if (!ChooseItem(box, chosen))
        box->setCurrentIndex(-1);
}

QStringList TickedItems(const QListWidget *list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            names.append(list->item(i)->text());
    }
    return names;
}

void TickItems(QListWidget *list, const QStringList &names) {
    for (int i = 0; i < list->count(); ++i) {
        if (names.contains(list->item(i)->text()))
            list->item(i)->setCheckState(Qt::Checked);
    }
}

bool ChooseItem(QComboBox *box, const QString &name) {
    // An empty name counts as not found, which leaves the box's current choice alone.
    const int index = name.isEmpty() ? -1 : box->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}
