// A bound on what a Qt line edit keeps for undo, which is otherwise every edit of the whole day.
#pragma once

#include <QLineEdit>
#include <QObject>

namespace kestavo::qt {

// Characters typed, pasted or removed in one box before its undo history may be dropped: far more
// than anyone types into a student number, so undo and redo work as in any Qt line edit.
inline constexpr qsizetype kUndoCharacters = 1000;

// Drops the box's undo history once more than kUndoCharacters have changed in it since the last
// drop, when the focus moves from it to another control; its text and cursor stay. Qt keeps a
// record of every character changed, so a long day of retyping, or one large paste, would
// otherwise stay in memory for good. Owned by the box.
class UndoHistoryBound final : public QObject {
public:
    explicit UndoHistoryBound(QLineEdit& edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& edit_;
    qsizetype length_ = 0;
    qsizetype changed_ = 0;
};

}  // namespace kestavo::qt
