/*
 * Probes the two MIDI systems by opening short-lived clients and lists their input ports through
 * RtMidi. Both entry points that touch a system first route the libraries' messages into the log,
 * since a failed open may already print something. No client outlives the call that opened it.
 */
#include "core/system/MIDIPorts.h"

#include "core/system/LogMessage.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Tessarine::Core {

namespace {

const char* const kMIDIPortsSource = "System\\MIDIHandler";

// ALSA calls this with printf-style arguments. Text beyond 511 characters is cut off, and null
// strings are logged as empty ones.
void LogAlsaMessage(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format ? format : "", args);
    va_end(args);
    TESS_LOG(LogLevel::Info, kMIDIPortsSource, "ALSA") << (file ? file : "") << ":" << line << " " << (function ? function : "")
                                              << ": " << text;
}

void LogJackMessage(const char* text)
{
    TESS_LOG(LogLevel::Info, kMIDIPortsSource, "JACK") << (text ? text : "");
}

// Once per process: the libraries' messages into the log.
void RouteLibraryMessages()
{
    static std::once_flag once;
    // The handlers are global to each library; call_once lets any thread get here first, and the
    // others wait until they are set.
    std::call_once(once, [] {
        snd_lib_error_set_handler(&LogAlsaMessage);
        jack_set_error_function(&LogJackMessage);
        jack_set_info_function(&LogJackMessage);
    });
}

RtMidi::Api ApiOf(MIDISystem system)
{
    return system == MIDISystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

} // namespace

namespace MIDIPorts {

const char* GetSystemName(MIDISystem system)
{
    return system == MIDISystem::Jack ? "JACK" : "ALSA sequencer";
}

bool IsSystemPresent(MIDISystem system)
{
    RouteLibraryMessages();
    if (system == MIDISystem::Alsa) {
        snd_seq_t* sequencer = nullptr;
        // A successful open is closed again at once: only the result matters.
        if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0 || !sequencer)
            return false;
        snd_seq_close(sequencer);
        return true;
    }
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server runs, instead of launching one.
    jack_client_t* client = jack_client_open("TessarineProbe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

bool ListInputPorts(MIDISystem system, std::vector<std::string>& names)
{
    names.clear();
    RouteLibraryMessages();
    try {
        // No error callback is set on this probe, so RtMidi throws its errors and the catch turns
        // them into false; names may then hold the ports read so far.
        RtMidiIn probe(ApiOf(system), "Tessarine");
        const unsigned count = probe.getPortCount();
        // The index in names is the port number RtMidi uses for the same list.
        for (unsigned i = 0; i < count; ++i)
            names.push_back(probe.getPortName(i));
        return true;
    } catch (const RtMidiError& error) {
        TESS_LOG(LogLevel::Warning, kMIDIPortsSource, "RtMidiIn") << GetSystemName(system) << ": " << error.getMessage();
        return false;
    }
}

} // namespace MIDIPorts

} // namespace Tessarine::Core
