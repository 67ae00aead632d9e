#pragma once

#include "common/WriteProgress.h"
#include "output/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <vector>

// Writes a built document, laying out its deferred pages one at a time. Every writer replaces files of
// the same name and on failure returns false with `*error` naming the file. The page formats (PDF, HTML,
// pictures, SVG) and the workbooks (a sheet per page, output/ReportSheets) tell `progress` the pages
// written; when it asks to stop they write nothing and return false with `*error` empty.

bool WritePdf(const PreparedReport &document, const QString &path, QString *error,
              const WriteProgress &progress = {});
// One picture per page at 96 dpi, named after `path` with the page number (see PageFileName): "报表.png"
// gives "报表_01.png", "报表_02.png" ...; the format follows the extension (png, jpg, jpeg, bmp).
bool WritePageImages(const PreparedReport &document, const QString &path, QStringList *written,
                     QString *error, const WriteProgress &progress = {});
bool WritePageSvgs(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
                   const WriteProgress &progress = {});
// One HTML file; every page carries the links 第一页, 上一页, 下一页 and 最后一页.
bool WriteHtml(const PreparedReport &document, const QString &path, QString *error,
               const WriteProgress &progress = {});

// The file of page `pageNumber` (1-based) of `pageCount` for the per-page formats: the number with leading
// zeros to the width of the last page's, two digits at least, so that "报表_02" sorts before "报表_10".
QString PageFileName(const QString &path, int pageNumber, int pageCount);
// Whether `path` names a per-page format (pictures and SVG), which writes PageFileName's files instead.
bool WritesFilePerPage(const QString &path);
// The files WriteReport writes for a document of `pageCount` pages.
QStringList ReportFileNames(const QString &path, int pageCount);

// Picks the writer by the extension of `path` (ReportFileTypes below); `written` lists the files made.
bool WriteReport(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
                 const WriteProgress &progress = {});

// Writes a built document to `path`; `written` lists the files made.
using ReportFileWriter = bool (*)(const PreparedReport &document, const QString &path, QStringList *written,
                                  QString *error, const WriteProgress &progress);

// One type of file the report, the slips and the preview's export write. Adding an entry to
// ReportFileTypes() is all a new type needs: the export dialog, the refusal of other names and the
// command line's usage take it from there.
struct ReportFileType {
    QStringList suffixes;     // without the dot, lower case; the texts name the first
    QString caption;          // the export dialog's name for it; empty for a type with a dialog of its own
    QString family;           // the subcommands' one-line summaries name the first type of each family
    bool filePerPage = false; // one file per page (PageFileName)
    ReportFileWriter write = nullptr;
};

// Every type, in the order the texts name them.
const std::vector<ReportFileType> &ReportFileTypes();
// The type the suffix of `path` (of any case) names; null for any other.
const ReportFileType *ReportFileTypeOf(const QString &path);

// The export dialog's types: the first type, then those written a file per page, then the rest.
QString ReportFileFilter();
// "FILE.pdf|.html|…|.qmr" for a usage line, without the suffixes `leftOut`.
QString ReportFileUsage(const QStringList &leftOut = {});
// ".pdf .html .png .svg or .xls": the first type of each family the export dialog offers.
QString ReportFileSummary();
// Why a file with `suffix` (as typed) is not written.
QString ReportTypeRefusal(const QString &suffix);
