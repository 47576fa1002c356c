/*
 * Moves particles, trail points and 2D velocity fields along a velocity texture found through the
 * field links. The three Apply methods share one path: get the effect, let SetParameters find the
 * source and fill the effect, then dispatch or draw. SetParameters relies on FindSource, whose
 * answer of 2D or 3D also selects the technique for particles. The effect can be shared between
 * affectors, so its settings are good only for the pass that follows them.
 */
#include "fwd/particles/ParticleGPUFieldAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FlowFieldNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/VideoOpticalFlowNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUFieldAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUFieldAffectorNode", kParticleGPUFieldAffectorNodeParameters);

} // namespace

namespace {
BaseShader* g_fieldAffectorEffect = nullptr;
} // namespace

ParticleGPUFieldAffectorNode::ParticleGPUFieldAffectorNode() : m_effect(g_fieldAffectorEffect, kEffectName)
{
    // FindSource has a branch for each of these three kinds. A further kind accepted here needs a
    // branch there too, or its links never yield a texture.
    m_fieldNode.AddAcceptedType(FieldNode::kPrime);
    m_fieldNode.AddAcceptedType(FlowFieldNode::kPrime);
    m_fieldNode.AddAcceptedType(VideoOpticalFlowNode::kPrime);
    m_maskNode.AddAcceptedType(kRenderToTexturePrime);
    m_maskNode.AddAcceptedType(kImagePlanePrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUFieldAffectorNodeParameters);
}

ParticleGPUFieldAffectorNode::~ParticleGPUFieldAffectorNode() = default;

int32_t ParticleGPUFieldAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_fieldNode);
    out.PushBack(&m_maskNode);
    return 2 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// Tries the links in order and stops at the first that yields a texture. With a disabled link,
// then a field without velocity textures, then an optical-flow node with a flow texture, the third
// is returned as kTexture2D. On kNone all three outputs are null.
ParticleGPUFieldAffectorNode::SourceKind ParticleGPUFieldAffectorNode::FindSource(float sceneTime,
                                                                                  D3D11::Texture*& texture,
                                                                                  D3D11::VolumeTexture*& volume,
                                                                                  Scenegraph::BaseNode*& node)
{
    texture = nullptr;
    volume = nullptr;
    node = nullptr;
    for (uint32_t i = 0; i < m_fieldNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* link = m_fieldNode.GetNode(i);
        if (!link || !link->m_enabled || !link->IsInRangeAt(sceneTime)) continue;
        D3D11::RenderTarget* target = nullptr;
        if (link->IsKindOf(FieldNode::kPrime)) {
            auto* field = static_cast<FieldNode*>(link);
            target = field->m_velocityTarget2D;
            volume = field->m_velocityVolume;
        } else if (link->IsKindOf(FlowFieldNode::kPrime)) {
            auto* flow = static_cast<FlowFieldNode*>(link);
            target = flow->m_flowTarget2D;
            volume = flow->m_flowVolume;
        } else if (link->IsKindOf(VideoOpticalFlowNode::kPrime)) {
            // This branch leaves volume alone. It is still null here, because an earlier link that
            // set it would have ended the search.
            target = static_cast<VideoOpticalFlowNode*>(link)->GetFlowField();
        }
        texture = target ? target->GetTexture() : nullptr;
        // The 2D texture wins when a link has both, so a successful search sets exactly one of the
        // two outputs.
        if (texture) volume = nullptr;
        if (texture || volume) {
            node = link;
            return texture ? kTexture2D : kVolume;
        }
    }
    return kNone;
}

ParticleGPUFieldAffectorNode::SourceKind ParticleGPUFieldAffectorNode::SetParameters(RenderContext& context,
                                                                                     BaseShader& effect,
                                                                                     const Core::Matrix44& entryWorld)
{
    D3D11::Texture* texture = nullptr;
    D3D11::VolumeTexture* volume = nullptr;
    Scenegraph::BaseNode* node = nullptr;
    const SourceKind kind = FindSource(context.m_time, texture, volume, node);
    // Returns before the context or the effect is changed. Past this point node is not null.
    if (kind == kNone) return kNone;
    // For trails and 2D fields entryWorld refers to context.m_world itself. It must be read in
    // this expression, because the assignment replaces the matrix it refers to.
    context.m_world = Core::MatrixInverse(nullptr, entryWorld) * m_localMatrix * node->m_worldMatrix;
    context.UpdateWorldProducts();
    FeedParameters(&effect, *this, kParticleGPUFieldAffectorNodeParameters);
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    // Both texture slots are written, one of them with null, so that a source of the other kind
    // from an earlier pass does not stay set on the effect.
    effect.SetTexture("FIELDVELOCITY2DTEXTURE", texture);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("FIELDVELOCITY3DTEXTURE")) p->SetVolumeTexture(volume);
    effect.SetInt("EDGEBEHAVIOUR", m_edgeBehaviour);
    effect.SetInt("APPLYMODE", m_applyMode);
    BindMaskTexture(&effect, m_maskNode);
    return kind;
}

void ParticleGPUFieldAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    const SavedTime saved(*context);
    const SourceKind kind = SetParameters(*context, *effect, buffers->m_systemTransform);
    if (kind == kNone) return;
    // kNone has already returned, so a kind other than 2D is a volume here. If the shader lacks
    // the chosen technique, nothing is dispatched.
    D3D11::ShaderTechnique* technique =
        effect->GetTechnique(kind == kTexture2D ? "GenerateAffectorVelocities2D" : "GenerateAffectorVelocities3D");
    if (technique && effect->SetTechnique(technique)) DispatchAffector(buffers, context, effect);
}

void ParticleGPUFieldAffectorNode::ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                                                 D3D11::StructuredBuffer* trails)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    // There is no buffer set to give a system transform here, so the context's current world
    // serves as the entry matrix.
    SetParameters(*context, *effect, context->m_world);
    DispatchTrails(context, effect, trailPositions, trails);
}

void ParticleGPUFieldAffectorNode::ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    // As for trails, the entry matrix is the world that the caller left in the context.
    SetParameters(*context, *effect, context->m_world);
    DrawField2D(context, effect, velocity);
}

} // namespace Tessarine::Fwd
