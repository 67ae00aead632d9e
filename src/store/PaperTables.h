#pragma once

#include "paper/PaperRows.h"

#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class ProgramDatabase;
class SqlStatement;

// Reads and writes of the paper quality analysis's tables (SJFX, STFX, XXFX, BJXT) and its setting
// (SJFXSet). On failure `*error` is the SQL error box text.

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
    PaperTableWriter();
    ~PaperTableWriter();
    // Drops and recreates SJFX, STFX, XXFX and BJXT.
    bool start(ProgramDatabase &database, QString *error);
    bool addClassRate(const ClassItemRate &rate, QString *error);
    // SJFX's, STFX's and XXFX's rows from `tables`.
    bool finish(const PaperAnalysisTables &tables, QString *error);

private:
    ProgramDatabase *m_database = nullptr;
    std::unique_ptr<SqlStatement> m_rates;
    QByteArray m_className;
};

// Drops and recreates SJFX, STFX, XXFX and BJXT with `tables`; the caller holds the transaction.
bool WritePaperTables(ProgramDatabase &database, const PaperAnalysisTables &tables, QString *error);

// Drops SJFX, STFX, XXFX and BJXT: figures of an earlier run must not pass for the new run's.
bool DropPaperTables(ProgramDatabase &database, QString *error);

// The stored tables; `*present` is false when the database has none (no run of this version yet).
bool LoadPaperTables(ProgramDatabase &database, PaperAnalysisTables *tables, bool *present, QString *error);
