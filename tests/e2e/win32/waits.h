// How long the helper waits on the program under test: the bound on each question it asks the
// program, and polling a condition until a deadline. No wait of the helper goes unbounded.
#pragma once

#include <windows.h>

namespace kestavo_e2e {

// The bound on each message to a window of the program and each read of its accessible objects.
// Set by the run's first command, from the run's time scale.
inline UINT send_timeout_ms = 2000;
constexpr DWORD kPollMs = 50;

// True once `condition()` holds, asked every kPollMs; false once timeout_ms has passed.
template <typename Condition>
bool PollUntil(DWORD timeout_ms, Condition condition) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(kPollMs);
    }
}

}  // namespace kestavo_e2e
