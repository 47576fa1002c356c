#pragma once
// A GPU texture as the engine above the device layer sees it. Textures
// never register as device listeners; their loss and reset handlers exist
// for the interface.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class BaseTexture : public RenderDeviceListener, public RefCounter {
public:
    static constexpr int32_t kDimension2D = 1;
    static constexpr int32_t kDimensionVolume = 2;

    BaseTexture() = default;
    ~BaseTexture() override = default;

    // 1 for a two-dimensional texture, 2 for a volume texture.
    virtual int32_t GetDimensionKind() = 0;

    void SetName(const std::string& name)
    {
        if (&name != &m_name) m_name = name;
    }
    const std::string& GetName() const { return m_name; }

protected:
    std::string m_name; // the file path once loaded
    int32_t m_reserved = -1;
};

} // namespace Tessarine::Core
