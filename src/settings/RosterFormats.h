#pragma once

#include <QString>

#include <memory>
#include <vector>

class RosterBook;

// One type of file the roster import reads. Adding an entry to RosterFormats() is all a new type needs:
// the open dialog, the refusal of other files, the command line's help and the files no output may
// replace take it from there.
struct RosterFormat {
    QString suffix;  // without the dot, lower case
    QString caption; // the open dialog's name for it
    QString kind;    // how the refusal names it; neighbours of one kind are named together
    std::unique_ptr<RosterBook> (*open)(const QString &path, QString *error);
};

// Every type, in the order the dialog and the texts list them.
const std::vector<RosterFormat> &RosterFormats();
// The type the suffix of `path` (of any case) names; null for any other file.
const RosterFormat *RosterFormatOf(const QString &path);
// The suffixes as the command line's help lists them: ".xls, .xlsx, .ods or .csv".
QString RosterSuffixList();
// Why `path` cannot be imported when its suffix names no roster type.
QString RosterTypeRefusal(const QString &path);
