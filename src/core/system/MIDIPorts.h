#pragma once
// The MIDI systems the handler opens ports through: the ALSA sequencer and
// JACK, in this order. A system counts as present when a client can be
// opened on it (the ALSA sequencer device exists, a JACK server runs; no
// server is ever started). The two libraries' own messages go to the log
// as information records instead of the terminal.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Core {

enum class MIDISystem : int32_t { Alsa = 0, Jack = 1 };

namespace MIDIPorts {

inline constexpr MIDISystem kSystems[] = {MIDISystem::Alsa, MIDISystem::Jack};

const char* GetSystemName(MIDISystem system);
// Opens and closes a client of the system; false when none can be opened.
bool IsSystemPresent(MIDISystem system);
// The names of the system's input ports (sources of messages), in the
// system's order; false with a log record when the system fails.
bool ListInputPorts(MIDISystem system, std::vector<std::string>& names);

} // namespace MIDIPorts

} // namespace Tessarine::Core
