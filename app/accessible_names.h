// What a screen reader announces for each control, and which label names which edit box, derived
// once from the window description's layout.
#pragma once

#include <string_view>
#include <vector>

#include "app/window_description.h"

namespace kestavo {

// The label that names an edit box: the control just left of the box at the same top, when that
// control is a label. nullptr for any other control, or when the nearest neighbour is no label.
const ControlDescription* LabelOf(const WindowDescription& window, const ControlDescription& box);

// The name a screen reader announces for a control: an edit box its label's text, a label or a
// button its own text; empty when the control has none. Texts are kept as shown, colons included,
// as the system's own dialogs name their boxes.
std::string_view AccessibleName(const WindowDescription& window, const ControlDescription& control);

// The controls in the order to create them: description order, except that every labelled edit box
// comes directly after its label. A native toolkit that names a box after the label created just
// before it then names each box right. Tab order does not depend on it: TabOrder (app/keyboard.h)
// decides it from the description.
std::vector<const ControlDescription*> CreationOrder(const WindowDescription& window);

}  // namespace kestavo
