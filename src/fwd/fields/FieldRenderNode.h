#pragma once
// Draws a field into the scene as a transparent object: a 2D field as a
// textured quad (or a stack of height slices), a 3D field as view-aligned
// slices or by ray marching through its box, or the field's velocities or
// level set instead of its colour. The field comes from the field root
// above (SetField2D / SetField3D, which also give the field matrix) or from
// a field linked to "Field Source", whose resources win.
//
// Ray marching has no velocity or level-set form: those views are drawn
// with the slices of the same kind. The ray march stops at the scene's
// depth: sample 0 of the layer's depth buffer, copied into a borrowed float
// target before the draw (the buffer itself stays attached meanwhile).

#include "fwd/fields/FieldBaseRenderNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class EffectRenderElement;

class FieldRenderNode : public Scenegraph::WithParameters<FieldRenderNode, FieldBaseRenderNode> {
public:
    static constexpr const char* kEffectName = "FieldRenderShader.fx";
    static constexpr int32_t kMaxSlices = 1024;

    FieldRenderNode();
    ~FieldRenderNode() override;
    FieldRenderNode(const FieldRenderNode&) = delete;
    FieldRenderNode& operator=(const FieldRenderNode&) = delete;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void SetField2D(RenderContext* context, RenderManager* manager, D3D11::Texture* colour, D3D11::Texture* velocity,
                    int32_t levelSet) override;
    void SetField3D(RenderContext* context, RenderManager* manager, D3D11::VolumeTexture* colour,
                    D3D11::VolumeTexture* velocity, int32_t levelSet) override;

    // The element's draw: picks the resources (a linked field wins), the
    // technique and the geometry, and draws. False when there is no field
    // (or no effect): nothing is drawn.
    bool DrawField(EffectRenderElement* element, RenderContext* context, RenderManager* manager);
    // The technique the current resources and switches draw with (see DrawField).
    const char* ChooseTechnique() const;

    Scenegraph::NodeInput m_fieldSource{"Field Source", 1};
    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_visible;
    Scenegraph::Envelope m_sortBias;
    Scenegraph::Envelope m_velocityAlphaScale;
    Scenegraph::Envelope m_alphaHeightScale;
    int32_t m_blendMode = 1;
    int32_t m_velocityToAlpha = 0;
    int32_t m_volumetric = 0;
    int32_t m_numSlices = 16;
    int32_t m_showVelocities = 0;
    int32_t m_raymarch = 0;
    int32_t m_levelSet = 0;
    // The document's replacement effect, or the class effect at render time.
    BaseShader* m_shaderInUse = nullptr;
    Core::Matrix44 m_fieldMatrix;
    D3D11::Texture* m_colourTexture = nullptr;
    D3D11::Texture* m_velocityTexture = nullptr;
    D3D11::VolumeTexture* m_colourVolume = nullptr;
    D3D11::VolumeTexture* m_velocityVolume = nullptr;

private:
    void TakeLinkedField(const RenderContext* context);
    // Sample 0 of the current layer's depth in a borrowed single-sampled
    // float target (the caller returns it), or null without a layer depth.
    D3D11::RenderTarget* CopySceneDepth(RenderContext* context, BaseShader* effect);

    BaseShader* m_classShader = nullptr; // one reference on the class effect
    BaseGeometry* m_boxGeometry = nullptr; // one reference on the shared box
    BaseGeometry* m_sliceGeometry = nullptr; // own, vertices from the index
    int32_t m_slicesDrawn = 0;
};

using FieldRenderParameter = Scenegraph::Parameter<FieldRenderNode>;
inline constexpr FieldRenderParameter kFieldRenderParameters[] = {
        {&FieldRenderNode::m_alpha, "Alpha", "1"},
        {&FieldRenderNode::m_brightness, "Brightness", "1"},
        {&FieldRenderNode::m_visible, "Visible", "1"},
        {&FieldRenderNode::m_sortBias, "Sort Bias"},
        FieldRenderParameter{&FieldRenderNode::m_velocityAlphaScale, "Velocity Alpha Scale", "1"}.Feeds(
                "VELOCITYALPHASCALE"),
        FieldRenderParameter{&FieldRenderNode::m_alphaHeightScale, "Alpha Height Scale", "1"}.Feeds("ALPHAHEIGHTSCALE"),
};
constexpr const auto& ParametersOf(const FieldRenderNode*) { return kFieldRenderParameters; }

} // namespace Tessarine::Fwd
