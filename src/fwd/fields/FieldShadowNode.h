#pragma once
// "Field Shadows": a post affector that self-shadows a field along one of
// the six axis directions. Each cell is darkened by the density of the
// cells before it on the light's way through the grid. 3D density fields
// come out as a lit colour volume (optionally with a temperature glow).
// With "Apply To Solid Objects" the 3D shadow also falls on the scene: a
// lighting job darkens the lit samples of the layers the node rendered in
// that lie inside the field's box. The accumulation volume of the last 3D
// update is kept for that job until the node's next Render.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Parameter.h"

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class FieldShadowNode;
class RenderLayer;

// Runs the node's ApplyToLayer in the deferred light loop.
class FieldShadowApplyJob : public LightingRenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit FieldShadowApplyJob(FieldShadowNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer) override;

    FieldShadowNode* m_node; // the owner; cleared when it goes
};

class FieldShadowNode : public Scenegraph::WithParameters<FieldShadowNode, FieldAffectorNode> {
public:
    static constexpr const char* kEffectName = "FieldShadowShader.fx";
    enum BlendMode : int32_t { kReplace = 0, kLinearBlend = 1, kAdditive = 2, kSubtractive = 3, kMultiply = 4 };
    // Light directions: the axis is value / 2, odd values march backwards.
    enum LightDirection : int32_t { kPlusX = 0, kMinusX, kPlusY, kMinusY, kPlusZ, kMinusZ };

    FieldShadowNode();
    ~FieldShadowNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ReleaseFrameResources() override;
    // "Projection Image" first, then the node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;
    bool IsPostAffector() override { return true; }

    // The shadow of the last 3D update on the layer's lit samples.
    void ApplyToLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // The scatter term the passes use: 1 - 0.1 x max(amount, 0), in [0, 1].
    static float ScatterFactor(float scatterAmount);
    FieldShadowApplyJob* GetApplyJob() const { return m_applyJob.Get(); }

    ImageNodeInput m_projectionImage{"Projection Image", Scenegraph::NodeInput::kMaxLinks};
    Scenegraph::Envelope m_blendAmount;
    Scenegraph::Envelope m_shadowDensity;
    Scenegraph::Envelope m_scatterAmount;
    Scenegraph::Envelope m_temperatureFadePower;
    Scenegraph::Envelope m_temperatureIntensity;
    float m_tintColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_temperatureColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_blendMode = kReplace;
    int32_t m_applyToSolidObjects = 0;
    int32_t m_lightDirection = kMinusY;
    // The accumulation of the last 3D update (one-channel half float), kept
    // for the apply job; borrowed from the render-target cache.
    D3D11::VolumeTexture* m_shadowAccumVolume = nullptr;
    BaseShader* m_shaderInUse = nullptr; // the document's "Shader", not owned

private:
    BaseShader* Effect();
    void SetShaderVariables(BaseShader* effect, RenderContext* context);

    BaseShader* m_classShader = nullptr; // one reference on the shared effect
    Core::Ref<FieldShadowApplyJob> m_applyJob;
    Core::Ref<D3D11::GenerateDrawCall> m_drawCalls;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments;
};

using FieldShadowParameter = Scenegraph::Parameter<FieldShadowNode>;
inline constexpr FieldShadowParameter kFieldShadowParameters[] = {
        FieldShadowParameter{&FieldShadowNode::m_blendAmount, "Blend Amount", "1"}.Feeds("BLENDAMOUNT"),
        FieldShadowParameter{&FieldShadowNode::m_shadowDensity, "Shadow Density", "1"}.Feeds("SHADOWDENSITY"),
        // Sent as the scatter factor it gives.
        {&FieldShadowNode::m_scatterAmount, "Scatter Amount", "0.2"},
        FieldShadowParameter{&FieldShadowNode::m_temperatureFadePower, "Temperature Fade Power", "2"}.Feeds(
                "TEMPERATUREPOWER"),
        FieldShadowParameter{&FieldShadowNode::m_temperatureIntensity, "Temperature Intensity", "5"}.Feeds(
                "TEMPERATUREINTENSITY"),
};
constexpr const auto& ParametersOf(const FieldShadowNode*) { return kFieldShadowParameters; }

} // namespace Tessarine::Fwd
