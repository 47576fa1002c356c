#pragma once
// One feed region of a project: a rectangle of the rendered frame (source,
// in frame pixels) shown on a rectangle of an output display (destination,
// in display pixels). The document reader makes it for each "OutputFeed"
// element ("id" is the display index; "SrcRect" and "DestRect" carry "l",
// "t", "r", "b").

#include <cstdint>

namespace Tessarine::Core {

struct OutputFeed {
    int32_t m_displayIndex = 0;
    float m_srcLeft = 0.0f;
    float m_srcTop = 0.0f;
    float m_srcRight = 640.0f;
    float m_srcBottom = 480.0f;
    float m_destLeft = 0.0f;
    float m_destTop = 0.0f;
    float m_destRight = 640.0f;
    float m_destBottom = 480.0f;
};

} // namespace Tessarine::Core
