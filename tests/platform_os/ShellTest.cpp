// The tests' shell helpers keep a command's own redirections: a "2>&1" at
// its end sends its standard error along, a "> file" writes the file.
#include "support/Command.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;

TEST(ShellTest, ACommandsOwnRedirectionsHold)
{
    struct Case {
        const char* command;
        const char* output;
    } const cases[] = {
            {"echo out; echo err >&2", "out\n"},      // standard error dropped
            {"echo err >&2 2>&1", ""},                // still the error stream: dropped
            {"sh -c 'echo err >&2' 2>&1", "err\n"},   // sent along by the command
            {"sh -c 'echo err >&2; exit 3' 2>&1; echo \"exit=$?\"", "err\nexit=3\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellOutput(c.command), c.output) << c.command;
        EXPECT_EQ(Capture(c.command), c.output) << c.command;
    }
    TempFolder folder;
    const std::string file = folder.Disk("written.txt");
    EXPECT_EQ(ShellStatus("echo kept > " + ShellQuote(file) + "; exit 4"), 4);
    EXPECT_EQ(ShellOutput("cat " + ShellQuote(file)), "kept\n");
    EXPECT_EQ(RunCommand("echo again > " + ShellQuote(file)), 0);
    EXPECT_EQ(ShellOutput("cat " + ShellQuote(file)), "again\n");
}
