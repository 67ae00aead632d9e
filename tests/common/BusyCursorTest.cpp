#include "common/BusyCursor.h"

#include "RecordingDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// However the scope is left, the cursor is switched on once and off once.
TEST(BusyCursor, EveryWayOutOfTheScopeEndsTheBusyCursor) {
    const struct {
        const char *way;
        std::function<void(RecordingDialogs &)> leave;
    } ways[] = {
        {"end of scope",
         [](RecordingDialogs &dialogs) {
             BusyCursor busy(dialogs);
             EXPECT_TRUE(dialogs.busy());
         }},
        // Ending twice, or ending and then leaving the scope, switches it off only once.
        {"ended before a message",
         [](RecordingDialogs &dialogs) {
             BusyCursor busy(dialogs);
             busy.end();
             EXPECT_FALSE(dialogs.busy());
             busy.end();
         }},
        {"exception",
         [](RecordingDialogs &dialogs) {
             try {
                 BusyCursor busy(dialogs);
                 throw std::runtime_error("disk gone");
             } catch (const std::runtime_error &) {
             }
         }},
    };
    for (const auto &way : ways) {
        RecordingDialogs dialogs;
        way.leave(dialogs);
        EXPECT_EQ(dialogs.busyChanges(), QList<bool>({true, false})) << way.way;
        EXPECT_FALSE(dialogs.busy()) << way.way;
    }
}
