/*
 * Makes, styles and closes libxlsxwriter workbooks for a caller that owns the AtomicFile. A
 * workbook from NewXlsxBook has to reach CloseXlsxBook or be freed by the caller, and the formats
 * AddXlsxFont adds belong to it.
 */
#include "output/xlsx/XlsxBook.h"

#include "common/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>

lxw_workbook *NewXlsxBook(AtomicFile &file, bool constantMemory, bool zip64, QString *reason) {
    // Both byte arrays are named locals because the library gets bare pointers into them, which
    // must stay valid throughout workbook_new_opt.
    const QByteArray folder = QFile::encodeName(QFileInfo(file.temporaryPath()).absolutePath());
    const QByteArray path = QFile::encodeName(file.temporaryPath());
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = const_cast<char *>(folder.constData());
    options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        *reason = QStringLiteral("无法建立工作簿");
    return book;
}

lxw_format *AddXlsxFont(lxw_workbook *book, bool bold) {
    lxw_format *format = workbook_add_format(book);
    format_set_font_name(format, "宋体");
    format_set_font_size(format, 12);
    if (bold)
        format_set_bold(format);
    return format;
}

bool CloseXlsxBook(lxw_workbook *book, QString *reason) {
    // Cleared so that a non-zero errno afterwards comes from the closing and not from some earlier
    // call.
    errno = 0;
    const lxw_error result = workbook_close(book);
    if (result == LXW_NO_ERROR)
        return true;
    const QString library = QString::fromUtf8(lxw_strerror(result));
    *reason = errno != 0 ? QStringLiteral("%1（%2）").arg(qt_error_string(errno), library) : library;
    return false;
}
