/*
 * Shared machinery for GPU particle affectors: default answers for the stage hooks, binding of the
 * system's buffers, and the compute dispatches and draws that derived affectors start with their
 * own effects. For particles, DispatchAffector computes the thread group grid, binds the buffers
 * together with the emitter mask, dispatches, and then clears the compute outputs. Trails and 2D
 * fields have separate paths that bind only their own targets. The fallback mask texture is shared
 * between affectors, taken on first need and given back in the destructor.
 */
#include "fwd/ParticleGPUAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/ObjectComputePass.h"
#include "fwd/ParticleGPUBufferSet.h"
#include "fwd/ParticleGPUEmitterNode.h"
#include "fwd/ProcessShared.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderToTextureNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/editor/EditorObjectRenderer.h"

namespace Tessarine::Fwd {

namespace {

D3D11::Texture* g_whiteTexture = nullptr;

// 1 x 1, B8G8R8A8_UNORM, opaque white: the mask that passes everything.
D3D11::Texture* MakeWhiteTexture()
{
    const uint32_t white = 0xFFFFFFFFu;
    auto* texture = new D3D11::Texture();
    if (!texture->Create(1, 1, 1, Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, &white, 4, Platform::Gpu::Format(0),
                         false, Platform::Gpu::Format(0))) {
        // A failed Create still leaves the object to its creator, so it is released here and the
        // caller gets null.
        texture->Release();
        return nullptr;
    }
    return texture;
}

void BindUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    ObjectCompute::BindUInt(effect, semantic, value);
}

// Clears the first eight compute output slots after a dispatch. Direct3D 11 does not let a
// resource be read through a shader view while it is still bound for writing, so a later pass
// reading these buffers would otherwise see nothing.
void UnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

// Copies world matrix, time and time step on construction; the destructor puts them back, so a
// scope can change the three freely and leave by any return. It keeps a reference, so the context
// must outlive it.
ParticleGPUAffectorNode::SavedTime::SavedTime(RenderContext& context)
    : m_context(context), m_world(context.m_world), m_time(context.m_time), m_deltaTime(context.m_deltaTime)
{
}

ParticleGPUAffectorNode::SavedTime::~SavedTime()
{
    m_context.m_world = m_world;
    m_context.m_time = m_time;
    m_context.m_deltaTime = m_deltaTime;
    // The products derived from the world matrix still belong to the temporary one and have to be
    // rebuilt after it is restored.
    m_context.UpdateWorldProducts();
}

ParticleGPUAffectorNode::ParticleGPUAffectorNode()
{
    m_proceduralFalloff.AddAcceptedType(kProceduralRootPrime);
    m_affectedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
}

ParticleGPUAffectorNode::~ParticleGPUAffectorNode()
{
    ReleaseShared(m_defaultMaskTexture, g_whiteTexture);
}

int32_t ParticleGPUAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedEmitters);
    out.PushBack(&m_proceduralFalloff);
    // The two own inputs go in before those of the base, and the result counts both groups, so the
    // 2 must change along with the pushes above.
    return 2 + Scenegraph::Node::GetNodeInputs(out);
}

