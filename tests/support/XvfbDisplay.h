#pragma once
// Test helper: a private Xvfb server on a display number nobody uses, made
// the process's DISPLAY while it runs, pixels of its screen read back
// through ImageMagick's import and windows' rectangles through xwininfo.
// While it runs, windows of this process and of the programs it starts go
// to that server whatever the caller's shell holds: SDL_VIDEODRIVER and
// WAYLAND_DISPLAY are unset, so SDL takes its X11 driver on DISPLAY (a
// "dummy" or "wayland" driver, as a headless or Wayland desktop shell may
// name, would take the windows elsewhere). The three variables are
// restored when it stops.

#include "support/ScopedEnv.h"
#include "support/Shell.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <poll.h>
#include <ostream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TessTest {

// A window's place on the screen: its top-left corner and size.
struct ScreenRect {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ")";
}

class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay() { Stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server with one screen of the given geometry ("320x240x24")
    // and points the environment at it (above); false when none comes up
    // (Xvfb is in scripts/install-deps). The server picks a free
    // display number itself and tells it once it takes connections, so test
    // processes starting side by side never share or lose a server (picking
    // the number here raced: two servers tried one number, the loser saw the
    // winner's socket and took it for its own).
    bool Start(const std::string& geometry)
    {
        for (int attempt = 0; attempt < 3 && m_pid < 0; ++attempt) TryStart(geometry);
        if (m_pid < 0) return false;
        m_display.emplace("DISPLAY", Name().c_str());
        m_videoDriver.emplace("SDL_VIDEODRIVER", nullptr);
        m_wayland.emplace("WAYLAND_DISPLAY", nullptr);
        return true;
    }

    void Stop()
    {
        if (m_pid <= 0) return;
        if (!m_ended) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_display.reset();
        m_videoDriver.reset();
        m_wayland.reset();
    }

    std::string Name() const { return ":" + std::to_string(m_number); }

    // True while the server is up; for a failing test's message.
    bool Running() const
    {
        int status = 0;
        if (m_pid > 0 && !m_ended && waitpid(m_pid, &status, WNOHANG) == m_pid) m_ended = true;
        return m_pid > 0 && !m_ended;
    }

    // RGB of one pixel of the screen's root window.
    bool ScreenPixel(int x, int y, unsigned char rgb[3]) const
    {
        const std::string file = "/tmp/tess-xvfb-pixel-" + std::to_string(getpid()) + ".rgb";
        const std::string command = "import -display " + Name() + " -window root -crop 1x1+" + std::to_string(x) +
                                    "+" + std::to_string(y) + " -depth 8 rgb:" + file;
        if (std::system(command.c_str()) != 0) return false;
        std::ifstream in(file, std::ios::binary);
        const bool ok = bool(in.read(reinterpret_cast<char*>(rgb), 3));
        std::remove(file.c_str());
        return ok;
    }

    // The window's rectangle as the X server reports it (its corner on the
    // root window); -1, -1 and no size when the window cannot be read.
    ScreenRect WindowRect(const std::string& windowId) const
    {
        std::istringstream lines(ShellOutput("xwininfo -display " + Name() + " -id " + windowId));
        ScreenRect rect;
        std::string line;
        auto value = [&line](const char* key, int& out) {
            const size_t at = line.find(key);
            if (at != std::string::npos) out = std::atoi(line.c_str() + at + std::char_traits<char>::length(key));
        };
        while (std::getline(lines, line)) {
            value("Absolute upper-left X:", rect.x);
            value("Absolute upper-left Y:", rect.y);
            value("Width:", rect.width);
            value("Height:", rect.height);
        }
        return rect;
    }

    // The window's rectangle once it is the expected one, waiting up to ten
    // seconds (a loaded machine) for the X server to carry out a move or
    // resize; the last one read when it does not come.
    ScreenRect WaitForWindowRect(const std::string& windowId, const ScreenRect& expected) const
    {
        ScreenRect rect = WindowRect(windowId);
        for (int i = 0; i < 100 && !(rect == expected); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            rect = WindowRect(windowId);
        }
        return rect;
    }

private:
    bool TryStart(const std::string& geometry)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end is closed first: when the pipe's read end is descriptor 3 itself, closing it after the dup2
        // would close the write end the server was just given.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // "-noreset": the server keeps running as it is when its last client
        // leaves (a test's first xdotool call often is that client), where
        // it would otherwise tear itself down and start again under the
        // program the test starts next.
        const char* argv[] = {"Xvfb",     "-displayfd", "3",   "-screen",  "0", geometry.c_str(),
                              "-nolisten", "tcp",       "-noreset", nullptr};
        pid_t pid = -1;
        const bool spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The number comes as one line once the server is ready.
        std::string line;
        const auto start = std::chrono::steady_clock::now();
        while (spawned && line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            pollfd wait{fds[0], POLLIN, 0};
            if (poll(&wait, 1, 200) <= 0) continue;
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0) break; // the server ended without a number
            line.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (!spawned) return false;
        if (line.find('\n') == std::string::npos || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
            int status = 0;
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            return false;
        }
        m_number = std::atoi(line.c_str());
        m_pid = pid;
        m_ended = false;
        return true;
    }

    int m_number = -1;
    pid_t m_pid = -1;
    mutable bool m_ended = false; // reaped by Running
    std::optional<ScopedEnv> m_display, m_videoDriver, m_wayland;
};

} // namespace TessTest
