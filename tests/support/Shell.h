#pragma once
// Test helper: runs an outside tool through the shell.

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace TessTest {

// The command as a group whose default streams the redirections name: the
// command's own redirections (a "2>&1" at its end, a "> file") still hold,
// as they would not if these were appended to its last part.
inline std::string Grouped(const std::string& command, const std::string& redirections)
{
    return "{ " + command + "\n} " + redirections;
}

// The command's standard output (its standard error is dropped unless the
// command sends it along).
inline std::string ShellOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(Grouped(command, "2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The command's exit status (-1 when it could not run).
inline int ShellStatus(const std::string& command)
{
    const int status = std::system(Grouped(command, ">/dev/null 2>&1").c_str());
    return (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
}

// Single quotes for a path given to the shell.
inline std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace TessTest
