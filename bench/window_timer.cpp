// Starts a program, reports how long its top-level window of a given title took to be mapped and
// the CPU time the program had used by then, lets it settle, reports its peak resident memory by
// then, and ends it.
//   window_timer TITLE SETTLE_MS PROGRAM [ARGUMENT...]
// Prints "startup_ms peak_rss_kib startup_cpu_ms" on success. Needs DISPLAY; meant for a screen
// with no window manager, where a program's top-level windows are the root window's own children.
// Its bounds grow by KESTAVO_E2E_TIME_SCALE, as every bound of the end-to-end runs does
// (tests/e2e/timing.py).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMapTimeoutMs = 60000;
// How often the wait for the window looks whether the program ended without one.
constexpr std::chrono::milliseconds kChildCheck{100};

std::string WindowTitle(Display* display, Window window) {
    const Atom utf8_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, utf8_name, 0, 256, False, utf8_string, &type, &format,
                           &items, &remaining, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The user's time factor, at least 1: on a slow or emulated machine every wait grows by it.
double TimeScale() {
    const char* text = std::getenv("KESTAVO_E2E_TIME_SCALE");
    const double scale = (text != nullptr && *text != '\0') ? std::atof(text) : 1.0;
    return scale >= 1.0 ? scale : 1.0;
}

std::chrono::milliseconds Scaled(int milliseconds) {
    return std::chrono::milliseconds(static_cast<long long>(milliseconds * TimeScale()));
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits for the next X event for at most the given time; false when none came.
bool NextEvent(Display* display, XEvent& event, Clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display, &event);
    return true;
}

// The CPU time that a running process's threads have used so far, in milliseconds: the first field
// of each thread's /proc schedstat, in nanoseconds (the process's own stat counts clock ticks, too
// coarse for a start-up of some tens of milliseconds). -1 when it cannot be read.
double CpuMilliseconds(pid_t process) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    unsigned long long nanoseconds = 0;
    bool read_any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long on_cpu = 0;
        if (schedstat >> on_cpu) {
            nanoseconds += on_cpu;
            read_any = true;
        }
    }
    return read_any ? static_cast<double>(nanoseconds) / 1e6 : -1;
}

// The process's peak resident memory so far, in KiB (VmHWM of its /proc status); -1 when it
// cannot be read.
long PeakResidentKib(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string field;
    while (status >> field) {
        if (field == "VmHWM:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_timer TITLE SETTLE_MS PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string title = argv[1];
    const int settle_ms = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_timer: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], &argv[3]);
        _exit(127);
    }

    Window window = None;
    double startup_ms = -1;
    double startup_cpu_ms = -1;
    int status = 0;
    bool ended = false;
    const auto map_deadline = start + Scaled(kMapTimeoutMs);
    XEvent event;
    while (window == None && !ended && Clock::now() < map_deadline) {
        // A program that ended without its window shows none later: it is not waited for.
        if (!NextEvent(display, event, std::min(map_deadline, Clock::now() + kChildCheck))) {
            ended = waitpid(child, &status, WNOHANG) == child;
            continue;
        }
        if (event.type == MapNotify && event.xmap.event == root &&
            event.xmap.override_redirect == False &&
            WindowTitle(display, event.xmap.window) == title) {
            startup_ms = MillisecondsSince(start);
            startup_cpu_ms = CpuMilliseconds(child);
            window = event.xmap.window;
        }
    }

    long peak_kib = -1;
    if (window != None) {
        const auto settle_deadline = Clock::now() + std::chrono::milliseconds(settle_ms);
        while (NextEvent(display, event, settle_deadline)) {
        }
        peak_kib = PeakResidentKib(child);
    }
    // The program's own ending is not measured: under Wine it takes seconds of a run.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    if (window == None) {
        const std::string why =
            ended ? "the program ended with exit code " +
                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                  : std::string("stopped at the bound");
        std::fprintf(stderr, "window_timer: no window titled \"%s\" appeared (%s)\n", title.c_str(),
                     why.c_str());
        return 1;
    }
    if (peak_kib < 0) {
        std::fprintf(stderr, "window_timer: the program's peak memory could not be read\n");
        return 1;
    }
    std::printf("%.1f %ld %.1f\n", startup_ms, peak_kib, startup_cpu_ms);
    return 0;
}
