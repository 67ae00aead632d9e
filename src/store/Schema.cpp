#include "store/Schema.h"

#include "common/SqlHelpers.h"
#include "common/StringHelpers.h"
#include "exam/AnswerCodes.h"
#include "store/ProgramDatabase.h"
#include "store/Dialect.h"

#include <QSqlRecord>
#include <QVariant>

QStringList ScoreTableColumns(const std::vector<QuestionGroup> &groups, int questionCount) {
    QStringList columns = {QStringLiteral("ID"), QStringLiteral("试卷类型"), QStringLiteral("考号"),
                           QStringLiteral("姓名"), QStringLiteral("成绩")};
    for (const QuestionGroup &group : groups)
        columns.append(group.Name);
    columns << QStringLiteral("名次") << QStringLiteral("答案");
    for (int q = 1; q <= questionCount; ++q)
        columns.append(QStringLiteral("T%1").arg(q));
    return columns;
}

bool CheckGroupNames(const std::vector<QuestionGroup> &groups, int questionCount, QString *error) {
    const QStringList fixed = ScoreTableColumns({}, questionCount);
    for (size_t i = 0; i < groups.size(); ++i) {
        const QString &name = groups[i].Name;
        QString problem;
        if (IsBlank(name)) {
            problem = QStringLiteral("第 %1 个大题没有名称").arg(i + 1);
        } else if (std::any_of(fixed.begin(), fixed.end(), [&](const QString &column) {
                       return SameNameIgnoringAsciiCase(column, name);
                   })) {
            problem = QStringLiteral("大题名称“%1”与成绩表的固定列同名").arg(name);
        } else {
            for (size_t j = 0; j < i; ++j) {
                if (SameNameIgnoringAsciiCase(groups[j].Name, name))
                    problem = QStringLiteral("大题名称“%1”重复").arg(name);
            }
        }
        if (!problem.isEmpty()) {
            if (error)
                *error = problem + QStringLiteral("，请在大题设置中修改后再统计。");
            return false;
        }
    }
    return true;
}

bool EnsureGroupTable(ProgramDatabase &dm) {
    if (TableExists(dm.connection(), QStringLiteral("DTSet")))
        return true;
    // Another program may create it at the same moment.
    QSqlQuery command(dm.connection());
    return ExecSql(command, CreateTableSql(QStringLiteral("DTSet"),
                                           {
                                               {"ID", ColumnType::Counter},
                                               {"大题名称", ColumnType::Varchar, 10},
                                               {"起始题号", ColumnType::Integer, 0, true},
                                               {"终止题号", ColumnType::Integer, 0, true},
                                           },
                                           true));
}

bool CreateScoreTable(ProgramDatabase &dm, const std::vector<QuestionGroup> &groups, int questionCount,
                      QString *error) {
    QList<ColumnDef> columns = {
        {"ID", ColumnType::Counter},          {"试卷类型", ColumnType::Varchar, 6},
        {"考号", ColumnType::Varchar, 18},    {"姓名", ColumnType::Varchar, 20},
        {"成绩", ColumnType::Float, 0, true},
    };
    for (const QuestionGroup &group : groups)
        columns.append({group.Name, ColumnType::Float, 0, true});
    columns.append({QStringLiteral("名次"), ColumnType::Integer, 0, true});
    columns.append({QStringLiteral("答案"), ColumnType::Varchar, 250});
    for (int q = 1; q <= questionCount; ++q)
        columns.append({QStringLiteral("T%1").arg(q), ColumnType::Varchar, 5});

    QSqlQuery command(dm.connection());
    if (TableExists(dm.connection(), QStringLiteral("CJK")) &&
        !RunSql(command, QStringLiteral("DROP TABLE CJK"), error))
        return false;
    return RunSql(command, CreateTableSql(QStringLiteral("CJK"), columns), error);
}

bool CreateItemStatsTable(ProgramDatabase &dm, QString *error) {
    QList<ColumnDef> columns = {
        {"试卷类型", ColumnType::Varchar, 5},       {"题号", ColumnType::Integer},
        {"答案", ColumnType::Varchar, 7},           {"正答率", ColumnType::Float, 0, true},
        {"错答人数", ColumnType::Integer, 0, true},
    };
    for (const std::string_view letter : OptionLetters) {
        const QString l = QString::fromLatin1(letter.data(), qsizetype(letter.size()));
        columns.append({QStringLiteral("答%1人数").arg(l), ColumnType::Integer, 0, true});
        columns.append({QStringLiteral("答%1率").arg(l), ColumnType::Float, 0, true});
    }
    QSqlQuery command(dm.connection());
    if (TableExists(dm.connection(), QStringLiteral("ZdlTmp")) &&
        !RunSql(command, QStringLiteral("DROP TABLE ZdlTmp"), error))
        return false;
    return RunSql(command, CreateTableSql(QStringLiteral("ZdlTmp"), columns), error);
}

bool CheckScoreTable(ProgramDatabase &dm, const QStringList &columns, const QStringList &filled,
                     QString *error) {
    const QSqlRecord record = dm.connection().record(QStringLiteral("CJK"));
    for (const QString &column : columns) {
        bool present = false;
        for (int i = 0; i < record.count() && !present; ++i)
            present = SameNameIgnoringAsciiCase(record.fieldName(i), column);
        if (!present) {
            *error = QStringLiteral("成绩表 CJK 中没有“%1”列：大题设置或答案文件在上次统计之后改过，"
                                    "或数据库已损坏。请重新统计。")
                         .arg(column);
            return false;
        }
    }
    if (filled.isEmpty())
        return true;
    QStringList counts;
    for (const QString &column : filled)
        counts.append(QStringLiteral("sum(%1 IS NULL)").arg(QuoteIdent(column)));
    QSqlQuery query(dm.connection());
    query.setForwardOnly(true);
    if (!RunSql(query, QStringLiteral("SELECT %1 FROM CJK").arg(counts.join(QStringLiteral(", "))), error))
        return false;
    if (!query.next())
        return true;
    for (qsizetype i = 0; i < filled.size(); ++i) {
        const qint64 empty = query.value(int(i)).toLongLong();
        if (empty > 0) {
            *error = QStringLiteral("成绩表 CJK 中有 %1 行的“%2”为空，数据库可能已损坏。请重新统计。")
                         .arg(empty)
                         .arg(filled.at(i));
            return false;
        }
    }
    return true;
}
