/*
 * Writes a report through libxlsxwriter into an AtomicFile and puts it in place only when every
 * step succeeded. WriteXlsxReport opens the file, makes the workbook on its temporary, has
 * FillBook add the sheets, and then closes or frees the workbook before it finishes the file. The
 * first library error stops the filling and ends up in the caller's message.
 */
#include "output/xlsx/XlsxReportWriter.h"

#include "common/AtomicFile.h"
#include "output/xlsx/XlsxBook.h"

#include <QMarginsF>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Empty parts are left out: readers (openpyxl) take a code at the very end for part of the text before.
QString Footer(const QStringList &parts) {
    // Excel's codes for the left, centre and right sections, matched to the parts by position;
    // parts after the third are ignored. The parts "A", "" and "B" give "&LA&RB".
    const char *const codes[] = {"&L", "&C", "&R"};
    QString footer;
    for (qsizetype i = 0; i < std::min(parts.size(), qsizetype(3)); ++i) {
        if (!parts.at(i).isEmpty())
            footer += QLatin1String(codes[i]) + parts.at(i);
    }
    return footer;
}

// Fills the workbook; the library's first complaint, or LXW_NO_ERROR.
lxw_error FillBook(lxw_workbook *book, const std::vector<ReportSheet> &sheets) {
    // The two formats belong to the workbook, so one pair serves all its sheets.
    lxw_format *const plain = AddXlsxFont(book, false);
    lxw_format *const bold = AddXlsxFont(book, true);
    for (const ReportSheet &sheet : sheets) {
        lxw_worksheet *const worksheet = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        if (!worksheet)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        for (qsizetype column = 0; column < sheet.widths.size(); ++column) {
            // LXW_NO_ERROR is 0, so the branch is taken on errors only.
            if (const lxw_error result = worksheet_set_column(worksheet, lxw_col_t(column), lxw_col_t(column),
                                                              sheet.widths.at(column), plain))
                return result;
        }
        worksheet_set_paper(worksheet, quint8(sheet.print.paper));
        if (sheet.print.landscape)
            worksheet_set_landscape(worksheet);
        const QMarginsF &inches = sheet.print.inches;
        worksheet_set_margins(worksheet, inches.left(), inches.right(), inches.top(), inches.bottom());
        if (const QString footer = Footer(sheet.footerParts); !footer.isEmpty()) {
            if (const lxw_error result = worksheet_set_footer(worksheet, footer.toUtf8().constData()))
                return result;
        }
        // Every cell is written as a string, so a text of digits stays text as well.
        for (const ReportSheetCell &cell : sheet.cells) {
            if (const lxw_error result =
                    worksheet_write_string(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                           cell.text.toUtf8().constData(), cell.bold ? bold : plain))
                return result;
        }
    }
    return LXW_NO_ERROR;
}

} // namespace

bool WriteXlsxReport(const std::vector<ReportSheet> &sheets, const QString &path, QString *error) {
    AtomicFile file(path);
    if (!file.open(error))
        return false;
    QString reason;
    // A report's sheets are small: the library keeps them in memory and may take the cells in any order.
    lxw_workbook *const book = NewXlsxBook(file, false, false, &reason);
    if (!book) {
        *error = CannotWriteFile(path, reason);
        return false;
    }
    bool complete = false;
    if (const lxw_error filled = FillBook(book, sheets); filled != LXW_NO_ERROR) {
        // A half-filled workbook is freed without being written. CloseXlsxBook frees it on the
        // other path, so it is released exactly once either way.
        lxw_workbook_free(book);
        reason = QString::fromUtf8(lxw_strerror(filled));
    } else {
        complete = CloseXlsxBook(book, &reason);
    }
    // Comes after the library has let go of the workbook and before `complete` is looked at, so it
    // runs after a failed filling or closing too. If it fails itself, its error is the one
    // reported and `reason` is dropped.
    if (!file.finish(error))
        return false;
    if (!complete) {
        *error = CannotWriteFile(path, reason);
        return false;
    }
    return file.commit(error);
}
