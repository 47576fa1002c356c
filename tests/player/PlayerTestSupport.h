#pragma once
// Test helpers of the player: an application that records its message
// boxes, projects written as Info-ZIP archives, and argument vectors.
#include "player/Application.h"
#include "player/ArchivePassword.h"
#include "player/ArgumentVector.h"
#include "player/Client.h"
#include "support/Command.h"
#include "support/Rgb.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TessTest {

// The player shows only warnings and errors on standard error unless
// TESSARINE_DEBUG_OUTPUT is 1; the tests read its records there, so every
// player this test program starts shows them all. A test of the default
// output takes the variable away for its run ("env -u").
[[maybe_unused]] inline const bool g_playerDebugOutput = ::setenv("TESSARINE_DEBUG_OUTPUT", "1", 1) == 0;

class TestApplication : public Tessarine::FXApplication::Application {
public:
    int32_t ShowSetupDialog(Tessarine::FXApplication::LaunchSettings&) override
    {
        ++m_dialogs;
        return m_dialogAnswer;
    }
    void ShowShaderModelError() override {}
    void ShowMessageBox(const std::string& text) override { m_messages.push_back(text); }

    // Init with the arguments (the program name is added).
    bool InitWith(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tessarine-player");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        Tessarine::FXApplication::ArgumentVector vector(int(argv.size()), argv.data());
        return Init(vector);
    }

    // Players owned by the test.
    void HoldPlayer(Tessarine::FXApplication::DocumentPlayer* player) { m_players.PushBack(player); }
    void ClearPlayers() { m_players.SetCount(0); }

    std::vector<std::string> m_messages;
    int32_t m_dialogs = 0;
    int32_t m_dialogAnswer = 1;
};

// A document with settings and a scene of the given length (hundredths).
inline std::string MakeDocument(const std::string& settings, int32_t length = 1000, int32_t scenes = 1)
{
    std::string text = "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n" + settings + "</Settings>\n";
    for (int32_t i = 0; i < scenes; ++i) {
        text += "<Scene name=\"S" + std::to_string(i) + "\" progress=\"0\" id=\"" + std::to_string(i + 1) + "\">\n";
        text += "<Layer name=\"L\" expanded=\"1\" visible=\"1\" solo=\"0\" guid=\"0a000000-0000-4000-8000-00000000000" +
                std::to_string(i) + "\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"" +
                std::to_string(length) + "\" localOffset=\"0\" anchors=\"0\"/>\n</Time>\n</Layer>\n</Scene>\n";
    }
    text += "</Tessarine>\n";
    return text;
}

// Writes the files into a source folder and packs them with Info-ZIP
// (with "-P password" unless the password is empty), with the files
// `onDisk` names that are already in that folder ("src-" and the archive's
// name: large files written there by their maker); the archive's path.
inline std::string ZipProject(const TempFolder& folder, const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& files,
                              const std::string& password, const std::vector<std::string>& onDisk = {})
{
    const std::string source = "src-" + name;
    std::string list;
    for (const auto& [path, contents] : files) {
        folder.Write(source + "/" + path, contents);
        list += " '" + path + "'";
    }
    for (const std::string& path : onDisk) list += " '" + path + "'";
    const std::string archive = folder.Disk(name);
    const std::string passwordOption = password.empty() ? "" : " -P '" + password + "'";
    RunCommand("cd '" + folder.Disk(source) + "' && zip -q" + passwordOption + " '" + archive + "'" + list);
    return archive;
}

// The files packed as the player's projects are: with the default password.
inline std::string ZipPlayerProject(const TempFolder& folder, const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& files,
                                    const std::vector<std::string>& onDisk = {})
{
    return ZipProject(folder, name, files, Tessarine::FXApplication::ArchivePassword::GetDefault(), onDisk);
}

