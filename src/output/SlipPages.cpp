#include "output/SlipPages.h"

#include "common/GbkText.h"
#include "exam/AnswerCodes.h"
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

constexpr int kTitleHeight = 20;
constexpr int kRowHeight = 18;
constexpr int kGridRowHeight = 16;
constexpr int kSectionGap = 4;
// Room between a slip and the cut line above or below it.
constexpr int kCutMargin = 10;
constexpr double kCutPenWidth = 0.8;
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

} // namespace

SlipPages::SlipPages(PreparedReport *document, const QString &title, const QStringList &groupNames,
                     int questionCount)
    : m_document(document), m_title(title), m_groupNames(groupNames), m_questionCount(questionCount),
      m_titleStyle(DocumentStyle(document, kTitleStyle)), m_labelStyle(DocumentStyle(document, kLabelStyle)),
      m_valueStyle(DocumentStyle(document, kValueStyle)) {
    for (int q = 1; q <= questionCount; ++q)
        m_questionNumbers.append(QString::number(q));
    layOut();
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

void SlipPages::cell(int x, int y, int width, int height, const QString &text, int style) {
    m_document->pages.back().items.push_back({QRect(x, y, width, height), text, style});
}

const QString &SlipPages::codeText(char code) {
    QString &text = m_codeTexts[static_cast<unsigned char>(code)];
    if (text.isNull()) {
        // No answer (or no key answer) reads as a dash; a combination code as its option letters.
        const std::string_view letters = ExpandAnswerByte(code);
        text = code == '.' ? QStringLiteral("-")
                           : DecodeGbk(QByteArrayView(letters.data(), qsizetype(letters.size())));
    }
    return text;
}

const QString &SlipPages::numberText(double value) {
    const quint64 bits = std::bit_cast<quint64>(value);
    auto found = m_numbers.find(bits);
    if (found != m_numbers.end())
        return *found;
    if (m_numbers.size() >= kMaxSharedNumbers)
        m_numbers.clear();
    return *m_numbers.insert(bits, PlainText(value, true));
}

void SlipPages::add(const SlipCard &card) {
    if (m_document->pages.empty() || m_onPage == m_perPage) {
        m_document->pages.push_back({ReportPageLayout(QPageLayout::Portrait), {}});
        m_onPage = 0;
        // Room for the page's slips and its footer at once: a vector grown by doubling would hold up to
        // twice the items' memory, which a district's slips cannot spare.
        const size_t perSlip = size_t(1 + 2 * std::size(kInfoLabels) + 2 * m_groupNames.size() +
                                      4 * m_blocks + 4 * m_questionCount);
        m_document->pages.back().items.reserve(size_t(m_perPage) * perSlip + 3);
        m_document->pages.back().shapes.reserve(size_t(m_perPage - 1));
    }
    PreparedPage &page = m_document->pages.back();
    const int slot = m_onPage * m_slotHeight;
    if (m_onPage > 0)
        page.shapes.push_back(PreparedShape::Line(QLineF(0, slot, m_width, slot), kCutPenWidth, true));
    int y = slot + (m_onPage > 0 ? kCutMargin : 0);
    ++m_onPage;

    cell(0, y, m_width, kTitleHeight, m_title, m_titleStyle);
    y += kTitleHeight;

    if (card.className != m_lastClass)
        m_lastClass = card.className;
    const QString values[] = {card.examNumber,
                              card.name,
                              m_lastClass,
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
        const int first = block * m_perRow;
        const int last = std::min(m_questionCount, first + m_perRow);
        for (int q = first; q < last; ++q) {
            const int x = m_gridLabelWidth + (q - first) * m_questionWidth;
            const char answer = q < card.answers.size() ? card.answers.at(q) : '.';
            const bool keyed = card.key && size_t(q) < card.key->size();
            const char keyCode = keyed ? (*card.key)[size_t(q)].answer : '.';
            const double marks = size_t(q) < card.marks.size() ? card.marks[size_t(q)] : 0;
            const QString texts[] = {m_questionNumbers.at(q), codeText(answer), codeText(keyCode),
                                     numberText(marks)};
            for (int line = 0; line < 4; ++line)
                cell(x, y + line * kGridRowHeight, m_questionWidth, kGridRowHeight, texts[line],
                     line == 0 ? m_labelStyle : m_valueStyle);
        }
        y += 4 * kGridRowHeight + kSectionGap;
    }
}
