#pragma once

#include "output/PreparedReport.h"

#include <QDateTime>
#include <QString>

// What every printed page says at its foot: which exam, which page, and when the results were made.
struct PageFooter {
    QString folderName;
    QDateTime runTime; // invalid when the database does not know it (made by an earlier version)
};

QString PageNumberText(int page, int pageCount); // "第 3 页 共 12 页"
QString RunTimeText(const QDateTime &runTime);   // "统计时间 2025年11月3日 14:25", empty when unknown

// Adds the footer to every page, in its bottom margin below the last row, so that no row moves: the
// folder's name at the left, the page number in the middle, the run's time at the right.
void AddPageFooters(PreparedReport *document, const PageFooter &footer);

// True for the footer's items: they lie in the page's bottom margin, outside the page's table.
bool InBottomMargin(const PreparedPage &page, const PreparedItem &item);
