#pragma once

#include "output/PreparedReport.h"

#include <vector>

// Every page of `document` with all it shows, the deferred ones laid out; fails the test when a page
// cannot be.
std::vector<PreparedPage> LaidOutPages(const PreparedReport &document);
// Page `index` laid out.
PreparedPage LaidOutPage(const PreparedReport &document, int index);
// `document` with every page laid out and held, as a document built in one go would be.
PreparedReport LaidOutDocument(const PreparedReport &document);
