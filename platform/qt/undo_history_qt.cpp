// Drops an edit box's undo history after a great many edits, when the focus leaves the box.
#include "platform/qt/undo_history_qt.h"

#include <QFocusEvent>
#include <algorithm>
#include <cstdlib>

namespace kestavo::qt {

UndoHistoryBound::UndoHistoryBound(QLineEdit& edit)
    : QObject(&edit), edit_(edit), length_(edit.text().size()) {
    // A replaced selection counts by the change of length only: an estimate, not a tally.
    connect(&edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        changed_ += std::max<qsizetype>(1, std::abs(text.size() - length_));
        length_ = text.size();
    });
    edit.installEventFilter(this);
}

bool UndoHistoryBound::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && changed_ > kUndoCharacters) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window, or opening a menu, keeps the box as it is, selection included.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const int cursor = edit_.cursorPosition();
            edit_.setText(edit_.text());  // setting the text is how Qt drops the history
            edit_.setCursorPosition(cursor);
            changed_ = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestavo::qt
