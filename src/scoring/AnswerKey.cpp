#include "scoring/AnswerKey.h"

#include "scoring/GbkText.h"
#include "scoring/TextLineReader.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int kFieldStart = 15; // first column of the code, kind and answer fields
constexpr int kFieldEnd = 255;  // last column read
constexpr int kSkippedScoreItems = 14;
constexpr int kMinimumKeyLines = 13;

bool IsBlankByte(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

QByteArrayView TrimBlanks(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && IsBlankByte(bytes[begin]))
        ++begin;
    while (end > begin && IsBlankByte(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number with "." as separator, whatever the locale: blanks around, optional sign,
// digits with an optional fraction, optional exponent. Nothing else (no inf, nan or hex).
bool ParseScore(QByteArrayView item, double *value) {
    const QByteArrayView text = TrimBlanks(item);
    qsizetype i = 0;
    const qsizetype size = text.size();
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const qsizetype numberStart = i;
    int mantissaDigits = 0;
    while (i < size && IsDigit(text[i]))
        ++i, ++mantissaDigits;
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && IsDigit(text[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < size && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    if (i != size)
        return false;
    const std::string_view digits(text.data() + numberStart, size_t(size - numberStart));
    double parsed = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(parsed))
        return false;
    *value = negative ? -parsed : parsed;
    return true;
}

// The items of a score line: the trimmed line split at commas; a comma at the very end adds no item.
QList<QByteArrayView> ScoreItems(const QByteArray &line) {
    QList<QByteArrayView> items;
    QByteArrayView rest = TrimBlanks(line);
    if (rest.isEmpty())
        return items;
    if (rest.back() == ',')
        rest.chop(1);
    while (true) {
        const qsizetype comma = rest.indexOf(',');
        if (comma < 0) {
            items.append(rest);
            break;
        }
        items.append(rest.first(comma));
        rest = rest.sliced(comma + 1);
    }
    return items;
}

QString KeyFileError(const QString &path, int line, const QString &problem) {
    return QStringLiteral("标答文件 %1 第 %2 行%3").arg(path).arg(line).arg(problem);
}

// Reads the scores of questions 1..n from one score line into `target` of each entry.
bool ReadScores(const QString &path, const QList<QByteArray> &lines, int lineNumber, int questionCount,
                double TDa::*target, Tdalx *key, QString *error) {
    const QList<QByteArrayView> items = ScoreItems(lines.at(lineNumber - 1));
    const int needed = kSkippedScoreItems + questionCount;
    if (items.size() < needed) {
        *error = KeyFileError(path, lineNumber,
                              QStringLiteral("只有 %1 项分数，%2 道题需要 %3 项")
                                  .arg(items.size())
                                  .arg(questionCount)
                                  .arg(needed));
        return false;
    }
    for (int q = 1; q <= questionCount; ++q) {
        const int itemNumber = kSkippedScoreItems + q;
        const QByteArrayView item = items.at(itemNumber - 1);
        if (!ParseScore(item, &((*key)[q - 1].*target))) {
            *error =
                KeyFileError(path, lineNumber,
                             QStringLiteral("第 %1 项“%2”不是数字").arg(itemNumber).arg(DecodeGbk(item)));
            return false;
        }
    }
    return true;
}

// One paper's key from its four lines, starting at 1-based line `firstLine`.
bool ReadKey(const QString &path, const QList<QByteArray> &lines, int firstLine, int questionCount,
             Tdalx *key, QString *error) {
    const QByteArray codes = TrimmedField(lines.at(firstLine - 1));
    const QByteArray kinds = TrimmedField(lines.at(firstLine));
    key->assign(size_t(questionCount), TDa{});
    for (int q = 1; q <= questionCount; ++q) {
        TDa &entry = (*key)[q - 1];
        entry.Number = q;
        // Another paper may have more questions than this field covers: such entries score nothing.
        entry.Answer = q <= codes.size() ? codes.at(q - 1) : '.';
        entry.Kind = q <= kinds.size() ? kinds.at(q - 1) : '.';
    }
    return ReadScores(path, lines, firstLine + 2, questionCount, &TDa::Score, key, error) &&
           ReadScores(path, lines, firstLine + 3, questionCount, &TDa::PartialScore, key, error);
}

} // namespace

bool ReadTextLines(const QString &path, const QString &fileKind, QList<QByteArray> *lines, QString *error) {
    QList<QByteArray> read;
    const auto take = [&read](const QByteArray &line, qint64) {
        read.append(line);
        return true;
    };
    if (!ForEachTextLine(path, fileKind, take, nullptr, error))
        return false;
    *lines = std::move(read);
    return true;
}

QByteArray TrimmedField(const QByteArray &line) {
    if (line.size() < kFieldStart)
        return {};
    const qsizetype length = qMin<qsizetype>(line.size() - (kFieldStart - 1), kFieldEnd - kFieldStart + 1);
    return TrimBlanks(QByteArrayView(line.constData() + kFieldStart - 1, length)).toByteArray();
}

int CodedLength(std::string_view codes) {
    size_t length = codes.size();
    while (length > 0 && (codes[length - 1] == '.' || IsBlankByte(codes[length - 1])))
        --length;
    return int(length);
}

int CountQuestions(const QList<QByteArray> &lines) {
    int count = 0;
    for (const int lineNumber : {1, 5, 9, 13}) {
        if (lineNumber > lines.size())
            break;
        const QByteArray field = TrimmedField(lines.at(lineNumber - 1));
        count = qMax(count, CodedLength(std::string_view(field.constData(), size_t(field.size()))));
    }
    return count;
}

bool ReadKeyFileLines(const QString &path, QList<QByteArray> *lines, QString *error) {
    if (!ReadTextLines(path, QStringLiteral("标答文件"), lines, error))
        return false;
    if (lines->size() >= kMinimumKeyLines)
        return true;
    *error = QStringLiteral("标答文件 %1 只有 %2 行，至少需要 %3 行")
                 .arg(path)
                 .arg(lines->size())
                 .arg(kMinimumKeyLines);
    return false;
}

bool CountKeyFileQuestions(const QString &path, int *questionCount, QString *error) {
    QList<QByteArray> lines;
    if (!ReadKeyFileLines(path, &lines, error))
        return false;
    *questionCount = CountQuestions(lines);
    return true;
}

bool LoadAnswerKeys(const QString &path, AnswerKeys *keys, int *questionCount, QString *error) {
    QList<QByteArray> lines;
    if (!ReadKeyFileLines(path, &lines, error))
        return false;
    const int count = CountQuestions(lines);
    Tdalx keyA;
    Tdalx keyB;
    if (!ReadKey(path, lines, 1, count, &keyA, error) || !ReadKey(path, lines, 5, count, &keyB, error))
        return false;
    *keys = AnswerKeys{std::move(keyA), std::move(keyB), {}, {}};
    *questionCount = count;
    return true;
}
