/*
 * Runs the compute passes that write particle offsets into the system's displacement buffer. Each
 * Displace checks its inputs, takes its effect, sets the variables particular to its kind, and
 * hands over to the base's DispatchDisplacement. That method selects the technique, binds the
 * output and the shared particle inputs, dispatches, and clears the writable slots. Effects are
 * shared among nodes of one kind, so a node's values have to be set again on each call before the
 * dispatch.
 */
#include "fwd/particles/ParticleGPUDisplacementNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUMappingDisplacementNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUMappingDisplacementNode", kParticleGPUMappingDisplacementNodeParameters);

} // namespace

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUImageDisplacementNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUImageDisplacementNode", kParticleGPUImageDisplacementNodeParameters);

} // namespace

namespace {

using ObjectCompute::Bind;
using ObjectCompute::BindUInt;

// One effect serves the image nodes that have no override; variables set by one node stay on it
// until the next node sets them.
BaseShader* g_imageDisplacementEffect = nullptr;
BaseShader* g_mappingDisplacementEffect = nullptr;

// The member is the node's own reference, taken on first use and returned as it is afterwards. If
// nothing could be created the member stays null, so the next call tries again. Detach hands the
// new effect over as a raw pointer, leaving its reference to the shared global rather than to a
// temporary.
BaseShader* TakeDisplacementEffect(BaseShader*& member, BaseShader*& global, const char* file)
{
    if (!member) member = TakeShared(global, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    return member;
}

// Puts null views into compute slots 0 to 7. Without this the displacement buffer would stay bound
// for writing, and D3D11 would refuse to bind it as an input for whoever reads the offsets next.
void UnbindDisplacementViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

// ---- the base

ParticleGPUDisplacementNode::ParticleGPUDisplacementNode()
{
    m_affectedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
}

ParticleGPUDisplacementNode::~ParticleGPUDisplacementNode() = default;

// Uses the affector nodes' mask rule, so displacement and affectors select emitters in the same
// way.
uint64_t ParticleGPUDisplacementNode::GetEmitterMask() const
{
    return ParticleGPUAffectorNode::EmitterMaskOf(m_affectedEmitters, m_ownerEmitter);
}

// Only buffers and effect are required; a null context merely leaves the time step unset.
void ParticleGPUDisplacementNode::BindCommonDisplacementInputs(ParticleGPUBufferSet* buffers, RenderContext* context,
                                                               BaseShader* effect)
{
    if (!buffers || !effect) return;
    const uint64_t mask = GetEmitterMask();
    // The 64-bit mask is sent as two 32-bit words. Emitter 35 alone is bit 35, giving a low word
    // of 0 and a high word of 8. The unnumbered variable carries the low word, so an effect that
    // reads only that one sees emitters 0 to 31.
    BindUInt(effect, "AFFECTOREMITTERMASK", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK0", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK1", uint32_t(mask >> 32));
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "POSITIONLIFEPREVBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    if (context) effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers->m_materialBuffer.Get());
}

// Callers set their own variables first, because the dispatch happens in here. A missing buffer or
// technique returns before anything is bound, so the offsets are left as they were.
void ParticleGPUDisplacementNode::DispatchDisplacement(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                       BaseShader* effect)
{
    if (!context || !buffers || !effect || !buffers->m_displacement) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorColours");
    if (!technique || !effect->SetTechnique(technique)) return;
    uint32_t groups = 0, rows = 0;
    ParticleGPUAffectorNode::GetDispatchSize(buffers->m_particleCount, groups, rows);
    Bind(effect, "RWDISPLACEMENTBUFFER", buffers->m_displacement);
    BindCommonDisplacementInputs(buffers, context, effect);
    // The row length is set here because it belongs to this dispatch. With it an effect can
    // flatten a two-dimensional group position: for rows of 10 groups, group (3, 2) is number 2 *
    // 10 + 3 = 23.
    BindUInt(effect, "DISPATCHGROUPCOUNT", groups);
    // With no groups the dispatch is skipped, but the views bound above are still cleared below.
    if (groups > 0) effect->DispatchAllPasses(*context, groups, rows, 1);
    UnbindDisplacementViews();
}

// ---- image displacement

ParticleGPUImageDisplacementNode::ParticleGPUImageDisplacementNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUImageDisplacementNodeParameters);
}

