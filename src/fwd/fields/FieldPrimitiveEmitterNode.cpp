/*
 * Draws an analytic shape into a field, either as colour or as a level set, in 2D or 3D. The four
 * emit methods follow one path: check the target, let Prepare set up the effect for the technique,
 * open a FieldToEmitterScope, draw a quad and count the emission if the draw succeeded. Prepare
 * must precede each draw because nodes without a replacement shader share one effect and its
 * variables.
 */
#include "fwd/fields/FieldPrimitiveEmitterNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/ColourRampNode.h"

namespace Tessarine::Fwd {

namespace {

BaseShader* g_primitiveEmitterEffect = nullptr;

[[maybe_unused]] const bool g_fieldPrimitiveEmitterParametersListed =
        Scenegraph::ListParameterTable("FieldPrimitiveEmitterNode", kFieldPrimitiveEmitterParameters);

} // namespace

FieldPrimitiveEmitterNode::FieldPrimitiveEmitterNode()
{
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    Scenegraph::DeclareParameters(*this, kFieldPrimitiveEmitterParameters);
    // Takes the effect early when a device already exists; otherwise Prepare asks again at each
    // emit.
    GetDefaultEffect();
}

FieldPrimitiveEmitterNode::~FieldPrimitiveEmitterNode()
{
    ReleaseShared(m_defaultEffect, g_primitiveEmitterEffect);
}

// Returns null without a device and remembers nothing, so a later call can still succeed. The
// creating function runs through TakeShared, and Detach passes on the raw pointer so that the
// temporary wrapper does not release it.
BaseShader* FieldPrimitiveEmitterNode::GetDefaultEffect()
{
    if (!m_defaultEffect && D3D11::RenderDevice::GetInstance())
        m_defaultEffect = TakeShared(g_primitiveEmitterEffect,
                                     [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_defaultEffect;
}

int32_t FieldPrimitiveEmitterNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    // The count has to match what was pushed: one input here plus those of the base.
    return 1 + Node::GetNodeInputs(out);
}

// Line, fan and gradient have no separate flat form and keep their numbers, so kFan (7) stays 7
// while kPlane (5) becomes kBox (4).
int32_t FieldPrimitiveEmitterNode::ShapeIn2D(int32_t shape)
{
    switch (shape) {
    case kSphere: return kCircle;
    case kTorus: return kRing;
    case kPlane: return kBox;
    default: return shape;
    }
}

BaseShader* FieldPrimitiveEmitterNode::Prepare(const char* technique, bool twoD, bool levelSet)
{
    // A null result ends the emit before any variable is touched.
    BaseShader* effect = BeginEmit(m_shaderInUse, GetDefaultEffect(), technique);
    if (!effect) return nullptr;
    // Hardness is reshaped on the way: a value of 0.5 reaches the shader as 10.
    FeedParameters(effect, *this, kFieldPrimitiveEmitterParameters);
    effect->SetInt("SHAPETYPE", twoD ? ShapeIn2D(m_shapeType) : m_shapeType);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PRIMITIVECOLOUR")) p->SetFloat4(m_colour);
    SetColourRamp(effect, m_colourRamp);
    // The chosen blend mode applies to colour emits only; level-set emits write a distance and
    // leave the setting unused.
    if (!levelSet) SetBlendMode(effect, m_blendMode);
    return effect;
}

void FieldPrimitiveEmitterNode::Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget**)
{
    GpuMarker section("FieldPrimitiveEmit2D");
    if (!context || !target || !*target) return;
    BaseShader* effect = Prepare("EmitPrimitive2D", true, false);
    if (!effect) return;
    // Must be a named local: it has to live until the draw below is done, and it is opened only
    // once there is an effect to draw with.
    FieldToEmitterScope world(context, *this);
    // Counts completed draws only, so an early return or a failed draw leaves the number as it
    // was.
    if (DrawQuad2D(context, effect, *target)) ++m_emissionCount;
}

void FieldPrimitiveEmitterNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture**)
{
    GpuMarker section("FieldPrimitiveEmit3D");
    if (!context || !target || !*target) return;
    BaseShader* effect = Prepare("EmitPrimitive3D", false, false);
    if (!effect) return;
    FieldToEmitterScope world(context, *this);
    if (DrawQuad3D(context, effect, *target)) ++m_emissionCount;
}

// Same steps as Emit2D, but the level set is the target and the third argument tells Prepare to
// skip the blend mode.
void FieldPrimitiveEmitterNode::EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** levelSet,
                                               D3D11::RenderTarget**)
{
    GpuMarker section("FieldPrimitiveEmitLevelSet2D");
    if (!context || !levelSet || !*levelSet) return;
    BaseShader* effect = Prepare("EmitPrimitiveLevelSet2D", true, true);
    if (!effect) return;
    FieldToEmitterScope world(context, *this);
    if (DrawQuad2D(context, effect, *levelSet)) ++m_emissionCount;
}

void FieldPrimitiveEmitterNode::EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** levelSet,
                                               D3D11::VolumeTexture**)
{
    GpuMarker section("FieldPrimitiveEmitLevelSet3D");
    if (!context || !levelSet || !*levelSet) return;
    BaseShader* effect = Prepare("EmitPrimitiveLevelSet3D", false, true);
    if (!effect) return;
    FieldToEmitterScope world(context, *this);
    if (DrawQuad3D(context, effect, *levelSet)) ++m_emissionCount;
}

} // namespace Tessarine::Fwd