// A file's bytes ("" when it cannot be read).
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture ImageMagick makes from the arguments in the folder, as PNG
// bytes ("" when it made none).
inline std::string MagickPicture(const TempFolder& folder, const std::string& name, const std::string& arguments)
{
    const std::string path = folder.Disk(name + ".png");
    RunCommand("convert " + arguments + " PNG32:" + ShellQuote(path));
    return ReadFile(path);
}

// A player test document from tests/data/player.
inline std::string ReadPlayerData(const std::string& name)
{
    return ReadFile(TessTest::TestDataDir() + "/player/" + name);
}

// The text with its first "from" replaced by "to".
inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The output's lines that hold every one of the texts.
inline std::vector<std::string> LinesWith(const std::string& output, const std::vector<std::string>& texts)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const std::string& t) { return line.find(t) != std::string::npos; }))
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The text with every "token" replaced by "value".
inline std::string ReplaceAll(std::string text, const std::string& token, const std::string& value)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

// "object.zip" in the folder: a quad drawn by a 3D Object node with its
// default settings (object-draw-settings.script), lit and in front.
inline std::string PlainQuadObjectArchive(const TempFolder& folder)
{
    std::string document = ReadPlayerData("object-draw-settings.script");
    const std::pair<const char*, const char*> tokens[] = {
        {"@VISIBLE@", "1"}, {"@DISSOLVE@", "0"},     {"@ZONLY@", "0"},    {"@LINES@", "0"}, {"@THICK@", "0"},
        {"@WIDTH@", "1"},   {"@BACKDISSOLVE@", "1"}, {"@DEFERRED@", "0"}, {"@Z@", "0.5"},   {"@CREASES@", "0"},
    };
    for (const auto& [token, value] : tokens) document = ReplaceAll(document, token, value);
    return ZipPlayerProject(folder, "object.zip",
                            {{"Tessarine.script", document},
                             {"quad.obj", "v -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\nf 1 2 3 4\n"},
                             {"wide.obj", "v -3 -3 0\nv 3 -3 0\nv 3 3 0\nv -3 3 0\nf 1 2 3 4\n"}});
}

// Plays the archive (a disk path) headless at 64x64 to the frame, written
// as "out-<name>/<name>.png" in the folder; the program's output goes into
// output. The written frame's path ("" when the program failed or wrote
// none). The options are added to the command line; with runInFolder the
// program runs in the folder (files named relative to the current folder
// are then looked for there).
inline std::string PlayArchiveToFrame(const TempFolder& folder, const std::string& name, const std::string& archive,
                                      int frame, std::string& output, const std::string& options = "",
                                      bool runInFolder = false)
{
    const std::string out = "out-" + name;
    output =
            ShellOutput((runInFolder ? "cd " + ShellQuote(folder.Disk("")) + " && " : std::string())
                        + "env -u DISPLAY -u WAYLAND_DISPLAY " + TessTest::PlayerProgram() + " +nosetup 1 +document "
                        + ShellQuote(archive) + " +automatedtesting " + std::to_string(frame) + " "
                        + ShellQuote(folder.Disk(out)) + " +width 64 +height 64" + options + " 2>&1; echo \"exit=$?\"");
    if (output.find("exit=0") == std::string::npos || !folder.Exists(out + "/" + name + ".png")) return "";
    return folder.Disk(out + "/" + name + ".png");
}

// Packs the files (the document as "Tessarine.script") as "<name>.zip" in
// the folder and plays it as PlayArchiveToFrame does.
inline std::string PlayFilesToFrame(const TempFolder& folder, const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& files, int frame,
                                    std::string& output, const std::string& options = "", bool runInFolder = false)
{
    const std::string archive = ZipPlayerProject(folder, name + ".zip", files);
    return PlayArchiveToFrame(folder, name, archive, frame, output, options, runInFolder);
}

// The same for a project of the document alone.
inline std::string PlayToFrame(const TempFolder& folder, const std::string& name, const std::string& document,
                               int frame, std::string& output)
{
    return PlayFilesToFrame(folder, name, {{"Tessarine.script", document}}, frame, output);
}

