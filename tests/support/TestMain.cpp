#include <gtest/gtest.h>

#include "common/Fonts.h"

#include "TemporarySettings.h"

#include <QApplication>

#include <cstring>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no application and no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    const TemporarySettings settings;
    return RUN_ALL_TESTS();
}
