// The window description and the rules derived from it: Tab order, focus, keys, edit boxes' rules,
// position.
#include "app/window_description.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyboard.h"
#include "commands/controls.h"

namespace kestavo {
namespace {

using Names = std::vector<std::string_view>;

// Checks the rules that follow from a window description without opening a window: whether it can
// open, which controls Tab reaches and in what order, what a key press does, where the focus
// returns and where the window is placed. Tests of the real window read MainWindowDescription;
// tests of a single rule change a copy of it or give it a few rows of their own. Visibility is not
// read from the rows but asked through a query by control name, so one description serves for both
// the shown and the hidden blocked number box.
const VisibilityQuery kAllVisible = [](std::string_view) { return true; };
const VisibilityQuery kBlockedBoxHidden = [](std::string_view name) {
    return name != kBlockedNumberBox && name != kBlockedNumberLabel;
};

// The defaults describe an enabled control that Tab does not reach; a test names only the flags
// that matter to it.
struct RowFlags {
    bool enabled = true;
    bool takes_focus = false;
    std::int32_t tab_position = 0;
};

// A visible control without text, place or command, with the flags that Tab order looks at.
ControlDescription Row(ControlKind kind, std::string_view name, RowFlags flags) {
    // Designated initialisers must keep the order in which the struct declares its fields. Fields
    // not named here, such as text_limit, keep their own defaults, so a test that depends on one
    // sets it afterwards.
    return {.kind = kind,
            .name = name,
            .rect = {},
            .text = {},
            .visible = true,
            .enabled = flags.enabled,
            .takes_focus = flags.takes_focus,
            .tab_position = flags.tab_position,
            .on_click = BoundCommand::None};
}

TEST(WindowDescription, NamesAreUniqueAndCoverWhatTheCommandsUse) {
    const WindowDescription& window = MainWindowDescription();
    std::set<std::string_view> names;
    for (const ControlDescription& control : window.controls) {
        // insert reports false for a name already in the set, so a duplicate fails here under its
        // own name; lookups such as FindControl go by name alone.
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
    }
    EXPECT_EQ(names.size(), 10U);
    const std::array<std::pair<std::string_view, ControlKind>, 5> used = {{
        {kResultBox, ControlKind::EditBox},
        {kBlockedNumberBox, ControlKind::EditBox},
        {kBlockedNumberLabel, ControlKind::Label},
        {kFirstNumberBox, ControlKind::EditBox},
        {kLastNumberBox, ControlKind::EditBox},
    }};
    for (const auto& [name, kind] : used) {
        const ControlDescription* control = FindControl(window, name);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->kind, kind) << name;
    }
    EXPECT_EQ(FindControl(window, kDrawButton)->on_click, BoundCommand::Draw);
    EXPECT_EQ(FindControl(window, kClearButton)->on_click, BoundCommand::Clear);
    // A name that no row carries gives a null pointer.
    EXPECT_EQ(FindControl(window, "按钮3"), nullptr);
}

TEST(WindowDescription, OpensOnlyWithAnOuterSizeAndControlRows) {
    const std::array<ControlDescription, 2> with_window_row = {Row(ControlKind::EditBox, "框", {}),
                                                               Row(ControlKind::Window, "窗", {})};
    WindowDescription window = MainWindowDescription();
    EXPECT_TRUE(CanOpen(window));
    window.controls = {};
    EXPECT_TRUE(CanOpen(window)) << "a window without controls is still a window";
    window.controls = with_window_row;
    EXPECT_FALSE(CanOpen(window)) << "a window is no control";
    // Starts again from the full description, so that the zero height is the only reason left for
    // a refusal.
    window = MainWindowDescription();
    window.stored_rect.height = 0;
    EXPECT_FALSE(CanOpen(window)) << "no outer size";
    EXPECT_FALSE(CanOpen(WindowDescription{}));
}

// Each toolkit is told an edit box's limit as it stands: the Windows edit box reads 0 as "the
// system's maximum" and caps what is above it, Qt's takes either as it is.
TEST(WindowDescription, OpensOnlyWithTextLimitsBothToolkitsTakeAlike) {
    struct Case {
        std::int32_t limit = 0;
        bool opens = false;
    };
    // The cases stand on both sides of each end of the accepted range: 1 and kSystemTextLimit
    // still open, 0 and kSystemTextLimit + 1 do not.
    const std::array<Case, 5> cases = {{{1, true},
                                        {kSystemTextLimit, true},
                                        {0, false},
                                        {-1, false},
                                        {kSystemTextLimit + 1, false}}};
    for (const Case& c : cases) {
        std::array<ControlDescription, 2> rows = {Row(ControlKind::EditBox, "框", {}),
                                                  Row(ControlKind::Label, "标签", {})};
        rows[0].text_limit = c.limit;
        // The label keeps its 0 in every case, so the two cases that open also show that only edit
        // boxes have their limit checked.
        rows[1].text_limit = 0;  // a label has no text limit to tell
        WindowDescription window = MainWindowDescription();
        window.controls = rows;
        EXPECT_EQ(CanOpen(window), c.opens) << c.limit;
    }
}

TEST(TabOrder, LaterRowsComeFirstAmongEqualPositions) {
    const WindowDescription& window = MainWindowDescription();
    EXPECT_EQ(TabOrder(window, kAllVisible),
              (Names{kResultBox, kDrawButton, kBlockedNumberBox, kFirstNumberBox, kLastNumberBox,
                     kClearButton}));
    // Hiding the box takes out its own stop and leaves the order of the others as it was.
    EXPECT_EQ(TabOrder(window, kBlockedBoxHidden),
              (Names{kResultBox, kDrawButton, kFirstNumberBox, kLastNumberBox, kClearButton}));
    EXPECT_EQ(InitialFocus(window, kAllVisible), kResultBox);
}

TEST(TabOrder, SortsByTabPositionAndSkipsDisabledAndFocuslessControls) {
    const std::array<ControlDescription, 5> controls = {
        Row(ControlKind::EditBox, "a", {.takes_focus = true, .tab_position = 2}),
        Row(ControlKind::EditBox, "b", {.takes_focus = true, .tab_position = -1}),
        Row(ControlKind::EditBox, "c", {.enabled = false, .takes_focus = true, .tab_position = 0}),
        Row(ControlKind::Label, "d", {.takes_focus = false, .tab_position = 0}),
        Row(ControlKind::Button, "e", {.takes_focus = true, .tab_position = 2}),
    };
    WindowDescription window = MainWindowDescription();
    window.controls = controls;
    // b comes first with -1, as a negative position is an ordinary one. c is disabled and d takes
    // no focus, so both drop out in spite of their position 0. a and e share position 2, and e
    // goes first because its row comes later.
    EXPECT_EQ(TabOrder(window, kAllVisible), (Names{"b", "e", "a"}));
    EXPECT_EQ(InitialFocus(window, kAllVisible), "b");
    // With nothing visible the Tab order is empty, and the empty name stands for no control.
    EXPECT_EQ(InitialFocus(window, [](std::string_view) { return false; }), "");
}

TEST(TabOrder, TabAndShiftTabWalkTheOrderAndWrap) {
    const WindowDescription& window = MainWindowDescription();
    const auto walk = [&](const VisibilityQuery& visible, bool forward) {
        Names visited;
        std::string_view focus = kResultBox;
        // Six presses go once round the six stops and end at the start. With the blocked number
        // box hidden there are only five stops, so the sixth press reaches the draw button a
        // second time.
        for (int press = 0; press < 6; ++press) {
            focus = NextInTabOrder(window, visible, focus, forward);
            visited.push_back(focus);
        }
        return visited;
    };
    EXPECT_EQ(walk(kAllVisible, true), (Names{kDrawButton, kBlockedNumberBox, kFirstNumberBox,
                                              kLastNumberBox, kClearButton, kResultBox}));
    EXPECT_EQ(walk(kAllVisible, false), (Names{kClearButton, kLastNumberBox, kFirstNumberBox,
                                               kBlockedNumberBox, kDrawButton, kResultBox}));
    EXPECT_EQ(walk(kBlockedBoxHidden, true), (Names{kDrawButton, kFirstNumberBox, kLastNumberBox,
                                                    kClearButton, kResultBox, kDrawButton}));
}

TEST(TabOrder, FocusOnAHiddenOrUnknownControlMovesOnFromItsPlace) {
    const WindowDescription& window = MainWindowDescription();
    // A hidden control is no stop but still has its place in the order, so the move goes to the
    // neighbour on either side instead of starting over from an end.
    EXPECT_EQ(NextInTabOrder(window, kBlockedBoxHidden, kBlockedNumberBox, true), kFirstNumberBox);
    EXPECT_EQ(NextInTabOrder(window, kBlockedBoxHidden, kBlockedNumberBox, false), kDrawButton);
    EXPECT_EQ(NextInTabOrder(window, kAllVisible, kResultLabel, true), kResultBox);
    // With no control focused, going backwards starts from the end of the order.
    EXPECT_EQ(NextInTabOrder(window, kAllVisible, "", false), kClearButton);
}

TEST(WindowKeyAction, TabAndEscapeAreTheWindowsOwnWithOrWithoutCtrl) {
    const WindowDescription& window = MainWindowDescription();
    struct Case {
        KeyPress press;
        KeyAction action = KeyAction::PassToControl;
    };
    // Shift only turns the direction of Tab, Ctrl changes nothing for Tab or Esc, and Alt leaves
    // either key to the control. Enter passes through because the main window has neither a
    // default button nor enter_moves_focus set.
    const std::array<Case, 14> cases = {{
        {{.key = Key::Tab}, KeyAction::FocusNext},
        {{.key = Key::Tab, .shift = true}, KeyAction::FocusPrevious},
        {{.key = Key::Tab, .control = true}, KeyAction::FocusNext},
        {{.key = Key::Tab, .shift = true, .control = true}, KeyAction::FocusPrevious},
        {{.key = Key::Tab, .alt = true}, KeyAction::PassToControl},  // the system's task switch
        {{.key = Key::Escape}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .shift = true}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .control = true}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .alt = true}, KeyAction::PassToControl},
        {{.key = Key::Enter}, KeyAction::PassToControl},
        {{.key = Key::Enter, .control = true}, KeyAction::PassToControl},
        {{.key = Key::F1}, KeyAction::PassToControl},
        {{.key = Key::Other}, KeyAction::PassToControl},
        {{.key = Key::Other, .alt = true}, KeyAction::PassToControl},  // Alt+F4 among them
    }};
    for (const Case& c : cases) {
        const KeyPress& p = c.press;
        EXPECT_EQ(WindowKeyAction(window, p), c.action)
            << "key " << static_cast<int>(p.key) << " shift " << p.shift << " ctrl " << p.control
            << " alt " << p.alt;
    }
}

