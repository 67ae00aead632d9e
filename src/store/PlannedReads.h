#pragma once

#include <QString>

#include <functional>

class ProgramDatabase;

// A document laid out a page at a time reads the results long after it was planned: each page's reads
// run under one read lock, and are refused once another program has changed the results since the
// document was planned (the connection's change version), so that a page never mixes in rows of other
// results. Reads go through the program database's connection, which must outlive this.
class PlannedReads {
public:
    PlannedReads();
    ~PlannedReads();

    // Notes the results as they are now; `changedText` is what a later read says when they have changed.
    // On failure `*error` is the SQL error box text.
    bool open(ProgramDatabase &database, const QString &changedText, QString *error);
    // Runs `reads` under one read lock (or inside the transaction already open) unless the results
    // have changed.
    bool run(const std::function<bool(QString *error)> &reads, QString *error) const;

private:
    ProgramDatabase *m_database = nullptr;
    QString m_changedText;
    qint64 m_changeVersion = 0;
};
