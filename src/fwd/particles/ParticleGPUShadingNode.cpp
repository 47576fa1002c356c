/*
 * Recolours particles in compute shaders on behalf of derived nodes: it works out which emitters
 * are affected, binds the particle buffers to an effect, runs the kernel and clears the writable
 * views afterwards. DispatchShading is the ready-made path, ending in DispatchOver with one item
 * per particle slot. A node with kernels of its own calls SelectTechnique, binds its inputs, then
 * calls DispatchGroups. The other helpers supply what such kernels use: an effect shared between
 * instances, a colour table, volumes borrowed from the render-target cache, and a scope that puts
 * the context's transform and clock back.
 */
#include "fwd/particles/ParticleGPUShadingNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

using ObjectCompute::Bind;
using ObjectCompute::BindUInt;

// Clears compute slots 0 to 7 after a dispatch. Direct3D 11 does not let a resource be read while
// it is still bound for writing, so a buffer left here would reach the next shader that samples it
// as null.
void UnbindShadingViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

ParticleGPUShadingNode::ParticleGPUShadingNode()
{
    m_affectedEmitters.AddAcceptedType(ParticleGPUKind::kEmitter);
}

ParticleGPUShadingNode::~ParticleGPUShadingNode() = default;

int32_t ParticleGPUShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedEmitters);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

void ParticleGPUShadingNode::ShadeTrails(RenderContext*, ParticleGPUTrailRenderNode*) {}

uint32_t ParticleGPUShadingNode::GetEmitterMask() const
{
    // Emitter n sets bit n mod 32: fold the high word of the 64-bit mask.
    const uint64_t wide = ParticleGPUAffectorNode::EmitterMaskOf(m_affectedEmitters, m_ownerEmitter);
    // A wide mask with only bit 35 set folds to bit 3, so the shader cannot tell those two
    // emitters apart and shades the particles of both.
    return uint32_t(wide) | uint32_t(wide >> 32);
}

void ParticleGPUShadingNode::BindCommonParticleInputs(ParticleGPUBufferSet* buffers, RenderContext* context,
                                                      BaseShader* effect)
{
    if (!buffers || !effect) return;
    BindUInt(effect, "AFFECTOREMITTERMASK", GetEmitterMask());
    Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    Bind(effect, "POSITIONLIFEPREVBUFFER", buffers->m_previousPositionLife);
    Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    Bind(effect, "COLOURBUFFER", buffers->m_colour);
    Bind(effect, "MOTIONBUFFER", buffers->m_motion);
    Bind(effect, "PROPERTYBUFFER", buffers->m_property);
    Bind(effect, "DISPLACEMENTBUFFER", buffers->m_displacement);
    Bind(effect, "PARTICLENORMALBUFFER", buffers->m_particleNormal);
    // The context is optional here; without one the effect keeps whatever step it held before.
    if (context) effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    BindUInt(effect, "NUMPARTICLES", buffers->m_particleCount);
    if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
        p->SetStructuredBuffer(buffers->m_materialBuffer.Get());
}

void ParticleGPUShadingNode::DispatchShading(RenderContext* context, ParticleGPUBufferSet* buffers,
                                             BaseShader* effect)
{
    if (!context || !buffers || !effect || !buffers->m_shadedColour) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorColours");
    // The technique is selected before anything is bound, so an effect without this kernel leaves
    // with no view to clean up.
    if (!technique || !effect->SetTechnique(technique)) return;
    Bind(effect, "RWSHADEDCOLOURBUFFER", buffers->m_shadedColour);
    BindCommonParticleInputs(buffers, context, effect);
    DispatchOver(context, effect, buffers->m_particleCount);
}

Core::Matrix44 ParticleGPUShadingNode::ReferenceFrame(const Scenegraph::NodeInput& input) const
{
    // Only the first link counts; further links are ignored, and an empty first link falls back to
    // this node's own matrix.
    Scenegraph::BaseNode* linked = input.GetNumLinks() > 0 ? input.GetNode(0) : nullptr;
    return linked ? linked->m_worldMatrix : m_worldMatrix;
}

