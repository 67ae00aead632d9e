/*
 * Builds the database tables that report tests read, and checks the pages and PDF files that come
 * out. The ResultsProgram methods create a table first and then add rows to it, so createScores
 * must run before addScore and createItemStats before addQuestion. The free functions lay out a
 * prepared page, extract the words of the matching PDF page with pdftotext, and compare the two in
 * points. A failed ASSERT in a helper leaves only that helper; the calling test goes on.
 */
#include "ReportFixtures.h"

#include "output/ReportWriters.h"
#include "settings/GroupChanges.h"
#include "store/sqlite/Catalog.h"
#include "store/sqlite/Dialect.h"

#include "LaidOutPages.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

void ResultsProgram::createScores(const QStringList &groups) {
    // Remembered because addScore matches its group values to these names by position.
    groupColumns = groups;
    QString columns;
    // Each group column brings its own trailing comma, so the list fits between 成绩 and 名次 and an
    // empty list still leaves valid SQL.
    for (const QString &group : groups)
        columns += QuoteIdent(group) + QStringLiteral(" REAL DEFAULT 0, ");
    Exec(database,
         QStringLiteral("CREATE TABLE CJK (ID INTEGER PRIMARY KEY AUTOINCREMENT, 试卷类型 TEXT, 考号 TEXT, "
                        "姓名 TEXT, 成绩 REAL DEFAULT 0, %1名次 INTEGER DEFAULT 0, 答案 TEXT)")
             .arg(columns));
}

// groups may hold fewer values than createScores was given names, leaving the remaining columns at
// their default 0, but never more, since each value looks up its name by index. An empty examNo or
// name is stored as NULL, not as an empty string.
void ResultsProgram::addScore(const QString &examNo, const QString &name, double total,
                              std::initializer_list<double> groups, int rank) {
    QSqlQuery insert(database.connection());
    QString columns = QStringLiteral("考号, 姓名, 成绩, 名次");
    QString values = QStringLiteral("?, ?, ?, ?");
    for (qsizetype i = 0; i < qsizetype(groups.size()); ++i) {
        columns += QStringLiteral(", ") + QuoteIdent(groupColumns.at(i));
        values += QStringLiteral(", ?");
    }
    // Both texts go in with one arg call, so a percent sign inside a group name is not taken for a
    // placeholder.
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO CJK (%1) VALUES (%2)").arg(columns, values)));
    insert.addBindValue(examNo.isEmpty() ? QVariant() : QVariant(examNo));
    insert.addBindValue(name.isEmpty() ? QVariant() : QVariant(name));
    insert.addBindValue(total);
    insert.addBindValue(rank);
    // Binding is by position: the group values come after rank because their columns were appended
    // after 名次.
    for (double value : groups)
        insert.addBindValue(value);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
}

void ResultsProgram::createItemStats() {
    QString sql =
        QStringLiteral("CREATE TABLE ZdlTmp (试卷类型 TEXT, 题号 INTEGER, 答案 TEXT, 正答率 REAL DEFAULT 0, "
                       "错答人数 INTEGER DEFAULT 0");
    // Adds a count and a rate column for each letter from A to J; arg replaces both %1 in the
    // piece with the same letter.
    for (char letter = 'A'; letter <= 'J'; ++letter)
        sql += QStringLiteral(", 答%1人数 INTEGER DEFAULT 0, 答%1率 REAL DEFAULT 0").arg(QLatin1Char(letter));
    Exec(database, sql + QLatin1Char(')'));
}

void ResultsProgram::addQuestion(int number, const QString &answer, double rate, int wrong) {
    QSqlQuery insert(database.connection());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO ZdlTmp (试卷类型, 题号, 答案, 正答率, 错答人数, "
                                              "答A人数, 答A率) VALUES ('A', ?, ?, ?, ?, ?, ?)")));
    insert.addBindValue(number);
    insert.addBindValue(answer);
    insert.addBindValue(rate);
    insert.addBindValue(wrong);
    // The count for answer A is derived from the question number, so question 3 gets 6 and rows
    // can be told apart; the rate is 12.5 in every row, and the columns for B to J stay 0.
    insert.addBindValue(number * 2);
    insert.addBindValue(12.5);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
}

