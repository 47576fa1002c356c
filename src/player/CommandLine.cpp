#include "player/CommandLine.h"

#include "core/system/LogMessage.h"
#include "player/ArgumentVector.h"
#include "player/LaunchSettings.h"

#include <cstdlib>
#include <strings.h>

namespace Tessarine::FXApplication {

namespace {

constexpr const char* kSource = "Application\\Application";

bool Is(const char* argument, const char* option) { return strcasecmp(argument, option) == 0; }

int Number(const char* text) { return std::atoi(text); }

bool Flag(const char* text) { return Number(text) != 0; }

} // namespace

bool CommandLine::Parse(const ArgumentVector& arguments, LaunchSettings& s, std::string& password,
                        std::string& logFilePath)
{
    const int32_t count = arguments.GetCount();
    int32_t i = 1;
    // The value after the option at i, or null (parsing then ends).
    auto value = [&](int32_t offset) -> const char* { return arguments.Get(i + offset); };

    while (i < count) {
        const char* arg = arguments.Get(i);
        int32_t used = 0; // values consumed after the option

        // Options with one value: the value must exist.
        static const char* const kOneValue[] = {
            "+document",  "+windowed",      "+vsync",         "+looping",           "+deleteSource",
            "+debug",     "+nosetup",       "+scene",         "+monitor",           "+gpu",
            "+width",     "+height",        "+fixedviewport", "+fixedviewportwidth", "+fixedviewportheight",
            "+password",  "+artnetoffset",  "+logfile",       "+artnetchangeoffset", "+ncamserver",
            "+ncamport",  "+exposecoloursascolours",          "+directshowdevice",
        };
        bool oneValue = false;
        for (const char* option : kOneValue) {
            if (Is(arg, option)) {
                oneValue = true;
                break;
            }
        }

        if (oneValue) {
            const char* v = value(1);
            if (!v) return false;
            used = 1;
            if (Is(arg, "+document")) {
                s.m_documentPath = v;
                s.m_documentFromCommandLine = true;
            } else if (Is(arg, "+windowed")) {
                s.m_windowed = Flag(v);
            } else if (Is(arg, "+vsync")) {
                s.m_verticalSync = Flag(v);
            } else if (Is(arg, "+looping")) {
                s.m_looping = Flag(v);
            } else if (Is(arg, "+deleteSource")) {
                s.m_deleteSource = Flag(v);
            } else if (Is(arg, "+debug")) {
                s.m_debug = Flag(v);
            } else if (Is(arg, "+nosetup")) {
                if (Number(v) == 1) s.m_showSetupDialog = false;
            } else if (Is(arg, "+scene")) {
                s.m_scene = Number(v);
            } else if (Is(arg, "+monitor")) {
                // Read and not used.
            } else if (Is(arg, "+gpu")) {
                s.m_adapterName = v;
            } else if (Is(arg, "+width")) {
                s.m_width = Number(v);
            } else if (Is(arg, "+height")) {
                s.m_height = Number(v);
            } else if (Is(arg, "+fixedviewport")) {
                s.m_fixedViewport = Flag(v);
            } else if (Is(arg, "+fixedviewportwidth")) {
                s.m_fixedViewportWidth = Number(v);
            } else if (Is(arg, "+fixedviewportheight")) {
                s.m_fixedViewportHeight = Number(v);
            } else if (Is(arg, "+password")) {
                password = v;
            } else if (Is(arg, "+artnetoffset")) {
                s.m_artnetOffset = Number(v);
            } else if (Is(arg, "+logfile")) {
                logFilePath = v;
            } else if (Is(arg, "+artnetchangeoffset")) {
                s.m_artnetChangeOffset = Number(v);
            } else if (Is(arg, "+ncamserver")) {
                s.m_ncamServer = v;
            } else if (Is(arg, "+ncamport")) {
                s.m_ncamPort = Number(v);
            } else if (Is(arg, "+exposecoloursascolours")) {
                s.m_exposeColoursAsColours = Flag(v);
            } else if (Is(arg, "+directshowdevice")) {
                s.m_webcamDevice = Number(v) != 0 ? 1 : 0;
            }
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
