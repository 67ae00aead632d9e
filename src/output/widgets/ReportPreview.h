#pragma once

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
class ReportPreview : public QDialog {
    Q_OBJECT

public:
    ReportPreview(PreparedReport document, Dialogs &dialogs, QWidget *parent = nullptr);

    const PreparedReport &document() const { return m_document; }
    int currentPage() const { return m_page; }
    void showPage(int index);
    // "适合页宽", "整页" or a percentage such as "100%".
    void setZoomText(const QString &text);
    double zoom() const;
    // Moves to the next item after the highlighted one whose text holds `text`, across pages; false
    // (and a message) when there is none.
    bool findNext(const QString &text);
    // The highlighted find result on the current page, or -1.
    int highlightedItem() const { return m_highlighted; }

    void openDocument();
    void saveDocument();
    void exportDocument();
    void pageSetup();
    // Asks with the print dialog, then prints the pages chosen on the chosen printer.
    void print();
    // Prints pages `first` to `last` (from 0) on `printer`, each page in its own layout. False, told in
    // an error box naming the printer, when it cannot start or fails on the way.
    bool printPages(QPrinter &printer, int first, int last);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void updateView();

    PreparedReport m_document;
    Dialogs &m_dialogs;
    int m_page = 0;
    int m_highlighted = -1;
    QPrinter m_printer;
    bool m_paperChosen = false;

    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLineEdit *m_findEdit = nullptr;
};
