#pragma once
// The drop shadow image: the silhouette of a picture cast onto the ground
// plane (world Y = 0) from the light linked first to "Light Node". Its quad
// (the image plane's two-unit square) has every vertex above the ground
// pushed along the ray from the light until it meets the ground, and is
// filled with one colour whose opacity follows the picture's brightness
// and alpha. A directional light stands 100 units back along its direction
// from the node's origin, so moving the node moves that light with it.
//
// The effect "DropShadow", the quad and the white texture drawn without a
// picture are shared by every drop shadow image.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class DropShadowImageNode : public Scenegraph::WithParameters<DropShadowImageNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 3517;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr const char* kEffectName = "DropShadow.fx";
    // How far back along a directional light's direction it stands.
    static constexpr float kDirectionalDistance = 100.0f;

    DropShadowImageNode();
    ~DropShadowImageNode() override;
    DropShadowImageNode(const DropShadowImageNode&) = delete;
    DropShadowImageNode& operator=(const DropShadowImageNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Where the shadow's light stands for this node: the light's world
    // position, or for a directional light (kind 0) the node's world
    // position moved 100 units against the light's local Z axis.
    static std::array<float, 3> LightPosition(const Core::Matrix44& nodeWorld, const Core::Matrix44& lightWorld,
                                              int32_t lightKind);
    // A world-space vertex as the effect moves it: along the ray from the
    // light onto the ground when the light is above it and it is above the
    // ground; otherwise where it is (a light level with or below it casts
    // no shadow from it).
    static std::array<float, 3> ProjectVertex(const std::array<float, 3>& world,
                                              const std::array<float, 3>& light);

    // One reference each; null clears.
    void SetOwnTexture(D3D11::Texture* texture);
    void SetShader(BaseShader* shader);
    D3D11::Texture* GetOwnTexture() const { return m_ownTexture; }
    BaseShader* GetShader() const { return m_shader; }

    Scenegraph::NodeInput m_lightNode{"Light Node"};
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_alphaSortBias;
    Scenegraph::Envelope m_frameOffset;
    Scenegraph::Envelope m_frameRate;
    Scenegraph::Envelope m_loopEndFrame;
    Scenegraph::Envelope m_uvOffsetX;
    Scenegraph::Envelope m_uvOffsetY;
    Scenegraph::Envelope m_uvScaleX;
    Scenegraph::Envelope m_uvScaleY;
    int32_t m_textureAnimationPage = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;

private:
    // The shared effect, quad and white texture, taken when missing and a
    // device exists.
    bool AcquireShared();

    Core::Ref<D3D11::Texture> m_ownTexture;          // one reference
    Core::Ref<BaseShader> m_shader;                  // one reference
    BaseShader* m_defaultShader = nullptr;    // one reference on the shared effect
    BaseGeometry* m_quadGeometry = nullptr;   // one reference on the shared quad
    D3D11::Texture* m_whiteTexture = nullptr; // one reference on the shared white texture
};

inline constexpr Scenegraph::Parameter<DropShadowImageNode> kDropShadowImageNodeParameters[] = {
        {&DropShadowImageNode::m_alpha, "Alpha", "1"},
        {&DropShadowImageNode::m_alphaSortBias, "Alpha Sort Bias"},
        {&DropShadowImageNode::m_uvOffsetX, "UV Offset X"},
        {&DropShadowImageNode::m_uvOffsetY, "UV Offset Y"},
        {&DropShadowImageNode::m_uvScaleX, "UV Scale X", "1"},
        {&DropShadowImageNode::m_uvScaleY, "UV Scale Y", "1"},
        {&DropShadowImageNode::m_frameRate, "Frame Rate", "25"},
        {&DropShadowImageNode::m_frameOffset, "Frame Offset"},
        {&DropShadowImageNode::m_loopEndFrame, "Loop End Frame", "10000"},
};
constexpr const auto& ParametersOf(const DropShadowImageNode*) { return kDropShadowImageNodeParameters; }

} // namespace Tessarine::Fwd
