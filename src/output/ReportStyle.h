#pragma once

#include <QString>

// How a text is printed: the template's cells name one, and a built document keeps them for its items.
struct ReportStyle {
    QString fontFamily;
    double pointSize = 10;
    bool bold = false;
    bool framed = false;

    bool operator==(const ReportStyle &) const = default;
};
