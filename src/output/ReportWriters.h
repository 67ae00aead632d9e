#pragma once

#include "common/WriteProgress.h"
#include "output/PreparedReport.h"

#include <QString>
#include <QStringList>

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

// Picks the writer by the extension of `path` (pdf, html, htm, png, jpg, jpeg, bmp, svg, xls, xlsx, and the
// program's own prepared-report file); `written` lists the files made.
bool WriteReport(const PreparedReport &document, const QString &path, QStringList *written, QString *error,
                 const WriteProgress &progress = {});
