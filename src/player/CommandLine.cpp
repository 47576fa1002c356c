#include "player/CommandLine.h"

#include "core/system/LogMessage.h"
#include "platform/window/KeyboardLayout.h"
#include "platform/window/WindowEvent.h"
#include "player/ArgumentVector.h"
#include "player/LaunchSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSource = "Application\\Application";

bool Is(const char* argument, const char* option) { return strcasecmp(argument, option) == 0; }

int Number(const char* text) { return std::atoi(text); }

bool Flag(const char* text) { return Number(text) != 0; }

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
};

// The options that take one value, in the order they are compared.
struct OneValueOption {
    const char* name;
    void (*apply)(Target& t, const char* v);
};

const OneValueOption kOneValueOptions[] = {
    {"+document", [](Target& t, const char* v) { t.s.m_documentPath = v; t.s.m_documentFromCommandLine = true; }},
    {"+windowed", [](Target& t, const char* v) { t.s.m_windowed = Flag(v); }},
    {"+vsync", [](Target& t, const char* v) { t.s.m_verticalSync = Flag(v); }},
    {"+looping", [](Target& t, const char* v) { t.s.m_looping = Flag(v); }},
    {"+deleteSource", [](Target& t, const char* v) { t.s.m_deleteSource = Flag(v); }},
    {"+debug", [](Target& t, const char* v) { t.s.m_debug = Flag(v); }},
    {"+nosetup", [](Target& t, const char* v) { if (Number(v) == 1) t.s.m_showSetupDialog = false; }},
    {"+scene", [](Target& t, const char* v) { t.s.m_scene = Number(v); }},
    // The display to play on, by its name or number (0 the first), as the
    // start-up dialog lists them; the dialog preselects it.
    {"+monitor", [](Target& t, const char* v) { t.s.m_displayName = v; }},
    {"+gpu", [](Target& t, const char* v) { t.s.m_adapterName = v; }},
    {"+width", [](Target& t, const char* v) { t.s.m_width = Number(v); }},
    {"+height", [](Target& t, const char* v) { t.s.m_height = Number(v); }},
    {"+fixedviewport", [](Target& t, const char* v) { t.s.m_fixedViewport = Flag(v); }},
    {"+fixedviewportwidth", [](Target& t, const char* v) { t.s.m_fixedViewportWidth = Number(v); }},
    {"+fixedviewportheight", [](Target& t, const char* v) { t.s.m_fixedViewportHeight = Number(v); }},
    {"+password", [](Target& t, const char* v) { t.password = v; }},
    {"+artnetoffset", [](Target& t, const char* v) { t.s.m_artnetOffset = Number(v); }},
    {"+logfile", [](Target& t, const char* v) { t.logFilePath = v; }},
    {"+shadercache",
     [](Target& t, const char* v) { t.s.m_shaderCacheFolder = v; t.s.m_shaderCacheFromCommandLine = true; }},
    {"+artnetchangeoffset", [](Target& t, const char* v) { t.s.m_artnetChangeOffset = Number(v); }},
    {"+ncamserver", [](Target& t, const char* v) { t.s.m_ncamServer = v; }},
    {"+ncamport", [](Target& t, const char* v) { t.s.m_ncamPort = Number(v); }},
    {"+artnetport", [](Target& t, const char* v) { t.s.m_artnetPort = Number(v); }},
    {"+natnetcommandport", [](Target& t, const char* v) { t.s.m_natNetCommandPort = Number(v); }},
    {"+oscport", [](Target& t, const char* v) { t.s.m_oscPort = Number(v); }},
    {"+scripttimelimit", [](Target& t, const char* v) { t.s.m_scriptTimeLimit = std::max(std::atof(v), 0.0); }},
    {"+exposecoloursascolours", [](Target& t, const char* v) { t.s.m_exposeColoursAsColours = Flag(v); }},
    {"+remotecontrol",
     [](Target& t, const char* v) {
         t.s.m_remoteControl = true;
         AddressAndPort(v, t.s.m_remoteControlAddress, t.s.m_remoteControlPort);
     }},
    {"+remotecontroltimeout", [](Target& t, const char* v) { t.s.m_remoteControlTimeout = std::atof(v); }},
    {"+boothfeed", [](Target& t, const char* v) { AddressAndPort(v, t.s.m_boothFeedAddress, t.s.m_boothFeedPort); }},
    {"+boothpage", [](Target& t, const char* v) { AddressAndPort(v, t.s.m_boothPageAddress, t.s.m_boothPagePort); }},
    {"+directshowdevice", [](Target& t, const char* v) { t.s.m_webcamDevice = Number(v) != 0 ? 1 : 0; }},
    {"+webguiaddress", [](Target& t, const char* v) { t.s.m_webGuiAddress = v; }},
    {"+webguiport", [](Target& t, const char* v) { t.s.m_webGuiPort = Number(v); }},
};

} // namespace

