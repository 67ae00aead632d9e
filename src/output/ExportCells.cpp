/*
 * Turns stored analysis rows into workbook cells and passes cells read beforehand to the writers.
 * Column lists decide what a row holds, and figures that count as empty can become null variants
 * on the way. HeldCells then maps each variant to an integer, real or text cell and leaves null
 * ones at their default.
 */
#include "output/ExportCells.h"

#include "store/DataCheckTable.h"

namespace {

// An empty text (no name, no file) leaves its cell empty.
QVariant TextOrNull(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

bool IsEmptyValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // A zero counts as empty here, so a count of 0 can leave its cell blank. Types not listed,
        // such as unsigned integers, are empty only when null.
        return value.toDouble() == 0;
    default:
        return value.isNull();
    }
}

void HeldCells(const QList<QVariant> &row, std::vector<QByteArray> *texts, std::vector<TableCell> *cells) {
    texts->clear();
    texts->reserve(size_t(row.size()));
    cells->assign(size_t(row.size()), TableCell());
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant &value = row.at(i);
        TableCell &cell = (*cells)[size_t(i)];
        if (value.isNull())
            continue;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            cell.kind = TableCell::Kind::Integer;
            cell.integer = value.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            cell.kind = TableCell::Kind::Real;
            cell.real = value.toDouble();
            break;
        default:
            texts->push_back(value.toString().toUtf8());
            cell.kind = TableCell::Kind::Text;
            // The cell only views the bytes held in `texts`, so it must be used before the next
            // call clears them.
            cell.text = std::string_view(texts->back().constData(), size_t(texts->back().size()));
        }
    }
}

QList<QList<QVariant>> DataCheckCells(const std::vector<DataCheckRow> &checks, const QStringList &classes) {
    QList<QList<QVariant>> rows = ColumnCells(DataCheckColumns(), checks);
    // QStringList::value gives an empty string past the end, so a check without a class starts
    // with an empty cell.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].prepend(TextOrNull(classes.value(i)));
    return rows;
}
