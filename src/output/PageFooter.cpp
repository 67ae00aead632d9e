#include "output/PageFooter.h"

#include "output/CellText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const ReportStyle kFooterStyle{QStringLiteral("宋体"), 9, false, false};
// Just below the lowest row a page can hold; the margins are 10 mm and more, and printers reach to
// about 5 mm from the edge.
constexpr int kFooterGap = 6;
constexpr int kFooterHeight = 16;
// The page setup keeps this much room for it (the row's top is rounded up to a whole px).
static_assert(kFooterGap + kFooterHeight + 1 <= kFooterBand);
// Between the page number and the texts beside it.
constexpr int kFooterSpacing = 12;

} // namespace

QString PageNumberText(int page, int pageCount) {
    return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount);
}

QString RunTimeText(const QDateTime &runTime) {
    if (!runTime.isValid())
        return QString();
    return QStringLiteral("统计时间：") + runTime.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
}

bool InBottomMargin(const PreparedPage &page, const PreparedItem &item) {
    return item.rect.top() >= ContentPxRect(page.layout).height();
}

void AddPageFooters(PreparedReport *document, const PageFooter &footer) {
    const int style = DocumentStyle(document, kFooterStyle);
    // Each text gets a cell just as wide as itself, so that, centred in it, it stands at the left edge,
    // in the middle or at the right edge. Too long a folder name is drawn smaller.
    const auto fitter = std::make_shared<TextFitter>(StyleFont(kFooterStyle, nullptr), nullptr);
    const QString time = RunTimeText(footer.runTime);
    const int pageCount = int(document->pages.size());
    const auto addFooter = [=](int index, PreparedPage *page) {
        const auto cellWidth = [&](const QString &text) {
            return int(std::ceil(fitter->width(text))) + 2 * kCellInset + 2;
        };
        const QRectF content = ContentPxRect(page->layout);
        const int width = int(content.width());
        const int top = int(std::ceil(content.height())) + kFooterGap;
        const QString number = PageNumberText(index + 1, pageCount);
        const int middle = cellWidth(number);
        const int middleLeft = (width - middle) / 2;
        const int side = std::max(0, middleLeft - kFooterSpacing);
        if (!footer.folderName.isEmpty())
            page->items.push_back({QRect(0, top, std::min(cellWidth(footer.folderName), side), kFooterHeight),
                                   footer.folderName, style});
        page->items.push_back({QRect(middleLeft, top, middle, kFooterHeight), number, style});
        if (!time.isEmpty()) {
            const int timeWidth = std::min(cellWidth(time), side);
            page->items.push_back({QRect(width - timeWidth, top, timeWidth, kFooterHeight), time, style});
        }
    };
    // The pages laid out later get theirs as they are laid out.
    for (int index = 0; index < pageCount; ++index) {
        PreparedPage &page = document->pages[size_t(index)];
        if (page.deferred < 0)
            addFooter(index, &page);
    }
    document->finishDeferred = addFooter;
}
