#pragma once

#include "common/AtomicFile.h"
#include "common/WriteProgress.h"
#include "output/PreparedReport.h"

#include <functional>

// Steps through the pages, each laid out in turn, telling the progress after each. False with `*error`
// when a page cannot be laid out, and false with `*error` empty when the progress asked to stop.
class PageWalk {
public:
    PageWalk(const PreparedReport &document, const WriteProgress &progress)
        : m_document(document), m_progress(progress) {}

    bool next(int index, PreparedPage *page, QString *error) {
        if (index > 0 && m_progress && !m_progress(index, pageCount())) {
            error->clear();
            m_cancelled = true;
            return false;
        }
        return PageAt(m_document, index, page, error);
    }
    // Tells the progress that every page is done; false when it asks to stop even so.
    bool finished() {
        m_cancelled = m_progress && !m_progress(pageCount(), pageCount());
        return !m_cancelled;
    }
    int pageCount() const { return int(m_document.pages.size()); }
    bool cancelled() const { return m_cancelled; }

    // For the writers of one whole file, through WriteFileAtomically: a page that cannot be laid out
    // fails the file with its reason; a cancel leaves `*error` empty.
    bool writeFile(const QString &path, const std::function<bool(QIODevice &, QString *)> &write,
                   QString *error) {
        const bool written = WriteFileAtomically(path, write, error);
        if (m_cancelled)
            error->clear();
        return written;
    }

private:
    const PreparedReport &m_document;
    const WriteProgress &m_progress;
    bool m_cancelled = false;
};
