// Bounded MSAA reads of the program's windows, the cache of its controls' names, and the
// accessible command.
#include "accessible_names.h"

#include <windows.h>
// After windows.h: the accessibility interfaces need its types.
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_lines.h"
#include "json_line.h"
#include "waits.h"
#include "window_reads.h"

namespace kestavo_e2e {

namespace {

// MSAA roles by the names the checks use; any other role is its number.
std::wstring RoleName(long role) {
    switch (role) {
        case ROLE_SYSTEM_CLIENT:
            return L"client";
        case ROLE_SYSTEM_STATICTEXT:
            return L"label";
        case ROLE_SYSTEM_TEXT:
            return L"edit";
        case ROLE_SYSTEM_PUSHBUTTON:
            return L"button";
        default:
            return L"role " + std::to_wstring(role);
    }
}

// What MSAA tells a screen reader of a window's client object. The client object, not the
// frame's: Wine 8 answers neither role nor name for a frame, and the client object of a top-level
// window is named by its caption too.
struct ClientObject {
    HRESULT found = E_FAIL;  // AccessibleObjectFromWindow's result
    std::wstring role = L"<no role>";
    std::wstring name;  // "" for none
};

// Asks the program itself (WM_GETOBJECT, WM_GETTEXT) with no bound: only on a reading's thread.
ClientObject ReadClientObject(HWND window) {
    ClientObject object;
    IAccessible* accessible = nullptr;
    // __uuidof: the import library's IID_IAccessible is no data symbol and would read as code.
    object.found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(object.found) || accessible == nullptr) {
        object.found = FAILED(object.found) ? object.found : E_POINTER;
        return object;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) {
        object.role = RoleName(role.lVal);
    }
    VariantClear(&role);
    BSTR name = nullptr;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
        object.name = name;
    }
    SysFreeString(name);
    accessible->Release();
    return object;
}

// One read of a window's client object on a thread of its own, which leaves its result here.
struct Reading {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    ClientObject object;
};

DWORD WINAPI RunReading(void* parameter) {
    auto* reading = static_cast<Reading*>(parameter);
    // An apartment of its own: the object is used on this thread only.
    if (SUCCEEDED(CoInitialize(nullptr))) {
        reading->object = ReadClientObject(reading->window);
        CoUninitialize();
    }
    return 0;
}

// The readings that outlived their bound, by window. MSAA sends its messages to the program with
// no bound of its own, so a busy program would hold the helper: each read runs on a thread of its
// own, waited for up to send_timeout_ms, then left to run. Never ended from outside
// (TerminateThread could leave a lock of COM or of the loader held, and the helper stuck later),
// such a thread touches nothing but its own Reading, which stays allocated until it has ended: the
// next read of that window waits for it again instead of starting another, and one that ends
// unasked is freed by the next read of any window. Never destroyed: at exit a thread may still run.
std::map<HWND, std::unique_ptr<Reading>>& Outlived() {
    static auto* readings = new std::map<HWND, std::unique_ptr<Reading>>;
    return *readings;
}

bool Ended(const Reading& reading) {
    return WaitForSingleObject(reading.thread, 0) == WAIT_OBJECT_0;
}

// What MSAA tells of the window's client object; none when the program did not answer within
// send_timeout_ms.
std::optional<ClientObject> ReadBounded(HWND window) {
    std::map<HWND, std::unique_ptr<Reading>>& outlived = Outlived();
    std::unique_ptr<Reading> reading;
    if (auto earlier = outlived.find(window); earlier != outlived.end()) {
        reading = std::move(earlier->second);
        outlived.erase(earlier);
    }
    for (auto other = outlived.begin(); other != outlived.end();) {
        if (Ended(*other->second)) {
            CloseHandle(other->second->thread);
            other = outlived.erase(other);
        } else {
            ++other;
        }
    }
    if (reading == nullptr) {
        // A window whose thread has not taken a message for seconds would hold the read anyway.
        if (IsHungAppWindow(window) != FALSE) {
            return std::nullopt;
        }
        reading = std::make_unique<Reading>();
        reading->window = window;
        reading->thread = CreateThread(nullptr, 0, RunReading, reading.get(), 0, nullptr);
        if (reading->thread == nullptr) {
            return std::nullopt;
        }
    }
    if (WaitForSingleObject(reading->thread, send_timeout_ms) != WAIT_OBJECT_0) {
        outlived.emplace(window, std::move(reading));
        return std::nullopt;
    }
    CloseHandle(reading->thread);
    return std::move(reading->object);
}

}  // namespace

std::vector<HWND> ControlNames::ChildrenOf(HWND window) {
    std::vector<HWND> children = Children(window);
    if (window != window_) {
        window_ = window;
        names_.clear();
    }
    for (auto entry = names_.begin(); entry != names_.end();) {
        const bool child =
            std::find(children.begin(), children.end(), entry->first) != children.end();
        entry = child ? std::next(entry) : names_.erase(entry);
    }
    busy_ = false;
    return children;
}

std::optional<std::wstring> ControlNames::Of(HWND control) {
    if (auto known = names_.find(control); known != names_.end()) {
        return known->second;
    }
    if (busy_) {
        return std::nullopt;
    }
    const std::optional<ClientObject> object = ReadBounded(control);
    if (!object || FAILED(object->found)) {
        busy_ = true;
        return std::nullopt;
    }
    names_[control] = object->name;
    return object->name;
}

JsonObject Accessible(HWND window) {
    std::vector<HWND> shown{window};
    for (HWND child : Children(window)) {
        if (IsWindowVisible(child) != FALSE) {
            shown.push_back(child);
        }
    }
    std::vector<JsonObject> objects;
    for (HWND each : shown) {
        const std::optional<ClientObject> object = ReadBounded(each);
        if (!object) {
            return Refusal(
                L"the program did not answer: no accessible object of a window of class " +
                ClassOf(each) + L" within " + Number(send_timeout_ms) + L" ms");
        }
        JsonObject row;
        if (FAILED(object->found)) {
            row.Text("role",
                     L"<no object " + Number(static_cast<unsigned long>(object->found)) + L">")
                .Text("name", L"");
        } else {
            row.Text("role", object->role).Text("name", object->name);
        }
        objects.push_back(row);
    }
    JsonObject answer;
    return answer.Flag("ok", true).Objects("objects", objects);
}

}  // namespace kestavo_e2e
