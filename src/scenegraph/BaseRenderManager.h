#pragma once
// The scene graph's view of the render manager: reference-counted, with the
// two frame flags that the traversals and light nodes read. The renderer's
// manager derives from it.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseRenderManager : public Core::RefCounter {
public:
    BaseRenderManager() = default;
    ~BaseRenderManager() override = default;

    // Draw everything: nodes outside their time range still render and
    // their children are visited.
    uint8_t m_renderOutOfRange = 0;
    // Colours are converted from gamma to linear (exponent 2.2).
    uint8_t m_linearColour = 0;
};

} // namespace Tessarine::Scenegraph
