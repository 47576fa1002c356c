/*
 * Turns MIDI input into per-device tables of controller and note values that callers can poll.
 * Init opens an entry with its own queue for each listed port, sorts the entries by name and
 * starts them; a device index is a position in that sorted list, so another Init may renumber
 * devices. Update drains the queues into the tables and fades the notes, and the getters read what
 * it left there. Listeners are a separate path: NotifyListeners calls them directly, under the
 * lock that also guards their list.
 */
#include "core/system/MIDIHandler.h"

#include "core/system/LogMessage.h"
#include "core/system/MIDIInputDevice.h"
#include "core/system/MIDIMessageQueue.h"
#include "core/system/MIDIPorts.h"
#include "core/system/StringUtils.h"

#include <algorithm>

namespace Tessarine::Core {

namespace {

const char* const kSource = "System\\MIDIHandler";
// Both tables share one layout, a row of kControllers floats per channel, so notes are indexed
// just like controllers.
constexpr size_t kTableSize = size_t(MIDIHandler::kChannels) * MIDIHandler::kControllers;

} // namespace

MIDIHandler* MIDIHandler::m_instance = nullptr;

// make_unique zeroes the arrays, so every controller and note reads 0 until a value arrives.
MIDIHandler::Device::Device()
    : m_controllers(std::make_unique<float[]>(kTableSize)), m_notes(std::make_unique<float[]>(kTableSize))
{
}

MIDIHandler::Device::~Device()
{
    // The input device was given a raw pointer to the queue, so it has to go first.
    m_device.reset();
    m_queue.reset();
}

// A move hands over the heap objects without relocating them, so the queue pointer given to the
// input device stays good while m_devices grows or is sorted.
MIDIHandler::Device::Device(Device&&) noexcept = default;
MIDIHandler::Device& MIDIHandler::Device::operator=(Device&&) noexcept = default;

MIDIHandler::MIDIHandler()
{
    if (m_instance)
        TESS_LOG(2, kSource, "m_instance == 0") << "a second MIDI handler replaces the first";
    m_instance = this;
}

MIDIHandler::~MIDIHandler()
{
    // Devices first: once they are closed no input thread calls back.
    CloseDevices();
    // A handler that has been replaced leaves the newer instance in place.
    if (m_instance == this)
        m_instance = nullptr;
}

void MIDIHandler::CloseDevices()
{
    // All devices are closed before the first entry is destroyed.
    for (Device& device : m_devices)
        if (device.m_device)
            device.m_device->Close();
    m_devices.clear();
}

int32_t MIDIHandler::Init()
{
    TESS_LOG(LogLevel::Info, kSource, "Init") << "Initing MIDI Devices.";
    // A repeated Init starts from an empty list: entries made by AddDevice and all table values
    // are lost too.
    CloseDevices();
    bool anySystem = false;
    for (MIDISystem system : MIDIPorts::kSystems) {
        if (!MIDIPorts::IsSystemPresent(system)) {
            TESS_LOG(LogLevel::Info, kSource, "IsSystemPresent") << "no " << MIDIPorts::GetSystemName(system);
            continue;
        }
        anySystem = true;
        std::vector<std::string> names;
        // A system whose listing fails still counts as present; it just adds no devices.
        if (!MIDIPorts::ListInputPorts(system, names))
            continue;
        for (size_t port = 0; port < names.size(); ++port) {
            Device entry;
            entry.m_queue = std::make_unique<MIDIMessageQueue>();
            // A port that fails to open stays in the list, closed and silent.
            entry.m_device = std::make_unique<MIDIInputDevice>(system, int32_t(port), entry.m_queue.get());
            m_devices.push_back(std::move(entry));
        }
    }
    if (!anySystem)
        TESS_LOG(LogLevel::Warning, kSource, "IsSystemPresent")
            << "no MIDI system: neither an ALSA sequencer nor a JACK server; no MIDI input";

    // Equal names keep their order of discovery: by system, then port.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const Device& a, const Device& b) {
        // Each entry has an input device here, because the list was emptied above and filled by
        // this loop alone; entries from AddDevice would have none.
        return CompareNoCase(a.m_device->GetName(), b.m_device->GetName()) < 0;
    });
    // Indices are final before any message can be announced with them.
    for (size_t i = 0; i < m_devices.size(); ++i) {
        m_devices[i].m_queue->m_deviceIndex = int32_t(i);
        m_devices[i].m_device->Start();
    }
    TESS_LOG(LogLevel::Info, kSource, "Init") << "Inited " << int(m_devices.size()) << " MIDI Devices.";
    return GetNumDevices();
}

