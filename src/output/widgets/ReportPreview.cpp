/*
 * Shows a prepared report one page at a time in a dialog and lets the user search, open, save,
 * export, set up and print it. The state is the document, the current page index, the highlighted
 * item and the zoom box's text; updateView lays out the current page from them, and PageView
 * paints that laid-out copy. Whatever changes the page or the document must end in updateView, or
 * the view, the page box and the count go stale. Saving, exporting and printing read the document
 * itself, not the page on screen.
 */
#include "output/widgets/ReportPreview.h"

#include "common/AtomicFile.h"
#include "common/BusyCursor.h"
#include "common/Dialogs.h"
#include "output/PreparedReportFile.h"
#include "output/ReportPainter.h"
#include "output/ReportWriters.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

// Paints the preview's current page and sizes itself to the paper. It holds only the zoom factor
// and asks the preview for everything else when it paints.
class PageView : public QWidget {
public:
    explicit PageView(ReportPreview *preview) : QWidget(preview), m_preview(preview) {}

    void setZoom(double zoom) {
        m_zoom = zoom;
        const PreparedReport &document = m_preview->document();
        if (!document.pages.empty()) {
            // The size comes from the layout the page prints on, which can differ from page to
            // page, so this has to be called after a change of page or page setup as well as of
            // zoom.
            const QRectF paper = PagePxRect(m_preview->printedLayout(m_preview->currentPage()));
            setFixedSize((paper.size() * zoom).toSize());
        }
        // A new page may have the same size as the last, in which case resizing alone would not
        // repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const PreparedReport &document = m_preview->document();
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (document.pages.empty())
            return;
        painter.setRenderHint(QPainter::TextAntialiasing);
        const PreparedPage &page = m_preview->shownPage();
        // The zoom goes on first, so that it applies to the placement and the page's contents
        // alike.
        painter.scale(m_zoom, m_zoom);
        // Where the print and every file put it.
        PlacePainter(painter, PlacePage(document.pageSetup, page.layout));
        PaintPage(painter, document, page, m_preview->highlightedItem());
    }

private:
    ReportPreview *m_preview;
    double m_zoom = 1;
};

namespace {

const QString kFitWidth = QStringLiteral("适合页宽");
const QString kFitPage = QStringLiteral("整页");

// The zoom steps of Ctrl+= and Ctrl+-, in percent.
constexpr std::array kZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Caption and pattern are separated by a bar, the same form the workbook file filter has.
QString PreparedFilter() {
    return QStringLiteral("报表文件|*.%1").arg(kPreparedReportSuffix);
}

// Each page kind keeps the orientation its layout was made for, so Qt's page setup does not offer one.
void HideOrientation(QPageSetupDialog &dialog) {
    // The button is found by the object name it has inside Qt's dialog; if there is none, nothing
    // is hidden. Its parent is the group that holds the orientation choices, and the last test
    // keeps the dialog itself from being hidden.
    if (auto *portrait = dialog.findChild<QAbstractButton *>(QStringLiteral("portrait"));
        portrait && portrait->parentWidget() != &dialog)
        portrait->parentWidget()->hide();
}

// The printer as the user chose it: its name, or the file it prints to.
QString PrinterName(const QPrinter &printer) {
    return printer.printerName().isEmpty() ? QDir::toNativeSeparators(printer.outputFileName())
                                           : printer.printerName();
}

} // namespace

ReportPreview::ReportPreview(PreparedReport document, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_document(std::move(document)), m_dialogs(dialogs),
      m_printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("报表预览"));
    setModal(true);
    // The print dialog opens with no copy count stored; that means one copy.
    m_printer.setCopyCount(1);
    m_printer.setCollateCopies(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tool bar comes first because the zoom and page boxes it creates are read by setZoomText
    // and updateView below.
    buildToolBar();
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(this);
    m_scroll->setWidget(m_view);
    // The page, not the zoom box, has the focus when the preview opens: Home, End, PgUp/PgDn and the
    // arrows act on it at once, and no field claims the keys of the commands.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setFocus();
    layout->addWidget(m_scroll, 1);
    resize(900, 700);
    setZoomText(QStringLiteral("100%"));
    // Lays out the first page and fills in the page count; until then there is only an empty page
    // to paint.
    updateView();
}

