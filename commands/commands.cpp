// The draw and clear commands. Each reads the controls afresh at every use.
#include "commands/commands.h"

#include "commands/controls.h"
#include "services/conversions.h"
#include "services/message_box.h"

namespace kestavo {

namespace {

// A box is empty when its text compares equal to the empty text, not by its length: the rule (no
// text and the empty text alike, blanks not empty) lives in CompareText alone.
bool IsEmpty(std::string_view text) { return CompareText(text, {}) == 0; }

}  // namespace

void DrawCommand(RandomSource& random) {
    random.SeedFromClock();
    SetVisible(kBlockedNumberBox, 0);
    SetVisible(kBlockedNumberLabel, 0);

    // The last box is read only when the first one is empty.
    if (IsEmpty(ReadText(kFirstNumberBox)) && IsEmpty(ReadText(kLastNumberBox))) {
        ShowMessage(kBothBoundsEmptyMessage);  // a warning only: the draw goes on with 0 and 0
    }
    const std::int32_t first = TextToInteger(ReadText(kFirstNumberBox));
    const std::int32_t last = TextToInteger(ReadText(kLastNumberBox));
    WriteText(kResultBox, IntegerToText(random.DrawInRange(first, last)));

    // The blocked number is compared with what the result box shows, not with the drawn integer.
    const double shown = TextToNumber(ReadText(kResultBox));
    const double blocked = TextToNumber(ReadText(kBlockedNumberBox));
    if (NumbersEqual(shown, blocked)) {
        WriteText(kResultBox, {});
        ShowMessage(kDrawAgainMessage);
    }
}

void ClearCommand() { WriteText(kResultBox, {}); }

}  // namespace kestavo
