#pragma once
// The player's MIDI and OSC: the MIDI handler runs when the document holds
// a node type that reads MIDI ("MIDI Modifier", "MIDI Keyboard Texture"),
// the OSC handler when the project's OSC settings are enabled (listening on
// the launch settings' port, 3333 unless "+oscport" says otherwise, and
// sending to the settings' address and port). Before each document update
// the MIDI tables are refreshed and the OSC buffers swapped. Main thread.

#include <memory>
#include <string_view>

namespace Tessarine::Core {
class MIDIHandler;
class OscHandler;
} // namespace Tessarine::Core

namespace Tessarine::FXBase {
class Settings;
}

namespace Tessarine::FXApplication {

struct LaunchSettings;

class MidiOscInputs {
public:
    MidiOscInputs();
    ~MidiOscInputs();
    MidiOscInputs(const MidiOscInputs&) = delete;
    MidiOscInputs& operator=(const MidiOscInputs&) = delete;

    // After the document was loaded from its text.
    void Start(std::string_view documentText, const FXBase::Settings& settings, const LaunchSettings& launch);
    // Before each document update.
    void BeforeUpdate();
    // Closes the devices and sockets.
    void Stop();

    // True when a node element of the document text is of a type that reads MIDI.
    static bool ReadsMidi(std::string_view documentText);

    Core::MIDIHandler* GetMIDIHandler() const { return m_midi.get(); }
    Core::OscHandler* GetOscHandler() const { return m_osc.get(); }

private:
    std::unique_ptr<Core::MIDIHandler> m_midi;
    std::unique_ptr<Core::OscHandler> m_osc;
};

} // namespace Tessarine::FXApplication