void ReportPreview::buildToolBar() {
    auto *bar = new QToolBar(this);
    layout()->addWidget(bar);
    // Adds a button whose slot may be a lambda or a member function. The tooltip names only the
    // first of its keys.
    const auto action = [&](const QString &text, const char *name, auto slot,
                            const QList<QKeySequence> &keys = {}) {
        QAction *added = bar->addAction(text, this, slot);
        added->setObjectName(QLatin1String(name));
        // Home and End still move in the find field while it has the focus: it claims them first.
        added->setShortcuts(keys);
        if (!keys.isEmpty())
            added->setToolTip(
                QStringLiteral("%1 (%2)").arg(text, keys.first().toString(QKeySequence::NativeText)));
        return added;
    };
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setEditable(true);
    m_zoomBox->addItems({kFitWidth, kFitPage, QStringLiteral("50%"), QStringLiteral("75%"),
                         QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // This signal comes only from the user's choice, so setZoomText can change the text without
    // being called again.
    connect(m_zoomBox, &QComboBox::textActivated, this, &ReportPreview::setZoomText);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    action(QStringLiteral("首页"), "FirstPage", [this] { showPage(0); }, {QKeySequence(Qt::Key_Home)});
    action(QStringLiteral("上页"), "PreviousPage", [this] { showPage(m_page - 1); },
           {QKeySequence(Qt::Key_PageUp)});
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageBox"));
    // The range stays at 1 to 1 for a report without pages, since the box has no value for "none".
    m_pageBox->setRange(1, std::max<int>(1, int(m_document.pages.size())));
    // The signal also comes when code sets the value, which is why updateView blocks it.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int number) { showPage(number - 1); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    action(QStringLiteral("下页"), "NextPage", [this] { showPage(m_page + 1); },
           {QKeySequence(Qt::Key_PageDown)});
    action(QStringLiteral("末页"), "LastPage", [this] { showPage(int(m_document.pages.size()) - 1); },
           {QKeySequence(Qt::Key_End)});
    bar->addSeparator();
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("查找"));
    m_findEdit->setMaximumWidth(140);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findNext(m_findEdit->text()); });
    bar->addWidget(m_findEdit);
    action(QStringLiteral("查找下一个"), "FindNext", [this] { findNext(m_findEdit->text()); },
           {QKeySequence(QKeySequence::FindNext)});
    bar->addSeparator();
    action(QStringLiteral("打开"), "Open", &ReportPreview::openDocument, {QKeySequence(QKeySequence::Open)});
    action(QStringLiteral("保存"), "Save", &ReportPreview::saveDocument, {QKeySequence(QKeySequence::Save)});
    action(QStringLiteral("导出"), "Export", &ReportPreview::exportDocument,
           {QKeySequence(Qt::CTRL | Qt::Key_E)});
    action(QStringLiteral("页面设置"), "PageSetup", &ReportPreview::pageSetup,
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)});
    action(QStringLiteral("打印"), "Print", &ReportPreview::print, {QKeySequence(QKeySequence::Print)});
    action(QStringLiteral("关闭"), "Close", &QDialog::accept, {QKeySequence(Qt::Key_Escape)});

    // Keys without a button of their own.
    const auto key = [this](const char *name, const QList<QKeySequence> &keys, auto slot) {
        auto *added = new QAction(this);
        added->setObjectName(QLatin1String(name));
        added->setShortcuts(keys);
        connect(added, &QAction::triggered, this, slot);
        addAction(added);
    };
    key("Find", {QKeySequence(QKeySequence::Find)}, [this] {
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
    });
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    key("ZoomIn", {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)},
        [this] { zoomStep(+1); });
    key("ZoomOut", {QKeySequence(QKeySequence::ZoomOut)}, [this] { zoomStep(-1); });
}

