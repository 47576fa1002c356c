/*
 * Opens an RtMidi output and sends packed short messages through it. Both ways of opening meet in
 * OpenWith, which closes the old port first and sets m_state to open only after the new one is in
 * place. SendShortMessage depends on that state and on GetDataLength, which decides how many bytes
 * of the packed value go out.
 */
#include "core/system/MIDIOutputDevice.h"

#include "core/system/LogMessage.h"

#include <RtMidi.h>

#include <vector>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\MIDIHandler";

void OnOutputError(RtMidiError::Type type, const std::string& text, void*)
{
    const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    TESS_LOG(warning ? LogLevel::Info : LogLevel::Warning, kSource, "RtMidiOut") << text;
}

} // namespace

MIDIOutputDevice::MIDIOutputDevice() = default;

MIDIOutputDevice::MIDIOutputDevice(MIDISystem system, int32_t port)
{
    Open(system, port);
}

MIDIOutputDevice::~MIDIOutputDevice()
{
    Close();
}

bool MIDIOutputDevice::Open(MIDISystem system, int32_t port)
{
    return OpenWith(system, "Tessarine", port, nullptr);
}

bool MIDIOutputDevice::OpenVirtual(MIDISystem system, const char* clientName, const char* name)
{
    // A null name becomes an empty string because OpenWith takes a null virtualName as the request
    // for a system port, and would then try port -1.
    return OpenWith(system, clientName && *clientName ? clientName : "Tessarine", -1, name ? name : "");
}

bool MIDIOutputDevice::OpenWith(MIDISystem system, const char* clientName, int32_t port, const char* virtualName)
{
    Close();
    MIDIPorts::IsSystemPresent(system); // routes the libraries' messages into the log
    try {
        // Held locally until opened, so a failure destroys it and leaves the device closed. The
        // constructor runs before the error callback is set and can still throw, which the catch
        // below turns into false.
        auto output = std::make_unique<RtMidiOut>(
            system == MIDISystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA, clientName);
        output->setErrorCallback(&OnOutputError, this);
        if (virtualName) {
            output->openVirtualPort(virtualName);
        } else {
            TESS_GUARD_FALSE(port >= 0 && unsigned(port) < output->getPortCount(), Warning, kSource,
                             "port < getPortCount()",
                             MIDIPorts::GetSystemName(system) << " has no output port " << port);
            output->openPort(unsigned(port), "Tessarine Output");
            // RtMidi may report a failed openPort through the error callback without throwing. Its
            // isPortOpen covers only connections made by openPort, which is why the virtual branch
            // does not ask it.
            TESS_GUARD_FALSE(output->isPortOpen(), Warning, kSource, "isPortOpen()",
                             "unable to open MIDI output " << port);
        }
        m_output = std::move(output);
    } catch (const RtMidiError& error) {
        TESS_LOG(LogLevel::Warning, kSource, "RtMidiOut")
            << "unable to open MIDI output on " << MIDIPorts::GetSystemName(system) << ": " << error.getMessage();
        return false;
    }
    m_state = kOpen;
    return true;
}

bool MIDIOutputDevice::Close()
{
    if (m_output) {
        try {
            m_output->closePort();
        } catch (const RtMidiError& error) {
            TESS_LOG(LogLevel::Warning, kSource, "closePort") << error.getMessage();
        }
        m_output.reset();
    }
    m_state = kClosed;
    return true;
}

int32_t MIDIOutputDevice::GetDataLength(uint32_t status)
{
    // Callers may pass a whole packed message; only the status byte counts.
    status &= 0xFF;
    if (status < 0xF0) {
        const uint32_t kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
    case 0xF0:
    case 0xF7: return -1;
    // Time code quarter frame and song select take one data byte, song position below takes two,
    // and the remaining system messages none.
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
    }
}

bool MIDIOutputDevice::SendShortMessage(uint32_t message)
{
    TESS_GUARD_FALSE(m_state == kOpen && m_output, Info, kSource, "state == 1", "MIDI output not open");
    const uint32_t status = message & 0xFF;
    const int32_t dataLength = GetDataLength(status);
    // GetDataLength gives 2 for a value below 0x80, so a missing status bit has to be caught
    // separately here.
    TESS_GUARD_FALSE(status >= 0x80 && dataLength >= 0, Warning, kSource, "short message",
                     "not a short MIDI message: status " << status);
    std::vector<unsigned char> bytes{static_cast<unsigned char>(status)};
    // Example: 0x0005C1 has status 0xC1 and length 1, so C1 05 is sent and bits 16-23 are ignored.
    for (int32_t i = 1; i <= dataLength; ++i)
        bytes.push_back(static_cast<unsigned char>((message >> (8 * i)) & 0xFF));
    try {
        m_output->sendMessage(&bytes);
    } catch (const RtMidiError& error) {
        TESS_LOG(LogLevel::Warning, kSource, "sendMessage") << error.getMessage();
        return false;
    }
    return true;
}

} // namespace Tessarine::Core
