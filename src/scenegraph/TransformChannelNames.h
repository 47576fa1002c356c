#pragma once
// The names of the nine transform channels, as documents, property pages
// and the editor's gizmos write them: the one table every user reads.

#include <cstdint>
#include <string_view>

namespace Tessarine::Scenegraph::TransformChannelNames {

// By run-time channel (Node::Channel: position X-Z, rotation heading, pitch,
// bank, scale X-Z).
inline constexpr const char* kByChannel[9] = {
    "Position X",    "Position Y", "Position Z", "Rotation Heading", "Rotation Pitch",
    "Rotation Bank", "Scale X",    "Scale Y",    "Scale Z",
};

// The editing order (the transform gizmo's working vector, a group's stored
// transform): rotation pitch before heading. Entry i is the channel of slot i.
inline constexpr int32_t kEditingOrder[9] = {0, 1, 2, 4, 3, 5, 6, 7, 8};

inline constexpr const char* Editing(int32_t slot) { return kByChannel[kEditingOrder[slot]]; }

// Whether the name is one of the three rotation channels (exact spelling).
inline bool IsRotation(std::string_view name)
{
    return name == kByChannel[3] || name == kByChannel[4] || name == kByChannel[5];
}

} // namespace Tessarine::Scenegraph::TransformChannelNames
