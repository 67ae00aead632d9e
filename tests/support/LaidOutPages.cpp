/*
 * Fetches each page of a prepared report through PageAt, so that tests can compare full page
 * contents.
 */
#include "LaidOutPages.h"

#include <gtest/gtest.h>

// A failure is reported but does not stop the test; the page is returned as PageAt left it.
PreparedPage LaidOutPage(const PreparedReport &document, int index) {
    PreparedPage page;
    QString error;
    EXPECT_TRUE(PageAt(document, index, &page, &error)) << error.toStdString();
    return page;
}

std::vector<PreparedPage> LaidOutPages(const PreparedReport &document) {
    std::vector<PreparedPage> pages;
    for (int i = 0; i < int(document.pages.size()); ++i)
        pages.push_back(LaidOutPage(document, i));
    return pages;
}

// Only the styles and pages are carried over; any other field keeps its default.
PreparedReport LaidOutDocument(const PreparedReport &document) {
    PreparedReport laidOut;
    laidOut.styles = document.styles;
    laidOut.pages = LaidOutPages(document);
    return laidOut;
}
