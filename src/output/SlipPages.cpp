#include "output/SlipPages.h"

#include "common/GbkText.h"
#include "paper/AnswerCodes.h"
#include "output/CellText.h"
#include "output/ReportData.h"
#include "output/TablePages.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

const ReportStyle kTitleStyle{QStringLiteral("宋体"), 10.5, true, false};
const ReportStyle kLabelStyle{QStringLiteral("宋体"), 9, true, true};
const ReportStyle kValueStyle{QStringLiteral("宋体"), 9, false, true};
const ReportStyle kLegendStyle{QStringLiteral("宋体"), 8, false, false};

constexpr int kTitleHeight = 20;
constexpr int kRowHeight = 18;
constexpr int kGridRowHeight = 16;
constexpr int kSectionGap = 4;
// Room between a slip and the cut line above or below it.
constexpr int kCutMargin = 10;
constexpr double kCutPenWidth = 0.8;
// The share of the title row's width, in percent, that the legend takes at its right.
constexpr int kLegendShare = 30;
// Beneath an answer that lost marks: dark enough to see in a copy, light enough to read the letters.
constexpr int kLostMarksGrey = 200;
// The key of a question without a key answer.
const QString kNoKeyText = QStringLiteral("无");
// A question's column holds an answer of five letters ("ABCDE") at full size; wider only while few
// questions leave room.
constexpr int kMinQuestionWidth = 34;
constexpr int kMaxQuestionWidth = 44;
constexpr int kGroupValueWidth = 48;
constexpr int kMaxGroupNameWidth = 120;
// Caches of shared texts stop growing here: totals and ranks of a district are mostly distinct.
constexpr qsizetype kMaxSharedNumbers = 4096;

const QString kInfoLabels[] = {QStringLiteral("考号"), QStringLiteral("姓名"),     QStringLiteral("班级"),
                               QStringLiteral("成绩"), QStringLiteral("班级名次"), QStringLiteral("名次")};
// The values' widths before the row is stretched to the page: an exam number of 18 digits, a name,
// a class named after its card file, a total, two ranks.
constexpr int kInfoValueWidths[] = {116, 90, 110, 52, 44, 44};
const QString kGridLabels[] = {QStringLiteral("题号"), QStringLiteral("作答"), QStringLiteral("答案"),
                               QStringLiteral("得分")};

int TextCellWidth(const TextFitter &fitter, const QString &text) {
    return int(std::ceil(fitter.width(text))) + 2 * kCellInset + 6;
}

// Only option letters: a single answer or a combination code's letters.
bool IsOptionLetters(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'J'; });
}

} // namespace

SlipPages::SlipPages(const QString &title, const QStringList &groupNames, int questionCount, qint64 cardCount,
                     SlipCardRead read)
    : m_title(title), m_groupNames(groupNames), m_questionCount(questionCount), m_cardCount(cardCount),
      m_read(std::move(read)) {
    for (int q = 1; q <= questionCount; ++q)
        m_questionNumbers.append(QString::number(q));
    layOut();
}

void SlipPages::plan(const std::shared_ptr<SlipPages> &pages, PreparedReport *document) {
    pages->m_titleStyle = DocumentStyle(document, kTitleStyle);
    pages->m_labelStyle = DocumentStyle(document, kLabelStyle);
    pages->m_valueStyle = DocumentStyle(document, kValueStyle);
    pages->m_legendStyle = DocumentStyle(document, kLegendStyle);
    const qint64 count = (pages->m_cardCount + pages->m_perPage - 1) / pages->m_perPage;
    const QPageLayout layout = ReportPageLayout(QPageLayout::Portrait);
    document->pages.reserve(document->pages.size() + size_t(count));
    for (qint64 index = 0; index < count; ++index) {
        PreparedPage page{layout, {}};
        page.deferred = index;
        document->pages.push_back(std::move(page));
    }
    document->deferred = pages;
}

