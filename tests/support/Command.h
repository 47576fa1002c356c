#pragma once
// Test helper: shell commands for the peer tests, under the names they use
// (support/Shell.h runs them).

#include "support/Shell.h"

#include <string>

namespace TessTest {

// Runs a shell command; its exit status.
inline int RunCommand(const std::string& command)
{
    return ShellStatus(command);
}

// Runs a shell command; its standard output.
inline std::string Capture(const std::string& command)
{
    return ShellOutput(command);
}

} // namespace TessTest
