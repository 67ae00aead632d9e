#pragma once

#include "common/Files.h"
#include "output/PreparedReport.h"

#include <QDialog>
#include <QPrinter>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class Dialogs;
class PageView;

// The modal preview over a built document: zoom, page navigation, find, page setup, print, and the
// prepared-report file and export formats. Files are chosen and failures told through `dialogs`.
// Keys: Ctrl+P print, Ctrl+F find (F3 the next match), Ctrl+S save, Ctrl+O open, Ctrl+E export,
// Ctrl+Shift+P page setup, PgUp/PgDn and Home/End pages, Ctrl+= / Ctrl+- zoom, Esc close.
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    ReportPreview(PreparedReport document, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // The folder the open, save and export dialogs start in (the exam folder).
    void setFolder(const QString &folder) { m_folder = folder; }
    // The name the save and export dialogs propose, without its extension: "报表", or "成绩单".
    void setDocumentName(const QString &name) { m_documentName = name; }
    // The files that save, export and print to file must not replace (the exam folder's); none unless set.
    void setProtectedFiles(ProtectedFiles files) { m_protectedFiles = std::move(files); }
    const PreparedReport &document() const { return m_document; }
    int currentPage() const { return m_page; }
    // The current page, laid out.
    const PreparedPage &shownPage() const { return m_shown; }
    void showPage(int index);
    // "适合页宽", "整页" or a percentage such as "100%".
    void setZoomText(const QString &text);
    double zoom() const;
    // To the next zoom step up (+1) or down (-1) from the current zoom.
    void zoomStep(int direction);
    // Moves to the next item after the highlighted one whose text holds `text`, across pages; false
    // (and a message) when there is none.
    bool findNext(const QString &text);
    // The highlighted find result on the current page, or -1.
    int highlightedItem() const { return m_highlighted; }

    void openDocument();
    void saveDocument();
    void exportDocument();
    // Qt's page setup over the current page's paper and margins, without orientation, which each page
    // kind keeps; what the user changes there applies to every page shown, printed and exported.
    void pageSetup();
    // Page `index` (from 0) as shown and printed: its own layout with the paper and margins of the page
    // setup, its content fitted inside them (PlacePage).
    QPageLayout printedLayout(int index) const;
    // Asks with the print dialog, then prints the pages chosen on the chosen printer.
    void print();
    // Prints pages `first` to `last` (from 0) on `printer`, each page in its own layout. False, told in
    // an error box naming the printer, when it cannot start or fails on the way.
    bool printPages(QPrinter &printer, int first, int last);
    // printPages, and for a printer that prints to a file, through a temporary beside it that replaces
    // the file only once every page is in it; a protected file is refused first. The file written is told.
    bool printTo(QPrinter &printer, int first, int last);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    // The file chosen in the save dialog, asked again while it (or a page file it stands for) is
    // protected; empty when the user cancelled.
    QString chooseTarget(const QString &title, const QString &filter, const QString &proposedName);
    // Shows page m_page of the document, laid out anew (an error box when its rows cannot be read).
    void updateView();

    PreparedReport m_document;
    Dialogs &m_dialogs;
    QString m_folder;
    QString m_documentName = QStringLiteral("报表");
    ProtectedFiles m_protectedFiles;
    QString m_printFile; // the file a print to file replaces, named in its messages
    int m_page = 0;
    int m_highlighted = -1;
    PreparedPage m_shown;
    QPrinter m_printer;

    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLineEdit *m_findEdit = nullptr;
};
