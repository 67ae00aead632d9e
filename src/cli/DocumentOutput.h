#pragma once

#include "app/ReportFlow.h"

#include <QString>

#include <functional>

class ConsoleDialogs;
class ProgramDatabase;
class Subcommand;

// Writes a paged document of the folder's results (the report, the result slips) to `target` as the
// report and slips commands do: the user's files are protected before anything is built, `build` plans
// the pages, and the written files are printed. `noun` is what the document is called in the messages
// ("报表", "成绩单"). Returns the command's exit status.
int WriteDocumentCommand(const Subcommand &command, ConsoleDialogs &console, ProgramDatabase &database,
                         const QString &target, const QString &noun,
                         const std::function<ReportOutcome(PreparedReport *)> &build);
