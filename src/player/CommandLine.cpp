#include "player/CommandLine.h"

#include "core/system/LogMessage.h"
#include "platform/window/KeyboardLayout.h"
#include "platform/window/WindowEvent.h"
#include "player/ArgumentVector.h"
#include "player/LaunchSettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSource = "Application\\Application";

bool Is(const char* argument, const char* option) { return strcasecmp(argument, option) == 0; }

int Number(const char* text) { return std::atoi(text); }

bool Flag(const char* text) { return Number(text) != 0; }

// What an option's value may be. A value outside it stops the start, as an
// unknown option does: read with atoi, "abc" would be a width of 0.
enum class Takes { Any, Flag, Whole, Positive, Index, Port, Number, Seconds, AddressPort };

bool IsWhole(const char* text, long long low, long long high)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    return *text && end && *end == '\0' && errno == 0 && value >= low && value <= high;
}

bool Accepts(Takes takes, const char* text)
{
    switch (takes) {
    case Takes::Any: return true;
    case Takes::Flag: return std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0;
    case Takes::Whole: return IsWhole(text, INT32_MIN, INT32_MAX);
    case Takes::Positive: return IsWhole(text, 1, INT32_MAX);
    case Takes::Index: return IsWhole(text, 0, INT32_MAX);
    case Takes::Port: return IsWhole(text, 0, 65535);
    case Takes::Number:
    case Takes::Seconds: {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        return *text && end && *end == '\0' && std::isfinite(value) && (takes == Takes::Number || value >= 0.0);
    }
    case Takes::AddressPort: {
        const char* colon = std::strrchr(text, ':');
        return IsWhole(colon ? colon + 1 : text, 0, 65535);
    }
    }
    return false;
}

// The words of the refusal: what the option takes.
const char* TakesText(Takes takes)
{
    switch (takes) {
    case Takes::Any: return "any text";
    case Takes::Flag: return "0 or 1";
    case Takes::Whole: return "a whole number";
    case Takes::Positive: return "a whole number above 0";
    case Takes::Index: return "a whole number from 0";
    case Takes::Port: return "a port from 0 to 65535";
    case Takes::Number: return "a number";
    case Takes::Seconds: return "a number from 0";
    case Takes::AddressPort: return "[ADDRESS:]PORT, a port from 0 to 65535";
    }
    return "";
}

// "[shift+][ctrl+][alt+]C": the key that types the character C, with the
// modifiers it needs and those named.
bool ParseAutomatedTestingKey(const char* text, uint32_t& key, uint32_t& modifiers)
{
    static const struct {
        const char* m_prefix;
        uint32_t m_modifier;
    } kPrefixes[] = {{"shift+", Platform::kModifierShift},
                     {"ctrl+", Platform::kModifierControl},
                     {"control+", Platform::kModifierControl},
                     {"alt+", Platform::kModifierAlt}};
    modifiers = 0;
    for (bool found = true; found;) {
        found = false;
        for (const auto& prefix : kPrefixes) {
            const size_t length = std::strlen(prefix.m_prefix);
            if (std::strlen(text) > length && strncasecmp(text, prefix.m_prefix, length) == 0) {
                modifiers |= prefix.m_modifier;
                text += length;
                found = true;
            }
        }
    }
    if (std::strlen(text) != 1) return false;
    const int16_t translation = Platform::CharacterToVirtualKey(text[0]);
    if (translation < 0) return false;
    key = Platform::KeyOfTranslation(translation);
    modifiers |= Platform::ModifiersOfTranslation(translation);
    return true;
}

// "[ADDRESS:]PORT": the address is kept unless one is given.
void AddressAndPort(const char* text, std::string& address, int32_t& port)
{
    const char* colon = std::strrchr(text, ':');
    if (colon && colon != text) address.assign(text, size_t(colon - text));
    port = Number(colon ? colon + 1 : text);
}

// What the options write into.
struct Target {
    LaunchSettings& s;
    std::string& password;
    std::string& logFilePath;

