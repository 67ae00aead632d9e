#pragma once

#include "output/PreparedReport.h"

#include "Database.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A program folder whose CJK and ZdlTmp are written row by row, shaped as a statistics run leaves them.
struct ResultsProgram : StartedProgram {
    using StartedProgram::StartedProgram;

    // CJK with one REAL column per group name (written as quoted identifiers).
    void createScores(const QStringList &groupColumns);
    // A score row; `rank` 0 and an empty exam number with the name "平均分" make the average row.
    void addScore(const QString &examNo, const QString &name, double total,
                  std::initializer_list<double> groups, int rank);
    void createItemStats();
    void addQuestion(int number, const QString &answer, double rate, int wrong);
    // DTSet holding these groups, replacing any earlier ones.
    void setGroups(const QStringList &names);

    QStringList groupColumns;
};

// The texts of a page, one per item, in the order they were placed.
QStringList PageTexts(const PreparedReport &document, int page);
// The items of a page with that exact text.
int CountOnPage(const PreparedReport &document, int page, const QString &text);

// A word poppler finds on a page of a PDF, with its box in pt from the top-left corner of the paper.
struct PdfWord {
    QRectF box;
    QString text;
};
// The words on page `page` (from 1), in poppler's reading order.
QList<PdfWord> PdfWords(const QString &pdf, int page);

// Writes `document` as WriteReport does; a failed write fails the test with the reason and gives false.
bool WriteReportFile(const PreparedReport &document, const QString &path);

// The cell of `item` on the PDF's page in pt, the page's content starting at `origin` (px).
QRectF CellInPoints(const QPointF &origin, const PreparedItem &item);
// Checks that `word` reaches nowhere outside `cell`, but for poppler's rounding.
void ExpectWordInCell(const PdfWord &word, const QRectF &cell);

// Checks that every text of page `page` (from 0) of `document`, written as `pdf`, is drawn whole inside its
// cell: the words poppler finds in the cell make up the text (spaces and line breaks aside), and none
// reaches outside the cell.
void ExpectTextsWholeInTheirCells(const QString &pdf, const PreparedReport &document, int page);