TEST(WindowKeyAction, FollowsTheWindowsFlagsForEscAndEnter) {
    WindowDescription window = MainWindowDescription();
    // Both flags are turned against the main window's values, so each result must come from the
    // flag and not from a fixed rule for the key.
    window.escape_closes = false;
    window.enter_moves_focus = true;
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Escape}), KeyAction::PassToControl);
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Enter}), KeyAction::FocusNext);
    // Only a default button makes Enter a click, and then before any other use of the key.
    window.default_button = kDrawButton;
    // enter_moves_focus is still on here, which shows that the default button wins over it.
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Enter}), KeyAction::ClickDefaultButton);
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Enter, .alt = true}), KeyAction::PassToControl);
}

// Every edit box hides its selection without the focus, has its text selected when Tab brings the
// focus to it, and takes the system's default of text, the same in both toolkits; no other control
// does the first two.
TEST(EditBoxes, HideTheirSelectionWithoutFocusSelectAllOnTabAndTakeTheSystemsDefault) {
    const WindowDescription& window = MainWindowDescription();
    EXPECT_TRUE(window.default_button.empty()) << "Enter must click no button";
    for (const ControlDescription& control : window.controls) {
        const bool edit_box = control.kind == ControlKind::EditBox;
        // Comparing with edit_box checks both directions: an edit box must have the flag and any
        // other control must not.
        EXPECT_EQ(control.hides_selection_without_focus, edit_box) << control.name;
        EXPECT_EQ(control.selects_all_on_tab, edit_box) << control.name;
        if (edit_box) {
            EXPECT_EQ(control.text_limit, 32'767) << control.name;
        }
    }
}

// Where Tab and Shift+Tab take the focus, and whether they select the text there: only in a box.
TEST(TabOrder, MovingIntoABoxSelectsAllOfItsText) {
    struct Case {
        std::string_view from;
        bool forward = true;
        FocusMove move;
    };
    // The third and fourth cases enter a box backwards and by wrapping round from the last stop,
    // and both select its text. The last one wraps the other way onto a button, where there is
    // nothing to select.
    const std::array<Case, 5> cases = {{
        {kResultBox, true, {kDrawButton, false}},
        {kDrawButton, true, {kBlockedNumberBox, true}},
        {kFirstNumberBox, false, {kBlockedNumberBox, true}},
        {kClearButton, true, {kResultBox, true}},
        {kResultBox, false, {kClearButton, false}},
    }};
    const WindowDescription& window = MainWindowDescription();
    for (const Case& c : cases) {
        const FocusMove move = MoveFocusByTab(window, kAllVisible, c.from, c.forward);
        EXPECT_EQ(move.to, c.move.to) << c.from << (c.forward ? " Tab" : " Shift+Tab");
        EXPECT_EQ(move.select_all, c.move.select_all) << c.from;
    }
    // When there is no stop at all, the move names no control and asks for no selection.
    const FocusMove nowhere = MoveFocusByTab(
        window, [](std::string_view) { return false; }, kResultBox, true);
    EXPECT_TRUE(nowhere.to.empty());
    EXPECT_FALSE(nowhere.select_all);
}

TEST(FocusMemory, TheFocusReturnsToTheControlThatHadItWhenTheWindowWasLeft) {
    const WindowDescription& window = MainWindowDescription();
    FocusMemory memory;
    // Nothing is remembered yet, so the answer is the same as InitialFocus.
    EXPECT_EQ(memory.FocusOnActivation(window, kAllVisible), kResultBox) << "first activation";
    memory.Remember(window, kDrawButton);
    EXPECT_EQ(memory.FocusOnActivation(window, kAllVisible), kDrawButton);
    // The focus already gone (to a message box, or nowhere) keeps the control remembered.
    memory.Remember(window, "");
    // Neither the empty name nor this one belongs to a control of the window, so Remember keeps
    // the draw button instead of overwriting it.
    memory.Remember(window, "信息：");
    EXPECT_EQ(memory.FocusOnActivation(window, kAllVisible), kDrawButton);
    // A control hidden since still gets it back.
    memory.Remember(window, std::string(kBlockedNumberBox));  // a name that does not live on
    // Unlike the Tab order, the remembered control is not tested for visibility.
    EXPECT_EQ(memory.FocusOnActivation(window, kBlockedBoxHidden), kBlockedNumberBox);
    // A control that is not in the window any more does not: the first of the Tab order does.
    WindowDescription without_it = window;
    const std::array<ControlDescription, 2> rows = {
        Row(ControlKind::Button, "a", {.takes_focus = true}),
        Row(ControlKind::EditBox, "b", {.takes_focus = true})};
    without_it.controls = rows;
    // Both rows have position 0, so the later one, b, is first in the Tab order.
    EXPECT_EQ(memory.FocusOnActivation(without_it, kAllVisible), "b");
}

TEST(CentredPosition, CentresTheOuterRectangleOnTheWholeScreen) {
    struct Case {
        int screen_width = 0;
        int screen_height = 0;
        ScreenPoint expected;
    };
    // The position moves by half of what the screen gains: from 1024 to 1920 wide is 896 more, and
    // 247 + 448 = 695; from 768 to 1080 high is 312 more, and 265 + 156 = 421.
    const std::array<Case, 3> cases = {
        {{1024, 768, {247, 265}}, {1920, 1080, {695, 421}}, {800, 600, {135, 181}}}};
    // The expected points depend on this outer size, so a change to the main window's size changes
    // them too.
    const PixelRect outer = MainWindowDescription().stored_rect;
    for (const Case& c : cases) {
        const ScreenPoint at =
            CentredPosition(c.screen_width, c.screen_height, outer.width, outer.height);
        EXPECT_EQ(at.x, c.expected.x) << c.screen_width;
        EXPECT_EQ(at.y, c.expected.y) << c.screen_height;
    }
}

}  // namespace
}  // namespace kestavo