void ParticleGPUShadingNode::DispatchOver(RenderContext* context, BaseShader* effect, uint32_t count)
{
    if (!context || !effect) return;
    const ParticleDispatchSize size = FoldParticleDispatch(count);
    BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
    // An empty count skips the dispatch but still reaches the unbind below, because the caller has
    // already bound its writable views.
    if (size.x > 0) effect->DispatchAllPasses(*context, size.x, size.y, 1);
    UnbindShadingViews();
}

// Fills member on the first call that finds a device and returns the same pointer from then on.
// Without a device member stays null, so a later call tries again. Pair it with
// ReleaseShadingEffect on the same two pointers.
BaseShader* ParticleGPUShadingNode::TakeShadingEffect(BaseShader*& member, BaseShader*& global, const char* file)
{
    if (!member && D3D11::RenderDevice::GetInstance())
        member = TakeShared(global, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
    return member;
}

void ParticleGPUShadingNode::ReleaseShadingEffect(BaseShader*& member, BaseShader*& global)
{
    ReleaseShared(member, global);
}

// The first successful call fixes the texture's width; later calls only overwrite its contents, so
// count must not grow beyond that first value.
bool ParticleGPUShadingNode::WriteColourTable(Core::Ref<D3D11::Texture>& texture, const float* entries,
                                              uint32_t count)
{
    if (!D3D11::RenderDevice::GetInstance() || count == 0) return false;
    if (!texture) {
        Core::Ref<D3D11::Texture> made(new D3D11::Texture());
        // Each entry is four floats, 16 bytes, so a table of 256 entries is one row of 4096 bytes.
        // The texture is handed to the caller only once creation succeeds, so a failure leaves the
        // reference empty and the next call starts over.
        if (!made->Create(count, 1, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, true, entries, count * 16,
                          Platform::Gpu::Format(0), false, Platform::Gpu::Format(0)))
            return false;
        texture = made;
        return true;
    }
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!texture->Lock(0, &data, &pitch)) return false;
    // The table has a single row, so the pitch returned by Lock plays no part in the copy.
    std::memcpy(data, entries, size_t(count) * 16);
    texture->Unlock(0);
    return true;
}

D3D11::VolumeTexture* ParticleGPUShadingNode::BorrowShadingVolume(uint32_t size, uint32_t format, uint32_t mipLevels)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || size == 0) return nullptr;
    const auto f = Platform::Gpu::Format(format);
    return cache->GetVolumeTexture(size, size, size, f, f, mipLevels, true);
}

// The pointer is emptied even when the device or cache is already gone, so a second call does
// nothing.
void ParticleGPUShadingNode::ReturnShadingVolume(D3D11::VolumeTexture*& volume)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (volume && cache) cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    volume = nullptr;
}

void ParticleGPUShadingNode::BindShadingVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    // The prefix of the semantic picks the kind of binding, so a writable volume must have a
    // semantic starting with RW; any other name binds it for reading.
    if (std::strncmp(semantic, "RW", 2) == 0)
        p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
    else
        p->SetVolumeTexture(volume);
}

bool ParticleGPUShadingNode::SelectTechnique(BaseShader* effect, const char* technique)
{
    D3D11::ShaderTechnique* t = effect ? effect->GetTechnique(technique) : nullptr;
    return t && effect->SetTechnique(t);
}

// Needs a technique chosen beforehand, for example with SelectTechnique. If any dimension is zero
// nothing runs, yet the views are still cleared.
void ParticleGPUShadingNode::DispatchGroups(RenderContext* context, BaseShader* effect, uint32_t x, uint32_t y,
                                            uint32_t z)
{
    if (!context || !effect) return;
    if (x > 0 && y > 0 && z > 0) effect->DispatchAllPasses(*context, x, y, z);
    UnbindShadingViews();
}

ParticleGPUShadingNode::SavedContextTransform::SavedContextTransform(RenderContext& context)
    : m_context(context), m_world(context.m_world), m_time(context.m_time), m_deltaTime(context.m_deltaTime)
{
}

// The world matrix goes back before the update, since the derived matrices are computed from it.
// The context is held by reference and must outlive this object.
ParticleGPUShadingNode::SavedContextTransform::~SavedContextTransform()
{
    m_context.m_world = m_world;
    m_context.m_time = m_time;
    m_context.m_deltaTime = m_deltaTime;
    m_context.UpdateWorldMatrices();
}

} // namespace Tessarine::Fwd
