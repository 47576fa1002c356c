// What the README promises a new user: --help and --version answer without
// opening an archive, its options table lists every option the player
// parses, and its quick start makes a project by hand that plays.
#include "PlayerTestSupport.h"

#include "player/CommandLine.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>

using namespace TessTest;
using Tessarine::FXApplication::CommandLine;

namespace {

std::string ReadmeText() { return ReadFile(TessTest::SourceDir() + "/README.md"); }

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The option names of the README's options table (its first column, where
// a row may name several: "`+width`, `+height`").
std::set<std::string> ReadmeOptionNames(const std::string& readme)
{
    std::set<std::string> names;
    const size_t start = readme.find("| option | values | default | what it does |");
    if (start == std::string::npos) return names;
    const size_t end = readme.find("\n\n", start);
    std::istringstream rows(readme.substr(start, end - start));
    const std::regex name("`(\\+[A-Za-z]+)`");
    for (std::string row; std::getline(rows, row);) {
        const std::string firstCell = row.substr(0, row.find('|', 1));
        for (std::sregex_iterator m(firstCell.begin(), firstCell.end(), name), stop; m != stop; ++m)
            names.insert(LowerCase((*m)[1]));
    }
    return names;
}

} // namespace

TEST(PlayerReadmeTest, HelpAndVersionAnswerWithoutOpeningAnArchive)
{
    const std::string player = TessTest::PlayerProgram();
    // A document that does not exist: the answer comes before any archive.
    for (const char* request : {"--help", "-h", "+help", "--version"}) {
        SCOPED_TRACE(request);
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + player +
                                    " +document /nonexistent/show.zip " + request;
        const std::string output = ShellOutput(command + " 2>&1");
        EXPECT_EQ(ShellStatus(command + " >/dev/null 2>&1"), 0) << output;
        EXPECT_EQ(output.find("Unable to open"), std::string::npos) << output;
        if (std::string(request) == "--version") {
            EXPECT_EQ(output.rfind("tessarine-player ", 0), 0u) << output;
            continue;
        }
        for (const CommandLine::OptionText& option : CommandLine::Options())
            EXPECT_NE(output.find("  " + option.name), std::string::npos) << option.name << "\n" << output;
    }
}

TEST(PlayerReadmeTest, TheOptionsTableListsEveryOptionTheCommandLineParses)
{
    const std::set<std::string> listed = ReadmeOptionNames(ReadmeText());
    ASSERT_FALSE(listed.empty()) << "README.md has no options table";
    std::set<std::string> parsed;
    for (const CommandLine::OptionText& option : CommandLine::Options()) parsed.insert(LowerCase(option.name));
    for (const std::string& name : parsed) EXPECT_TRUE(listed.count(name)) << name << " is parsed but not in README.md";
    for (const std::string& name : listed) EXPECT_TRUE(parsed.count(name)) << name << " is in README.md but not parsed";
}

// Every variable of the engine's own the sources read from the environment
// (TESSARINE_..., and TESS_GPU_DEBUG) is in the README's environment table;
// the TESS_TEST_ ones are the tests' own.
TEST(PlayerReadmeTest, TheEnvironmentTableListsEveryVariableTheEngineReads)
{
    const std::string readme = ReadmeText();
    const size_t start = readme.find("## Environment");
    ASSERT_NE(start, std::string::npos);
    const std::string table = readme.substr(start, readme.find("\n## ", start + 1) - start);
    std::set<std::string> read;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TessTest::SourceDir() + "/src")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string text = ReadFile(entry.path().string());
        // A quoted name: "TESSARINE_..." or "TESS_GPU_DEBUG".
        for (size_t at = text.find("\"TESS"); at != std::string::npos; at = text.find("\"TESS", at + 1)) {
            size_t end = at + 1;
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            if (end == text.size() || text[end] != '"') continue;
            const std::string name = text.substr(at + 1, end - at - 1);
            if (name.rfind("TESSARINE_", 0) == 0 || name == "TESS_GPU_DEBUG") read.insert(name);
        }
    }
    EXPECT_GE(read.size(), 5u) << "the sources' variables were not found";
    for (const std::string& name : read)
        EXPECT_NE(table.find("`" + name + "`"), std::string::npos) << name << " is read but not in the README";
}

TEST(PlayerReadmeTest, TheHeadlessExampleNamesAnArchiveTheBuildMakes)
{
    const std::string readme = ReadmeText();
    const size_t section = readme.find("### Render a frame headless");
    ASSERT_NE(section, std::string::npos);
    const std::string example = readme.substr(section, 600);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(example, found, std::regex("\\+document (build/\\S+)")))
            << "no +document build/... in the example";
    // The build folder: the one holding bin/tessarine-player.
    const std::filesystem::path build = std::filesystem::path(TessTest::PlayerProgram()).parent_path().parent_path();
    const std::string archive = (build / found[1].str().substr(std::string("build/").size())).string();
    EXPECT_TRUE(std::filesystem::is_regular_file(archive)) << archive;
}

TEST(PlayerReadmePeerGpuTest, TheQuickStartMakesAProjectThatPlays)
{
    const std::string readme = ReadmeText();
    const size_t begin = readme.find("<!-- quick-start:begin -->\n```sh\n");
    const size_t end = readme.find("```\n<!-- quick-start:end -->");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const size_t body = readme.find('\n', readme.find("```sh", begin)) + 1;
    TempFolder folder;
    folder.Write("quick-start.sh", readme.substr(body, end - body));
    // Run as the README says, from a folder of its own, with the built
    // player first on the path and no display.
    const std::string bin = std::filesystem::path(TessTest::PlayerProgram()).parent_path().string();
    const std::string output = ShellOutput("cd '" + folder.Disk("") + "' && env -u DISPLAY -u WAYLAND_DISPLAY PATH='" +
                                           bin + "':\"$PATH\" sh -e quick-start.sh 2>&1");
    const std::string png = folder.Disk("myshow/frames/myshow.png");
    ASSERT_TRUE(std::filesystem::exists(png)) << output;
    const PlayedFrame frame = ReadPlayedFrame(png);
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 36);
    ExpectRgbNear(frame.At(32, 18), {51, 102, 204}, 2, "the quick start's background colour");
}