void ReportPreview::zoomStep(int direction) {
    // Works from the factor in use, not the box's text, so it can also step on from a fitted zoom.
    // At 87 percent, zooming in gives 100 and zooming out gives 75.
    const int current = int(std::lround(zoom() * 100));
    int next = direction > 0 ? kZoomSteps.back() : kZoomSteps.front();
    for (int step : kZoomSteps) {
        if (direction > 0 && step > current) {
            next = step;
            break;
        }
        // The steps ascend and this branch does not break, so the last match, the largest step
        // below the current zoom, wins.
        if (direction < 0 && step < current)
            next = step;
    }
    setZoomText(QStringLiteral("%1%").arg(next));
}

void ReportPreview::showPage(int index) {
    if (m_document.pages.empty())
        return;
    // Callers may pass an index past either end, such as -1 from the previous-page button on the
    // first page; it becomes the nearest valid page.
    index = std::clamp(index, 0, int(m_document.pages.size()) - 1);
    // The highlight is an item index on one page and would mark an unrelated item on another.
    if (index != m_page)
        m_highlighted = -1;
    m_page = index;
    updateView();
}

void ReportPreview::updateView() {
    // Only the page shown is laid out: a district's report opens at once and stays small.
    QString error;
    // PageAt is asked only when there is a page for m_page to name.
    if (m_document.pages.empty()) {
        m_shown = PreparedPage{};
    } else if (!PageAt(m_document, m_page, &m_shown, &error)) {
        // When a page cannot be laid out, an empty one with the same layout takes its place, so
        // the page shown before does not remain under the new number.
        m_shown = PreparedPage{m_document.pages.at(size_t(m_page)).layout, {}};
        m_dialogs.showError(error);
    }
    // Both calls can change the box's value. Without the block, that would call showPage, which
    // calls this method again, possibly with a number the new range has just clipped.
    m_pageBox->blockSignals(true);
    m_pageBox->setRange(1, std::max<int>(1, int(m_document.pages.size())));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(m_document.pages.size()));
    // Comes last because a fitted zoom depends on the paper of the page now current; it also
    // triggers the repaint.
    m_view->setZoom(zoom());
}

ReportPreview::~ReportPreview() {
    // The zoom box reports its text when it loses the focus, which it does while the dialog's children
    // are deleted, after the document: it must not reach the dialog then.
    m_zoomBox->disconnect(this);
}

// The factor is worked out from the zoom box's text each time and not stored here, so a fitted
// zoom follows the window and the page.
double ReportPreview::zoom() const {
    const QString text = m_zoomBox->currentText().trimmed();
    if (m_document.pages.empty())
        return 1;
    const QRectF paper = PagePxRect(printedLayout(m_page));
    // A few pixels are held back from the viewport, so that a fitted page does not fill it to the
    // edge.
    const QSize room = m_scroll->viewport()->size() - QSize(4, 4);
    const double width = room.width() / paper.width();
    // Leaves room for the vertical scroll bar beside the page. With 880 px of room, paper 800 wide
    // and a bar of 16, the factor is 1.1 - 0.02 = 1.08.
    if (text == kFitWidth)
        return std::max(0.1,
                        width - double(m_scroll->verticalScrollBar()->sizeHint().width()) / paper.width());
    // The smaller of the two ratios keeps both width and height in view.
    if (text == kFitPage)
        return std::max(0.1, std::min(width, room.height() / paper.height()));
    bool ok = false;
    // "125%" and "125" both give 1.25. Text that is not a number, or lies outside 10 to 800,
    // counts as 100 percent.
    const double percent = QString(text).remove(QLatin1Char('%')).toDouble(&ok);
    return ok && percent >= 10 && percent <= 800 ? percent / 100 : 1;
}

void ReportPreview::setZoomText(const QString &text) {
    // The box has to hold the new text before the view is zoomed, because zoom() reads it from
    // there.
    if (m_zoomBox->currentText() != text)
        m_zoomBox->setCurrentText(text);
    if (m_view)
        m_view->setZoom(zoom());
}