// The pixel's "r,g,b" as ImageMagick reads it, 8 bits a channel.
inline std::string PngPixel(const std::string& png, int x, int y)
{
    const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    return ShellOutput("convert " + ShellQuote(png) + " -depth 8 -format '%[fx:int(255*" + at + ".r)],%[fx:int(255*" +
                       at + ".g)],%[fx:int(255*" + at + ".b)]' info:");
}

// The frame's grey levels (0 to 255) as ImageMagick reads them, row by
// row; empty when the frame is missing or unreadable.
inline std::vector<int> PngGreys(const std::string& png, int& width, int& height)
{
    std::istringstream in(ShellOutput("convert " + ShellQuote(png) + " -colorspace gray -depth 8 -compress none pgm:-"));
    std::string magic;
    int maximum = 0;
    width = height = 0;
    in >> magic >> width >> height >> maximum;
    std::vector<int> greys;
    int v = 0;
    while (in >> v) greys.push_back(v);
    if (magic != "P2" || greys.size() != size_t(width) * size_t(height)) greys.clear();
    return greys;
}

// A pixel's colour, 8 bits a channel; -1s when the frame is missing or
// unreadable.
inline Rgb PixelRgb(const std::string& png, int x, int y)
{
    Rgb c;
    if (png.empty() || std::sscanf(PngPixel(png, x, y).c_str(), "%d,%d,%d", &c.r, &c.g, &c.b) != 3) return Rgb{};
    return c;
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Every channel within the tolerance.
inline bool RgbNear(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline void ExpectRgbNear(const Rgb& actual, const Rgb& expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

// Every pixel of a frame as ImageMagick reads it: (x, y) and its colour.
struct FramePixel {
    int x = 0, y = 0;
    Rgb colour;
};

inline std::vector<FramePixel> ReadFramePixelsFromFile(const std::string& png)
{
    std::vector<FramePixel> pixels;
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -depth 8 txt:-");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        FramePixel p;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &p.x, &p.y, &p.colour.r, &p.colour.g, &p.colour.b) == 5)
            pixels.push_back(p);
    }
    return pixels;
}

// A played frame's pixels with their extent ("" gives an empty frame).
struct PlayedFrame {
    std::vector<FramePixel> pixels;
    int width = 0, height = 0;

    // The colour at (x, y); (-1, -1, -1) outside the frame.
    Rgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return Rgb{-1, -1, -1};
        const size_t index = size_t(y) * size_t(width) + size_t(x);
        if (index < pixels.size() && pixels[index].x == x && pixels[index].y == y) return pixels[index].colour;
        for (const FramePixel& p : pixels)
            if (p.x == x && p.y == y) return p.colour;
        return Rgb{-1, -1, -1};
    }
};

// A test reads many pixels of a frame, and often the same frame twice: each
// frame is read by ImageMagick once and kept by its path while the file
// stays the same (its inode, size and modification time).
inline const PlayedFrame& ReadFrameOnce(const std::string& png)
{
    struct Kept {
        struct timespec modified {};
        ino_t inode = 0;
        off_t size = -1;
        PlayedFrame frame;
    };
    static std::map<std::string, Kept> s_frames;
    static const PlayedFrame s_none;
    struct stat status {};
    if (png.empty() || ::stat(png.c_str(), &status) != 0) return s_none;
    Kept& kept = s_frames[png];
    if (kept.size != status.st_size || kept.inode != status.st_ino || kept.modified.tv_sec != status.st_mtim.tv_sec ||
        kept.modified.tv_nsec != status.st_mtim.tv_nsec) {
        kept.frame = PlayedFrame{};
        kept.frame.pixels = ReadFramePixelsFromFile(png);
        for (const FramePixel& p : kept.frame.pixels) {
            kept.frame.width = std::max(kept.frame.width, p.x + 1);
            kept.frame.height = std::max(kept.frame.height, p.y + 1);
        }
        kept.modified = status.st_mtim;
        kept.inode = status.st_ino;
        kept.size = status.st_size;
    }
    return kept.frame;
}

inline std::vector<FramePixel> ReadFramePixels(const std::string& png)
{
    return ReadFrameOnce(png).pixels;
}

inline PlayedFrame ReadPlayedFrame(const std::string& png)
{
    return ReadFrameOnce(png);
}

// Pixels of two frames of the same size whose colours are not the same.
inline int DifferingPixels(const std::vector<FramePixel>& a, const std::vector<FramePixel>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += !RgbNear(a[i].colour, b[i].colour, 0);
    return differing;
}

// A player's output without the GL driver's own notes ("OpenGL: ..."
// lines): a driver compiling a program it has not cached reports remarks
// on the generated code (such as "used uninitialized") that say nothing of
// the document.
inline std::string WithoutDriverNotes(const std::string& output)
{
    std::string kept;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("OpenGL: ", 0) != 0) kept += line + "\n";
    return kept;
}

