#pragma once
// Test helper: plays a project through the player as a child process and
// tells how the run ended and the most memory it held (its peak resident
// set, from the kernel's account of the child), so that a test can check
// that a hostile document neither hangs, nor dies of a signal, nor grows
// without bound.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace TessTest {

struct PlayerRun {
    bool timedOut = false;
    int exitCode = -1; // when the player exited
    int signal = 0;    // when a signal ended it
    long peakKilobytes = 0;
};

// Runs the player with the arguments (after the program's name), headless,
// its output into outputPath; killed after timeoutSeconds.
inline PlayerRun PlayMeasured(const std::vector<std::string>& args, const std::string& outputPath,
                              int timeoutSeconds)
{
    PlayerRun run;
    std::vector<std::string> all = {TESS_PLAYER_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (done < 0) return run;
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.peakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

} // namespace TessTest
