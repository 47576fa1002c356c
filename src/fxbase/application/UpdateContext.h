#pragma once
// The per-frame records the player hands to the playing scene, which passes
// them on to its layers and their nodes with the times made local.

#include <cstdint>

namespace Tessarine::Scenegraph {
class BaseCameraNode;
}

namespace Tessarine::FXBase {

struct UpdateContext {
    double m_localTime = 0.0;   // receiver's own time base, hundredths of a second
    double m_globalTime = 0.0;  // the scene time the local time came from
    double m_localTime2 = 0.0;
    double m_globalTime2 = 0.0;
    double m_step = 0.0;        // frame step in seconds
    bool m_reserved = false;    // passed through unchanged
    bool m_skipSubNodes = false;
    int32_t m_pass = 0;
};

// Begins with the same five times; the further render settings belong to
// the root node and the player and pass through the scene unchanged.
struct FrameRenderInfo {
    double m_localTime = 0.0;
    double m_globalTime = 0.0;
    double m_localTime2 = 0.0;
    double m_globalTime2 = 0.0;
    double m_step = 0.0;
    int32_t m_value1 = 1;       // the two 1-valued integers of a fresh record
    int32_t m_value2 = 1;
    bool m_clockRunning = false;
    bool m_prepareOnly = false;
    double m_value3 = 0.0;
    int32_t m_value4 = 0;
    // The views a layer renders: bit 31 one switch, bits 0-30 the view value.
    uint32_t m_viewWord = 0;
    // What the layer's root node answers after rendering.
    int32_t m_output = 0;
    // The camera the layer's root node rendered through (not owned).
    Scenegraph::BaseCameraNode* m_activeCamera = nullptr;
};

} // namespace Tessarine::FXBase
