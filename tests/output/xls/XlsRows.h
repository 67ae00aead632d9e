#pragma once

#include "common/TableCell.h"
#include "output/xls/XlsTableWriter.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <vector>

// Appends `values` as the database would hand them out: integers, reals, texts (UTF-8) and nulls.
inline void AppendValues(XlsTableWriter &writer, const QList<QVariant> &values) {
    std::vector<QByteArray> texts;
    texts.reserve(size_t(values.size()));
    std::vector<TableCell> cells(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        TableCell &cell = cells[size_t(i)];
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
            texts.push_back(value.toString().toUtf8());
            cell.kind = TableCell::Kind::Text;
            cell.text = std::string_view(texts.back().constData(), size_t(texts.back().size()));
            break;
        }
    }
    writer.appendCells(cells.data(), int(cells.size()));
}
