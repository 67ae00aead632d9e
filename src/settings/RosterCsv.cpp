#include "settings/RosterCsv.h"

#include "common/GbkText.h"
#include "settings/RosterSheet.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

class CsvBook : public RosterBook {
public:
    CsvBook(const QString &path, const QString &name, const QList<QStringList> &records)
        : m_path(path), m_name(name) {
        for (qsizetype row = 0; row < records.size(); ++row)
            for (qsizetype column = 0; column < records.at(row).size(); ++column) {
                RosterCell cell;
                cell.text = records.at(row).at(column);
                cell.kind = cell.text.isEmpty() ? RosterCell::Kind::Empty : RosterCell::Kind::Text;
                m_sheet.set(int(row), int(column), cell);
            }
    }

    QStringList sheetNames() const override { return {m_name}; }

    bool readRoster(const QString &sheet, QList<RosterRow> *rows, QString *error) override {
        if (SheetIndex({m_name}, sheet) < 0) {
            *error = MissingSheetText(m_path, sheet);
            return false;
        }
        return ReadRosterRows(m_name, m_sheet, rows, error);
    }

private:
    QString m_path;
    QString m_name;
    StoredRosterSheet m_sheet;
};

} // namespace

QList<QStringList> ParseCsv(const QString &text, QChar separator, int *faultLine, QString *fault) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto endOfLine = [&](qsizetype at) {
        return text[at] == QLatin1Char('\n') || text[at] == QLatin1Char('\r');
    };
    const auto skipLineEnd = [&] {
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
    };
    *faultLine = 0;
    while (i < n) {
        if (text[i] == QLatin1Char('"') && field.isEmpty()) {
            const int opened = line;
            ++i;
            for (;;) {
                if (i >= n) {
                    *faultLine = opened;
                    *fault = QStringLiteral("引号没有结束");
                    return records;
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == QLatin1Char('\n'))
                    ++line;
                field += text[i++];
            }
            if (i < n && text[i] != separator && !endOfLine(i)) {
                *faultLine = line;
                *fault = QStringLiteral("引号结束后应是分隔符或行尾");
                return records;
            }
            continue;
        }
        if (text[i] == separator) {
            record.append(field);
            field.clear();
            ++i;
        } else if (endOfLine(i)) {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            skipLineEnd();
        } else {
            field += text[i++];
        }
    }
    if (!record.isEmpty() || !field.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

QChar CsvSeparator(const QString &text) {
    int commas = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
    }
    return tabs > commas ? QLatin1Char('\t') : QLatin1Char(',');
}

QString DecodeCsv(const QByteArray &bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(view);
    return utf8.hasError() ? DecodeGbk(view) : text;
}

std::unique_ptr<RosterBook> OpenCsvRoster(const QString &path, QString *error) {
    QByteArray bytes;
    if (!ReadRosterFile(path, &bytes, error))
        return nullptr;
    const QString text = DecodeCsv(bytes);
    int faultLine = 0;
    QString fault;
    const QList<QStringList> records = ParseCsv(text, CsvSeparator(text), &faultLine, &fault);
    if (faultLine > 0) {
        *error = QStringLiteral("CSV 文件 %1 第 %2 行：%3。").arg(path).arg(faultLine).arg(fault);
        return nullptr;
    }
    return std::make_unique<CsvBook>(path, QFileInfo(path).completeBaseName(), records);
}
