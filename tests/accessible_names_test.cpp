// Accessible names: which label names which box, and the order that lets a toolkit find it.
#include "app/accessible_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "commands/controls.h"

namespace kestavo {
namespace {

// The row of that name; a missing one fails the test and stands in as a row without kind, text or
// place, so that the checks after it fail too instead of reading through a null pointer.
const ControlDescription& Row(const WindowDescription& window, std::string_view name) {
    static constexpr ControlDescription kMissing{
        .kind = ControlKind::Window, .name = "missing", .rect = {}, .text = {}};
    const ControlDescription* control = FindControl(window, name);
    if (control == nullptr) {
        ADD_FAILURE() << "no control named " << name;
        return kMissing;
    }
    return *control;
}

TEST(AccessibleNames, EachEditBoxIsNamedByTheLabelJustLeftOfIt) {
    const WindowDescription& window = MainWindowDescription();
    const std::array<std::pair<std::string_view, std::string_view>, 4> pairs = {{
        {kResultBox, kResultLabel},
        {kBlockedNumberBox, kBlockedNumberLabel},
        {kFirstNumberBox, kFirstNumberLabel},
        {kLastNumberBox, kLastNumberLabel},
    }};
    for (const auto& [box, label] : pairs) {
        const ControlDescription* found = LabelOf(window, Row(window, box));
        ASSERT_NE(found, nullptr) << box;
        EXPECT_EQ(found->name, label) << box;
    }
    EXPECT_EQ(LabelOf(window, Row(window, kDrawButton)), nullptr);
    EXPECT_EQ(LabelOf(window, Row(window, kFirstNumberLabel)), nullptr);
}

TEST(AccessibleNames, EveryControlIsAnnouncedByTheTextAUserReadsForIt) {
    const WindowDescription& window = MainWindowDescription();
    const std::array<std::pair<std::string_view, std::string_view>, 10> names = {{
        {kResultBox, "点学号："},
        {kBlockedNumberBox, "屏蔽学号："},
        {kFirstNumberBox, "学号范围（首）"},
        {kLastNumberBox, "学号范围（尾）"},
        {kDrawButton, "点击抽选"},
        {kClearButton, "清空学号"},
        {kResultLabel, "点学号："},
        {kBlockedNumberLabel, "屏蔽学号："},
        {kFirstNumberLabel, "学号范围（首）"},
        {kLastNumberLabel, "学号范围（尾）"},
    }};
    for (const auto& [control, name] : names) {
        EXPECT_EQ(AccessibleName(window, Row(window, control)), name) << control;
    }
}

// A box with another box, a button or nothing just left of it has no label, even when a label
// stands further left or just left one row lower.
TEST(AccessibleNames, OnlyTheNearestNeighbourAtTheSameTopNamesABox) {
    constexpr auto kEdit = ControlKind::EditBox;
    constexpr auto kLabel = ControlKind::Label;
    const std::array<ControlDescription, 7> controls = {{
        {.kind = kLabel, .name = "far", .rect = {0, 0, 40, 20}, .text = "far:"},
        {.kind = kEdit, .name = "first", .rect = {50, 0, 40, 20}, .text = ""},
        {.kind = kEdit, .name = "second", .rect = {100, 0, 40, 20}, .text = ""},
        {.kind = kLabel, .name = "lower", .rect = {0, 31, 40, 20}, .text = "lower"},
        {.kind = kEdit, .name = "shifted", .rect = {50, 30, 40, 20}, .text = ""},
        {.kind = kEdit, .name = "alone", .rect = {0, 60, 40, 20}, .text = ""},
        {.kind = kLabel, .name = "right", .rect = {50, 60, 40, 20}, .text = "right"},
    }};
    WindowDescription window = MainWindowDescription();
    window.controls = controls;
    EXPECT_EQ(AccessibleName(window, Row(window, "first")), "far:");
    for (std::string_view unnamed : {"second", "shifted", "alone"}) {
        EXPECT_EQ(LabelOf(window, Row(window, unnamed)), nullptr) << unnamed;
        EXPECT_EQ(AccessibleName(window, Row(window, unnamed)), "") << unnamed;
    }
}

TEST(CreationOrder, PutsEachLabelDirectlyBeforeItsBoxAndKeepsEveryControlOnce) {
    const WindowDescription& window = MainWindowDescription();
    const std::vector<const ControlDescription*> order = CreationOrder(window);
    std::vector<std::string_view> names;
    names.reserve(order.size());
    for (const ControlDescription* control : order) {
        names.push_back(control->name);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{kClearButton, kLastNumberLabel, kLastNumberBox,
                                                    kFirstNumberLabel, kFirstNumberBox,
                                                    kBlockedNumberLabel, kBlockedNumberBox,
                                                    kDrawButton, kResultLabel, kResultBox}));
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (const ControlDescription* label = LabelOf(window, *order[i])) {
            ASSERT_GT(i, 0U);
            EXPECT_EQ(order[i - 1], label) << order[i]->name;
        }
    }
}

}  // namespace
}  // namespace kestavo
