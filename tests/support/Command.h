#pragma once
// Test helper: shell commands for the peer tests.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TessTest {

// Runs a shell command; its exit status.
inline int RunCommand(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command; its standard output.
inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace TessTest