// One numeric property element of a document.
inline std::string NumberSetting(const char* name, const std::string& value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>\n";
}

// The same keyed to one value over the first second and stored as another:
// a frame shows the keyed value only when the key reaches the run-time node.
inline std::string KeyedNumberSetting(const char* name, const std::string& stored, const std::string& keyed)
{
    const std::string key = "\" value=\"" + keyed + "\" interp=\"3\"/>";
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + stored +
           "\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0" + key + "<Key time=\"100" + key + "</Keyframe></PRP>\n";
}

// "image-filter-box.script" (a box over a plain background, one effect
// among the layer's nodes) with the effect's class and settings, played to
// frame 3; the program's output goes into output. No error is logged.
inline PlayedFrame PlayFilterBox(const TempFolder& folder, const std::string& name, const char* classId,
                                 const std::string& settings, std::string& output)
{
    std::string document = Replace(ReadPlayerData("image-filter-box.script"), "FILTER_CLASS", classId);
    document = Replace(document, "FILTER_SETTINGS", settings);
    const std::string png = PlayToFrame(folder, name, document, 3, output);
    EXPECT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    return ReadPlayedFrame(png);
}

// The pixels of a frame that are not its background colour (magenta unless
// given, within the tolerance), as (x, y).
inline std::vector<std::pair<int, int>> CoveredPixels(const std::string& png, const Rgb& background = {255, 0, 255},
                                                      int tolerance = 0)
{
    std::vector<std::pair<int, int>> covered;
    for (const FramePixel& p : ReadFramePixels(png))
        if (!RgbNear(p.colour, background, tolerance)) covered.emplace_back(p.x, p.y);
    return covered;
}

// How many pixels differ from the background and the centre of those
// pixels (their centres averaged; 0, 0 when none does).
struct CoveredArea {
    int count = 0;
    float x = 0, y = 0;
};

inline CoveredArea CoveredCentre(const std::string& png, const Rgb& background = {255, 0, 255})
{
    CoveredArea area;
    for (const auto& [x, y] : CoveredPixels(png, background)) {
        ++area.count;
        area.x += float(x) + 0.5f;
        area.y += float(y) + 0.5f;
    }
    if (area.count) {
        area.x /= float(area.count);
        area.y /= float(area.count);
    }
    return area;
}

// Starts the player in this process on a project archive, headless at
// 64 x 64 and writing its automated-testing frame (the frame counted from
// 0 as the program counts them) to the out folder: initialised, the
// project opened, the render device made and the document loaded.
inline bool StartClientInProcess(Tessarine::Corvel::Client& client, const std::string& archive,
                                 const std::string& outFolder, int frame = 100000)
{
    const std::vector<std::string> args = {"tessarine-player", "+document", archive, "+nosetup", "1", "+width", "64",
                                           "+height", "64", "+automatedtesting", std::to_string(frame), outFolder};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return client.Init(Tessarine::FXApplication::ArgumentVector(int(argv.size()), argv.data())) &&
           client.OpenProjectFile() && client.CreateRenderDevice() && client.LoadDocument() == 1;
}

