/*
 * Both functions share one test for quoting, so a field comes out the same whether built as a
 * QString or appended as bytes.
 */
#include "common/CsvText.h"

namespace {

bool NeedsQuotes(std::string_view text) {
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

} // namespace

void AppendCsvField(QByteArray *line, std::string_view utf8) {
    if (!NeedsQuotes(utf8)) {
        line->append(utf8.data(), qsizetype(utf8.size()));
        return;
    }
    line->append('"');
    // Going byte by byte is enough, as no multi-byte UTF-8 character contains a quote byte: a"b
    // becomes "a""b".
    for (const char c : utf8) {
        if (c == '"')
            line->append('"');
        line->append(c);
    }
    line->append('"');
}

QString CsvField(const QString &text) {
    if (!NeedsQuotes(text.toUtf8().toStdString()))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
