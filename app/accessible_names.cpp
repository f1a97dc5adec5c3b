// Accessible names from the layout: a box is named by the label that stands just left of it.
#include "app/accessible_names.h"

namespace kestavo {
namespace {

bool NamesABox(const WindowDescription& window, const ControlDescription& label) {
    for (const ControlDescription& control : window.controls) {
        if (LabelOf(window, control) == &label) {
            return true;
        }
    }
    return false;
}

}  // namespace

const ControlDescription* LabelOf(const WindowDescription& window, const ControlDescription& box) {
    if (box.kind != ControlKind::EditBox) {
        return nullptr;
    }
    const ControlDescription* nearest = nullptr;
    for (const ControlDescription& control : window.controls) {
        const int right = control.rect.left + control.rect.width;
        if (&control == &box || control.rect.top != box.rect.top || right > box.rect.left) {
            continue;
        }
        if (nearest == nullptr || right > nearest->rect.left + nearest->rect.width) {
            nearest = &control;
        }
    }
    return nearest != nullptr && nearest->kind == ControlKind::Label ? nearest : nullptr;
}

std::string_view AccessibleName(const WindowDescription& window,
                                const ControlDescription& control) {
    switch (control.kind) {
        case ControlKind::EditBox: {
            const ControlDescription* label = LabelOf(window, control);
            return label != nullptr ? label->text : std::string_view{};
        }
        case ControlKind::Label:
        case ControlKind::Button:
            return control.text;
        case ControlKind::Window:
            break;
    }
    return {};
}

std::vector<const ControlDescription*> CreationOrder(const WindowDescription& window) {
    // Every control once: a box's label leaves its own place for the one just before the box. Only
    // overlapping boxes could share a label; the order never grows past the controls even then.
    std::vector<const ControlDescription*> order(window.controls.size());
    auto next = order.begin();
    const auto place = [&](const ControlDescription* control) {
        if (next != order.end()) {
            *next++ = control;
        }
    };
    for (const ControlDescription& control : window.controls) {
        if (NamesABox(window, control)) {
            continue;
        }
        if (const ControlDescription* label = LabelOf(window, control)) {
            place(label);
        }
        place(&control);
    }
    return order;
}

}  // namespace kestavo