void ResultsProgram::setGroups(const QStringList &names) {
    QStringList errors;
    // Earlier groups are cleared so that names replaces them instead of adding to them; without
    // the table there is nothing to clear.
    if (TableExists(database.connection(), QStringLiteral("DTSet"))) {
        ASSERT_TRUE(ClearGroups(database, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
    }
    QString error;
    for (const QString &name : names) {
        ASSERT_TRUE(AddGroup(database, QuestionGroup{name, 1, 0}, &error)) << error.toStdString();
    }
}

QStringList PageTexts(const PreparedReport &document, int page) {
    QStringList texts;
    for (const PreparedItem &item : LaidOutPage(document, page).items)
        texts.append(item.text);
    return texts;
}

// Counts items whose whole text equals text; an item that merely contains it does not count.
int CountOnPage(const PreparedReport &document, int page, const QString &text) {
    return int(PageTexts(document, page).count(text));
}

// page counts from 1 here, as pdftotext does, unlike the page index of the prepared document.
// Boxes are in points from the page's top left corner.
QList<PdfWord> PdfWords(const QString &pdf, int page) {
    const QString number = QString::number(page);
    const QString xhtml =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                              QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(xhtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                      m.captured(5)});
    }
    return words;
}

bool WriteReportFile(const PreparedReport &document, const QString &path) {
    QStringList written;
    QString error;
    const bool done = WriteReport(document, path, &written, &error);
    // EXPECT is used because ASSERT cannot return from a function with a result; the caller gets
    // the outcome and can stop by itself.
    EXPECT_TRUE(done) << path.toStdString() << ": " << error.toStdString();
    return done;
}

QRectF CellInPoints(const QPointF &origin, const PreparedItem &item) {
    constexpr double kPtPerPx = 0.75;
    // At 96 px and 72 pt to the inch, one px is 0.75 pt: with the origin at (40, 60), a cell at
    // (0, 56) sized 96 × 20 becomes (30, 87) sized 72 × 15. It is built from the size because
    // QRect's bottomRight lies one pixel short of the true edge.
    return QRectF(QPointF(origin + item.rect.topLeft()) * kPtPerPx, QSizeF(item.rect.size()) * kPtPerPx);
}

void ExpectWordInCell(const PdfWord &word, const QRectF &cell) {
    constexpr double kRounding = 0.01; // poppler prints six decimals of its own arithmetic
    EXPECT_GE(word.box.left(), cell.left() - kRounding) << word.text.toStdString();
    EXPECT_LE(word.box.right(), cell.right() + kRounding) << word.text.toStdString();
    EXPECT_GE(word.box.top(), cell.top() - kRounding) << word.text.toStdString();
    EXPECT_LE(word.box.bottom(), cell.bottom() + kRounding) << word.text.toStdString();
}

void ExpectTextsWholeInTheirCells(const QString &pdf, const PreparedReport &document, int page) {
    const PreparedPage prepared = LaidOutPage(document, page);
    // The same page in both countings: index 0 in the document is page 1 of the PDF.
    const QList<PdfWord> words = PdfWords(pdf, page + 1);
    const QPointF origin = ContentPxRect(prepared.layout).topLeft();
    for (const PreparedItem &item : prepared.items) {
        if (item.text.isEmpty())
            continue;
        SCOPED_TRACE(item.text.toStdString());
        const QRectF cell = CellInPoints(origin, item);
        QString drawn;
        for (const PdfWord &w : words) {
            // A word belongs to the cell that holds its centre, so one sticking out over an edge
            // is still picked up and then reported by ExpectWordInCell.
            if (!cell.contains(w.box.center()))
                continue;
            drawn += w.text;
            ExpectWordInCell(w, cell);
        }
        // pdftotext splits words at spaces and line breaks, so the pieces are joined and compared
        // with the text stripped of whitespace. A word that is cut off, missing or centred in
        // another cell makes the two differ.
        EXPECT_EQ(drawn, QString(item.text).remove(QRegularExpression(QStringLiteral("\\s"))));
    }
}
