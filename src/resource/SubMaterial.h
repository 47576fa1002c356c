#pragma once
// One surface of an object: the shading state drawing uses, the state as its
// source defined it (what a ".dob" file stores), and the selection fields the
// object node resets before drawing.

#include "core/math/Matrix44.h"
#include "core/system/RefCounter.h"
#include "resource/MaterialShadingState.h"

#include <string>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;

class SubMaterial : public Core::RefCounter {
public:
    SubMaterial() = default;
    ~SubMaterial() override;

    // "DefaultMaterial" with the handler's default texture and normal map,
    // smoothing angle 90, the current state copied to the loaded one.
    void SetDefault(BaseObjectLoaderHandler* handler);
    // Drawing takes the state the source defined again (its textures with a
    // reference of the current state's own).
    void RestoreLoadedState();

    void Write(Core::Stream& stream) const;
    bool Read(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    MaterialShadingState m_currentState; // counts its textures
    MaterialShadingState m_loadedState;
    MaterialShadingState m_thirdState;

    Core::BaseTexture* m_selectionTexture = nullptr;
    float m_selectionThreshold = 0.0f;
    uint32_t m_selectionWord = 0;
    float m_selectionHardness = 10.0f;
    Core::Matrix44 m_selectionMapping;
    float m_selectionFactor = 1.0f;
    uint32_t m_selectionFlag = 0;

    std::string m_name;
    const void* m_sourceSurface = nullptr; // not owned
    float m_smoothingAngle = 45.0f;
};

} // namespace Tessarine::TessarineResource
