/*
 * Turns workbook files into plain ReadBook values and compares them. Two readers run a Python dump
 * script and decode its JSON, a third walks the file through FreeXL's C interface, and all three
 * place cells through Put, so rows grow as cells arrive. A reader that fails records a test
 * failure and returns what it has so far, so a caller has to check the number of sheets before
 * indexing them. Normalized brings expected values into the form the readers give, SameCells
 * compares by type and value, and SameSheets builds on it for whole workbooks.
 */
#include "XlsReaders.h"

#include "SourceTree.h"

#include <freexl.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Grows the table only as far as the cell needs: a first cell at row 2, column 3 makes three rows,
// two of them empty, and a third row of four cells whose first three are invalid. Cells may
// therefore come in any order, but row and column must not be negative.
void Put(CellRows &rows, int row, int column, const QVariant &value) {
    if (rows.size() <= row)
        rows.resize(row + 1);
    if (rows[row].size() <= column)
        rows[row].resize(column + 1);
    rows[row][column] = value;
}

// Shows the type beside a value that is no text, so that the number 1 and the text "1" can be told
// apart in a failure message.
QString Show(const QVariant &value) {
    if (!value.isValid())
        return QStringLiteral("(no cell)");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QStringLiteral("%1 (%2)").arg(value.toString(), QString::fromLatin1(value.typeName()));
}

} // namespace

namespace {

// Runs a dump script beside this file with Debian's Python and reads the JSON it prints: sheets of
// [row, column, type, value, bold, font, format] cells, widths and footers.
ReadBook ReadWithScript(const QString &scriptName, const QString &reader, const QString &path) {
    ReadBook book;
    QProcess python;
    // The arguments go to the process as a list and not through a shell, so spaces or Chinese
    // characters in the path need no quoting.
    python.start(QStringLiteral(QUILLMARK_PYTHON),
                 {SourceFile(QStringLiteral("tests/output/xls/") + scriptName), path});
    // The wait is ten minutes, given in milliseconds, and also ends with false when Python could
    // not be started. The exit status is tested before the exit code because the code means
    // nothing after a crash.
    if (!python.waitForFinished(10 * 60 * 1000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        // Standard error carries what the script printed; errorString() explains the case where
        // the process never ran and printed nothing.
        ADD_FAILURE() << reader.toStdString() << " could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString() << python.errorString().toStdString();
        return book;
    }
    QJsonParseError parseError;
    const QJsonObject dump = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError).object();
    // Text that is no JSON gives an empty object, which would otherwise pass for a workbook
    // without sheets.
    if (parseError.error != QJsonParseError::NoError) {
        ADD_FAILURE() << scriptName.toStdString()
                      << " printed no JSON: " << parseError.errorString().toStdString();
        return book;
    }
    book.warnings = dump.value(QStringLiteral("warnings")).toString();
    for (const QJsonValue &sheetValue : dump.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject json = sheetValue.toObject();
        ReadSheet sheet;
        sheet.name = json.value(QStringLiteral("name")).toString();
        sheet.footer = json.value(QStringLiteral("footer")).toString();
        sheet.print = json.value(QStringLiteral("print")).toString();
        for (const QJsonValue &cellValue : json.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray cell = cellValue.toArray();
            const int row = cell[0].toInt(), column = cell[1].toInt();
            const QString type = cell[2].toString();
            if (type == QLatin1String("number")) {
                Put(sheet.rows, row, column, cell[3].toDouble());
                // The font and the number format are optional at the end of a cell's array;
                // without the size checks an absent one would be stored as an empty string.
                if (cell.size() > 6)
                    sheet.numberFormats.insert({row, column}, cell[6].toString());
            } else if (type == QLatin1String("text"))
                Put(sheet.rows, row, column, cell[3].toString());
            else // a type the writer never means to write; make it show in comparisons
                Put(sheet.rows, row, column, QVariant::fromValue(type.toUtf8()));
            if (cell[4].toBool())
                sheet.boldCells.insert({row, column});
            if (cell.size() > 5)
                sheet.fonts.insert(cell[5].toString());
        }
        const QJsonObject widths = json.value(QStringLiteral("widths")).toObject();
        // JSON keys are strings, so the column is parsed back from "10" to 10; the map then orders
        // columns as numbers, with 2 before 10.
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths.insert(it.key().toInt(), it.value().toInt());
        book.sheets.append(sheet);
    }
    return book;
}

} // namespace

ReadBook ReadWithXlrd(const QString &path) {
    return ReadWithScript(QStringLiteral("dump_xls.py"), QStringLiteral("xlrd"), path);
}

ReadBook ReadWithOpenpyxl(const QString &path) {
    return ReadWithScript(QStringLiteral("dump_xlsx.py"), QStringLiteral("openpyxl"), path);
}

