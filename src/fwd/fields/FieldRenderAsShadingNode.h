#pragma once
// "Field Render As Shading": paints a field onto the surfaces of scene
// objects. After the G-buffer pass (and the layer's composition) every
// sample of the chosen objects ("Affected Object Nodes", all objects
// without links) whose world position lies inside the node's box takes the
// field's colour there, blended into the layer's composition buffer. A 3D
// field fills the box; a 2D field is projected along the box's z axis. The
// field comes from the field root above (SetField2D / SetField3D) or from a
// field linked to "Field Source", whose resources win.

#include "fwd/fields/FieldBaseRenderNode.h"
#include "fwd/fields/FieldNodeTypeDeclaration.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/SharedPropertyChoices.h"
#include "scenegraph/NodeInput.h"

#include "core/system/Ref.h"

#include <cstdint>
#include <memory>

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class FieldRenderAsShadingNode;
class RenderLayer;

// Runs the node's shading pass after the G-buffer pass's composition.
class FieldRenderAsShadingRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 55000;
    explicit FieldRenderAsShadingRenderJob(FieldRenderAsShadingNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    FieldRenderAsShadingNode* m_node; // the owner; cleared when it goes
};

class FieldRenderAsShadingNode : public Scenegraph::WithParameters<FieldRenderAsShadingNode, FieldBaseRenderNode> {
public:
    static constexpr const char* kEffectName = "FieldRenderAsShadingShader.fx";
    static constexpr int32_t kGBufferPass = -5;
    // The last entry of the render manager's blend-state table.
    static constexpr int32_t kMaxBlendMode = 10;

    FieldRenderAsShadingNode();
    ~FieldRenderAsShadingNode() override;
    FieldRenderAsShadingNode(const FieldRenderAsShadingNode&) = delete;
    FieldRenderAsShadingNode& operator=(const FieldRenderAsShadingNode&) = delete;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The node's box: the flat square for a 2D field, else the cube.
    void DrawInViewport(Scenegraph::RenderContext* context) override;
    void SetField2D(RenderContext* context, RenderManager* manager, D3D11::Texture* colour, D3D11::Texture* velocity,
                    int32_t levelSet) override;
    void SetField3D(RenderContext* context, RenderManager* manager, D3D11::VolumeTexture* colour,
                    D3D11::VolumeTexture* velocity, int32_t levelSet) override;

    // The job's work: the field blended into the layer's composition buffer.
    // False when anything is missing (nothing is drawn).
    bool ApplyShading(RenderContext* context, RenderManager* manager);
    // The objects shaded: every index without links (or without a current
    // layer), else the indices the linked objects' elements drew with.
    ObjectIndexMask BuildObjectMask(RenderContext* context, RenderManager* manager) const;
    // The field of the last enabled "Field Source" link in its time range
    // replaces the one the parent handed over.
    void TakeLinkedField(const RenderContext* context);
    // The blend-state table entry of a blend mode.
    static int32_t BlendStateIndex(int32_t mode);
    RenderJob* GetRenderJob() const { return m_job.Get(); }

    Scenegraph::NodeInput m_affectedObjects{"Affected Object Nodes", 1000};
    Scenegraph::NodeInput m_fieldSource{"Field Source", 1};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_brightness;
    Scenegraph::Envelope m_visible;
    // Stored and animated; the shading does not read it.
    Scenegraph::Envelope m_sortBias;
    Scenegraph::Envelope m_velocityAlphaScale;
    int32_t m_blendMode = 1;
    int32_t m_velocityToAlpha = 0;
    int32_t m_useFieldAlphas = 0;
    BaseShader* m_shaderInUse = nullptr; // the document's "Shader", not owned
    // The field of the current frame, not owned.
    D3D11::Texture* m_colourTexture = nullptr;
    D3D11::Texture* m_velocityTexture = nullptr;
    D3D11::VolumeTexture* m_colourVolume = nullptr;
    D3D11::VolumeTexture* m_velocityVolume = nullptr;
    RenderLayer* m_renderLayer = nullptr;
    bool m_is2D = false;

private:
    BaseShader* Effect();

    BaseShader* m_classShader = nullptr; // one reference on the shared effect
    BaseGeometry* m_quad = nullptr;      // one reference on the shared quad
    Core::Ref<FieldRenderAsShadingRenderJob> m_job;
    std::unique_ptr<BoundingBoxDrawer> m_boundsDrawer;
};

using FieldRenderAsShadingParameter = Scenegraph::Parameter<FieldRenderAsShadingNode>;
inline constexpr FieldRenderAsShadingParameter kFieldRenderAsShadingParameters[] = {
        FieldRenderAsShadingParameter{&FieldRenderAsShadingNode::m_blendAmount, "Blend Amount", "1"}.Feeds(
                "BLENDAMOUNT"),
        FieldRenderAsShadingParameter{&FieldRenderAsShadingNode::m_brightness, "Brightness", "1"}.Feeds("BRIGHTNESS"),
        {&FieldRenderAsShadingNode::m_visible, "Visible", "1"},
        {&FieldRenderAsShadingNode::m_sortBias, "Sort Bias", "1"},
        FieldRenderAsShadingParameter{&FieldRenderAsShadingNode::m_velocityAlphaScale, "Velocity Alpha Scale", "1"}
                .Feeds("VELOCITYALPHASCALE"),
};
constexpr const auto& ParametersOf(const FieldRenderAsShadingNode*) { return kFieldRenderAsShadingParameters; }

// Its rows drive any field render node; "Blend Mode" lists the image blend
// modes.
struct FieldRenderAsShadingNodeType : Scenegraph::NodeTypeDeclaration<FieldRenderAsShadingNode> {
    using N = FieldRenderAsShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"D8EEABB3-E133-4DF6-8AF3-1BDCAAF63218",
                                                            "Render To Object Surface",
                                                            "Field Render As Shading",
                                                            "Fields::Rendering",
                                                            0x7733AA,
                                                            "FwdFieldRenderAsShadingNode"};
    static constexpr const char* kTypeName = "Field Render As Shading";
    static constexpr uint32_t kApplyTypeId = FieldBaseRenderNode::kTypeId;
    static constexpr Row kFieldRows[] = {
            Row::Of("Attributes", kFieldRenderAsShadingParameters, &N::m_blendAmount),
            Row::Of("Attributes", kFieldRenderAsShadingParameters, &N::m_brightness),
            Row::Of("Attributes", kFieldRenderAsShadingParameters, &N::m_visible),
            Row::Of("Attributes", kFieldRenderAsShadingParameters, &N::m_sortBias),
            Row::Of("Attributes", kFieldRenderAsShadingParameters, &N::m_velocityAlphaScale),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(Scenegraph::kBlendModes),
            Row{"Attributes", "Use Field Alpha Channel", "0"}
                    .Copies(&N::m_useFieldAlphas)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row{"Attributes", "Velocity To Alpha", "0"}
                    .Copies(&N::m_velocityToAlpha)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            FieldShaderRow<N>("Attributes"),
    };
};

} // namespace Tessarine::Fwd
