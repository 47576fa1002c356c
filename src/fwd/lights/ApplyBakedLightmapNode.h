#pragma once
// Gives the objects below it a baked lightmap. Each frame Render picks the
// texture: the output of a "Render To Texture" node linked to "Lightmap
// Texture Node", else one frame of a baked lightmap animation (".bla"),
// decoded on the CPU into a single-channel texture of the node's own.
// RenderChildren puts it in the render context while the children draw
// (apply type 0) or draws them with no lightmap at all (apply type 1).
//
// "Brightness" and "Contrast" are animatable values for the document's
// modifiers; nothing reads them, so the lightmap handed on does not
// depend on them.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::TessarineResource {
class BakedLightmapAnimation;
}

namespace Tessarine::Fwd {

class ApplyBakedLightmapNode : public Scenegraph::WithParameters<ApplyBakedLightmapNode, Scenegraph::BaseNode> {
public:
    enum ApplyType : int32_t { kDiffuseLightmap = 0, kDiffuseProjectedLightmap = 1 };

    ApplyBakedLightmapNode();
    ~ApplyBakedLightmapNode() override;
    ApplyBakedLightmapNode(const ApplyBakedLightmapNode&) = delete;
    ApplyBakedLightmapNode& operator=(const ApplyBakedLightmapNode&) = delete;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // This frame's lightmap (not owned), null when there is none.
    void* GetCurrentLightmap() const { return m_currentLightmap; }
    D3D11::Texture* GetDecodedTexture() const;
    // The linked texture's view-projection, or the animation frame's matrix
    // followed by the texture bias (clip space to texture coordinates).
    const Core::Matrix44& GetLightmapTransform() const { return m_lightmapTransform; }
    // Scale (0.5, -0.5, 1), translation (0.5, 0.5, 0): row vectors.
    static Core::Matrix44 TextureBias();

    Scenegraph::NodeInput m_lightmapTextureNode{"Lightmap Texture Node"};
    TessarineResource::BakedLightmapAnimation* m_animation = nullptr; // not owned
    int32_t m_applyType = kDiffuseLightmap;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_contrast;

private:
    void DecodeAnimationFrame(float time);

    void* m_currentLightmap = nullptr;
    Core::Ref<D3D11::Texture> m_decoded;
    Core::Matrix44 m_lightmapTransform;
};

inline constexpr Scenegraph::Parameter<ApplyBakedLightmapNode> kApplyBakedLightmapNodeParameters[] = {
        {&ApplyBakedLightmapNode::m_brightness, "Brightness", "1"},
        {&ApplyBakedLightmapNode::m_contrast, "Contrast", "1"},
};
constexpr const auto& ParametersOf(const ApplyBakedLightmapNode*) { return kApplyBakedLightmapNodeParameters; }

} // namespace Tessarine::Fwd
