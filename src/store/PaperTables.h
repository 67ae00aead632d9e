#pragma once

#include "paper/PaperRows.h"
#include "store/RowColumns.h"
#include "store/RowTables.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class ProgramDatabase;
class SqlStatement;

// Reads and writes of the paper quality analysis's tables (SJFX, STFX, XXFX, BJXT) and its setting
// (SJFXSet). On failure `*error` is the SQL error box text.

// The tables' columns. SJFX: 题数, 人数, 满分, 平均分, 标准差, 信度, 测量标准误, 分组比例, 分组人数.
RowColumns<PaperFigures> PaperFiguresColumns();
TableLayout PaperFiguresTableLayout();
// STFX: 题号, 答案, 满分, 平均分, 难度, 区分度, 区分度评价, 相关, 删除后信度, 警告.
RowColumns<ItemFigures> ItemFiguresColumns();
TableLayout ItemFiguresTableLayout();
// XXFX: 题号, 选项, 人数, 高分组人数, 低分组人数.
RowColumns<OptionCount> OptionCountColumns();
TableLayout OptionCountTableLayout();
inline const QString kOptionLetterColumn = QStringLiteral("选项");
// BJXT: 班级, 题号, 得分率.
RowColumns<ClassItemRate> ClassItemColumns();
TableLayout ClassItemTableLayout();

// The group fraction in hundredths; kDefaultGroupPercent when the table or its row is missing.
bool LoadGroupPercent(ProgramDatabase &database, int *percent, QString *error);
// Replaces SJFXSet's row (creating the table when missing); the caller holds the transaction.
bool SaveGroupPercent(ProgramDatabase &database, int percent, QString *error);

// Calls `take` with every card of CJK in ID order (the average row left out): its ID, 成绩, class from
// KSBJ (empty without one) and answer string. Texts are UTF-8 and valid only during the call.
using PaperCardSink =
    std::function<void(qint64 id, double total, std::string_view className, std::string_view answers)>;
bool ForEachPaperCard(ProgramDatabase &database, const PaperCardSink &take, QString *error);

// Writes BJXT's rows as the analysis hands them over (PaperAnalyzer::finish), then the rest: the
// per-class rates of a million classes are never held together. The caller holds the transaction.
class PaperTableWriter {
public:
    // Drops and recreates SJFX, STFX, XXFX and BJXT.
    bool start(ProgramDatabase &database, QString *error);
    bool addClassRate(const ClassItemRate &rate, QString *error) { return m_rates.add(rate, error); }
    // SJFX's, STFX's and XXFX's rows from `tables`.
    bool finish(const PaperAnalysisTables &tables, QString *error);

private:
    ProgramDatabase *m_database = nullptr;
    RowWriter<ClassItemRate> m_rates;
};

// Drops and recreates SJFX, STFX, XXFX and BJXT with `tables`; the caller holds the transaction.
bool WritePaperTables(ProgramDatabase &database, const PaperAnalysisTables &tables, QString *error);

// Drops SJFX, STFX, XXFX and BJXT: figures of an earlier run must not pass for the new run's.
bool DropPaperTables(ProgramDatabase &database, QString *error);

// The stored tables; `*present` is false when the database has none (no run of this version yet).
bool LoadPaperTables(ProgramDatabase &database, PaperAnalysisTables *tables, bool *present, QString *error);