void MIDIHandler::Update()
{
    for (Device& device : m_devices) {
        float* controllers = device.m_controllers.get();
        float* notes = device.m_notes.get();
        for (int32_t channel = 0; channel < kChannels; ++channel) {
            float* channelNotes = notes + channel * kControllers;
            // Fading comes before the queue is read, so a note struck since the last Update shows
            // its full value once before it starts to fall. A held note fades as well.
            for (int32_t note = 0; note < kControllers; ++note)
                channelNotes[note] = std::max(0.0f, channelNotes[note] - kNoteDecay);
            // Entries from AddDevice have no queue, but notes set on them by hand still fade.
            if (!device.m_queue)
                continue;
            while (const MIDIMessageQueue::Record* record = device.m_queue->GetNextMessage(channel)) {
                // The message is packed with the status in the lowest byte: 0x643C90 gives status
                // 0x90, data1 0x3C (60) and data2 0x64 (100), so the value is 100 / 127, about
                // 0.79.
                const uint32_t status = record->m_message & 0xFF;
                const uint32_t data1 = (record->m_message >> 8) & 0xFF;
                const uint32_t data2 = (record->m_message >> 16) & 0xFF;
                // Data bytes are 7-bit: anything else is not a valid message.
                if (status >= 0xF0 || data1 >= uint32_t(kControllers) || data2 > 127)
                    continue;
                const float value = float(data2) / 127.0f;
                controllers[channel * kControllers + int32_t(data1)] = value;
                // A note-on with velocity 0 stores 0 and so ends the note just as a note-off does;
                // the release velocity of a note-off is not used for the note.
                if ((status & 0xF0) == 0x90)
                    channelNotes[data1] = value;
                else if ((status & 0xF0) == 0x80)
                    channelNotes[data1] = 0.0f;
            }
        }
        if (device.m_queue)
            device.m_queue->Swap();
    }
}

int32_t MIDIHandler::AddDevice()
{
    // Appended at the end, so the indices of existing devices do not change. The entry has no port
    // behind it; its values come from the setters.
    m_devices.emplace_back();
    return int32_t(m_devices.size()) - 1;
}

std::string MIDIHandler::GetDeviceName(int32_t device) const
{
    // A bad index and an entry without an input device both give an empty name.
    if (device < 0 || device >= GetNumDevices() || !m_devices[size_t(device)].m_device)
        return std::string();
    return m_devices[size_t(device)].m_device->GetName();
}

bool MIDIHandler::InTable(int32_t channel, int32_t number)
{
    // Both parts are checked separately, since a number past the end of its row would otherwise
    // land in the next channel's values.
    return channel >= 0 && channel < kChannels && number >= 0 && number < kControllers;
}

float MIDIHandler::GetControllerValue(int32_t device, int32_t channel, int32_t controller) const
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, controller))
        return 0.0f;
    return m_devices[size_t(device)].m_controllers[size_t(channel * kControllers + controller)];
}

float MIDIHandler::GetNoteValue(int32_t device, int32_t channel, int32_t note) const
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, note))
        return 0.0f;
    return m_devices[size_t(device)].m_notes[size_t(channel * kControllers + note)];
}

void MIDIHandler::SetControllerValue(int32_t device, int32_t channel, int32_t controller, float value)
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, controller))
        return;
    // Stored as given, without the limit to 0..1 that SetNoteValue applies.
    m_devices[size_t(device)].m_controllers[size_t(channel * kControllers + controller)] = value;
}

void MIDIHandler::SetNoteValue(int32_t device, int32_t channel, int32_t note, float value)
{
    if (device < 0 || device >= GetNumDevices() || !InTable(channel, note))
        return;
    // Written so that NaN, which fails the comparison, becomes 0 like a negative value; 1.5
    // becomes 1.
    const float kept = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    m_devices[size_t(device)].m_notes[size_t(channel * kControllers + note)] = kept;
}

void MIDIHandler::AddListener(MIDIListener* listener)
{
    if (!listener)
        return;
    m_lock.Enter();
    // A listener is listed once at most, so it hears a message once and a single RemoveListener is
    // enough.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
    m_lock.Leave();
}

void MIDIHandler::RemoveListener(MIDIListener* listener)
{
    m_lock.Enter();
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
    m_lock.Leave();
}

void MIDIHandler::NotifyListeners(int32_t device, int32_t channel, int32_t data1, int32_t data2)
{
    // The lock stays held during the callbacks, so a slow listener delays AddListener and
    // RemoveListener on other threads.
    m_lock.Enter();
    // By index: a listener may remove itself while being called.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->OnMIDIMessage(device, channel, data1, data2);
    m_lock.Leave();
}

} // namespace Tessarine::Core
