#include "scoring/AnswerKey.h"

#include "common/GbkText.h"
#include "paper/AnswerCodes.h"
#include "scoring/TextLineReader.h"

#include <charconv>
#include <cmath>
#include <limits>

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

enum class ScoreText { Number, NotANumber, OutOfRange, TooSmall };

constexpr double kSmallestScore = 0.000001;

// A decimal number with "." as separator, whatever the locale: blanks around, optional sign,
// digits with an optional fraction, optional exponent. Nothing else (no inf, nan or hex).
ScoreText ParseScore(QByteArrayView item, double *value) {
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
        return ScoreText::NotANumber;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < size && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return ScoreText::NotANumber;
    }
    if (i != size)
        return ScoreText::NotANumber;
    const std::string_view digits(text.data() + numberStart, size_t(size - numberStart));
    double parsed = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (ec == std::errc::result_out_of_range)
        return ScoreText::OutOfRange;
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(parsed))
        return ScoreText::NotANumber;
    *value = negative ? -parsed : parsed;
    return ScoreText::Number;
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
                double KeyEntry::*target, PaperKey *key, QString *error) {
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
        double &score = (*key)[q - 1].*target;
        ScoreText parsed = ParseScore(item, &score);
        // The analyses count in millionths of a point: a smaller score that is not 0 would count as
        // nothing there (and as a full score of nothing, divide by zero).
        if (parsed == ScoreText::Number && score != 0 && std::abs(score) < kSmallestScore)
            parsed = ScoreText::TooSmall;
        if (parsed != ScoreText::Number) {
            const QString problem = parsed == ScoreText::OutOfRange ? QStringLiteral("超出可以计算的范围")
                                    : parsed == ScoreText::TooSmall
                                        ? QStringLiteral("太小：不是 0 的分数至少是 0.000001（百万分之一分）")
                                        : QStringLiteral("不是数字");
            *error = KeyFileError(
                path, lineNumber,
                QStringLiteral("第 %1 项“%2”%3").arg(QString::number(itemNumber), DecodeGbk(item), problem));
            return false;
        }
    }
    return true;
}

// The most a key lets a card's total move from zero: every question's larger score counted. Totals of
// all cards are added up for the average row, so this must stay far inside the range of a double;
// 2^32 cards of such totals still add up to a finite number.
const double kLargestTotal = std::ldexp(std::numeric_limits<double>::max(), -32);

// Refuses a key whose scores add up beyond kLargestTotal, naming the item where the sum gets there.
bool CheckLargestTotal(const QString &path, const QList<QByteArray> &lines, int firstLine,
                       const PaperKey &key, QString *error) {
    double largest = 0;
    for (const KeyEntry &entry : key) {
        const bool partial = std::abs(entry.partialScore) > std::abs(entry.score);
        largest += partial ? std::abs(entry.partialScore) : std::abs(entry.score);
        if (largest <= kLargestTotal)
            continue;
        const int lineNumber = firstLine + (partial ? 3 : 2);
        const int itemNumber = kSkippedScoreItems + entry.number;
        const QByteArrayView item = ScoreItems(lines.at(lineNumber - 1)).at(itemNumber - 1);
        *error = KeyFileError(path, lineNumber,
                              QStringLiteral("第 %1 项“%2”使总分超出可以计算的范围")
                                  .arg(QString::number(itemNumber), DecodeGbk(item)));
        return false;
    }
    return true;
}

// One paper's key from its four lines, starting at 1-based line `firstLine`.
bool ReadKey(const QString &path, const QList<QByteArray> &lines, int firstLine, int questionCount,
             PaperKey *key, QString *error) {
    const QByteArray codes = TrimmedField(lines.at(firstLine - 1));
    const QByteArray kinds = TrimmedField(lines.at(firstLine));
    key->assign(size_t(questionCount), KeyEntry{});
    for (int q = 1; q <= questionCount; ++q) {
        KeyEntry &entry = (*key)[q - 1];
        entry.number = q;
        // Another paper may have more questions than this field covers: such entries score nothing.
        entry.answer = q <= codes.size() ? codes.at(q - 1) : '.';
        entry.kind = q <= kinds.size() ? kinds.at(q - 1) : '.';
    }
    return ReadScores(path, lines, firstLine + 2, questionCount, &KeyEntry::score, key, error) &&
           ReadScores(path, lines, firstLine + 3, questionCount, &KeyEntry::partialScore, key, error) &&
           CheckLargestTotal(path, lines, firstLine, *key, error);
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
    PaperKey keyA;
    PaperKey keyB;
    if (!ReadKey(path, lines, 1, count, &keyA, error) || !ReadKey(path, lines, 5, count, &keyB, error))
        return false;
    *keys = AnswerKeys{std::move(keyA), std::move(keyB)};
    *questionCount = count;
    return true;
}

double FullMarks(const PaperKey &key) {
    double sum = 0;
    for (const KeyEntry &entry : key) {
        if (entry.answer != '.')
            sum += entry.score;
    }
    return sum;
}