// The hooks with empty bodies let a derived affector override just the ones for the stages and
// hosts it serves.
void ParticleGPUAffectorNode::ApplyAffectorPostPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyCollision(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::ApplyToEmittedParticles(RenderContext*, ParticleGPUBufferSet*) {}

int32_t ParticleGPUAffectorNode::GetAffectorOrder()
{
    return kDefaultOrder;
}

bool ParticleGPUAffectorNode::RunsInStage(int32_t stage)
{
    // By default an affector runs before integration only; one that works in another stage has to
    // override this as well as that stage's hook.
    return stage == 1;
}

bool ParticleGPUAffectorNode::NeedsPostPass()
{
    return false;
}

void ParticleGPUAffectorNode::BeginAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

void ParticleGPUAffectorNode::EndAffectorPass(RenderContext*, ParticleGPUBufferSet*) {}

bool ParticleGPUAffectorNode::IsAffectorActive(RenderContext*)
{
    return true;
}

void ParticleGPUAffectorNode::ApplyToTrails(RenderContext*, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*) {}

void ParticleGPUAffectorNode::ApplyToField2D(RenderContext*, D3D11::RenderTarget*) {}

void ParticleGPUAffectorNode::ApplyToField3D(RenderContext*, D3D11::VolumeTexture*) {}

// Builds one bit per emitter from its material index. Linked emitters with indices 1 and 3 and an
// owner with index 2 give binary 1110, or 14. Indices from 64 up add no bit, and a mask that ends
// up empty turns into all ones, which selects every emitter.
uint64_t ParticleGPUAffectorNode::GetEmitterMask() const
{
    uint64_t mask = 0;
    auto add = [&mask](const ParticleGPUEmitterNode* emitter) {
        const uint32_t index = emitter->GetMaterialIndex();
        if (index < 64) mask |= uint64_t(1) << index;
    };
    for (uint32_t i = 0; i < m_affectedEmitters.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_affectedEmitters.GetNode(i);
        // A linked emitter counts only with its lowest flag bit set; the owner below is added
        // without that test.
        if (node && node->IsKindOf(ParticleGPUKind::kEmitter) && (node->m_flags & 1u))
            add(static_cast<ParticleGPUEmitterNode*>(node));
    }
    if (m_ownerEmitter) add(m_ownerEmitter);
    return mask ? mask : ~uint64_t(0);
}

// Spreads the groups over rows when one row would exceed the limit. Each step halves the row
// width, rounding up, and doubles the rows, so the grid never covers less than needed. With a
// limit of 2, 5 groups become 3 x 2 and then 2 x 4, which is 8 groups for 5. A capacity of zero
// gives zero groups in one row.
void ParticleGPUAffectorNode::GetDispatchSize(uint32_t capacity, uint32_t& groups, uint32_t& rows)
{
    groups = capacity / kGroupSize + (capacity % kGroupSize ? 1 : 0);
    rows = 1;
    while (groups > kMaxGroupsPerRow) {
        groups = groups / 2 + (groups % 2);
        rows *= 2;
    }
}

void ParticleGPUAffectorNode::BindParticleBuffers(ParticleGPUBufferSet* buffers, BaseShader* effect)
{
    if (!buffers || !effect) return;
    const uint64_t mask = GetEmitterMask();
    // The low half goes out under two semantics, for effects that know a single mask and for those
    // that know a pair. Material index 40 is bit 8 of the high half.
    BindUInt(effect, "AFFECTOREMITTERMASK", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK0", uint32_t(mask));
    BindUInt(effect, "AFFECTOREMITTERMASK1", uint32_t(mask >> 32));
    using ObjectCompute::Bind;
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "PREVIOUSPOSITIONLIFEBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    Bind(effect, "MOTIONBUFFER", buffers->m_motion);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    Bind(effect, "EMISSIONPOSITIONBUFFER", buffers->m_emissionPosition);
    // Without valid weights the buffer is unbound and the flag after it is 0, so the two agree.
    Bind(effect, "WEIGHTBUFFER", m_falloffWeightsValid ? buffers->m_weight : nullptr);
    BindUInt(effect, "AFFECTORWEIGHTSVALID", m_falloffWeightsValid && buffers->m_weight ? 1u : 0u);
    Bind(effect, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
    // The affector's own scale applies to the step time here, so it can run faster or slower than
    // the system.
    effect->SetFloat("TIMEDELTA", buffers->m_stepDelta * m_timeDeltaScale);
    BindUInt(effect, "MAXNUMPARTICLES", buffers->m_particleCount);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers->m_materialBuffer.Get());
    // Several of the buffers above are bound a second time under their RW semantics, for effects
    // that change particles in place.
    Bind(effect, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "RWVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "RWPROPERTYBUFFER", buffers->m_property);
    Bind(effect, "RWCOLOURBUFFER", buffers->m_colour);
    Bind(effect, "RWRESPAWNLISTBUFFER", buffers->m_respawnList);
    Bind(effect, "RWWEIGHTBUFFER", buffers->m_weight);
    Bind(effect, "RWPARTICLENORMALBUFFER", buffers->m_particleNormal);
}

void ParticleGPUAffectorNode::DispatchAffector(ParticleGPUBufferSet* buffers, RenderContext* context,
                                               BaseShader* effect)
{
    if (!buffers || !context || !effect) return;
    uint32_t groups = 0, rows = 0;
    GetDispatchSize(buffers->m_particleCount, groups, rows);
    // Procedural falloff weights come from a procedural distance-field tree;
    // this build has no generator for one, so a link leaves them invalid
    // and the affector acts without falloff.
    m_falloffWeightsValid = false;
    // Binding reads m_falloffWeightsValid, so the flag has to be settled before this call.
    BindParticleBuffers(buffers, effect);
    // This is the width of one row, not the total; the total is this value times the row count.
    BindUInt(effect, "DISPATCHGROUPCOUNT", groups);
    if (groups > 0) effect->DispatchAllPasses(*context, groups, rows, 1);
    UnbindComputeViews();
}

// Chooses the mask texture and the matrix that takes positions into its clip space. Just the first
// link is looked at; a missing link, another kind of node or a node without a texture ends in the
// white texture, whose single texel makes the matrix irrelevant.
void ParticleGPUAffectorNode::BindMaskTexture(BaseShader* effect, Scenegraph::NodeInput& mask)
{
    if (!effect) return;
    Core::Matrix44 transform;
    transform.SetIdentity();
    D3D11::Texture* texture = nullptr;
    Scenegraph::BaseNode* node = mask.GetNumLinks() > 0 ? mask.GetNode(0) : nullptr;
    if (node && node->IsKindOf(kRenderToTexturePrime)) {
        auto* target = static_cast<RenderToTextureNode*>(node);
        texture = target->GetOutputTexture();
        Core::Matrix44 flip;
        flip.SetIdentity();
        // Clip space y points up while texture rows run down, so y is negated after the
        // projection.
        flip.m[1][1] = -1.0f;
        transform = target->m_outputViewProjection * flip;
    } else if (node && (node->IsKindOf(kImagePlanePrime) || node->IsKindOf(kImage2DPrime))) {
        // An image plane (or a 2D image) covers its unit square: positions
        // are taken into the plane's space, where the square spans clip
        // space's -1..1.
        auto* plane = static_cast<ImagePlaneNode*>(node);
        texture = plane->GetTexture();
        Core::Matrix44 aspect;
        plane->GetAspectScaleMatrix(aspect, texture);
        // The plane's placement is its aspect scale followed by its world matrix; the inverse
        // undoes both. With an aspect scale of 2 in x and an identity world, x = 2 lands on 1, the
        // edge of the square.
        transform = Core::MatrixInverse(nullptr, aspect * plane->m_worldMatrix);
    }
    if (!texture) {
        // Made on first use and only once a device exists; until then the mask is bound as null.
        if (!m_defaultMaskTexture && D3D11::RenderDevice::GetInstance())
            m_defaultMaskTexture = TakeShared(g_whiteTexture, MakeWhiteTexture);
        texture = m_defaultMaskTexture;
    }
    effect->SetTexture("MASKTEXTURE", texture);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("MASKTEXTURETRANSFORM")) p->SetMatrix(transform);
}

void ParticleGPUAffectorNode::BindModulator(Scenegraph::NodeInput&, RenderContext*, BaseShader* effect, const char*,
                                           const char*, const char* enabledName)
{
    // The modulator is switched off in the shader whatever is linked, so the other arguments go
    // unused.
    BindUInt(effect, enabledName, 0u);
}

void ParticleGPUAffectorNode::DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer)
{
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    // The renderer is created at the first gizmo drawn and kept for later ones, so an affector
    // that never shows its gizmo costs nothing.
    if (!m_editorRenderer) m_editorRenderer.Reset(new EditorObjectRenderer());
    const float colour[4] = {0.8f, 0.8f, 1.0f, 0.7f};
    Scenegraph::DrawFalloffGizmo(m_editorRenderer.Get(), context, colour, m_worldMatrix, inner, outer);
}

void ParticleGPUAffectorNode::DispatchTrails(RenderContext* context, BaseShader* effect,
                                             D3D11::StructuredBuffer* trailPositions, D3D11::StructuredBuffer* trails)
{
    if (!context || !effect || !trailPositions) return;
    // The trail buffer is optional; without it the position buffer gives the element count.
    const uint32_t count = trails ? trails->GetElementCount() : trailPositions->GetElementCount();
    BindUInt(effect, "MAXNUMPARTICLES", count);
    ObjectCompute::Bind(effect, "RWTRAILBUFFER", trails);
    ObjectCompute::Bind(effect, "RWTRAILPOSITIONBUFFER", trailPositions);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateTrailAffectorVelocities");
    if (!technique || !effect->SetTechnique(technique) || count == 0) return;
    // Rounded up, so a partly filled last group still runs: one element beyond a full group adds a
    // second group.
    const uint32_t groups = count / kGroupSize + (count % kGroupSize ? 1 : 0);
    effect->DispatchAllPasses(*context, groups, 1, 1);
    UnbindComputeViews();
}

void ParticleGPUAffectorNode::DrawField2D(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* velocity)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The technique is looked up before the target is pushed, so this early return leaves the
    // device's target stack untouched.
    if (!context || !effect || !velocity || !device || !effect->GetTechnique("GenerateField2DVelocities")) return;
    if (!device->PushRenderTargets(&velocity, 1, nullptr, false)) return;
    BaseShader::BindStandardSemantics(*context, effect->GetStandardParameters());
    effect->DrawFullScreen("GenerateField2DVelocities");
    device->PopRenderTargets();
}

} // namespace Tessarine::Fwd