void SlipPages::layOut() {
    const QPageLayout page = ReportPageLayout(QPageLayout::Portrait);
    const QRectF content = ContentPxRect(page);
    m_width = int(std::floor(content.width()));
    const int height = int(std::floor(content.height()));
    const TextFitter labels(StyleFont(kLabelStyle, nullptr), nullptr);

    // The first row: each label as wide as its text, the values stretched to the page's width.
    int labelTotal = 0, valueTotal = 0;
    for (const QString &label : kInfoLabels)
        labelTotal += TextCellWidth(labels, label);
    for (const int width : kInfoValueWidths)
        valueTotal += width;
    const double stretch = double(m_width - labelTotal) / valueTotal;
    int x = 0;
    for (size_t i = 0; i < std::size(kInfoLabels); ++i) {
        const int labelWidth = TextCellWidth(labels, kInfoLabels[i]);
        m_infoCells.push_back({x, labelWidth});
        x += labelWidth;
        const int valueWidth =
            i + 1 == std::size(kInfoLabels) ? m_width - x : int(std::floor(kInfoValueWidths[i] * stretch));
        m_infoCells.push_back({x, valueWidth});
        x += valueWidth;
    }
    // The legend takes the right of the title row, the title the middle.
    m_legendWidth = m_width * kLegendShare / 100;

    // The groups' subtotals, name and value side by side, as many pairs to a row as fit.
    m_groupNameWidth = 0;
    for (const QString &name : m_groupNames)
        m_groupNameWidth = std::max(m_groupNameWidth, TextCellWidth(labels, name));
    m_groupNameWidth = std::min(m_groupNameWidth, kMaxGroupNameWidth);
    m_groupValueWidth = kGroupValueWidth;
    m_groupsPerRow = std::max(1, m_width / (m_groupNameWidth + m_groupValueWidth));
    m_groupRows = int((m_groupNames.size() + m_groupsPerRow - 1) / m_groupsPerRow);

    // The grid: rows of questions as even as the count allows (41 questions: three rows of 14, not two
    // of 20 and one of 1).
    m_gridLabelWidth = 0;
    for (const QString &label : kGridLabels)
        m_gridLabelWidth = std::max(m_gridLabelWidth, TextCellWidth(labels, label));
    const int room = m_width - m_gridLabelWidth;
    const int mostPerRow = std::max(1, room / kMinQuestionWidth);
    m_blocks = (m_questionCount + mostPerRow - 1) / mostPerRow;
    m_perRow = m_blocks > 0 ? (m_questionCount + m_blocks - 1) / m_blocks : 1;
    m_questionWidth = std::min(kMaxQuestionWidth, room / m_perRow);
    // A full row ends at the page's right edge, as the rows above it do.
    if (m_questionWidth < kMaxQuestionWidth)
        m_gridLabelWidth = m_width - m_perRow * m_questionWidth;

    const int slipHeight = kTitleHeight + kRowHeight * (1 + m_groupRows) + kSectionGap +
                           m_blocks * 4 * kGridRowHeight + std::max(0, m_blocks - 1) * kSectionGap;
    m_perPage = std::max(1, height / (slipHeight + 2 * kCutMargin));
    m_slotHeight = height / m_perPage;
}

const QString &SlipPages::codeText(char code) const {
    QString &text = m_codeTexts[static_cast<unsigned char>(code)];
    if (text.isNull()) {
        // A combination code reads as its option letters; every other code as the reader wrote it.
        const std::string_view letters = ExpandAnswerByte(code);
        text = DecodeGbk(QByteArrayView(letters.data(), qsizetype(letters.size())));
    }
    return text;
}

const QString &SlipPages::numberText(double value) const {
    const quint64 bits = std::bit_cast<quint64>(value);
    auto found = m_numbers.find(bits);
    if (found != m_numbers.end())
        return *found;
    if (m_numbers.size() >= kMaxSharedNumbers)
        m_numbers.clear();
    return *m_numbers.insert(bits, PlainText(value, true));
}

// What the slip's answers show besides option letters: "." for no answer, any other code of the reader as
// it came, and the shading of the answers that lost marks.
QString SlipPages::legend(const SlipCard &card) const {
    QString others;
    for (int q = 0; q < m_questionCount && q < card.answers.size(); ++q) {
        const char code = card.answers.at(q);
        if (code == '.' || code == ' ' || IsOptionLetters(ExpandAnswerByte(code)))
            continue;
        const QString quoted = QStringLiteral("“%1”").arg(codeText(code));
        if (!others.contains(quoted))
            others += quoted;
    }
    QString text = QStringLiteral("“.”未作答；");
    if (!others.isEmpty())
        text += others + QStringLiteral("照读卡原样；");
    return text + QStringLiteral("灰底为失分");
}