// Fills only the names and rows of the sheets; bold cells, widths, footers and formats stay empty,
// so its result does not suit SameSheets.
ReadBook ReadWithFreeXl(const QString &path) {
    ReadBook book;
    const void *handle = nullptr;
    if (freexl_open(path.toUtf8().constData(), &handle) != FREEXL_OK) {
        ADD_FAILURE() << "FreeXL could not open " << path.toStdString();
        freexl_close(handle);
        return book;
    }
    unsigned int version = 0, sheetCount = 0;
    freexl_get_info(handle, FREEXL_BIFF_VERSION, &version);
    EXPECT_EQ(version, unsigned(FREEXL_BIFF_VER_8));
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
    for (unsigned short index = 0; index < sheetCount; ++index) {
        ReadSheet sheet;
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, index, &name);
        sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The dimensions and cell values come from the active sheet, so the selection has to
        // succeed first. A sheet that fails is left out, which moves the later ones down by one in
        // the result.
        if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            ADD_FAILURE() << "FreeXL could not read sheet " << index;
            continue;
        }
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK) {
                    ADD_FAILURE() << "FreeXL could not read cell " << row << ", " << column;
                    continue;
                }
                switch (cell.type) {
                // Nothing is put for an empty cell, so empty cells at the end of a row do not
                // lengthen it.
                case FREEXL_CELL_NULL:
                    break;
                case FREEXL_CELL_INT:
                    // Widened to double because Normalized turns expected integers into doubles
                    // too, and SameCells treats different types as different.
                    Put(sheet.rows, int(row), column, double(cell.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    Put(sheet.rows, int(row), column, cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    Put(sheet.rows, int(row), column, QString::fromUtf8(cell.value.text_value));
                    break;
                default: // dates and times: the writer has no such cells
                    // A QByteArray never comes out of Normalized, so such a cell always shows up
                    // as a difference.
                    Put(sheet.rows, int(row), column, QVariant::fromValue(QByteArray::number(cell.type)));
                }
            }
        }
        book.sheets.append(sheet);
    }
    freexl_close(handle);
    return book;
}

CellRows Normalized(const CellRows &rows) {
    CellRows normalized;
    for (const QList<QVariant> &row : rows) {
        QList<QVariant> cells;
        for (const QVariant &value : row) {
            // A null of type QString and an empty text both become an invalid value: {"", 5, null}
            // turns into {invalid, 5.0} once the end is trimmed.
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                cells.append(QVariant());
            else if (value.typeId() == QMetaType::QString)
                cells.append(value);
            else
                cells.append(value.toDouble());
        }
        // Only the end of the row is trimmed; gaps before a value keep their place, and a row left
        // without cells stays as an empty row, so later rows keep their numbers.
        while (!cells.isEmpty() && !cells.last().isValid())
            cells.removeLast();
        normalized.append(cells);
    }
    return normalized;
}

::testing::AssertionResult SameCells(const CellRows &actual, const CellRows &expected) {
    QStringList differences;
    int count = 0;
    // Runs to the longer of the two tables, with missing rows and cells read as invalid. Extra
    // rows without cells are thus no difference.
    for (qsizetype row = 0; row < std::max(actual.size(), expected.size()); ++row) {
        const QList<QVariant> noCells;
        const QList<QVariant> &got = row < actual.size() ? actual[row] : noCells;
        const QList<QVariant> &want = row < expected.size() ? expected[row] : noCells;
        for (qsizetype column = 0; column < std::max(got.size(), want.size()); ++column) {
            const QVariant a = column < got.size() ? got[column] : QVariant();
            const QVariant e = column < want.size() ? want[column] : QVariant();
            // QVariant can find numbers of different types equal, so the type is compared as well:
            // the int 1 does not match the double 1.0.
            if (a.typeId() == e.typeId() && a == e)
                continue;
            // Counting goes on after the fifth difference, so the message gives the full number
            // with five examples at most.
            if (++count <= 5)
                differences << QStringLiteral("row %1 column %2: %3, expected %4")
                                   .arg(row)
                                   .arg(column)
                                   .arg(Show(a), Show(e));
        }
    }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ, e.g.\n"
                                         << differences.join(QLatin1Char('\n')).toStdString();
}

::testing::AssertionResult SameSheets(const ReadBook &xlsx, const ReadBook &xls) {
    // Equal counts make the index valid in both books below. Fonts, print setups and warnings take
    // no part in the comparison.
    if (xlsx.sheets.size() != xls.sheets.size())
        return ::testing::AssertionFailure()
               << xlsx.sheets.size() << " sheets, expected " << xls.sheets.size();
    for (qsizetype i = 0; i < xls.sheets.size(); ++i) {
        const ReadSheet &got = xlsx.sheets.at(i);
        const ReadSheet &want = xls.sheets.at(i);
        const std::string sheet = "sheet " + want.name.toStdString() + ": ";
        if (got.name != want.name)
            return ::testing::AssertionFailure() << sheet << "named " << got.name.toStdString();
        if (const ::testing::AssertionResult cells = SameCells(got.rows, want.rows); !cells)
            return ::testing::AssertionFailure() << sheet << cells.message();
        // The sets are compared by position, so equal counts in this message mean that other cells
        // are bold.
        if (got.boldCells != want.boldCells)
            return ::testing::AssertionFailure()
                   << sheet << got.boldCells.size() << " bold cells, expected " << want.boldCells.size();
        if (got.numberFormats != want.numberFormats)
            return ::testing::AssertionFailure()
                   << sheet << got.numberFormats.size() << " number formats, not as the .xls has them";
        if (got.footer != want.footer)
            return ::testing::AssertionFailure() << sheet << "footer " << got.footer.toStdString()
                                                 << ", expected " << want.footer.toStdString();
        // With the same columns on both sides, no lookup below falls back to the default width of
        // 0.
        if (got.widths.keys() != want.widths.keys())
            return ::testing::AssertionFailure()
                   << sheet << got.widths.size() << " column widths, expected " << want.widths.size();
        for (const int column : want.widths.keys()) {
            // Whole-number division drops the fraction: 6656 and 6838 both give 26 characters,
            // while 6655 gives 25.
            if (got.widths.value(column) / 256 != want.widths.value(column) / 256)
                return ::testing::AssertionFailure()
                       << sheet << "column " << column << " is " << got.widths.value(column)
                       << "/256 wide, expected " << want.widths.value(column) << "/256";
        }
    }
    return ::testing::AssertionSuccess();
}
