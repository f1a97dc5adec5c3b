// The draw and clear commands against the fake platform: what they read, write, hide and say.
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "commands/controls.h"
#include "tests/fake_platform.h"

namespace kestavo {
namespace {

using testing::Fake;
using Calls = std::vector<std::string>;

const std::string kEmptyBoundsBox = "MessageBox 信息：|首尾值为空|8192";
const std::string kDrawAgainBox = "MessageBox 信息：|请重新抽选一次|8192";

class DrawCommandTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ResetFake(); }

    void Type(std::string_view first, std::string_view last, std::string_view blocked) {
        Fake().texts = {{std::string(kFirstNumberBox), std::string(first)},
                        {std::string(kLastNumberBox), std::string(last)},
                        {std::string(kBlockedNumberBox), std::string(blocked)}};
    }

    // The clock stands at 1000 ms and the counter at 0, so the seed is 1000 and the first
    // generator output 3304.
    RandomSource random_{[] { return 1000U; }};
};

// What the user sees, in order: the blocked number's box and label go, then the number appears.
TEST_F(DrawCommandTest, NormalDrawHidesTheBlockedBoxThenShowsTheNumber) {
    Type("1", "50", "");
    DrawCommand(random_);
    EXPECT_EQ(Fake().Seen(),
              (Calls{"SetVisible 编辑框2 0", "SetVisible 标签2 0", "WriteText 编辑框1 5"}));
}

// One click, two messages: the warning comes before the draw, the rejection after the box is
// emptied again.
TEST_F(DrawCommandTest, BothBoundsEmptyWarnsThenDrawsZeroAndRejectsIt) {
    Type("", "", "");
    DrawCommand(random_);
    EXPECT_EQ(Fake().Seen(), (Calls{"SetVisible 编辑框2 0", "SetVisible 标签2 0", kEmptyBoundsBox,
                                    "WriteText 编辑框1 0", "WriteText 编辑框1 ", kDrawAgainBox}));
}

struct DrawCase {
    const char* name;
    const char* first;
    const char* last;
    const char* blocked;
    const char* result;  // what the result box holds afterwards
    std::vector<std::string> messages;
};

TEST_F(DrawCommandTest, DrawsByTheRangeAndTheBlockedNumber) {
    const std::vector<DrawCase> cases = {
        {"in range", "1", "50", "", "5", {}},
        {"reversed bounds", "50", "1", "", "5", {}},
        {"both empty, blocked 3", "", "", "3", "0", {"首尾值为空"}},
        {"last empty counts as 0", "10", "", "", "4", {}},
        {"first empty counts as 0", "", "10", "", "4", {}},
        {"blanks are not empty but read as 0", "  ", "  ", "9", "0", {}},
        {"equal bounds", "7", "7", "", "7", {}},
        {"equal bounds, blocked", "7", "7", "7", "", {"请重新抽选一次"}},
        {"negative bound counts as 0", "-5", "3", "1", "0", {}},
        {"wide range draws from the lower bound up", "100", "99999", "", "3404", {}},
        {"empty blocked box blocks 0", "0", "0", "", "", {"请重新抽选一次"}},
        {"blocked within the tolerance", "1", "50", "5.00000001", "", {"请重新抽选一次"}},
        {"blocked with a fraction never matches", "1", "50", "5.5", "5", {}},
    };
    for (const DrawCase& c : cases) {
        testing::ResetFake();
        Type(c.first, c.last, c.blocked);
        RandomSource random([] { return 1000U; });
        DrawCommand(random);
        EXPECT_EQ(Fake().texts.at(std::string(kResultBox)), c.result) << c.name;
        EXPECT_EQ(Fake().Messages(), c.messages) << c.name;
        EXPECT_FALSE(Fake().visible.at(std::string(kBlockedNumberBox))) << c.name;
        EXPECT_FALSE(Fake().visible.at(std::string(kBlockedNumberLabel))) << c.name;
    }
}

TEST_F(DrawCommandTest, HiddenBlockedNumberStillCountsOnLaterDraws) {
    Type("4", "4", "4");
    DrawCommand(random_);
    DrawCommand(random_);
    EXPECT_EQ(Fake().Messages(), (std::vector<std::string>{"请重新抽选一次", "请重新抽选一次"}));
    EXPECT_FALSE(Fake().visible.at(std::string(kBlockedNumberBox)));
    EXPECT_EQ(Fake().texts.at(std::string(kResultBox)), "");
}

TEST_F(DrawCommandTest, EveryDrawReseedsSoRepeatedClicksInOneMillisecondDiffer) {
    Type("1", "1000", "");
    std::vector<std::string> results;
    for (int click = 0; click < 3; ++click) {
        DrawCommand(random_);
        results.push_back(Fake().texts.at(std::string(kResultBox)));
    }
    // Seeds 1000, 1332 and 1484 give the outputs 3304, 4388 and 4884; 1 + output mod 1000.
    EXPECT_EQ(results, (std::vector<std::string>{"305", "389", "885"}));
}

TEST(ClearCommand, EmptiesOnlyTheResultBox) {
    testing::ResetFake();
    Fake().texts = {{std::string(kResultBox), "12"}};
    Fake().visible = {{std::string(kBlockedNumberBox), false}};
    ClearCommand();
    ClearCommand();  // clearing an empty box is harmless
    EXPECT_EQ(Fake().calls, (Calls{"WriteText 编辑框1 ", "WriteText 编辑框1 "}));
    EXPECT_EQ(Fake().texts.at(std::string(kResultBox)), "");
    EXPECT_FALSE(Fake().visible.at(std::string(kBlockedNumberBox)));
    EXPECT_TRUE(Fake().Messages().empty());
}

}  // namespace
}  // namespace kestavo
