#pragma once

#include <QtGlobal>

#include <string_view>

// One value of a table row as the database holds it, without a copy: the text stays valid until the
// row it came from moves on.
struct TableCell {
    enum class Kind { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text; // UTF-8
};
