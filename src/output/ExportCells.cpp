#include "output/ExportCells.h"

#include "store/ClassTables.h"

#include <optional>

namespace {

// An empty text (no name, no file) leaves its cell empty.
QVariant TextOrNull(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An empty figure leaves its cell empty.
QVariant NumberOrNull(const std::optional<double> &value) {
    return value ? QVariant(*value) : QVariant();
}

} // namespace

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
            cell.text = std::string_view(texts->back().constData(), size_t(texts->back().size()));
        }
    }
}

QList<QList<QVariant>> ClassStatsCells(const std::vector<ClassStatsRow> &stats) {
    QList<QList<QVariant>> rows;
    for (const ClassStatsRow &s : stats) {
        QList<QVariant> row = {s.className,         s.count,    s.fullMarks,      s.mean,
                               s.standardDeviation, s.highest,  s.lowest,         s.median,
                               s.passCount,         s.passRate, s.excellentCount, s.excellentRate,
                               s.lowCount,          s.lowRate,  s.meanDifference};
        for (const double mean : s.groupMeans)
            row.append(mean);
        rows.append(row);
    }
    return rows;
}

QList<QList<QVariant>> ScoreBandCells(const std::vector<ScoreBandRow> &bands) {
    QList<QList<QVariant>> rows;
    for (const ScoreBandRow &b : bands)
        rows.append({b.className, b.lower, b.upper, b.count, b.share});
    return rows;
}

QList<QList<QVariant>> DataCheckCells(const std::vector<DataCheckRow> &checks, const QStringList &classes) {
    QList<QList<QVariant>> rows;
    for (size_t i = 0; i < checks.size(); ++i) {
        const DataCheckRow &c = checks[i];
        rows.append({TextOrNull(classes.value(qsizetype(i))), DataCheckKindText(c.kind), c.examNumber,
                     TextOrNull(c.name), TextOrNull(c.file), c.line == 0 ? QVariant() : QVariant(c.line),
                     c.length == 0 ? QVariant() : QVariant(c.length)});
    }
    return rows;
}

QList<QList<QVariant>> PaperFigureCells(const PaperFigures &p) {
    return {{p.itemCount, p.cardCount, p.fullMarks, NumberOrNull(p.mean), NumberOrNull(p.standardDeviation),
             NumberOrNull(p.reliability), NumberOrNull(p.measurementError), p.groupPercent / 100.0,
             p.groupSize}};
}

QList<QList<QVariant>> ItemFigureCells(const std::vector<ItemFigures> &items) {
    QList<QList<QVariant>> rows;
    for (const ItemFigures &i : items)
        rows.append({i.number, i.answer, i.fullMarks, NumberOrNull(i.mean), NumberOrNull(i.difficulty),
                     NumberOrNull(i.discrimination), TextOrNull(i.discriminationBand),
                     NumberOrNull(i.correlation), NumberOrNull(i.alphaIfDeleted), TextOrNull(i.warnings)});
    return rows;
}

QList<QList<QVariant>> OptionCountCells(const std::vector<OptionCount> &options) {
    QList<QList<QVariant>> rows;
    for (const OptionCount &o : options)
        rows.append({o.number, o.letter, o.count, o.upperCount, o.lowerCount});
    return rows;
}

QList<QList<QVariant>> ClassItemCells(const std::vector<ClassItemRate> &rates) {
    QList<QList<QVariant>> rows;
    for (const ClassItemRate &r : rates)
        rows.append({r.className, r.number, r.rate});
    return rows;
}
