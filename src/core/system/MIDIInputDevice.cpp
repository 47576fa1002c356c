/*
 * Opens an RtMidi input and hands what arrives on its callback thread to the queue and the
 * handler's listeners. Open leaves the device open but silent; Start and Stop only change m_state,
 * which OnMidiInput checks for each message. That field is atomic because the callback thread
 * reads it while another thread changes it. The queue is held as a bare pointer, so it has to
 * outlive the open port.
 */
#include "core/system/MIDIInputDevice.h"

#include "core/system/LogMessage.h"
#include "core/system/MIDIHandler.h"
#include "core/system/MIDIMessageQueue.h"

#include <RtMidi.h>

namespace Tessarine::Core {

namespace {

const char* const kMIDIInputDeviceSource = "System\\MIDIHandler";

void OnInputCallback(double deltaSeconds, std::vector<unsigned char>* bytes, void* device)
{
    if (bytes && device)
        static_cast<MIDIInputDevice*>(device)->OnMidiInput(deltaSeconds, *bytes);
}

// Once this is installed, RtMidi reports its errors here instead of throwing them. Its two warning
// kinds are logged as Info, the rest as Warning.
void OnInputError(RtMidiError::Type type, const std::string& text, void*)
{
    const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
    TESS_LOG(warning ? LogLevel::Info : LogLevel::Warning, kMIDIInputDeviceSource, "RtMidiIn") << text;
}

} // namespace

MIDIInputDevice::MIDIInputDevice(MIDISystem system, int32_t port, MIDIMessageQueue* queue) : m_queue(queue)
{
    Open(system, port);
}

MIDIInputDevice::~MIDIInputDevice()
{
    Close();
}

bool MIDIInputDevice::Open(MIDISystem system, int32_t port)
{
    Close();
    m_system = system;
    m_port = port;
    try {
        // The input stays local until its port is open: on an early exit it is destroyed and the
        // device keeps the closed state that Close left.
        auto input = std::make_unique<RtMidiIn>(system == MIDISystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA,
                                                "Tessarine");
        input->setErrorCallback(&OnInputError, this);
        TESS_GUARD_FALSE(port >= 0 && unsigned(port) < input->getPortCount(), Warning, kMIDIInputDeviceSource,
                         "port < getPortCount()", MIDIPorts::GetSystemName(system) << " has no input port " << port);
        m_name = input->getPortName(unsigned(port));
        // System-exclusive messages are not read; timing and sensing are.
        input->ignoreTypes(true, false, false);
        // Set before the port opens, so that the first message already goes to the callback and
        // not into RtMidi's own queue.
        input->setCallback(&OnInputCallback, this);
        input->openPort(unsigned(port), "Tessarine Input");
        // With the error callback installed a failed openPort need not throw, so the port itself
        // is asked.
        TESS_GUARD_FALSE(input->isPortOpen(), Warning, kMIDIInputDeviceSource, "isPortOpen()",
                         "unable to open MIDI input " << m_name);
        m_input = std::move(input);
    } catch (const RtMidiError& error) {
        TESS_LOG(LogLevel::Warning, kMIDIInputDeviceSource, "openPort") << "unable to open MIDI input " << port << " of "
                                                         << MIDIPorts::GetSystemName(system) << ": "
                                                         << error.getMessage();
        return false;
    }
    m_state = kOpen;
    return true;
}

bool MIDIInputDevice::Start()
{
    if (m_state != kOpen)
        return true;
    m_state = kStarted;
    return true;
}

bool MIDIInputDevice::Stop()
{
    // Only a started device goes back to open; stopping a closed one must not mark it open.
    if (m_state == kStarted)
        m_state = kOpen;
    return true;
}

bool MIDIInputDevice::Close()
{
    Stop();
    if (m_input) {
        // Closing the port ends the system's calls into this device.
        try {
            m_input->cancelCallback();
            m_input->closePort();
        } catch (const RtMidiError& error) {
            TESS_LOG(LogLevel::Warning, kMIDIInputDeviceSource, "closePort") << error.getMessage();
        }
        m_input.reset();
    }
    m_state = kClosed;
    return true;
}

void MIDIInputDevice::OnMidiInput(double deltaSeconds, const std::vector<unsigned char>& bytes)
{
    // Added up before a message can be dropped: each delta counts from the previous message, so
    // leaving one out would make all later times too early.
    m_elapsedSeconds += deltaSeconds;
    if (m_state != kStarted || !m_queue || bytes.empty())
        return;
    const uint32_t status = bytes[0];
    const uint32_t data1 = bytes.size() > 1 ? bytes[1] : 0;
    const uint32_t data2 = bytes.size() > 2 ? bytes[2] : 0;
    // Example: the bytes 0x90, 60, 100 pack to 0x643C90.
    const uint32_t message = status | data1 << 8 | data2 << 16;
    // System messages (clock, sensing, song position...) carry no channel.
    // Announced with the status's low bits as one, a clock tick 24 times a
    // beat would pass for a channel message on channel 8 and be what a
    // learning MIDI modifier takes: they reach neither the tables nor the
    // listeners.
    if (status >= 0xF0) return;
    m_queue->Push(message, uint32_t(m_elapsedSeconds * 1000.0));
    if (MIDIHandler* handler = MIDIHandler::m_instance)
        handler->NotifyListeners(m_queue->m_deviceIndex, int32_t(status & 0x0F), int32_t(data1), int32_t(data2));
}

} // namespace Tessarine::Core
