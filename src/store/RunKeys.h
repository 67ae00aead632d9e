#pragma once

#include "paper/AnswerKeys.h"

#include <QString>

class ProgramDatabase;

// The answer key a run scored with, kept in BZDA beside its results: what shows a card's marks again
// (the result slips) must agree with the stored scores even when the key file has changed since.

// Replaces BZDA with every question of the papers in `keys`; the caller holds the run's transaction, so
// that the key is kept with the results it made or not at all. On failure `*error` is the SQL error box
// text.
bool SaveRunKeys(ProgramDatabase &database, const AnswerKeys &keys, QString *error);

// The stored key, each paper with one entry per question in question order. `*present` is false, and
// `*keys` left alone, when the database has no BZDA (its results were made by an earlier version).
bool LoadRunKeys(ProgramDatabase &database, AnswerKeys *keys, bool *present, QString *error);
