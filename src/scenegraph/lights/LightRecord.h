#pragma once
// The per-frame description of one light: light nodes fill one record each
// while they render and append it to the render context's light list; the
// deferred renderer reads the list.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {

class BaseNode;
class LightNode;

struct LightRecord {
    Core::Matrix44 transform; // the light's world matrix with its axis scales divided out
    Core::Matrix44 view;
    Core::Matrix44 projection;
    Core::Matrix44 viewProjection;
    Core::Matrix44 extraMatrix;
    Core::Matrix44 projectionTexture; // world to projected-texture coordinates

    Core::Vector3 position;
    Core::Vector3 direction; // unit length: the light's z axis
    Core::Vector3 scale;     // axis lengths of the light's world matrix

    float colour[4] = {0, 0, 0, 0}; // red, green and blue times the brightness; the brightness
    float colour2[4] = {0, 0, 0, 0};
    float colour3[4] = {0, 0, 0, 0};
    float ambientColour[4] = {0, 0, 0, 0};

    float innerCone = 0.0f; // radians
    float cone = 0.0f;      // radians
    float innerAttenuation = 0.0f;
    float attenuation = 0.0f;
    float zBias = 0.0f;
    float unitValue = 1.0f;
    float falloffPower = 1.0f;
    float range = 10.0f;

    int32_t kind = 0;
    int32_t castsShadows = 0;
    int32_t shadowMapType = 0; // 0 depth, 1 variance, 3 ray-traced, 4 deep opacity
    int32_t shadowMapSize = 1024;
    int32_t applyBakedShadows = 0;
    int32_t filterMode = 0;
    int32_t falloffMode = 0;
    int32_t lightingModel = 0;
    const void* areaShape = nullptr;
    int32_t invertShadows = 0;
    int32_t disableConeAttenuation = 0;
    int32_t singleSided = 0;
    int32_t visibleSurface = 0;

    float shadowSoftness = 0.0f;
    float scatteringIntensity = 0.0f;
    float projectionMapAmount = 1.0f;
    float penumbraFalloffPower = 1.0f;
    // A mesh-area light's controller object's growth times; else 0.
    float controllerTimes[2] = {0.0f, 0.0f};
    // Not owned: the image the light projects and its IES profile's lookup
    // texture, each null for none.
    D3D11::Texture* projectTexture = nullptr;
    D3D11::Texture* iesLookupTexture = nullptr;
    // Not owned: the light's baked shadow buffer (1 lit, 0 shadowed, at the
    // layer's pixels) that ray tracers write for this frame; null for none.
    D3D11::RenderTarget* bakedShadowBuffer = nullptr;

    // Words the deferred renderer owns; carried and copied as they are.
    int32_t rendererWord = 0;
    LightNode* lightNode = nullptr;
    int32_t rendererWords[4] = {0, 0, 0, 0};
    int32_t shadowSlot = -1;
    LightNode* sourceLightNode = nullptr;
    // The node that made a record of a kind no light node makes (sky lights).
    BaseNode* ownerNode = nullptr;

    // view = inverse(transform); position = its fourth row; direction = its
    // normalised third row (kept when of zero length); viewProjection =
    // view x projection.
    void DeriveMatrices();
};

} // namespace Tessarine::Scenegraph