    // False, keeping the first refusal for the start to report, when the
    // option does not take the value.
    bool Check(const char* option, const char* value, Takes takes)
    {
        return Accepts(takes, value) || Refuse(option, value, TakesText(takes));
    }

    bool Refuse(const char* option, const char* value, const char* takes)
    {
        if (s.m_refusedValueOption.empty()) {
            s.m_refusedValueOption = option;
            s.m_refusedValue = value;
            s.m_refusedValueTakes = takes;
        }
        return false;
    }
};

// Reads the values after the option at position i of the arguments; the
// number of values used, or -1 when one is missing (parsing then ends).
using ReadValues = int32_t (*)(Target& t, const ArgumentVector& arguments, int32_t i);

// One option: its name, how it reads its values (one value through apply,
// or any number through read) and what --help says of it.
struct Option {
    const char* name;
    void (*apply)(Target& t, const char* v);
    Takes takes; // the value apply is given
    ReadValues read;
    const char* values;
    const char* byDefault;
    const char* help;
};

constexpr Option One(const char* name, void (*apply)(Target&, const char*), Takes takes, const char* values,
                     const char* byDefault, const char* help)
{
    return {name, apply, takes, nullptr, values, byDefault, help};
}

constexpr Option Many(const char* name, ReadValues read, const char* values, const char* byDefault, const char* help)
{
    return {name, nullptr, Takes::Any, read, values, byDefault, help};
}