void ReportPreview::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // The two fitted zooms depend on the viewport's size, so the factor is worked out again
    // whenever the dialog is resized.
    if (m_view)
        m_view->setZoom(zoom());
}

// Searches from the current page onward and wraps round to it. The current page is visited twice:
// first for items after the highlighted one, and at the end for all its items. With three pages
// and index 1 current, the steps visit 1, 2, 0 and 1. An empty text skips the search and is
// reported as not found.
bool ReportPreview::findNext(const QString &text) {
    const int pages = int(m_document.pages.size());
    BusyCursor busy(m_dialogs);
    // Every page is laid out in turn to be searched: a district's report takes a while.
    std::unique_ptr<JobProgress> job = m_dialogs.startProgress(QStringLiteral("正在查找…"), true);
    PreparedPage laidOut;
    for (int step = 0; step <= pages && !text.isEmpty(); ++step) {
        // The user stopped the search: the page and highlight stay as they were, and no message is
        // shown.
        if (!job->advance(step, pages + 1))
            return false;
        const int page = (m_page + step) % std::max(1, pages);
        QString error;
        if (!PageAt(m_document, page, &laidOut, &error)) {
            // Progress and busy cursor are ended before the message, so that they do not stay up
            // while it waits for an answer.
            job.reset();
            busy.end();
            m_dialogs.showError(error);
            return false;
        }
        for (int item : FindOnPage(laidOut, text)) {
            // Items up to the highlighted one are passed over, so repeated searches move forward;
            // with no highlight the index is -1 and nothing is skipped.
            if (step == 0 && item <= m_highlighted)
                continue;
            job.reset();
            m_page = page;
            m_highlighted = item;
            // The page must be current before the position is worked out below, since zoom() may
            // depend on its paper.
            updateView();
            const QRect rect = laidOut.items.at(size_t(item)).rect;
            const PagePlacement placement = PlacePage(m_document.pageSetup, laidOut.layout);
            const QPointF origin = ContentPxRect(placement.layout).topLeft();
            // Converts the item's centre from content pixels to a position in the view: scaled,
            // moved by the margins, then zoomed. With an origin of (40, 60), a centre of (100,
            // 200), scale 1 and zoom 1.5, that is (210, 390).
            const QPointF centre = (origin + QRectF(rect).center() * placement.scale) * zoom();
            m_scroll->ensureVisible(int(centre.x()), int(centre.y()));
            return true;
        }
    }
    job.reset();
    busy.end();
    m_dialogs.showInfo(QStringLiteral("没有找到 \"%1\"。").arg(text));
    return false;
}

void ReportPreview::openDocument() {
    const QString path = m_dialogs.chooseOpenFile(QStringLiteral("打开报表"), PreparedFilter(), m_folder);
    if (path.isEmpty())
        return;
    // Loaded into a separate report, so a file that cannot be read leaves the open one untouched.
    PreparedReport loaded;
    QString error;
    if (!LoadPreparedReport(path, &loaded, &error)) {
        m_dialogs.showError(error);
        return;
    }
    // It comes back with the page setup it was saved with (none before it could hold one).
    m_document = std::move(loaded);
    // The new report may have fewer pages, so the old index and highlight are reset before
    // anything uses them.
    m_page = 0;
    m_highlighted = -1;
    updateView();
}

// Asks for a file name until the user gives an acceptable one or cancels, which returns an empty
// string. The names tested are those ReportFileNames gives for this path and page count, not just
// the path itself.
QString ReportPreview::chooseTarget(const QString &title, const QString &filter,
                                    const QString &proposedName) {
    while (true) {
        const QString path = m_dialogs.chooseSaveFile(title, filter, QDir(m_folder).filePath(proposedName));
        if (path.isEmpty())
            return {};
        const QString refusal = m_protectedFiles.refusal(ReportFileNames(path, int(m_document.pages.size())));
        if (refusal.isEmpty())
            return path;
        m_dialogs.showInfo(refusal);
    }
}

