#pragma once
// What the deferred renderer and the bakes ask of a sky light: what lighting
// reads of it, the objects it leaves out of its live light, and the bakes'
// marks on them. A node kind that lights the scene from its sky implements
// it (the lights' SkyLightNode).

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class RenderManager;

// What the deferred renderer reads of a sky light to light a layer with it.
struct SkyLightView {
    D3D11::DepthStencil* depthAtlas = nullptr;
    D3D11::TextureArray* imperfectAtlas = nullptr;
    D3D11::StructuredBuffer* positionBuffer = nullptr;
    D3D11::StructuredBuffer* colourBuffer = nullptr;
    D3D11::StructuredBuffer* transformBuffer = nullptr;
    D3D11::TextureArray* environmentCube = nullptr;
    uint32_t shadowMapSize = 0;
    uint32_t numDirections = 0;
    uint32_t affectingObjectMask = 0;
    uint32_t excludedObjectMask = 0;
    float domeVerticalWeight = 0.0f;
    float brightness = 0.0f;
    Core::Matrix44 worldMatrix;
    bool omnidirectional = false;
};

class SkyLight {
public:
    virtual ~SkyLight() = default;
    // What lighting reads of the sky light (its environment made as it is
    // read).
    virtual void DescribeSkyLight(const RenderManager* manager, SkyLightView& view) = 0;
    // The objects the sky light leaves out of its light.
    virtual uint32_t GetExcludedObjectMask() const = 0;
    // Adds objects to those its live light leaves out because a bake holds
    // its light (baked), or because the bake holds it for them (excluded).
    virtual void AddBakedObjects(uint32_t mask) = 0;
    virtual void AddExcludedObjects(uint32_t mask) = 0;
};

} // namespace Tessarine::Fwd