// Every option, in the order the arguments are compared with them.
const Option kOptions[] = {
    One("+document", [](Target& t, const char* v) { t.s.m_documentPath = v; t.s.m_documentFromCommandLine = true; }, Takes::Any,
        "PATH", "the archive appended to the program", "the project archive to play"),
    One("+windowed", [](Target& t, const char* v) { t.s.m_windowed = Flag(v); }, Takes::Flag, "0|1", "1",
        "play in a window (0: full screen)"),
    One("+vsync", [](Target& t, const char* v) { t.s.m_verticalSync = Flag(v); }, Takes::Flag, "0|1", "1",
        "wait for the display's vertical blank"),
    One("+looping",
        [](Target& t, const char* v) {
            t.s.m_looping = Flag(v);
            t.s.m_loopingGiven = true;
        }, Takes::Flag,
        "0|1", "0", "1: loop a project that stops at its end (one whose EndBehavior is 1 loops even with 0)"),
    One("+deleteSource", [](Target& t, const char* v) { t.s.m_deleteSource = Flag(v); }, Takes::Flag, "0|1", "0",
        "delete the project archive when the player ends"),
    One("+debug", [](Target& t, const char* v) { t.s.m_debug = Flag(v); }, Takes::Flag, "0|1", "0",
        "draw the device's statistics over every frame (GPU frame rate, memory, viewport, Art-Net)"),
    One("+nosetup", [](Target& t, const char* v) { if (Number(v) == 1) t.s.m_showSetupDialog = false; }, Takes::Flag, "0|1", "the dialog shows",
        "1: no start-up dialog"),
    One("+scene", [](Target& t, const char* v) { t.s.m_scene = Number(v); }, Takes::Index, "N", "0",
        "the scene to play, counted from 0"),
    // The display to play on, by its name or number (0 the first), as the
    // start-up dialog lists them; the dialog preselects it.
    One("+monitor", [](Target& t, const char* v) { t.s.m_displayName = v; }, Takes::Any, "NAME|N", "the first display",
        "the display to play on, by its name or number"),
    One("+gpu", [](Target& t, const char* v) { t.s.m_adapterName = v; }, Takes::Any, "NAME", "the device's choice",
        "the display adapter to use"),
    One("+width", [](Target& t, const char* v) { t.s.m_width = Number(v); }, Takes::Positive, "N", "640",
        "window width; frames keep the project's aspect (16:9)"),
    One("+height", [](Target& t, const char* v) { t.s.m_height = Number(v); }, Takes::Positive, "N", "480", "window height"),
    One("+fixedviewport", [](Target& t, const char* v) { t.s.m_fixedViewport = Flag(v); }, Takes::Flag, "0|1", "0",
        "a viewport of fixed size (Escape is then ignored)"),
    One("+fixedviewportwidth", [](Target& t, const char* v) { t.s.m_fixedViewportWidth = Number(v); }, Takes::Positive, "N", "256",
        "width of the fixed viewport"),
    One("+fixedviewportheight", [](Target& t, const char* v) { t.s.m_fixedViewportHeight = Number(v); }, Takes::Positive, "N",
        "1024", "height of the fixed viewport"),
    One("+password", [](Target& t, const char* v) { t.password = v; }, Takes::Any, "TEXT",
        "$TESSARINE_ARCHIVE_PASSWORD, else the build's", "the project archive's password"),
    One("+artnetoffset", [](Target& t, const char* v) { t.s.m_artnetOffset = Number(v); }, Takes::Whole, "N",
        "the project's globalOffset", "shift the Art-Net receiver's universes by N"),
    One("+logfile", [](Target& t, const char* v) { t.logFilePath = v; }, Takes::Any, "PATH", "no log file",
        "append every log record to the file"),
    One("+shadercache",
        [](Target& t, const char* v) { t.s.m_shaderCacheFolder = v; t.s.m_shaderCacheFromCommandLine = true; }, Takes::Any,
        "FOLDER|off", "$XDG_CACHE_HOME/tessarine/shaders", "where compiled effects are kept"),
    One("+artnetchangeoffset", [](Target& t, const char* v) { t.s.m_artnetChangeOffset = Number(v); }, Takes::Whole, "N", "-",
        "accepted and ignored (logged)"),
    One("+ncamserver", [](Target& t, const char* v) { t.s.m_ncamServer = v; }, Takes::Any, "ADDRESS", "none",
        "the camera-tracking server"),
    One("+ncamport", [](Target& t, const char* v) { t.s.m_ncamPort = Number(v); }, Takes::Port, "N", "38860",
        "the camera-tracking server's port"),
    One("+artnetport", [](Target& t, const char* v) { t.s.m_artnetPort = Number(v); }, Takes::Port, "N", "6454",
        "the Art-Net receiver's UDP port"),
    One("+natnetcommandport", [](Target& t, const char* v) { t.s.m_natNetCommandPort = Number(v); }, Takes::Port, "N", "1510",
        "the motion-capture server's command port"),
    One("+oscport", [](Target& t, const char* v) { t.s.m_oscPort = Number(v); }, Takes::Port, "N", "3333",
        "the OSC listener's port"),
    One("+scripttimelimit", [](Target& t, const char* v) { t.s.m_scriptTimeLimit = std::max(std::atof(v), 0.0); }, Takes::Seconds,
        "SECONDS", "10", "how long one run of a script may last (0: no limit)"),
    One("+exposecoloursascolours", [](Target& t, const char* v) { t.s.m_exposeColoursAsColours = Flag(v); }, Takes::Flag, "0|1",
        "0", "show exposed colours as colours on the web page"),
    One("+remotecontrol",
        [](Target& t, const char* v) {
            t.s.m_remoteControl = true;
            AddressAndPort(v, t.s.m_remoteControlAddress, t.s.m_remoteControlPort);
        }, Takes::AddressPort,
        "[ADDRESS:]PORT", "off (address 127.0.0.1)", "start the remote-control server for an editor"),
    One("+remotecontroltimeout", [](Target& t, const char* v) { t.s.m_remoteControlTimeout = std::atof(v); }, Takes::Seconds,
        "SECONDS", "10", "drop a remote-control peer idle this long"),
    One("+remotecontrolbudget", [](Target& t, const char* v) { t.s.m_remoteControlBudgetMiB = std::atof(v); }, Takes::Seconds,
        "MIB", "256", "the disk budget of the files remote-control peers send"),
    One("+boothfeed", [](Target& t, const char* v) { AddressAndPort(v, t.s.m_boothFeedAddress, t.s.m_boothFeedPort); }, Takes::AddressPort,
        "[ADDRESS:]PORT", "127.0.0.1:7500", "where the booth feed listens"),
    One("+boothpage", [](Target& t, const char* v) { AddressAndPort(v, t.s.m_boothPageAddress, t.s.m_boothPagePort); }, Takes::AddressPort,
        "[ADDRESS:]PORT", "127.0.0.1:8910", "where the booths' results pages are served"),
    One("+directshowdevice", [](Target& t, const char* v) { t.s.m_webcamDevice = Number(v) != 0 ? 1 : 0; }, Takes::Index, "N",
        "none", "the capture device: 0 the first, else the second"),
    One("+webguiaddress", [](Target& t, const char* v) { t.s.m_webGuiAddress = v; }, Takes::Any, "ADDRESS", "127.0.0.1",
        "the web control page's address"),
    One("+webguiport", [](Target& t, const char* v) { t.s.m_webGuiPort = Number(v); }, Takes::Port, "N", "the project's",
        "the web control page's port (0: a free one)"),
    Many("+nopassword",
         [](Target& t, const ArgumentVector&, int32_t) {
             t.password.clear();
             return 0;
         },
         "", "-", "the archive has no password"),
    Many("+artnetoffsetlist",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             // Values up to the end or the next "+" argument, which is then
             // read as an option.
             int32_t used = 0;
             bool dropped = false;
             while (const char* v = arguments.Get(i + used + 1)) {
                 if (v[0] == '+') break;
                 ++used;
                 if (!t.Check("+artnetoffsetlist", v, Takes::Whole)) continue;
                 if (t.s.m_artnetOffsetCount < LaunchSettings::kMaxArtnetOffsets)
                     t.s.m_artnetOffsetList[t.s.m_artnetOffsetCount++] = Number(v);
                 else
                     dropped = true;
             }
             if (dropped)
                 TESS_LOG(1, kSource, "false") << "too many Art-Net offsets: only the first "
                                               << LaunchSettings::kMaxArtnetOffsets << " are kept";
             return used;
         },
         "N...", "-", "accepted and ignored (logged)"),
    Many("+automatedtestingpick",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             const char* x = arguments.Get(i + 1);
             const char* y = arguments.Get(i + 2);
             if (!x || !y) return -1;
             if (!t.Check("+automatedtestingpick", x, Takes::Number) || !t.Check("+automatedtestingpick", y, Takes::Number))
                 return 2;
             t.s.m_automatedTestingPick = true;
             t.s.m_automatedTestingPickPosition[0] = std::clamp(float(std::atof(x)), -1.0f, 1.0f);
             t.s.m_automatedTestingPickPosition[1] = std::clamp(float(std::atof(y)), -1.0f, 1.0f);
             return 2;
         },
         "X Y", "-", "after the testing frame, click X Y (-1..1, y up) and log the picked node"),
    Many("+automatedtestingkey",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             const char* frame = arguments.Get(i + 1);
             const char* key = arguments.Get(i + 2);
             if (!frame || !key) return -1;
             if (!t.Check("+automatedtestingkey", frame, Takes::Index)) return 2;
             LaunchSettings::AutomatedTestingKey parsed;
             parsed.m_frame = Number(frame);
             if (ParseAutomatedTestingKey(key, parsed.m_key, parsed.m_modifiers))
                 t.s.m_automatedTestingKeys.push_back(parsed);
             else
                 t.Refuse("+automatedtestingkey", key, "a key typed as [shift+][ctrl+][alt+]C");
             return 2;
         },
         "FRAME KEY", "-", "type KEY ([shift+][ctrl+][alt+]C) just before FRAME; repeatable"),
    Many("+export",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             const char* on = arguments.Get(i + 1);
             if (!on) return -1;
             if (t.Check("+export", on, Takes::Flag)) t.s.m_export = Flag(on);
             return 1;
         },
         "0|1", "0", "run the document's export steps while it plays"),
    Many("+automatedtestingalso",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             const char* frame = arguments.Get(i + 1);
             if (!frame) return -1;
             if (t.Check("+automatedtestingalso", frame, Takes::Index)) t.s.m_automatedTestingAlso.push_back(Number(frame));
             return 1;
         },
         "N", "-", "also save frame N on the way; repeatable"),
    One("+automatedtestingholdfile", [](Target& t, const char* v) { t.s.m_automatedTestingHoldFile = v; }, Takes::Any, "PATH",
        "none", "take the automated-testing frame only once PATH exists, playing on until then"),
    Many("+automatedtesting",
         [](Target& t, const ArgumentVector& arguments, int32_t i) {
             t.s.m_automatedTesting = true;
             const char* frame = arguments.Get(i + 1);
             if (!frame) return -1;
             if (t.Check("+automatedtesting", frame, Takes::Index)) t.s.m_automatedTestingFrame = Number(frame);
             const char* folder = arguments.Get(i + 2);
             if (!folder) return -1;
             t.s.m_automatedTestingFolder = folder;
             return 2;
         },
         "FRAME FOLDER", "-", "step 1/30 s a frame, save FRAME as FOLDER/<project>.png and quit"),
};

} // namespace