bool SlipPages::build(qint64 index, PreparedPage *page, QString *error) const {
    const qint64 first = index * m_perPage;
    const qint64 count = std::min<qint64>(m_perPage, m_cardCount - first);
    *page = PreparedPage{ReportPageLayout(QPageLayout::Portrait), {}};
    if (count > 0 && !m_read(first, count, &m_cards, error))
        return false;
    const size_t perSlip =
        size_t(2 + 2 * std::size(kInfoLabels) + 2 * m_groupNames.size() + 4 * m_blocks + 4 * m_questionCount);
    page->items.reserve(size_t(count) * perSlip + 3);
    for (int slot = 0; slot < int(count); ++slot)
        addSlip(m_cards[size_t(slot)], slot, page);
    return true;
}

void SlipPages::addSlip(const SlipCard &card, int slot, PreparedPage *page) const {
    const auto cell = [&](int x, int y, int width, int height, const QString &text, int style) {
        page->items.push_back({QRect(x, y, width, height), text, style});
    };
    const int top = slot * m_slotHeight;
    if (slot > 0)
        page->shapes.push_back(PreparedShape::makeLine(QLineF(0, top, m_width, top), kCutPenWidth, true));
    int y = top + (slot > 0 ? kCutMargin : 0);

    cell(m_legendWidth, y, m_width - 2 * m_legendWidth, kTitleHeight, m_title, m_titleStyle);
    cell(m_width - m_legendWidth, y, m_legendWidth, kTitleHeight, legend(card), m_legendStyle);
    y += kTitleHeight;

    const QString values[] = {card.examNumber,
                              card.name,
                              card.className,
                              numberText(card.total),
                              numberText(double(card.classRank)),
                              numberText(double(card.rank))};
    for (size_t i = 0; i < std::size(kInfoLabels); ++i) {
        const Cell &label = m_infoCells[2 * i];
        const Cell &value = m_infoCells[2 * i + 1];
        cell(label.left, y, label.width, kRowHeight, kInfoLabels[i], m_labelStyle);
        cell(value.left, y, value.width, kRowHeight, values[i], m_valueStyle);
    }
    y += kRowHeight;

    const int pairWidth = m_groupNameWidth + m_groupValueWidth;
    for (qsizetype g = 0; g < m_groupNames.size(); ++g) {
        const int row = int(g / m_groupsPerRow);
        const int left = int(g % m_groupsPerRow) * pairWidth;
        const double subtotal = size_t(g) < card.groupScores.size() ? card.groupScores[size_t(g)] : 0;
        cell(left, y + row * kRowHeight, m_groupNameWidth, kRowHeight, m_groupNames.at(g), m_labelStyle);
        cell(left + m_groupNameWidth, y + row * kRowHeight, m_groupValueWidth, kRowHeight,
             numberText(subtotal), m_valueStyle);
    }
    y += m_groupRows * kRowHeight + kSectionGap;

    for (int block = 0; block < m_blocks; ++block) {
        for (int line = 0; line < 4; ++line)
            cell(0, y + line * kGridRowHeight, m_gridLabelWidth, kGridRowHeight, kGridLabels[line],
                 m_labelStyle);
        const int firstQuestion = block * m_perRow;
        const int last = std::min(m_questionCount, firstQuestion + m_perRow);
        for (int q = firstQuestion; q < last; ++q) {
            const int x = m_gridLabelWidth + (q - firstQuestion) * m_questionWidth;
            const char answer = q < card.answers.size() ? card.answers.at(q) : '.';
            const KeyEntry *entry =
                card.key && size_t(q) < card.key->size() ? &(*card.key)[size_t(q)] : nullptr;
            const bool keyed = entry && entry->answer != '.';
            const double marks = size_t(q) < card.marks.size() ? card.marks[size_t(q)] : 0;
            // A question with a key answer and a score whose marks fell short of it: wrong, unanswered or
            // only partly right.
            if (keyed && entry->score > 0 && marks < entry->score)
                page->shapes.push_back(PreparedShape::makeRectangle(
                    QRectF(x, y + kGridRowHeight, m_questionWidth, kGridRowHeight), kLostMarksGrey,
                    Hatch::None, 0));
            const QString texts[] = {m_questionNumbers.at(q), codeText(answer),
                                     keyed ? codeText(entry->answer) : kNoKeyText, numberText(marks)};
            for (int line = 0; line < 4; ++line)
                cell(x, y + line * kGridRowHeight, m_questionWidth, kGridRowHeight, texts[line],
                     line == 0 ? m_labelStyle : m_valueStyle);
        }
        y += 4 * kGridRowHeight + kSectionGap;
    }
}