ParticleGPUImageDisplacementNode::~ParticleGPUImageDisplacementNode()
{
    ReleaseShared(m_shader, g_imageDisplacementEffect);
}

int32_t ParticleGPUImageDisplacementNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_imageNode);
    out.PushBack(&m_affectedEmitters);
    // The 2 counts the inputs pushed just above and must change with them.
    return 2 + Scenegraph::Node::GetNodeInputs(out);
}

BaseShader* ParticleGPUImageDisplacementNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeDisplacementEffect(m_shader, g_imageDisplacementEffect, "ParticleImageDisplacementShader.fx");
}

void ParticleGPUImageDisplacementNode::Displace(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    Core::Matrix44 mapping;
    // Starts as identity so that the matrix is defined even if the image input leaves it
    // untouched.
    mapping.SetIdentity();
    D3D11::Texture* texture = m_imageNode.GetTextureAndTransform(context, &mapping);
    // Tested before GetEffect, so a node without an image does not cause the effect to be created.
    if (!texture) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("IMAGETRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, mapping));
    effect->SetTexture("IMAGETEXTURE", texture);
    // The modes reach the effect as plain integers, kBlend as 3 for example, so renumbering the
    // enumerators changes what the effect receives.
    effect->SetInt("COLOURBLENDMODE", m_colourBlendMode);
    effect->SetInt("DISPLACECOLOURMODE", m_displaceColourMode);
    // Feeds the blend amount by its table entry. Direction Randomness names no effect variable in
    // the table, which is why it is set by hand below.
    FeedParameters(effect, *this, kParticleGPUImageDisplacementNodeParameters);
    // Not a variable of the class's effect; a replacement effect may read it.
    effect->SetFloat("DIRECTIONRANDOMNESS", m_directionRandomness.GetValue());
    DispatchDisplacement(context, buffers, effect);
}

// ---- mapping displacement

ParticleGPUMappingDisplacementNode::ParticleGPUMappingDisplacementNode()
{
    Scenegraph::DeclareParameters(*this, kParticleGPUMappingDisplacementNodeParameters);
}

ParticleGPUMappingDisplacementNode::~ParticleGPUMappingDisplacementNode()
{
    ReleaseShared(m_shader, g_mappingDisplacementEffect);
}

BaseShader* ParticleGPUMappingDisplacementNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeDisplacementEffect(m_shader, g_mappingDisplacementEffect, "ParticleMappingDisplacementShader.fx");
}

// The early returns all come before the context's world is replaced. A return added after that
// point would have to restore it first.
void ParticleGPUMappingDisplacementNode::Displace(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    if (!context || !buffers) return;
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // Offsets are in the system's space: the sphere is placed there.
    const Core::Matrix44 saved = context->m_world;
    // Dividing out the system's transform leaves the node's placement relative to the system. With
    // translations only, a node at x = 12 under a system at x = 10 puts the sphere at x = 2.
    context->m_world = m_worldMatrix * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();
    effect->SetInt("MAPPINGSHAPE", m_mappingShape);
    FeedParameters(effect, *this, kParticleGPUMappingDisplacementNodeParameters);
    // The two scales are separate envelopes with no effect variable in the table, so they are
    // packed into one two-component variable here.
    const float scale[2] = {m_mappingScaleX.GetValue(), m_mappingScaleY.GetValue()};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MAPPINGSCALE")) p->SetFloat2(scale);
    DispatchDisplacement(context, buffers, effect);
    context->m_world = saved;
    // The products are rebuilt after the restore as well; otherwise later passes would pair the
    // old world with this node's products.
    context->UpdateWorldProducts();
}

} // namespace Tessarine::Fwd