bool CommandLine::Parse(const ArgumentVector& arguments, LaunchSettings& settings, std::string& password,
                        std::string& logFilePath)
{
    Target target{settings, password, logFilePath};
    const int32_t count = arguments.GetCount();
    std::string unknownBefore; // an unknown "+" option just before
    for (int32_t i = 1; i < count;) {
        const char* arg = arguments.Get(i);
        int32_t used = 0; // values consumed after the option
        bool matched = false;
        for (const Option& option : kOptions) {
            if (!Is(arg, option.name)) continue;
            matched = true;
            if (option.apply) {
                const char* v = arguments.Get(i + 1);
                if (!v) return false;
                if (target.Check(option.name, v, option.takes)) option.apply(target, v);
                used = 1;
            } else {
                used = option.read(target, arguments, i);
                if (used < 0) return false;
            }
            break;
        }
        if (!matched && arg && settings.m_strayArgument.empty()) {
            if (arg[0] != '+' && arg[0] != '-') {
                settings.m_strayArgument = arg;
                settings.m_unknownOptionBefore = unknownBefore;
            }
        }
        unknownBefore = !matched && arg && arg[0] == '+' ? arg : "";
        if (!unknownBefore.empty() && settings.m_unknownOption.empty()) settings.m_unknownOption = unknownBefore;
        i += used + 1;
    }
    return true;
}