void ReportPreview::saveDocument() {
    const QString path = chooseTarget(QStringLiteral("保存报表"), PreparedFilter(),
                                      m_documentName + QLatin1Char('.') + kPreparedReportSuffix);
    if (path.isEmpty())
        return;
    QString error;
    BusyCursor busy(m_dialogs);
    std::unique_ptr<JobProgress> job = m_dialogs.startProgress(QStringLiteral("正在保存报表…"), true);
    // Declared outside the block so that the guard is gone, and progress and cursor have ended,
    // before the result is shown.
    bool saved = false;
    {
        const WriteGuard guard(m_protectedFiles);
        // The callback passes the progress dialog's answer on to the writer, which is how a cancel
        // reaches it.
        saved = SavePreparedReport(m_document, path, &error,
                                   [&](qint64 done, qint64 total) { return job->advance(done, total); });
    }
    job.reset();
    busy.end();
    if (saved)
        m_dialogs.showFilesWritten(FilesWrittenText(QStringLiteral("保存完毕"), {path}),
                                   QFileInfo(path).absolutePath());
    // Cancelled: nothing was written, nothing to tell.
    else if (!error.isEmpty())
        m_dialogs.showError(error);
}

void ReportPreview::exportDocument() {
    const QString path =
        chooseTarget(QStringLiteral("导出报表"), ReportFileFilter(), m_documentName + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    // Filled in by the writer, so the message lists the files really produced and not just the
    // chosen path.
    QStringList written;
    QString error;
    BusyCursor busy(m_dialogs);
    std::unique_ptr<JobProgress> job = m_dialogs.startProgress(QStringLiteral("正在导出报表…"), true);
    bool ok = false;
    {
        const WriteGuard guard(m_protectedFiles);
        ok = WriteReport(m_document, path, &written, &error,
                         [&](qint64 done, qint64 total) { return job->advance(done, total); });
    }
    job.reset();
    busy.end();
    if (ok)
        m_dialogs.showFilesWritten(FilesWrittenText(QStringLiteral("导出完毕"), written),
                                   QFileInfo(path).absolutePath());
    // Cancelled: nothing was written, nothing to tell.
    else if (!error.isEmpty())
        m_dialogs.showError(error);
}

// Reads the layout in the document's page list, so a page need not be laid out to know its paper.
// `index` must name an existing page; at() throws otherwise.
QPageLayout ReportPreview::printedLayout(int index) const {
    return PlacePage(m_document.pageSetup, m_document.pages.at(size_t(index)).layout).layout;
}

void ReportPreview::pageSetup() {
    if (m_document.pages.empty())
        return;
    // The dialog starts from what the current page prints on, in its own orientation.
    const QPageLayout shown = printedLayout(m_page);
    // Kept in `shown` as well, because the comparison after the dialog needs the values it opened
    // with.
    m_printer.setPageLayout(shown);
    QPageSetupDialog dialog(&m_printer, this);
    HideOrientation(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // What the user changed applies to every page; what was left alone stays each page kind's own.
    const QPageLayout chosen = m_printer.pageLayout();
    // Paper and margins are compared separately: a user who changes only the margins leaves the
    // paper setting as it was.
    if (!chosen.pageSize().isEquivalentTo(shown.pageSize()))
        m_document.pageSetup.paper = chosen.pageSize();
    const QMarginsF margins = chosen.margins(QPageLayout::Millimeter);
    if (margins != shown.margins(QPageLayout::Millimeter))
        m_document.pageSetup.margins = margins;
    updateView();
}

void ReportPreview::print() {
    if (m_document.pages.empty())
        return;
    if (m_printer.copyCount() < 1)
        m_printer.setCopyCount(1);
    QPrintDialog dialog(&m_printer, this);
    dialog.setMinMax(1, int(m_document.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0;
    int last = int(m_document.pages.size()) - 1;
    // The dialog counts pages from 1 and the document from 0, so pages 2 to 3 become indexes 1 to
    // 2. Both ends are kept within the report.
    if (m_printer.printRange() == QPrinter::PageRange) {
        first = std::max(0, m_printer.fromPage() - 1);
        last = std::min(last, m_printer.toPage() - 1);
    } else if (m_printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_page;
    }
    printTo(m_printer, first, last);
}

// Prints straight to a printer, but sends output meant for a file through a temporary that
// replaces the target only after every page has succeeded. Returns true only when the output is
// complete; the user has been told of a failure by then.
bool ReportPreview::printTo(QPrinter &printer, int first, int last) {
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return printPages(printer, first, last);
    if (const QString refusal = m_protectedFiles.refusal(file); !refusal.isEmpty()) {
        m_dialogs.showError(refusal);
        return false;
    }
    // Lives until the method returns, so it covers the commit as well as the printing.
    const WriteGuard guard(m_protectedFiles);
    AtomicFile target(file);
    QString error;
    if (!target.open(&error)) {
        m_dialogs.showError(error);
        return false;
    }
    // The printer writes the temporary by its name; the file it replaces stays whole until the end.
    printer.setOutputFileName(target.temporaryPath());
    // Remembered so that an error message from printPages names the user's file and not the
    // temporary.
    m_printFile = file;
    const bool printed = printPages(printer, first, last);
    m_printFile.clear();
    // Put back before the outcome is looked at, so that after a failure too the printer still has
    // the name the user chose.
    printer.setOutputFileName(file);
    // printPages has already shown the error; returning here leaves the temporary uncommitted.
    if (!printed)
        return false;
    if (!target.commit(&error)) {
        m_dialogs.showError(error);
        return false;
    }
    m_dialogs.showFilesWritten(FilesWrittenText(QStringLiteral("打印完毕"), {file}),
                               QFileInfo(file).absolutePath());
    return true;
}

bool ReportPreview::printPages(QPrinter &printer, int first, int last) {
    // Has to be set before the painter begins, because begin() opens the first page with this
    // layout.
    printer.setPageLayout(printedLayout(first));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_dialogs.showError(QStringLiteral("无法开始打印：打印机 %1 不可用。").arg(printer.printerName()));
        return false;
    }
    // Page positions are in units of 1/96 inch: a printer at 600 dots per inch needs a factor of
    // 6.25.
    const double scale = printer.resolution() / 96.0;
    bool pagesTaken = true;
    std::unique_ptr<JobProgress> job = m_dialogs.startProgress(QStringLiteral("正在打印…"), false);
    PreparedPage page;
    for (int index = first; index <= last; ++index) {
        job->advance(index - first, last - first + 1);
        // One page at a time, as the report files are written.
        QString error;
        if (!PageAt(m_document, index, &page, &error)) {
            // The progress display and the print job are closed before the message appears.
            job.reset();
            painter.end();
            m_dialogs.showError(error);
            return false;
        }
        // The first page was opened by begin(). For later ones the layout is set before newPage(),
        // so that the page it opens already has it.
        if (index > first) {
            printer.setPageLayout(printedLayout(index));
            // The printer could not take the page before (a full disk, a printer gone): stop here.
            pagesTaken = printer.newPage();
            if (!pagesTaken)
                break;
        }
        // A printer may keep wider margins than asked for: the page is fitted inside those it took.
        const double fit = FitScale(page.layout, printer.pageLayout());
        // Scaling accumulates on a painter, and the fit can differ between pages, so each page
        // starts from a clean transform.
        painter.resetTransform();
        painter.scale(scale * fit, scale * fit);
        PaintPage(painter, m_document, page);
    }
    job.reset();
    // The painter is ended before the printer's state is read, because an error may show only when
    // the last output is flushed. Success needs all three signs: each page taken, a clean end and
    // no error state.
    const bool ended = painter.end();
    if (pagesTaken && ended && printer.printerState() != QPrinter::Error)
        return true;
    // Qt's print engine keeps a write error for the printer's later jobs, which then come out empty
    // without a word: a new preview has a new printer.
    m_dialogs.showError(
        QStringLiteral("打印没有完成：打印机 %1 出错，报表没有全部打印出来。"
                       "请检查打印机，关闭预览后再重新打印。")
            .arg(m_printFile.isEmpty() ? PrinterName(printer) : QDir::toNativeSeparators(m_printFile)));
    return false;
}