// Appends a file to another (a project archive to a copy of the player).
inline bool AppendFile(const std::string& target, const std::string& source)
{
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(target, std::ios::binary | std::ios::app);
    out << in.rdbuf();
    return in.is_open() && bool(out);
}

// The rectangle of a frame that differs from its corner colour, as
// ImageMagick's trim finds it (2% fuzz): left, top, width and height; -1,
// -1, 0, 0 when the frame cannot be read.
struct FrameBounds {
    int x = -1, y = -1, width = 0, height = 0;
    // Twice the centre column, exact for odd and even widths.
    int CentreTwice() const { return 2 * x + width - 1; }
};

inline FrameBounds TrimBounds(const std::string& png)
{
    FrameBounds b;
    const std::string text = ShellOutput("convert " + ShellQuote(png) + " -fuzz 2% -format '%@' info:");
    std::sscanf(text.c_str(), "%dx%d+%d+%d", &b.width, &b.height, &b.x, &b.y);
    return b;
}

// The sanitizer build plays several times slower and keeps shadow memory
// beside every allocation: the time and memory bounds of player runs grow
// by this factor there.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerAllowance = 4;
#else
constexpr long kSanitizerAllowance = 1;
#endif

// The player run as a child process, headless (or on the test's display
// when asked) and without the start-up dialog, its output in a file: to be
// signalled while it runs, and timed and measured when it ends (peak
// resident memory from the child's own resource usage).
class PlayerProcess {
public:
    PlayerProcess() = default;
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;
    ~PlayerProcess()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The program with "+nosetup 1" and the arguments.
    bool Start(const std::vector<std::string>& arguments, const std::string& outputPath, bool onDisplay = false)
    {
        std::vector<std::string> args = {TessTest::PlayerProgram(), "+nosetup", "1"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_start = std::chrono::steady_clock::now();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
            if (m_dataLimit > 0) {
                const rlimit limit{rlim_t(m_dataLimit), rlim_t(m_dataLimit)};
                ::setrlimit(RLIMIT_DATA, &limit);
            }
            if (!onDisplay) {
                ::unsetenv("DISPLAY");
                ::unsetenv("WAYLAND_DISPLAY");
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return m_pid > 0;
    }
    // The data segment the next Start gives the program (setrlimit's
    // RLIMIT_DATA, as `ulimit -d` or a container's cap would); 0: as the test's.
    void SetDataLimit(uint64_t bytes) { m_dataLimit = bytes; }
    bool Signal(int signal) const { return m_pid > 0 && !m_ended && ::kill(m_pid, signal) == 0; }
    // Polls until the file holds the text or the time passes; false then,
    // or when the program ended first.
    bool WaitForText(const std::string& path, const std::string& text, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (ReadFile(path).find(text) != std::string::npos) return true;
            if (Poll()) return false;
            ::usleep(5000);
        }
        return false;
    }
    // Waits for the end; past the time the program is killed and false
    // answered.
    bool WaitForEnd(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Poll()) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(m_pid, SIGKILL);
                while (!Poll()) ::usleep(1000);
                return false;
            }
            ::usleep(5000);
        }
        return true;
    }
    // After the end: the exit code (-1 when a signal ended it), the signal
    // (0 when none did), the peak resident memory and the seconds it ran.
    int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    int TermSignal() const { return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0; }
    long PeakMegabytes() const { return m_usage.ru_maxrss / 1024; }
    double Seconds() const { return m_seconds; }

private:
    bool Poll()
    {
        if (m_ended) return true;
        if (::wait4(m_pid, &m_status, WNOHANG, &m_usage) != m_pid) return false;
        m_ended = true;
        m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        return true;
    }

    pid_t m_pid = -1;
    uint64_t m_dataLimit = 0;
    bool m_ended = false;
    int m_status = 0;
    struct rusage m_usage {};
    double m_seconds = 0.0;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace TessTest