std::vector<CommandLine::OptionText> CommandLine::Options()
{
    std::vector<OptionText> options;
    for (const Option& option : kOptions) options.push_back({option.name, option.values, option.byDefault, option.help});
    return options;
}

CommandLine::Request CommandLine::FindRequest(const ArgumentVector& arguments)
{
    for (int32_t i = 1; i < arguments.GetCount(); ++i) {
        const char* arg = arguments.Get(i);
        if (Is(arg, "--help") || Is(arg, "-h") || Is(arg, "+help")) return Request::Help;
        if (Is(arg, "--version")) return Request::Version;
    }
    return Request::Play;
}

std::string CommandLine::HelpText()
{
    std::string text = "Usage: tessarine-player [+option value ...]\n"
                       "Plays the project archive appended to the program, or the one +document names.\n"
                       "Options ignore case; --help, -h and +help print this, --version the version.\n\n";
    size_t width = 0;
    for (const Option& option : kOptions) width = std::max(width, std::strlen(option.name) + 1 + std::strlen(option.values));
    for (const Option& option : kOptions) {
        std::string head = std::string(option.name) + (option.values[0] ? " " : "") + option.values;
        head.resize(width, ' ');
        text += "  " + head + "  " + option.help;
        if (std::strcmp(option.byDefault, "-") != 0) text += std::string(" [") + option.byDefault + "]";
        text += "\n";
    }
    text += "\nAn argument that is no option is refused: name the project with +document PATH.\n"
            "\nExit code: 0 when the player ends normally, 255 when it cannot start\n"
            "(or an +automatedtesting frame was not written) and when the start-up dialog's\n"
            "Exit (or Escape, or closing the dialog) ends it, the last without a message.\n";
    return text;
}

std::string CommandLine::VersionText() { return std::string("tessarine-player ") + TESS_VERSION + "\n"; }

} // namespace Tessarine::FXApplication