bool CommandLine::Parse(const ArgumentVector& arguments, LaunchSettings& settings, std::string& password,
                        std::string& logFilePath)
{
    Target target{settings, password, logFilePath};
    LaunchSettings& s = settings;
    const int32_t count = arguments.GetCount();
    int32_t i = 1;
    // A value after the option at i, or null (parsing then ends).
    auto value = [&](int32_t offset) -> const char* { return arguments.Get(i + offset); };

    while (i < count) {
        const char* arg = arguments.Get(i);
        int32_t used = 0; // values consumed after the option

        const OneValueOption* option = nullptr;
        for (const OneValueOption& candidate : kOneValueOptions) {
            if (Is(arg, candidate.name)) {
                option = &candidate;
                break;
            }
        }

        if (option) {
            const char* v = value(1);
            if (!v) return false;
            used = 1;
            option->apply(target, v);
        } else if (Is(arg, "+nopassword")) {
            password.clear();
        } else if (Is(arg, "+artnetoffsetlist")) {
            // Values up to the end or the next "+" argument, which is then
            // read as an option.
            bool dropped = false;
            while (const char* v = value(used + 1)) {
                if (v[0] == '+') break;
                ++used;
                if (s.m_artnetOffsetCount < LaunchSettings::kMaxArtnetOffsets)
                    s.m_artnetOffsetList[s.m_artnetOffsetCount++] = Number(v);
                else
                    dropped = true;
            }
            if (dropped)
                TESS_LOG(1, kSource, "false") << "too many Art-Net offsets: only the first "
                                              << LaunchSettings::kMaxArtnetOffsets << " are kept";
        } else if (Is(arg, "+automatedtestingpick")) {
            const char* x = value(1);
            const char* y = value(2);
            if (!x || !y) return false;
            s.m_automatedTestingPick = true;
            s.m_automatedTestingPickPosition[0] = std::clamp(float(std::atof(x)), -1.0f, 1.0f);
            s.m_automatedTestingPickPosition[1] = std::clamp(float(std::atof(y)), -1.0f, 1.0f);
            used = 2;
        } else if (Is(arg, "+automatedtestingkey")) {
            const char* frame = value(1);
            const char* key = value(2);
            if (!frame || !key) return false;
            LaunchSettings::AutomatedTestingKey parsed;
            parsed.m_frame = Number(frame);
            if (ParseAutomatedTestingKey(key, parsed.m_key, parsed.m_modifiers))
                s.m_automatedTestingKeys.push_back(parsed);
            else
                TESS_LOG(1, kSource, "false") << "unknown automated-testing key: \"" << key << "\"";
            used = 2;
        } else if (Is(arg, "+export")) {
            const char* on = value(1);
            if (!on) return false;
            s.m_export = Number(on) != 0;
            used = 1;
        } else if (Is(arg, "+automatedtestingalso")) {
            const char* frame = value(1);
            if (!frame) return false;
            s.m_automatedTestingAlso.push_back(Number(frame));
            used = 1;
        } else if (Is(arg, "+automatedtesting")) {
            s.m_automatedTesting = true;
            const char* frame = value(1);
            if (!frame) return false;
            s.m_automatedTestingFrame = Number(frame);
            const char* folder = value(2);
            if (!folder) return false;
            s.m_automatedTestingFolder = folder;
            used = 2;
        }
        i += used + 1;
    }
    return true;
}

} // namespace Tessarine::FXApplication
