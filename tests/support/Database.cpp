/*
 * Gives tests a started program database and short ways to run SQL on it. Failures are reported
 * through gtest with the statement or error text instead of being returned, so callers need no
 * checks of their own. Database NULLs become invalid QVariants in QueryRows, and PrintTo shows
 * those as NULL when a comparison fails.
 */
#include "Database.h"

#include "app/ClassAnalysisFlow.h"
#include "app/ProgramStart.h"
#include "store/ClassTables.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <ostream>

// The folder is declared before the database, so its path exists when the database is built.
// EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
StartedProgram::StartedProgram(Dialogs &dialogs) : database(folder.path()) {
    EXPECT_TRUE(StartProgramDatabase(database, dialogs));
}

QList<QVariantList> QueryRows(ProgramDatabase &database, const QString &sql) {
    QList<QVariantList> rows;
    QSqlQuery query(database.connection());
    // After a failed statement next() gives false, so the caller gets an empty list along with the
    // reported failure.
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i) {
            // A NULL reads as a null value of the column's type; tests write it as QVariant().
            const QVariant value = query.value(i);
            row.append(value.isNull() ? QVariant() : value);
        }
        rows.append(row);
    }
    return rows;
}

QStringList QueryColumns(ProgramDatabase &database, const QString &sql) {
    QSqlQuery query(database.connection());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    QStringList names;
    // The record describes the columns even when the query returns no rows, so an empty table
    // still gives its names.
    for (int i = 0; i < query.record().count(); ++i)
        names.append(query.record().fieldName(i));
    return names;
}

// The settings are loaded first because the rebuild takes them. The assertion returns only from
// this function; the calling test carries on.
void RebuildAnalyses(ProgramDatabase &database) {
    AnalysisSettings settings;
    DataCheckSummary checks;
    QString error;
    ASSERT_TRUE(LoadAnalysisSettings(database, &settings, &error) &&
                RebuildClassAnalysis(database, settings, &checks, &error))
        << error.toStdString();
}

void Exec(ProgramDatabase &database, const QString &sql) {
    QSqlQuery query(database.connection());
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

// Each paper takes four lines: answers, kinds, scores and partial scores, with the questions after
// fourteen leading positions. A's fourth question, answer H of kind M with scores 4 and 2, is B's
// third, so in B's lines those values stand in position 17. The remaining lines hold no questions.
QByteArray FiveQuestionKey() {
    return "--------------CADHW\r\n"
           "--------------SSSMM\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2,2,4,4\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2\r\n"
           "--------------ACHDW...\r\n"
           "--------------SSMSM...\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,2,4,2,4\r\n"
           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,0,2\r\n"
           "--------------\r\n--------------\r\n--------------\r\n--------------\r\n"
           "--------------\r\n--------------\r\n--------------\r\n--------------\r\n";
}

// Text is quoted and other values carry their type name, so the string "2" and an integer 2 look
// different in a failure message.
void PrintTo(const QVariant &value, std::ostream *os) {
    if (!value.isValid())
        *os << "NULL";
    else if (value.typeId() == QMetaType::QString)
        *os << '"' << value.toString().toStdString() << '"';
    else
        *os << value.toString().toStdString() << " (" << value.typeName() << ")";
}
