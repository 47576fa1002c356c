#pragma once
// The sides of a field as its types push them: a depth of 1 or less is a 2D
// field of at most max2D a side, anything deeper a volume of at most max3D a
// side (and at least 2 deep, so that it stays one); the targets made at
// those sides are kept within a node's budget. A side that had to move is
// recorded with the node's and the property's names.

#include <cstdint>

namespace Tessarine::FXBase {
class Node;
}

namespace Tessarine::FwdFX {

// A field cell's colour, velocity and output, and its affectors' own.
inline constexpr uint64_t kFieldBytesPerCell = 32;

// The properties of the sides, as the root types declare them.
inline constexpr const char* kFieldWidth = "Width";
inline constexpr const char* kFieldHeight = "Height";
inline constexpr const char* kFieldDepth = "Depth";

struct FieldSides {
    int32_t m_width, m_height, m_depth;
};

FieldSides ClampFieldSides(const FXBase::Node& node, int32_t width, int32_t height, int32_t depth, int32_t max2D,
                           int32_t max3D);

} // namespace Tessarine::FwdFX
