// The main window's life in a run: it opens once, and only its end, once, ends the message loop.
#include "app/main_window_life.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace kestavo {
namespace {

TEST(MainWindowLife, OpensOnceAndItsEndEndsTheLoopOnce) {
    // What the front end tells, in order (o: Opened, d: Destroyed), what each Destroyed answers
    // (y: the loop ends), and whether the window may open and is open afterwards.
    struct Case {
        std::string_view told;
        std::string_view loop_ends;
        bool may_open = false;
        bool open = false;
    };
    const std::array<Case, 6> cases = {{
        {"", "", true, false},
        {"o", "", false, true},
        {"od", "y", false, false},    // closed: the run is over, no second window
        {"odd", "yn", false, false},  // the loop ends once
        {"d", "n", true, false},      // destroyed while being built: no loop of its own to end
        {"dod", "ny", false, false},
    }};
    for (const Case& c : cases) {
        MainWindowLife life;
        std::string loop_ends;
        for (const char told : c.told) {
            if (told == 'o') {
                life.Opened();
            } else {
                loop_ends += life.Destroyed() ? 'y' : 'n';
            }
        }
        EXPECT_EQ(loop_ends, c.loop_ends) << c.told;
        EXPECT_EQ(life.MayOpen(), c.may_open) << c.told;
        EXPECT_EQ(life.IsOpen(), c.open) << c.told;
    }
}

}  // namespace
}  // namespace kestavo
