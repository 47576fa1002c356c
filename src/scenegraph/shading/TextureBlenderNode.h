#pragma once
// Blends the two latest visible textures of the texture resource modifiers
// linked to it into one output texture, which it hands on like a texture
// resource modifier and can give its children while they render. The
// blend itself is drawn by the renderer's derived node (BlendTextures).

#include "core/math/Matrix44.h"
#include "scenegraph/modifiers/BaseResourceModifierNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::TessarineResource {

class TextureBlenderNode : public Scenegraph::WithParameters<TextureBlenderNode, Scenegraph::BaseResourceModifierNode,
                                                             Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 1471;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);

    enum ChildrenTextureMode : int32_t { kChildrenUnchanged = 0, kChildrenOutput = 1, kChildrenNone = 2 };

    // What Render hands to BlendTextures.
    struct Selection {
        void* first = nullptr;
        void* second = nullptr;
        float blend = 0.0f;
        float firstBrightness = 1.0f;
        float secondBrightness = 1.0f;
    };

    TextureBlenderNode();
    ~TextureBlenderNode() override = default;

    uint32_t GetTypeId() const override;
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // A blender outside the tree (only linked to the slots it fills) is
    // never rendered: it blends here, before the tree draws.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyToResource(Scenegraph::ExposedResource* target, Scenegraph::RenderContext* context) override;
    // Draws the blend into the output texture; the renderer's node does.
    virtual void BlendTextures(Scenegraph::RenderContext* context, void* first, void* second, float blend,
                               float firstBrightness, float secondBrightness);

    // The two latest qualifying links in link order.
    Selection SelectTextures(const Scenegraph::RenderContext* context);

    Scenegraph::NodeInput m_textures;
    Scenegraph::NodeInput m_projectionCamera;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_contrast;
    void* m_outputTexture = nullptr;
    Core::Matrix44 m_matrix;
    int32_t m_childrenTextureMode = kChildrenUnchanged;
};

using TextureBlenderNodeParameter = Scenegraph::Parameter<TextureBlenderNode>;
inline constexpr TextureBlenderNodeParameter kTextureBlenderNodeParameters[] = {
        TextureBlenderNodeParameter{&TextureBlenderNode::m_brightness, "Brightness", "1"},
        TextureBlenderNodeParameter{&TextureBlenderNode::m_contrast, "Contrast", "1"},
};
constexpr const auto& ParametersOf(const TextureBlenderNode*) { return kTextureBlenderNodeParameters; }

} // namespace Tessarine::TessarineResource
