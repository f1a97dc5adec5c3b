// The program's message box: default title, modality bits and the mapping of the system's answer.
#include "services/message_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fake_platform.h"

namespace kestavo {
namespace {

using testing::Fake;

TEST(ShowMessage, CommandsBoxIsTaskModalOkWithTheDefaultTitle) {
    testing::ResetFake();
    EXPECT_EQ(ShowMessage("请重新抽选一次"), ButtonCode::Ok);
    // The style of 0 gains the task-modal bit 0x2000, recorded as 8192 after the title and the
    // text.
    EXPECT_EQ(Fake().calls, std::vector<std::string>{"MessageBox 信息：|请重新抽选一次|8192"});
}

TEST(ShowMessage, ModalityTitleAndOwner) {
    struct Case {
        std::uint32_t style;
        std::optional<std::string_view> title;
        OwnerWindow owner;
        const char* expected_call;
    };
    // Only the address matters: it is a non-null owner, which the fake records as "owned".
    static const int owner = 0;
    // The task-modal bit is added only when the style has no modality yet: 0x4 becomes 0x4 +
    // 0x2000 = 8196, while 0x1000 stays 4096.
    const std::vector<Case> cases = {
        {0x0, std::nullopt, nullptr, "MessageBox 信息：||8192"},
        {0x4, "Title", nullptr, "MessageBox Title||8196"},             // Yes/No
        {0x1000, std::nullopt, nullptr, "MessageBox 信息：||4096"},    // system-modal kept
        {0x2000, std::nullopt, nullptr, "MessageBox 信息：||8192"},    // task-modal already
        {0x1, std::string_view{}, &owner, "MessageBox ||8193 owned"},  // empty title is a title
    };
    for (const Case& c : cases) {
        testing::ResetFake();
        ShowMessage({}, c.style, c.title, c.owner);
        EXPECT_EQ(Fake().calls, std::vector<std::string>{c.expected_call}) << c.expected_call;
    }
}

TEST(ShowMessage, SystemAnswersMapToButtonCodes) {
    // Answers 1 to 7 each have their own code; 0, 8, -1 and 11 lie outside that range and give Ok.
    const std::vector<std::pair<int, ButtonCode>> answers = {
        {1, ButtonCode::Ok},    {2, ButtonCode::Cancel}, {3, ButtonCode::Abort},
        {4, ButtonCode::Retry}, {5, ButtonCode::Ignore}, {6, ButtonCode::Yes},
        {7, ButtonCode::No},    {0, ButtonCode::Ok},     {8, ButtonCode::Ok},
        {-1, ButtonCode::Ok},   {11, ButtonCode::Ok},
    };
    for (const auto& [answer, code] : answers) {
        testing::ResetFake();
        Fake().box_answers = {answer};
        // The style is 0x3 for each row, so answer 3 gives Abort whichever buttons were asked for.
        EXPECT_EQ(ShowMessage("x", 0x3), code) << "system answer " << answer;
    }
}

}  // namespace
}  // namespace kestavo
