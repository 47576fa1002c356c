/*
 * Turns Direct3D 11 style calls into OpenGL calls for one immediate context. Setters store
 * referenced objects and dirty bits; PrepareDraw and PrepareCompute later compare them with the
 * GlStateCache and send what differs, so code here that changes GL state directly must also mark
 * the cached value unknown and set its dirty bit. View clears wait in a list until something
 * touches their resource. Between BeginWorkerPasses and EndWorkerPasses, dispatches and GPU buffer
 * work are recorded as closures for a second GL context, and Settle waits for that context before
 * an object it uses is touched here.
 */
#include "platform/gpu/Context.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/InputLayout.h"
#include "platform/gpu/MapStatistics.h"
#include "platform/gpu/Query.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/StateObjects.h"
#include "platform/gpu/View.h"
#include "platform/gpu/gl/DriverWorkarounds.h"
#include "platform/gpu/gl/BoundState.h"
#include "platform/gpu/gl/ComputeWorker.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlEnums.h"
#include "platform/gpu/gl/GlFormat.h"
#include "platform/gpu/gl/GlFunctions.h"
#include "platform/gpu/gl/GlStateCache.h"
#include "platform/gpu/gl/ProgramWorker.h"
#include "platform/gpu/gl/TextureTransfer.h"
#include "platform/os/DebugCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace Tessarine::Platform::Gpu {

namespace {

// Raised in MapStaging alone, after a staging map has succeeded. Maps of dynamic buffers, of
// buffers with a shadow and of dynamic textures do not count. It is a plain integer without a
// lock, raised on the main thread.
uint64_t g_mapCallCount = 0;

// A null state object stands for the default state. This function and the two after it return a
// default-constructed description, so the code that applies state reads one struct whether or not
// a state object is bound.
const BlendDesc& DefaultBlend()
{
    static const BlendDesc desc;
    return desc;
}
const DepthStencilDesc& DefaultDepth()
{
    static const DepthStencilDesc desc;
    return desc;
}
const RasterizerDesc& DefaultRaster()
{
    static const RasterizerDesc desc;
    return desc;
}

// A view of all layers, or one whose target has no layers, is attached whole at its first level. A
// view that names a single layer of a layered texture must go through the layer call, or the
// framebuffer would become a layered one and ignore the choice of layer.
void AttachView(GLuint framebuffer, GLenum attachment, const View& view)
{
    if (!IsLayeredTarget(view.m_glTarget) || view.m_allLayers)
        gl.NamedFramebufferTexture(framebuffer, attachment, view.m_glTexture, GLint(view.m_firstLevel));
    else
        gl.NamedFramebufferTextureLayer(framebuffer, attachment, view.m_glTexture, GLint(view.m_firstLevel),
                                        GLint(view.m_firstLayer));
}

// The attachment point follows the texture's storage format, not the view's format. Storage with
// stencil bits must be attached at the combined point, otherwise stencil tests and stencil clears
// on the framebuffer would find no stencil buffer.
GLenum DepthAttachment(const View& view)
{
    auto* t = static_cast<const Texture*>(view.m_resource);
    return GlAccess::StorageFormat(*t) == GL_DEPTH24_STENCIL8 || GlAccess::StorageFormat(*t) == GL_DEPTH32F_STENCIL8
               ? GL_DEPTH_STENCIL_ATTACHMENT
               : GL_DEPTH_ATTACHMENT;
}

// Marks the end of the GPU commands issued so far that write a staging resource; MapStaging waits
// for it before the CPU reads. The older fence can go without being waited for, since the new one
// lies later in the same command stream and covers the same work.
void SetFence(Resource* resource)
{
    if (GlAccess::Fence(*resource)) gl.DeleteSync(static_cast<GLsync>(GlAccess::Fence(*resource)));
    GlAccess::Fence(*resource) = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Buffers and textures keep their usage in different members, so the type decides the cast. The
// pointer is read at once and must not be null; Map and Unmap check that before they call.
bool IsStaging(const Resource* r)
{
    if (r->GetType() == RESOURCE_DIMENSION_BUFFER) return static_cast<const Buffer*>(r)->m_desc.Usage == USAGE_STAGING;
    return static_cast<const Texture*>(r)->m_usage == USAGE_STAGING;
}

} // namespace

// A key is the list of view serials, one per colour slot with depth last. Comparing the raw bytes
// works because the array is the whole identity of a framebuffer; two keys with the same views in
// other slots are different framebuffers.
bool Context::FramebufferKey::operator==(const FramebufferKey& o) const
{
    return std::memcmp(serial, o.serial, sizeof(serial)) == 0;
}

// Hashes the same array that operator== compares, so equal keys give equal hashes. Anything added
// to the key later must enter both functions, or lookups in m_framebuffers would miss or mix up
// entries.
size_t Context::FramebufferKeyHash::operator()(const FramebufferKey& k) const
{
    uint64_t h = 1469598103934665603ull;
    for (uint64_t s : k.serial) h = (h ^ s) * 1099511628211ull;
    return size_t(h);
}

// The pipeline stays bound for the life of the context; draws only exchange its stages. The empty
// vertex array serves draws without an input layout, and the read and write framebuffers are
// scratch objects whose attachments are replaced for blits and resolves. InvalidateGlState comes
// last so that the first draw applies the complete state.
Context::Context(Device* device) : DeviceChild(device), m_glState(std::make_unique<GlStateCache>())
{
    gl.CreateProgramPipelines(1, &m_pipeline);
    gl.BindProgramPipeline(m_pipeline);
    gl.CreateVertexArrays(1, &m_emptyVao);
    gl.CreateFramebuffers(1, &m_readFramebuffer);
    gl.CreateFramebuffers(1, &m_writeFramebuffer);
    gl.Enable(GL_MULTISAMPLE);
    InvalidateGlState();
}

Context::~Context()
{
    // Waiting clears are dropped rather than issued. The list keeps views without a reference to
    // them, so it must be empty before ClearState releases what may be the last reference to one
    // of them.
    m_pendingClears.clear();
    // Passes in flight finish before the names they use go.
    if (m_recording) EndWorkerPasses();
    WaitForWorkerPasses();
    // The worker is destroyed only after its passes have been waited for, and before ClearState
    // and the deletions below, since the recorded commands name GL objects that are about to be
    // released.
    m_worker.reset();
    ClearState();
    for (auto& entry : m_framebuffers) gl.DeleteFramebuffers(1, &entry.second);
    gl.DeleteFramebuffers(1, &m_readFramebuffer);
    gl.DeleteFramebuffers(1, &m_writeFramebuffer);
    gl.DeleteVertexArrays(1, &m_emptyVao);
    gl.DeleteProgramPipelines(1, &m_pipeline);
    if (m_firstIndexProgram) gl.DeleteProgram(m_firstIndexProgram);
    if (m_adjustedArguments) gl.DeleteBuffers(1, &m_adjustedArguments);
    if (m_device && m_device->m_context == this) m_device->m_context = nullptr;
}

// For use when GL state may have been changed behind the cache. With every dirty bit set and the
// cache emptied, the next draw sends its state again in full; the scissor test is put into a known
// state at once because clears and blits rely on it being off.
void Context::InvalidateGlState()
{
    m_dirty = DIRTY_ALL;
    m_glState->Invalidate();
    m_glState->SetScissorTest(false);
}

uint32_t Context::DrawFramebuffer() const
{
    return m_glState->DrawFramebuffer();
}

// ------------------------------------------------------------------ binding calls

uint64_t Context::NextBindingSerial()
{
    // Starts at 1, so 0 is free to mean that no serial was given. Relaxed order is enough: callers
    // need the numbers to be distinct and take no other memory ordering from them.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Setting the shader that is already bound returns early, before the device is told and before the
// bindings count as changed. The compute stage sets no dirty bit, since PrepareCompute selects its
// program at each dispatch and draws do not depend on it.
void Context::SetStageShader(ShaderStage stage, Shader* shader)
{
    TESS_CHECK_MAIN_THREAD();
    if (m_stages[stage].shader == shader) return;
    if (shader) m_device->ShaderBound(*shader);
    BindingsChanged();
    AssignRef(m_stages[stage].shader, shader);
    if (stage != STAGE_COMPUTE) m_dirty |= DIRTY_PROGRAMS;
}

// The stage types of the API are the same Shader objects under other names, so the cast changes
// only the type. A null pointer stays null and unbinds the stage.
void Context::VSSetShader(VertexShader* s) { SetStageShader(STAGE_VERTEX, reinterpret_cast<Shader*>(s)); }
void Context::HSSetShader(HullShader* s) { SetStageShader(STAGE_HULL, reinterpret_cast<Shader*>(s)); }
void Context::DSSetShader(DomainShader* s) { SetStageShader(STAGE_DOMAIN, reinterpret_cast<Shader*>(s)); }
void Context::GSSetShader(GeometryShader* s) { SetStageShader(STAGE_GEOMETRY, reinterpret_cast<Shader*>(s)); }
void Context::PSSetShader(PixelShader* s) { SetStageShader(STAGE_PIXEL, reinterpret_cast<Shader*>(s)); }
void Context::CSSetShader(ComputeShader* s) { SetStageShader(STAGE_COMPUTE, reinterpret_cast<Shader*>(s)); }

// Tells whether a resource is bound for writing: as a colour target, as a writable depth target,
// or in either unordered access table. A read-only depth view does not count, because such a depth
// buffer may be sampled while it is still tested against.
bool Context::IsBoundAsOutput(Resource* resource) const
{
    for (uint32_t i = 0; i < m_rtvCount; ++i)
        if (m_rtv[i] && m_rtv[i]->m_resource == resource) return true;
    if (m_dsv && m_dsv->m_resource == resource && !(m_dsv->m_dsvFlags & DSV_READ_ONLY_DEPTH)) return true;
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
        if (m_graphicsUav[i] && m_graphicsUav[i]->m_resource == resource) return true;
        if (m_computeUav[i] && m_computeUav[i]->m_resource == resource) return true;
    }
    return false;
}

void Context::UnbindInputsAliasing(Resource* resource)
{
    // A resource bound for writing leaves every input slot, as in Direct3D.
    for (StageBindings& stage : m_stages)
        for (uint32_t i = 0; i < stage.srvEnd; ++i)
            if (stage.srv[i] && stage.srv[i]->m_resource == resource) {
                // The slot is emptied but also marked in srvLostToOutput. The mark lets
                // ApplyStageResources report a shader that reads this slot, and it is cleared when
                // something is set to the slot again.
                BindingsChanged();
                SafeRelease(stage.srv[i]);
                stage.srvLostToOutput.set(i);
            }
}

// Binds read views for a stage, with the write side taking priority: a view whose resource is
// currently an output is not bound, its slot is only marked as lost. A null array empties the
// range. With srvEnd 5, start 3 and count 10 the count is cut to 2, as slots from 5 on are already
// empty.
void Context::SetShaderResources(ShaderStage stage, uint32_t start, uint32_t count, ShaderResourceView* const* views)
{
    TESS_CHECK_MAIN_THREAD();
    if (start >= kShaderResourceSlots) return;
    count = std::min(count, kShaderResourceSlots - start);
    StageBindings& s = m_stages[stage];
    // Past srvEnd no slot holds a view or a lost-read mark: emptying one
    // there changes nothing, and srvEnd grows only with the views bound.
    if (!views) count = start < s.srvEnd ? std::min(count, s.srvEnd - start) : 0;
    uint32_t end = s.srvEnd;
    for (uint32_t i = 0; i < count; ++i) {
        ShaderResourceView* view = views ? views[i] : nullptr;
        if (!view && start + i >= s.srvEnd) continue;
        // A view still in its slot is no output's: binding it for writing
        // would have emptied the slot.
        if (view && s.srv[start + i] == view) continue;
        // This is the reverse of UnbindInputsAliasing. There a new output removes existing inputs;
        // here an existing output refuses a new input. Together they keep a resource from being
        // readable and writable through the bindings at once.
        const bool lost = view && IsBoundAsOutput(view->m_resource);
        ShaderResourceView* kept = lost ? nullptr : view;
        if (s.srv[start + i] != kept || s.srvLostToOutput[start + i] != lost) BindingsChanged();
        s.srvLostToOutput.set(start + i, lost);
        AssignRef(s.srv[start + i], kept);
        // The end also moves past a view that was refused, because its slot now carries a lost
        // mark and must stay inside the range that later loops visit. It does not shrink when
        // slots are emptied; ClearState sets it back to 0.
        if (view) end = std::max(end, start + i + 1);
    }
    s.srvEnd = end;
}

// Each view handed out carries a new reference that the caller must release. Slots beyond the
// table are answered with null instead of being read.
void Context::GetShaderResources(ShaderStage stage, uint32_t start, uint32_t count, ShaderResourceView** views)
{
    for (uint32_t i = 0; i < count; ++i) {
        ShaderResourceView* view = start + i < kShaderResourceSlots ? m_stages[stage].srv[start + i] : nullptr;
        if (view) view->AddRef();
        views[i] = view;
    }
}

void Context::SetSamplers(ShaderStage stage, uint32_t start, uint32_t count, SamplerState* const* samplers)
{
    TESS_CHECK_MAIN_THREAD();
    if (start >= kSamplerSlots) return;
    count = std::min(count, kSamplerSlots - start);
    for (uint32_t i = 0; i < count; ++i) {
        SamplerState* sampler = samplers ? samplers[i] : nullptr;
        if (m_stages[stage].sampler[start + i] == sampler) continue;
        BindingsChanged();
        AssignRef(m_stages[stage].sampler[start + i], sampler);
    }
}

// Setting the same buffer again is no change even if its contents are new. Changed contents are
// found at the next draw or dispatch by comparing the buffer's m_version with the version last
// uploaded.
void Context::SetConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count, Buffer* const* buffers)
{
    TESS_CHECK_MAIN_THREAD();
    if (start >= kConstantBufferSlots) return;
    count = std::min(count, kConstantBufferSlots - start);
    for (uint32_t i = 0; i < count; ++i) {
        Buffer* buffer = buffers ? buffers[i] : nullptr;
        if (m_stages[stage].constantBuffer[start + i] == buffer) continue;
        BindingsChanged();
        AssignRef(m_stages[stage].constantBuffer[start + i], buffer);
    }
}

// Shared by the graphics and the compute table. A view that is bound leaves the read slots of all
// stages first, and then its hidden counter may be set. A null views array empties the range, and
// slots outside the table are cut off.
void Context::SetUavSlots(UnorderedAccessView** table, uint32_t start, uint32_t count,
                          UnorderedAccessView* const* views, const uint32_t* initialCounts)
{
    TESS_CHECK_MAIN_THREAD();
    if (start >= kUnorderedAccessSlots) return;
    count = std::min(count, kUnorderedAccessSlots - start);
    for (uint32_t i = 0; i < count; ++i) {
        UnorderedAccessView* view = views ? views[i] : nullptr;
        if (table[start + i] != view) BindingsChanged();
        AssignRef(table[start + i], view);
        if (!view) continue;
        UnbindInputsAliasing(view->m_resource);
        // An initial count of 0xFFFFFFFF keeps the counter as it is, as in Direct3D. Another value
        // overwrites the four bytes of the counter buffer, even when the view was already in this
        // slot.
        if (view->m_counterBuffer && initialCounts && initialCounts[i] != 0xFFFFFFFFu) {
            // While passes are being recorded, the counter write joins the command list so that it
            // falls between the dispatches recorded before and after it. Written at once, it would
            // take effect ahead of dispatches recorded earlier. The value is copied into the
            // closure because the caller's array may be gone by then.
            if (m_recording) {
                HoldViewForWorker(view);
                m_recording->buffers.push_back(view->m_counterBuffer);
                m_recording->commands.push_back([counter = view->m_counterBuffer, value = initialCounts[i]](
                                                        GlStateCache&) {
                    gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
                    gl.NamedBufferSubData(counter, 0, 4, &value);
                });
                continue;
            }
            Settle(view->m_resource);
            FlushBarrier();
            gl.NamedBufferSubData(view->m_counterBuffer, 0, 4, &initialCounts[i]);
        }
    }
}

void Context::CSSetUnorderedAccessViews(uint32_t start, uint32_t count, UnorderedAccessView* const* views,
                                        const uint32_t* initialCounts)
{
    SetUavSlots(m_computeUav, start, count, views, initialCounts);
}

// Replaces all colour slots and the depth view together: slots at or past count are released, so
// no target from an earlier call survives. Inputs that share a resource with the new outputs are
// unbound afterwards. The depth bit is set too, because whether depth writes are allowed depends
// on the bound depth view.
void Context::OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil)
{
    TESS_CHECK_MAIN_THREAD();
    BindingsChanged();
    count = std::min(count, kRenderTargetSlots);
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i) AssignRef(m_rtv[i], i < count && views ? views[i] : nullptr);
    AssignRef(m_dsv, depthStencil);
    m_rtvCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (m_rtv[i]) UnbindInputsAliasing(m_rtv[i]->m_resource);
    if (m_dsv && !(m_dsv->m_dsvFlags & DSV_READ_ONLY_DEPTH)) UnbindInputsAliasing(m_dsv->m_resource);
    m_dirty |= DIRTY_TARGETS | DIRTY_DEPTH;
}

void Context::OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, RenderTargetView* const* views,
                                                        DepthStencilView* depthStencil, uint32_t uavStart,
                                                        uint32_t uavCount, UnorderedAccessView* const* uavs,
                                                        const uint32_t* initialCounts)
{
    TESS_CHECK_MAIN_THREAD();
    OMSetRenderTargets(count, views, depthStencil); // a change of the bindings
    // Graphics unordered access slots outside the given range are emptied, since this call sets
    // the whole output state. With start 2 and count 1, only slot 2 can still hold a view
    // afterwards.
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i)
        if (i < uavStart || i >= uavStart + uavCount) SafeRelease(m_graphicsUav[i]);
    SetUavSlots(m_graphicsUav, uavStart, uavCount, uavs, initialCounts);
}

// The views are returned with an added reference that the caller releases. Both output pointers
// are optional, and entries past the last slot are set to null.
void Context::OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depthStencil)
{
    for (uint32_t i = 0; views && i < count; ++i) {
        views[i] = i < kRenderTargetSlots ? m_rtv[i] : nullptr;
        if (views[i]) views[i]->AddRef();
    }
    if (depthStencil) {
        *depthStencil = m_dsv;
        if (m_dsv) m_dsv->AddRef();
    }
}

// A null blend factor means ones. Factor and sample mask are applied together with the blend
// state, but the cache recognises that state by its object pointer alone.
void Context::OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask)
{
    TESS_CHECK_MAIN_THREAD();
    if (m_blend != state) BindingsChanged();
    AssignRef(m_blend, state);
    static const float kOnes[4] = {1, 1, 1, 1};
    const float* factor = blendFactor ? blendFactor : kOnes;
    if (std::memcmp(factor, m_blendFactor, sizeof(m_blendFactor)) != 0 || sampleMask != m_sampleMask) {
        BindingsChanged();
        std::memcpy(m_blendFactor, factor, sizeof(m_blendFactor));
        m_sampleMask = sampleMask;
        // Without this, a new factor or sample mask under the same blend object would look already
        // applied in ApplyRasterState and never reach GL.
        m_glState->appliedBlend = GlStateCache::kUnknown;
    }
    m_dirty |= DIRTY_BLEND;
}

void Context::OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef)
{
    TESS_CHECK_MAIN_THREAD();
    if (m_depthStencil != state || m_stencilRef != stencilRef) BindingsChanged();
    AssignRef(m_depthStencil, state);
    m_stencilRef = stencilRef;
    m_dirty |= DIRTY_DEPTH;
}

void Context::RSSetState(RasterizerState* state)
{
    TESS_CHECK_MAIN_THREAD();
    if (m_rasterizer != state) BindingsChanged();
    AssignRef(m_rasterizer, state);
    m_dirty |= DIRTY_RASTER;
}

// The count is cut to the number of slots, and the array must hold that many entries. The values
// are only stored; PrepareDraw sends viewports and scissor rectangles together, which is why both
// setters share one dirty bit.
void Context::RSSetViewports(uint32_t count, const Viewport* viewports)
{
    TESS_CHECK_MAIN_THREAD();
    m_viewportCount = std::min(count, kViewportSlots);
    for (uint32_t i = 0; i < m_viewportCount; ++i) m_viewports[i] = viewports[i];
    m_dirty |= DIRTY_VIEWPORTS;
}

// The count goes in as the room in the array and comes out as the number bound. If the caller has
// room for 1 and 2 are bound, one viewport is copied and the count becomes 2. A null array asks
// for the count alone.
void Context::RSGetViewports(uint32_t* count, Viewport* viewports) const
{
    if (!count) return;
    if (viewports)
        for (uint32_t i = 0; i < std::min(*count, m_viewportCount); ++i) viewports[i] = m_viewports[i];
    *count = m_viewportCount;
}

void Context::RSSetScissorRects(uint32_t count, const Rect* rects)
{
    TESS_CHECK_MAIN_THREAD();
    m_scissorCount = std::min(count, kViewportSlots);
    for (uint32_t i = 0; i < m_scissorCount; ++i) m_scissors[i] = rects[i];
    m_dirty |= DIRTY_VIEWPORTS;
}

void Context::RSGetScissorRects(uint32_t* count, Rect* rects) const
{
    if (!count) return;
    if (rects)
        for (uint32_t i = 0; i < std::min(*count, m_scissorCount); ++i) rects[i] = m_scissors[i];
    *count = m_scissorCount;
}

void Context::IASetInputLayout(InputLayout* layout)
{
    TESS_CHECK_MAIN_THREAD();
    AssignRef(m_inputLayout, layout);
    m_dirty |= DIRTY_INPUT;
}

// Null arrays are accepted: no buffers empties the slots, and no strides or offsets sets them to
// 0. Nothing is sent to GL here, because the slots a draw needs depend on the input layout bound
// by then.
void Context::IASetVertexBuffers(uint32_t start, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                                 const uint32_t* offsets)
{
    TESS_CHECK_MAIN_THREAD();
    if (start >= kVertexBufferSlots) return;
    count = std::min(count, kVertexBufferSlots - start);
    for (uint32_t i = 0; i < count; ++i) {
        AssignRef(m_vertexBuffers[start + i], buffers ? buffers[i] : nullptr);
        m_strides[start + i] = strides ? strides[i] : 0;
        m_offsets[start + i] = offsets ? offsets[i] : 0;
    }
    m_dirty |= DIRTY_INPUT;
}

// Takes a buffer or a layout out of the input assembler wherever it is bound and marks the input
// state dirty, so that the next draw does not fetch through it. Either argument may be null, and
// one buffer may occupy several vertex slots as well as the index slot.
void Context::UnbindInput(const Buffer* buffer, const InputLayout* layout)
{
    // Only the main thread binds, so an object released elsewhere is not bound.
    if (!IsMainThread()) return;
    if (buffer) {
        for (Buffer*& b : m_vertexBuffers)
            if (b == buffer) SafeRelease(b), m_dirty |= DIRTY_INPUT;
        if (m_indexBuffer == buffer) SafeRelease(m_indexBuffer), m_dirty |= DIRTY_INPUT;
    }
    if (layout && m_inputLayout == layout) SafeRelease(m_inputLayout), m_dirty |= DIRTY_INPUT;
}

// R32_UINT selects 32-bit indices and every other format is taken as 16-bit. The byte offset is
// not given to GL here: direct draws add it to the index pointer, and indirect draws have it
// worked into their arguments.
void Context::IASetIndexBuffer(Buffer* buffer, Format format, uint32_t offset)
{
    TESS_CHECK_MAIN_THREAD();
    AssignRef(m_indexBuffer, buffer);
    m_indexFormat = format == FORMAT_R32_UINT ? FORMAT_R32_UINT : FORMAT_R16_UINT;
    m_indexOffset = offset;
    m_dirty |= DIRTY_INPUT;
}

// No dirty bit is needed, since each draw passes the topology to GL itself. The culling choice and
// the patch check in PrepareDraw also read it afresh.
void Context::IASetPrimitiveTopology(PrimitiveTopology topology)
{
    m_topology = topology;
}

// ------------------------------------------------------------------ applying state

void Context::FlushBarrier()
{
    // Shader writes to storage are not ordered against later GL commands by themselves.
    // AfterUnorderedWrites leaves a note in m_pendingBarrier and the next user pays for one
    // barrier here, so a run of calls with no writes between them issues no further ones.
    if (!m_pendingBarrier) return;
    gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
    m_pendingBarrier = false;
}

// Finds or builds the framebuffer for a set of views. The key uses serials instead of pointers,
// with 0 for an empty slot, and an entry lives until one of its views is destroyed. Later draws
// with the same outputs thus cost one lookup.
uint32_t Context::GetFramebuffer(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil)
{
    FramebufferKey key;
    for (uint32_t i = 0; i < count; ++i) key.serial[i] = views[i] ? views[i]->GetSerial() : 0;
    key.serial[kRenderTargetSlots] = depthStencil ? depthStencil->GetSerial() : 0;
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end()) return found->second;

    GLuint fbo = 0;
    gl.CreateFramebuffers(1, &fbo);
    GLenum drawBuffers[kRenderTargetSlots];
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
        bool bound = i < count && views[i];
        drawBuffers[i] = bound ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (bound) AttachView(fbo, GL_COLOR_ATTACHMENT0 + i, *views[i]);
    }
    gl.NamedFramebufferDrawBuffers(fbo, kRenderTargetSlots, drawBuffers);
    // Records which draw buffers are enabled at creation, one bit per slot: targets in slots 0 and
    // 2 give 5. ApplyDrawBuffers compares against this mask and OutputFramebufferFor reads it, so
    // it must be kept in step with each NamedFramebufferDrawBuffers call on this framebuffer.
    uint32_t boundMask = 0;
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i)
        if (drawBuffers[i] != GL_NONE) boundMask |= 1u << i;
    m_drawBufferMasks[fbo] = boundMask;
    if (depthStencil) AttachView(fbo, DepthAttachment(*depthStencil), *depthStencil);
    // Without attachments (unordered-access-only drawing) the size comes from here.
    gl.NamedFramebufferParameteri(fbo, GL_FRAMEBUFFER_DEFAULT_WIDTH, 16384);
    gl.NamedFramebufferParameteri(fbo, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 16384);
    // An incomplete framebuffer is logged but still stored and returned. The message thus appears
    // when the combination is first built and not at each draw that uses it.
    GLenum status = gl.CheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        GpuLog(2, "render targets and depth stencil cannot be bound together (framebuffer status 0x%x)", status);
    m_framebuffers.emplace(key, fbo);
    return fbo;
}

// Called when a view goes away; it removes what refers to the view without owning it. Clears still
// waiting come first, because they need the view and perhaps one of the framebuffers that are
// deleted below.
void Context::OnViewDestroyed(View* view)
{
    for (const PendingClear& clear : m_pendingClears)
        if (clear.view == view) {
            IssuePendingClears(view->m_resource);
            break;
        }
    // One view can take part in many framebuffers, so the whole table is searched for its serial.
    // The cache and the mask table must forget the GL name before it is deleted, as GL may give
    // the same name to the next framebuffer.
    uint64_t serial = view->GetSerial();
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        bool uses = false;
        for (uint64_t s : it->first.serial) uses |= s == serial;
        if (uses) {
            m_glState->ForgetDrawFramebuffer(it->second);
            m_drawBufferMasks.erase(it->second);
            if (m_drawFramebuffer == it->second) m_drawFramebuffer = 0;
            gl.DeleteFramebuffers(1, &it->second);
            it = m_framebuffers.erase(it);
        } else {
            ++it;
        }
    }
}

// GL reuses the names of deleted objects. If the cache kept the old name, a new object with that
// name would seem to be bound already and its bind call would be skipped. The assertion guards the
// cast, which needs both enumerations to number their kinds alike.
void Context::OnGlObjectDeleted(GlObject kind, uint32_t name)
{
    static_assert(int(GlObject::Program) == int(GlStateCache::Object::Program));
    m_glState->Forget(GlStateCache::Object(kind), name);
}

void Context::ApplyOutputState()
{
    m_drawFramebuffer = GetFramebuffer(m_rtvCount, m_rtv, m_dsv);
    m_glState->BindDrawFramebuffer(m_drawFramebuffer);
}

// A pixel shader leaves the targets it has no output for untouched, as
// Direct3D's do; OpenGL would write undefined values into them. The draw
// buffers of the framebuffer name only the bound targets the program
// writes.
void Context::ApplyDrawBuffers()
{
    // No entry in the mask table means m_drawFramebuffer is not one built by GetFramebuffer, and
    // there is nothing to adjust.
    auto applied = m_drawBufferMasks.find(m_drawFramebuffer);
    if (applied == m_drawBufferMasks.end()) return;
    uint32_t bound = 0;
    for (uint32_t i = 0; i < m_rtvCount && i < kRenderTargetSlots; ++i)
        if (m_rtv[i]) bound |= 1u << i;
    const Shader* pixel = m_stages[STAGE_PIXEL].shader;
    // Example: targets in slots 0 and 2 give bound 5, a pixel shader writing outputs 0 and 1 gives
    // 3, and the result is 1, so only slot 0 stays enabled. Without a pixel shader the mask is 0
    // and the colour targets are left alone.
    const uint32_t wanted = bound & (pixel ? pixel->m_outputMask : 0u);
    if (applied->second == wanted) return;
    GLenum drawBuffers[kRenderTargetSlots];
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i)
        drawBuffers[i] = (wanted >> i) & 1u ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    gl.NamedFramebufferDrawBuffers(m_drawFramebuffer, kRenderTargetSlots, drawBuffers);
    applied->second = wanted;
}

// Sends blend, depth-stencil and rasterizer state, each only when its dirty bit is set and the
// cache shows another object applied. Clears and blits that alter one of these set the cached
// pointer to kUnknown, which makes the comparison fail and the group go out again in full. The
// cull mode is passed in because it can differ from the one in the rasterizer state.
void Context::ApplyRasterState(CullMode cull)
{
    if (m_dirty & DIRTY_BLEND && m_glState->appliedBlend != m_blend) {
        const BlendDesc& b = m_blend ? m_blend->m_desc : DefaultBlend();
        // Without independent blending, the settings of target 0 hold for all draw buffers, so the
        // calls without an index are used. These overwrite values set per index by an earlier
        // state, and the other branch in turn sets each slot explicitly.
        if (!b.IndependentBlendEnable) {
            const RenderTargetBlendDesc& r = b.RenderTarget[0];
            if (r.BlendEnable) gl.Enable(GL_BLEND);
            else gl.Disable(GL_BLEND);
            gl.BlendFuncSeparate(GlBlend(r.SrcBlend), GlBlend(r.DestBlend), GlBlend(r.SrcBlendAlpha),
                                 GlBlend(r.DestBlendAlpha));
            gl.BlendEquationSeparate(GlBlendOp(r.BlendOp), GlBlendOp(r.BlendOpAlpha));
            uint8_t m = r.RenderTargetWriteMask;
            gl.ColorMask(m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
        } else {
            for (GLuint i = 0; i < kRenderTargetSlots; ++i) {
                const RenderTargetBlendDesc& r = b.RenderTarget[i];
                if (r.BlendEnable) gl.Enablei(GL_BLEND, i);
                else gl.Disablei(GL_BLEND, i);
                gl.BlendFuncSeparatei(i, GlBlend(r.SrcBlend), GlBlend(r.DestBlend), GlBlend(r.SrcBlendAlpha),
                                      GlBlend(r.DestBlendAlpha));
                gl.BlendEquationSeparatei(i, GlBlendOp(r.BlendOp), GlBlendOp(r.BlendOpAlpha));
                uint8_t m = r.RenderTargetWriteMask;
                gl.ColorMaski(i, m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
            }
        }
        if (b.AlphaToCoverageEnable) gl.Enable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        gl.BlendColor(m_blendFactor[0], m_blendFactor[1], m_blendFactor[2], m_blendFactor[3]);
        if (m_sampleMask != 0xFFFFFFFFu) {
            gl.Enable(GL_SAMPLE_MASK);
            gl.SampleMaski(0, m_sampleMask);
        } else {
            gl.Disable(GL_SAMPLE_MASK);
        }
        m_glState->appliedBlend = m_blend;
    }
    // A read-only depth view forbids depth writes whatever the depth state says. Because this
    // comes from the bound view, it is compared separately: changing only the view must still lead
    // to a new DepthMask call.
    bool readOnlyDepth = m_dsv && (m_dsv->m_dsvFlags & DSV_READ_ONLY_DEPTH);
    if (m_dirty & DIRTY_DEPTH &&
        (m_glState->appliedDepth != m_depthStencil || m_glState->appliedStencilRef != m_stencilRef ||
         readOnlyDepth != m_glState->readOnlyDepthApplied)) {
        const DepthStencilDesc& d = m_depthStencil ? m_depthStencil->m_desc : DefaultDepth();
        if (d.DepthEnable) gl.Enable(GL_DEPTH_TEST);
        else gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(d.DepthWriteMask == DEPTH_WRITE_MASK_ALL && !readOnlyDepth);
        gl.DepthFunc(GlCompare(d.DepthFunc));
        if (d.StencilEnable) {
            gl.Enable(GL_STENCIL_TEST);
            gl.StencilFuncSeparate(GL_FRONT, GlCompare(d.FrontFace.StencilFunc), GLint(m_stencilRef), d.StencilReadMask);
            gl.StencilFuncSeparate(GL_BACK, GlCompare(d.BackFace.StencilFunc), GLint(m_stencilRef), d.StencilReadMask);
            gl.StencilOpSeparate(GL_FRONT, GlStencilOp(d.FrontFace.StencilFailOp),
                                 GlStencilOp(d.FrontFace.StencilDepthFailOp), GlStencilOp(d.FrontFace.StencilPassOp));
            gl.StencilOpSeparate(GL_BACK, GlStencilOp(d.BackFace.StencilFailOp),
                                 GlStencilOp(d.BackFace.StencilDepthFailOp), GlStencilOp(d.BackFace.StencilPassOp));
            gl.StencilMask(d.StencilWriteMask);
        } else {
            gl.Disable(GL_STENCIL_TEST);
        }
        m_glState->appliedDepth = m_depthStencil;
        m_glState->appliedStencilRef = m_stencilRef;
        m_glState->readOnlyDepthApplied = readOnlyDepth;
    }
    // The cull mode is tested on its own, without the dirty bit. It can change between two draws
    // through topology, shaders, blend or depth state while the rasterizer object stays the same.
    if ((m_dirty & DIRTY_RASTER && m_glState->appliedRaster != m_rasterizer) || m_glState->appliedCull != cull) {
        const RasterizerDesc& r = m_rasterizer ? m_rasterizer->m_desc : DefaultRaster();
        if (cull == CULL_NONE) {
            gl.Disable(GL_CULL_FACE);
        } else {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(cull == CULL_FRONT ? GL_FRONT : GL_BACK);
        }
        m_glState->appliedCull = cull;
        if (cull != r.CullMode && !std::exchange(m_device->m_toldHiddenFaces, true))
            GpuLog(0, "draws of closed surfaces seen from outside leave out the faces behind them");
        // Winding as seen on screen (y down): Direct3D's clockwise is GL's CW here.
        gl.FrontFace(r.FrontCounterClockwise ? GL_CCW : GL_CW);
        gl.PolygonMode(GL_FRONT_AND_BACK, r.FillMode == FILL_WIREFRAME ? GL_LINE : GL_FILL);
        // A bias of either kind turns polygon offset on for filled and for wireframe polygons,
        // matching the fill mode chosen above. GL takes the slope factor first and the constant
        // second.
        if (r.DepthBias != 0 || r.SlopeScaledDepthBias != 0.0f) {
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            gl.Enable(GL_POLYGON_OFFSET_LINE);
            gl.PolygonOffset(r.SlopeScaledDepthBias, float(r.DepthBias));
        } else {
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            gl.Disable(GL_POLYGON_OFFSET_LINE);
        }
        if (r.DepthClipEnable) gl.Disable(GL_DEPTH_CLAMP);
        else gl.Enable(GL_DEPTH_CLAMP);
        // As in Direct3D, line antialiasing applies only while multisampling is off.
        if (r.AntialiasedLineEnable && !r.MultisampleEnable) gl.Enable(GL_LINE_SMOOTH);
        else gl.Disable(GL_LINE_SMOOTH);
        // The scissor test belongs to the rasterizer state. Clears, blits and resolves switch it
        // off through the cache and set appliedRaster to kUnknown, so that this line runs again
        // before the next draw.
        m_glState->SetScissorTest(r.ScissorEnable);
        m_glState->appliedRaster = m_rasterizer;
    }
}

// Normally returns the cull mode of the rasterizer state. When m_hiddenFaces names a side and the
// state culls nothing, that side may be left out, provided the picture cannot change: solid
// triangles, nearer-wins depth with writes, no stencil, no blending, no alpha to coverage, and no
// tessellation or geometry stage. One condition that does not hold returns CULL_NONE.
CullMode Context::DrawnCullMode() const
{
    const RasterizerDesc& r = m_rasterizer ? m_rasterizer->m_desc : DefaultRaster();
    if (r.CullMode != CULL_NONE || m_hiddenFaces == CULL_NONE) return r.CullMode;
    if (r.FillMode != FILL_SOLID ||
        (m_topology != PRIMITIVE_TOPOLOGY_TRIANGLELIST && m_topology != PRIMITIVE_TOPOLOGY_TRIANGLESTRIP))
        return CULL_NONE;
    // Only a depth test that the nearer face always wins hides the faces
    // behind; blending or a stencil would still count them.
    const DepthStencilDesc& d = m_depthStencil ? m_depthStencil->m_desc : DefaultDepth();
    const bool readOnlyDepth = m_dsv && (m_dsv->m_dsvFlags & DSV_READ_ONLY_DEPTH);
    if (!m_dsv || readOnlyDepth || !d.DepthEnable || d.DepthWriteMask != DEPTH_WRITE_MASK_ALL || d.StencilEnable ||
        (d.DepthFunc != COMPARISON_LESS && d.DepthFunc != COMPARISON_LESS_EQUAL))
        return CULL_NONE;
    const BlendDesc& b = m_blend ? m_blend->m_desc : DefaultBlend();
    if (b.AlphaToCoverageEnable) return CULL_NONE;
    for (uint32_t i = 0; i < (b.IndependentBlendEnable ? kRenderTargetSlots : 1); ++i)
        if (b.RenderTarget[i].BlendEnable) return CULL_NONE;
    if (m_stages[STAGE_HULL].shader || m_stages[STAGE_DOMAIN].shader || m_stages[STAGE_GEOMETRY].shader)
        return CULL_NONE;
    const Shader* vertex = m_stages[STAGE_VERTEX].shader;
    const Shader* pixel = m_stages[STAGE_PIXEL].shader;
    // A shader that cuts holes into a surface lets the far side show through, and a pixel shader
    // with unordered access has effects for pixels that are later covered. In both cases the
    // hidden faces still matter and must be drawn.
    if ((vertex && vertex->m_cutsSurfaces) || (pixel && (pixel->m_cutsSurfaces || pixel->m_usesUnorderedAccess)))
        return CULL_NONE;
    // The hidden faces are named by Direct3D's default winding.
    if (!r.FrontCounterClockwise) return m_hiddenFaces;
    // With counter-clockwise fronts the two sides swap names: hidden faces given as CULL_BACK are
    // culled as CULL_FRONT.
    return m_hiddenFaces == CULL_FRONT ? CULL_BACK : CULL_FRONT;
}

// Brings the vertex array of the current layout up to date. Buffer bindings live inside a vertex
// array in GL, so each layout remembers what was last attached to its own, by serial, offset and
// stride, and only differing slots are sent.
void Context::ApplyInputAssembler()
{
    GLuint vao = m_inputLayout ? m_inputLayout->m_vao : m_emptyVao;
    m_glState->BindVertexArray(vao);
    const uint64_t indexSerial = m_indexBuffer ? m_indexBuffer->GetSerial() : 0;
    if (!m_inputLayout) {
        // Draws that fetch their vertices from storage buffers may still be
        // indexed: the element buffer belongs to the vertex array.
        if (m_emptyVaoIndexBuffer != indexSerial) {
            gl.VertexArrayElementBuffer(vao, m_indexBuffer ? m_indexBuffer->m_buffer : 0);
            m_emptyVaoIndexBuffer = indexSerial;
        }
        return;
    }
    InputLayout& layout = *m_inputLayout;
    // Visits only the slots the layout reads, lowest first, because mask & (mask - 1) removes the
    // lowest set bit. A mask of 5 handles slot 0, becomes 4, handles slot 2 and ends.
    for (uint32_t mask = layout.m_slotMask; mask; mask &= mask - 1) {
        uint32_t slot = uint32_t(__builtin_ctz(mask));
        Buffer* b = m_vertexBuffers[slot];
        uint64_t serial = b ? b->GetSerial() : 0;
        if (layout.m_boundBuffer[slot] != serial || layout.m_boundOffset[slot] != m_offsets[slot] ||
            layout.m_boundStride[slot] != m_strides[slot]) {
            gl.VertexArrayVertexBuffer(vao, slot, b ? b->m_buffer : 0, m_offsets[slot], GLsizei(m_strides[slot]));
            layout.m_boundBuffer[slot] = serial;
            layout.m_boundOffset[slot] = m_offsets[slot];
            layout.m_boundStride[slot] = m_strides[slot];
        }
    }
    // The index buffer is compared by serial rather than GL name: a name can be reused after
    // deletion, and the new buffer would then wrongly count as attached. 0 stands for no index
    // buffer.
    if (layout.m_boundIndexBuffer != indexSerial) {
        gl.VertexArrayElementBuffer(vao, m_indexBuffer ? m_indexBuffer->m_buffer : 0);
        layout.m_boundIndexBuffer = indexSerial;
    }
}

// Checks a range against the device's limits for storage blocks. With an alignment of 256, a view
// at byte 512 passes and one at byte 300 leaves a remainder of 44 and is refused. GL would raise
// an error for such a bind and keep the previous buffer at that binding point.
bool Context::StorageBindable(uint32_t offset, uint32_t size) const
{
    if (size > m_device->m_maxStorageBufferSize) {
        GpuLog(2, "a storage buffer view of %u bytes exceeds the %llu bytes this platform binds; left unbound", size,
               static_cast<unsigned long long>(m_device->m_maxStorageBufferSize));
        return false;
    }
    if (offset % m_device->m_storageBufferAlignment != 0) {
        GpuLog(2, "a storage buffer view at byte %u is not aligned to the %u bytes this platform needs; left unbound",
               offset, m_device->m_storageBufferAlignment);
        return false;
    }
    return true;
}

// A range that cannot be bound is replaced by buffer 0, so that the shader does not go on using
// whatever an earlier draw left at the binding. An unbound view, with name 0, skips the check and
// its messages.
void Context::BindStorage(uint32_t binding, uint32_t buffer, uint32_t offset, uint32_t size)
{
    if (buffer && !StorageBindable(offset, size)) buffer = 0;
    m_glState->BindStorage(binding, buffer, offset, size);
}

// Returns a buffer texture that shows the view's bytes in the given format, or 0 when the view is
// no plain buffer view or lies outside the limits. The textures are kept in the view and made on
// first use.
uint32_t Context::TexelsOf(ShaderResourceView& view, uint32_t format)
{
    if (view.m_glTexture || !view.m_resource || view.m_resource->GetType() != RESOURCE_DIMENSION_BUFFER) return 0;
    const Buffer& b = *static_cast<Buffer*>(view.m_resource);
    const uint32_t buffer = b.m_buffer;
    // The limits of a storage block bind here too: a view past them reads
    // nothing either way.
    if (!buffer || view.m_size == 0 || view.m_size > m_device->m_maxStorageBufferSize ||
        view.m_offset % m_device->m_storageBufferAlignment != 0)
        return 0;
    // The texture of this format, else a free one, else the last one
    // (a fifth format a view is read in takes its place).
    View::TexelTexture* texels = &view.m_texels[View::kTexelFormats - 1];
    // Entries are filled from the front, so the first free one means that no later entry can hold
    // the format either. That is why one loop may look for a match and for room together.
    for (View::TexelTexture& t : view.m_texels)
        if (t.format == format || t.texture == 0) {
            texels = &t;
            break;
        }
    // The texture can be used as it is only while format, buffer name and storage generation
    // agree. Map with discard gives a buffer new storage under its old name, which the name alone
    // would not show; the generation does.
    if (texels->texture && texels->format == format && texels->buffer == buffer &&
        texels->generation == b.m_storageGeneration)
        return texels->texture;
    if (!texels->texture) gl.CreateTextures(GL_TEXTURE_BUFFER, 1, &texels->texture);
    gl.TextureBufferRange(texels->texture, format, buffer, view.m_offset, view.m_size);
    texels->format = format;
    texels->buffer = buffer;
    texels->generation = b.m_storageGeneration;
    return texels->texture;
}

// One binding of a recorded pass, resolved to GL names on the main thread.
struct WorkerBinding {
    ShaderBindingKind kind = ShaderBindingKind::Texture;
    // A name of 0 unbinds the unit. The sampler is used by textures, offset and size by storage
    // bindings, and key, level, layer and format by images, so which fields count depends on the
    // kind.
    uint32_t unit = 0, name = 0, offset = 0, size = 0, sampler = 0, key = 0, level = 0, layer = 0, format = 0;
    bool layered = false;
    int location = 0;
    std::vector<uint8_t> data; // constant buffers: the words the pass reads
};

// Walks the bindings of one shader and either binds them now (record is null) or writes them to
// the list as plain GL names for a recorded pass. Recording needs m_recording to be set. Buffer
// textures are still made here on the main thread in both cases, so the recorded list holds no
// reference back to this context's objects.
void Context::ApplyStageResources(Shader* shader, bool compute, std::vector<WorkerBinding>* record)
{
    StageBindings& stage = m_stages[shader->m_stage];
    UnorderedAccessView* const* uavs = compute ? m_computeUav : m_graphicsUav;
    // A recorded pass keeps what it reads and writes until the worker is
    // done; the immediate context waits for the worker before it uses it.
    auto use = [&](View* view) {
        if (!view) return;
        if (record) {
            HoldViewForWorker(view);
        } else {
            Settle(view->m_resource);
        }
    };
    auto keep = [&](WorkerBinding b, bool isBuffer) {
        // The names also go into the batch's own lists. WaitForWorkerPasses makes the state cache
        // forget them, so that the next use here binds them anew and sees what the worker wrote.
        if (b.name) (isBuffer ? m_recording->buffers : m_recording->textures).push_back(b.name);
        record->push_back(std::move(b));
    };
    for (Shader::Entry& e : shader->m_entries) {
        const bool reads = e.kind == ShaderBindingKind::Texture || e.kind == ShaderBindingKind::StorageBuffer ||
                           e.kind == ShaderBindingKind::TexelBuffer;
        // Reported once per shader entry, and only for a slot that is empty because an output took
        // its resource. A slot that was simply never filled gives no message.
        if (reads && !stage.srv[e.slot] && stage.srvLostToOutput[e.slot] && !e.lostReadReported) {
            e.lostReadReported = true;
            GpuLog(1, "%s shader resource slot %u reads nothing: its resource is bound for writing, which unbinds "
                      "it from every read slot",
                   kStageName[shader->m_stage], e.slot);
        }
        WorkerBinding b;
        b.kind = e.kind;
        b.unit = e.unit;
        switch (e.kind) {
        case ShaderBindingKind::Texture: {
            ShaderResourceView* srv = stage.srv[e.slot];
            SamplerState* sampler = e.samplerSlot < kSamplerSlots ? stage.sampler[e.samplerSlot] : nullptr;
            use(srv);
            b.name = srv ? srv->m_glTexture : 0;
            b.sampler = sampler ? sampler->m_sampler : 0;
            if (record) {
                if (sampler) HoldForWorker(sampler);
                keep(std::move(b), false);
            } else {
                m_glState->BindTextureUnit(e.unit, b.name, b.sampler);
            }
            break;
        }
        case ShaderBindingKind::StorageBuffer:
        case ShaderBindingKind::RWStorageBuffer: {
            View* view = e.kind == ShaderBindingKind::StorageBuffer ? static_cast<View*>(stage.srv[e.slot])
                                                                    : static_cast<View*>(uavs[e.slot]);
            use(view);
            // Only a plain buffer view has a name to bind here. For an empty slot, or a view that
            // is really a texture, the binding keeps name 0 and the unit is cleared.
            if (view && !view->m_glTexture && view->m_resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
                b.name = static_cast<Buffer*>(view->m_resource)->m_buffer;
                b.offset = view->m_offset;
                b.size = view->m_size;
            }
            if (record) {
                // The worker replays this through the cache's BindStorage directly, so the check
                // against the device limits has to happen now. The immediate branch gets the same
                // check inside Context::BindStorage.
                if (b.name && !StorageBindable(b.offset, b.size)) b.name = 0;
                keep(std::move(b), true);
            } else {
                BindStorage(e.unit, b.name, b.offset, b.size);
            }
            break;
        }
        case ShaderBindingKind::TexelBuffer: {
            ShaderResourceView* srv = stage.srv[e.slot];
            use(srv);
            b.name = srv ? TexelsOf(*srv, e.texelFormat) : 0;
            if (record) {
                // keep notes the name of the buffer texture. The buffer beneath it is noted here
                // as well, since that is the object whose contents pass between the contexts.
                if (b.name) m_recording->buffers.push_back(static_cast<Buffer*>(srv->m_resource)->m_buffer);
                keep(std::move(b), false);
            } else {
                m_glState->BindTextureUnit(e.unit, b.name, 0);
            }
            break;
        }
        case ShaderBindingKind::UavCounter: {
            UnorderedAccessView* uav = uavs[e.slot];
            use(uav);
            b.name = uav ? uav->m_counterBuffer : 0;
            // A counter is a single 32-bit word. Without one, name and size are both 0 and the
            // binding is cleared.
            b.size = b.name ? 4 : 0;
            if (record)
                keep(std::move(b), true);
            else
                BindStorage(e.unit, b.name, 0, b.size);
            break;
        }
        case ShaderBindingKind::Image: {
            UnorderedAccessView* uav = uavs[e.slot];
            use(uav);
            b.name = uav ? uav->m_glTexture : 0;
            if (b.name) {
                // Packs the view's parameters into one word that the cache can compare in one
                // step. Level 2 and layer 3 of a single-layer view give 2 | 3 << 8 = 770; a view
                // of all layers adds bit 20, and the image format is mixed in from bit 21 up.
                b.key = (uav->m_firstLevel | uav->m_firstLayer << 8 | uint32_t(uav->m_allLayers) << 20) ^
                        uav->m_imageFormat << 21;
                b.level = uav->m_firstLevel;
                b.layered = uav->m_allLayers && IsLayeredTarget(uav->m_glTarget);
                b.layer = uav->m_firstLayer;
                b.format = uav->m_imageFormat;
            }
            if (record)
                keep(std::move(b), false);
            else
                m_glState->BindImage(e.unit, b.name, b.key, b.level, b.layered, b.layer, b.format);
            break;
        }
        case ShaderBindingKind::ConstantBufferFlat: {
            Buffer* cb = stage.constantBuffer[e.slot];
            if (record) {
                // The worker sets the program's uniforms: the next upload
                // here must not take them for this context's.
                e.uploadedSerial = 0;
                if (cb) {
                    // The shader may declare more vectors than the buffer holds. With 64 bytes in
                    // the shadow and 10 vectors declared, 4 are taken, so nothing past the end of
                    // the shadow is read. The words are copied because the application may rewrite
                    // the buffer before the worker runs.
                    const size_t count = std::min<size_t>(e.vec4Count, cb->m_shadow.size() / 16);
                    b.location = e.location;
                    b.data.assign(cb->m_shadow.begin(), cb->m_shadow.begin() + ptrdiff_t(count * 16));
                    record->push_back(std::move(b));
                }
                break;
            }
            // Uniform values stay in the program object, so an upload is needed only when another
            // buffer is bound or its contents have moved on. The serial tells the first case and
            // m_version, raised by each write, the second.
            if (cb && (cb->GetSerial() != e.uploadedSerial || cb->m_version != e.uploadedVersion)) {
                GLsizei count = GLsizei(std::min<size_t>(e.vec4Count, cb->m_shadow.size() / 16));
                if (count > 0)
                    gl.ProgramUniform4fv(shader->m_program, e.location, count,
                                         reinterpret_cast<const float*>(cb->m_shadow.data()));
                e.uploadedSerial = cb->GetSerial();
                e.uploadedVersion = cb->m_version;
            }
            break;
        }
        case ShaderBindingKind::ConstantBufferBlock: {
            Buffer* cb = stage.constantBuffer[e.slot];
            if (record) {
                // The worker reads the words from a uniform buffer of its
                // own: the block's buffer stays this context's.
                if (cb) b.data = cb->m_shadow;
                record->push_back(std::move(b));
                break;
            }
            Settle(cb);
            // The uniform buffer is brought up to date with the CPU copy on use, not at Unmap.
            // Several writes between two draws thus lead to one upload, and the version comparison
            // lets other shaders that share the buffer skip it.
            if (cb && cb->m_blockVersion != cb->m_version) {
                gl.NamedBufferSubData(cb->m_buffer, 0, GLsizeiptr(cb->m_shadow.size()), cb->m_shadow.data());
                cb->m_blockVersion = cb->m_version;
            }
            gl.BindBufferBase(GL_UNIFORM_BUFFER, e.unit, cb ? cb->m_buffer : 0);
            break;
        }
        }
    }
}

// Some image views need the shader to declare the image with another qualifier. The key lists the
// qualifiers in binding order, each followed by a comma: the first image with q and the second
// with none give q,, as key. When no view names one, the key is left empty. Must run before
// m_program is read.
void Context::SelectImageVariant(Shader* shader, bool compute)
{
    UnorderedAccessView* const* uavs = compute ? m_computeUav : m_graphicsUav;
    std::string key;
    bool any = false;
    for (const ShaderBinding& b : shader->m_bindings) {
        if (b.kind != ShaderBindingKind::Image) continue;
        UnorderedAccessView* view = b.slot < kUnorderedAccessSlots ? uavs[b.slot] : nullptr;
        const char* q = view ? view->m_imageQualifier : nullptr;
        any |= q != nullptr;
        key += q ? q : "";
        key += ',';
    }
    m_device->SelectShaderVariant(*shader, any ? key : std::string());
}

// Describes the textures and images a shader reads or writes at this moment in a text form. It
// gives up with false, leaving the output string as it was, as soon as one of them cannot be
// described; buffers and constants are passed over.
bool Context::DescribeBindings(const Shader& shader, std::string& described)
{
    const StageBindings& stage = m_stages[shader.m_stage];
    UnorderedAccessView* const* uavs = shader.m_stage == STAGE_COMPUTE ? m_computeUav : m_graphicsUav;
    // Gives the GL name of the texture behind a view, which may differ from the view's own name.
    // Buffers and empty slots give 0.
    auto storageOf = [](const View* view) {
        return view && view->m_resource && view->m_resource->GetType() != RESOURCE_DIMENSION_BUFFER
                       ? GlAccess::TextureName(*static_cast<const Texture*>(view->m_resource))
                       : 0u;
    };
    std::vector<BoundBinding> bindings;
    for (const Shader::Entry& e : shader.m_entries) {
        BoundBinding b;
        b.unit = e.unit;
        b.name = shader.m_bindings[e.binding].name;
        bool ok = true;
        switch (e.kind) {
        case ShaderBindingKind::Texture: {
            ShaderResourceView* srv = stage.srv[e.slot];
            const SamplerState* sampler = e.samplerSlot < kSamplerSlots ? stage.sampler[e.samplerSlot] : nullptr;
            b.kind = BoundBinding::Sampled;
            ok = BoundState::DescribeSampled(srv ? srv->m_glTexture : 0, storageOf(srv),
                                             sampler ? sampler->m_sampler : 0, b);
            break;
        }
        case ShaderBindingKind::TexelBuffer: return false; // a buffer's texels (BoundState.cpp)
        case ShaderBindingKind::Image: {
            const UnorderedAccessView* uav = uavs[e.slot];
            b.kind = BoundBinding::Image;
            // An image that is written through a twin is described by the twin, since that is the
            // texture the shader really has bound.
            ok = uav && BoundState::DescribeImage(uav->m_twin ? GlAccess::TextureName(*uav->m_twin) : storageOf(uav), b);
            break;
        }
        default: continue;
        }
        if (!ok) return false;
        bindings.push_back(std::move(b));
    }
    described = BoundState::Encode(bindings);
    return true;
}

void Context::DescribeFirstDraw()
{
    // Pairs of a vertex and a pixel program alone, each of its text.
    const Shader *vs = m_stages[STAGE_VERTEX].shader, *ps = m_stages[STAGE_PIXEL].shader;
    if (!vs || !ps || m_stages[STAGE_HULL].shader || m_stages[STAGE_DOMAIN].shader ||
        m_stages[STAGE_GEOMETRY].shader || !vs->m_variantKey.empty() || !ps->m_variantKey.empty())
        return;
    // The two 32-bit program names form one key, vertex in the high half: programs 5 and 9 give 5
    // * 2^32 + 9. The pair is entered before it is described, so a pair that cannot be described
    // is not tried again at each draw.
    if (!m_drawnPrograms.insert(uint64_t(vs->m_program) << 32 | ps->m_program).second) return;
    std::string vertexBound, pixelBound;
    std::vector<uint32_t> state = BoundState::DescribeDraw(GlTopology(m_topology));
    if (!state.empty() && DescribeBindings(*vs, vertexBound) && DescribeBindings(*ps, pixelBound))
        m_device->FirstDraw(*vs, *ps, state, vertexBound, pixelBound);
}

// Brings GL into the state a draw needs. On false the draw must be dropped and FinishDraw not
// called; the rasterizer discard is switched on only at the very end, so the failing paths leave
// it off. On true the caller issues one draw and then calls FinishDraw.
bool Context::PrepareDraw()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_device->m_keepFreedHeapAtDraw) m_device->KeepFreedHeap();
    // A draw runs on this context at once, so the passes recorded before it must have run by then.
    // They are submitted and waited for, and recording goes on in a new batch.
    if (m_recording) FlushWorkerRecording();
    // Clears of resources this draw uses have to reach GL first. Clears of other resources keep
    // waiting and may still be replaced by a later clear.
    IssueClearsDrawnOn();
    // A batch handed over by EndWorkerPasses may still be running. Programs, vertex and index
    // buffers and targets are settled here; what the shaders read is settled one by one in
    // ApplyStageResources. After the first wait nothing is pending and the rest costs little.
    if (m_workerPending) {
        for (uint32_t s = 0; s < STAGE_COMPUTE; ++s) Settle(m_stages[s].shader);
        for (Buffer* b : m_vertexBuffers) Settle(b);
        Settle(m_indexBuffer, m_dsv ? m_dsv->m_resource : nullptr);
        for (uint32_t i = 0; i < m_rtvCount; ++i) Settle(m_rtv[i] ? m_rtv[i]->m_resource : nullptr);
    }
    if (!m_stages[STAGE_VERTEX].shader) {
        GpuLog(2, "draw without a vertex shader skipped");
        return false;
    }
    for (uint32_t s = 0; s < STAGE_COMPUTE; ++s)
        if (m_stages[s].shader && !m_stages[s].shader->m_program) {
            GpuLog(2, "draw with a %s shader that did not link skipped", kStageName[s]);
            return false;
        }
    // Patches go through both tessellation stages and nothing else does;
    // a draw that mixes them is dropped, as Direct3D drops it (OpenGL
    // would raise an error).
    const bool patches = m_topology >= PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST &&
                         m_topology <= PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST;
    const bool hull = m_stages[STAGE_HULL].shader != nullptr, domain = m_stages[STAGE_DOMAIN].shader != nullptr;
    if (patches ? !(hull && domain) : (hull || domain)) {
        GpuLog(2, patches ? "patch draw without hull and domain shaders skipped"
                          : "draw through hull and domain shaders without a patch topology skipped");
        return false;
    }
    FlushBarrier();
    // The patch topologies are numbered consecutively after 32, so the control point count is the
    // difference: a patch list of 3 control points has value 35 and gives 3.
    if (patches) gl.PatchParameteri(GL_PATCH_VERTICES, GLint(m_topology) - 32);
    // In OpenGL a current program takes precedence over the bound pipeline. The compute program
    // must therefore be let go before the stages set below can have an effect.
    m_glState->LeaveComputeProgram();
    for (uint32_t s = 0; s < STAGE_COMPUTE; ++s) {
        Shader* shader = m_stages[s].shader;
        // Choosing the variant comes first because the program name used in the next statement is
        // the one of the chosen variant.
        if (shader && shader->m_imageCount) SelectImageVariant(shader, false);
        m_glState->UseStageProgram(m_pipeline, ShaderStage(s), shader ? shader->m_program : 0);
    }
    // The framebuffer must be chosen before its draw buffers are adjusted. The adjustment itself
    // runs at each draw, as a new pixel shader can change the set of written targets without
    // touching DIRTY_TARGETS.
    if (m_dirty & DIRTY_TARGETS) ApplyOutputState();
    ApplyDrawBuffers();
    if (m_dirty & DIRTY_VIEWPORTS) {
        for (uint32_t i = 0; i < m_viewportCount; ++i) {
            const Viewport& v = m_viewports[i];
            gl.ViewportIndexedf(i, v.TopLeftX, v.TopLeftY - DriverWorkarounds::kFillRuleViewportOffset, v.Width,
                                v.Height);
            gl.DepthRangeIndexed(i, v.MinDepth, v.MaxDepth);
        }
        for (uint32_t i = 0; i < m_scissorCount; ++i) {
            const Rect& r = m_scissors[i];
            // An inverted rectangle becomes an empty one. With left 100 and right 40 the width is
            // 0 instead of -60, which GL would reject and so leave the old scissor in force.
            gl.ScissorIndexed(i, r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
        }
    }
    const CullMode cull = DrawnCullMode();
    // The cull mode is compared even with a clean state, since DrawnCullMode looks at the topology
    // and the shaders and neither sets one of these dirty bits.
    if (m_dirty & (DIRTY_BLEND | DIRTY_DEPTH | DIRTY_RASTER) || m_glState->appliedCull != cull) ApplyRasterState(cull);
    if (m_dirty & DIRTY_INPUT) ApplyInputAssembler();
    // Cleared only once the draw is certain to go ahead. The early returns above keep the bits, so
    // the next draw still applies what this one did not.
    m_dirty = 0;
    m_graphicsWritesUnordered = false;
    // Resources are bound at each draw without a dirty bit; the state cache filters repeated
    // binds, and buffer contents are compared by version. The flag gathered here tells FinishDraw
    // whether shader writes need a barrier afterwards.
    for (uint32_t s = 0; s < STAGE_COMPUTE; ++s)
        if (Shader* shader = m_stages[s].shader) {
            ApplyStageResources(shader, false);
            m_graphicsWritesUnordered |= shader->m_usesUnorderedAccess;
        }
    m_drawTrimmed = DrawsTrimmed();
    DescribeFirstDraw();
    // m_depthAtClear names a depth view known to hold nothing but its clear value. A rasterized
    // draw that may write depth ends that, even if in the end no pixel passes.
    if (m_depthAtClear && m_dsv && m_drawsRasterized) {
        const DepthStencilDesc depth = m_depthStencil ? m_depthStencil->m_desc : DepthStencilDesc();
        if (depth.DepthEnable && depth.DepthWriteMask != DEPTH_WRITE_MASK_ZERO) DepthWritten(m_dsv->m_resource);
    }
    // Only around the draw itself: clears, blits and copies meet none of it.
    if (!m_drawsRasterized) gl.Enable(GL_RASTERIZER_DISCARD);
    return true;
}

// Counterpart of PrepareDraw, to be called after the GL draw. The rasterizer discard must be off
// again because clears and blits are affected by it as well.
void Context::FinishDraw()
{
    if (!m_drawsRasterized) gl.Disable(GL_RASTERIZER_DISCARD);
    if (m_graphicsWritesUnordered) AfterUnorderedWrites(false);
}

// The barrier is only noted down, since the next command that needs the results issues it. Twin
// textures are the exception: their copy follows at once and flushes the barrier itself.
void Context::AfterUnorderedWrites(bool compute)
{
    m_pendingBarrier = true;
    CopyTwinsBack(compute ? m_computeUav : m_graphicsUav);
}

// Some views are written through a separate twin texture. After the writes, the twin's level 0
// with all its layers is copied into the mip level of the real texture that the view stands for;
// without this, later reads would see the old texels.
void Context::CopyTwinsBack(UnorderedAccessView* const* table)
{
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
        UnorderedAccessView* uav = table[i];
        if (!uav || !uav->m_twin) continue;
        // The shader's image writes must be visible to the copy. The first twin found issues the
        // barrier and for the others this call returns at once.
        FlushBarrier();
        auto* t = static_cast<Texture*>(uav->m_resource);
        Texture* twin = uav->m_twin;
        gl.CopyImageSubData(twin->m_texture, twin->m_target, 0, 0, 0, 0, t->m_texture, t->m_target,
                            GLint(uav->m_desc.MipSlice), 0, 0, 0, GLsizei(twin->m_width), GLsizei(twin->m_height),
                            GLsizei(twin->Layers()));
    }
}

// ------------------------------------------------------------------ draws

namespace {

// The vertices of one primitive of a topology.
uint32_t PrimitiveVertices(PrimitiveTopology topology)
{
    switch (topology) {
    case PRIMITIVE_TOPOLOGY_POINTLIST:
        return 1;
    case PRIMITIVE_TOPOLOGY_LINELIST:
    case PRIMITIVE_TOPOLOGY_LINESTRIP:
        return 2;
    case PRIMITIVE_TOPOLOGY_LINELIST_ADJ:
    case PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ:
        return 4;
    case PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ:
    case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ:
        return 6;
    default:
        // Patch lists hold as many vertices per primitive as they have control points, found as
        // the topology value minus 32. Everything not named above counts as triangles, which take
        // 3.
        if (topology >= PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST
            && topology <= PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST)
            return uint32_t(topology) - 32;
        return 3;
    }
}

} // namespace

// True when a draw's work can be cut to a single primitive: nothing is rasterized, trimming is
// allowed, and no stage before the pixel shader writes to unordered access views. The pixel stage
// is left out of the check because it does not run without rasterization.
bool Context::DrawsTrimmed() const
{
    if (m_drawsRasterized || !m_unrasterizedDrawsTrimmed) return false;
    for (uint32_t s = 0; s < STAGE_PIXEL; ++s)
        if (m_stages[s].shader && m_stages[s].shader->m_usesUnorderedAccess) return false;
    return true;
}

// Reduces the counts to one primitive of one instance and never raises them: 300 vertices of a
// triangle list become 3, while a draw of 2 vertices or of 0 instances stays as it is. Relies on
// m_drawTrimmed, which PrepareDraw sets for the current draw.
void Context::TrimDraw(uint32_t& vertexCount, uint32_t& instanceCount) const
{
    if (!m_drawTrimmed) return;
    vertexCount = std::min(vertexCount, PrimitiveVertices(m_topology));
    instanceCount = std::min(instanceCount, 1u);
}

void Context::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    if (!PrepareDraw()) return;
    uint32_t instances = 1;
    // The trimming follows PrepareDraw, because the flag it depends on is decided there. The
    // instance count is a dummy, as this draw has exactly one.
    TrimDraw(vertexCount, instances);
    gl.DrawArrays(GlTopology(m_topology), GLint(startVertex), GLsizei(vertexCount));
    FinishDraw();
}

void Context::DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                            uint32_t startInstance)
{
    if (!PrepareDraw()) return;
    TrimDraw(vertexCountPerInstance, instanceCount);
    gl.DrawArraysInstancedBaseInstance(GlTopology(m_topology), GLint(startVertex), GLsizei(vertexCountPerInstance),
                                       GLsizei(instanceCount), startInstance);
    FinishDraw();
}

void Context::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    // A plain indexed draw is the instanced one with a single instance starting at 0, and is
    // recognised again there for the simpler GL call.
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void Context::DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                   int32_t baseVertex, uint32_t startInstance)
{
    // Tested before PrepareDraw, so that a draw with nothing to fetch neither applies state nor
    // uses up dirty bits. Without an element buffer GL would take the offset as a CPU address.
    if (!m_indexBuffer) {
        GpuLog(2, "indexed draw without an index buffer skipped");
        return;
    }
    if (!PrepareDraw()) return;
    TrimDraw(indexCountPerInstance, instanceCount);
    bool wide = m_indexFormat == FORMAT_R32_UINT;
    // GL expects the start as a byte offset dressed as a pointer. With an index buffer offset of
    // 64, start index 10 and 16-bit indices that is 64 + 10 * 2 = 84. The sum is made in pointer
    // width, so a large start index does not wrap at 32 bits.
    auto* offset = reinterpret_cast<const void*>(uintptr_t(m_indexOffset) + uintptr_t(startIndex) * (wide ? 4 : 2));
    GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (instanceCount == 1 && startInstance == 0)
        gl.DrawElementsBaseVertex(GlTopology(m_topology), GLsizei(indexCountPerInstance), type, offset, baseVertex);
    else
        gl.DrawElementsInstancedBaseVertexBaseInstance(GlTopology(m_topology), GLsizei(indexCountPerInstance), type,
                                                       offset, GLsizei(instanceCount), baseVertex, startInstance);
    FinishDraw();
}

// Checks and binds the buffer an indirect call takes its arguments from. Recorded passes are
// finished first, since they may be what writes the arguments.
bool Context::BindIndirect(GLenum target, Buffer* arguments, uint32_t offset, uint32_t size)
{
    if (m_recording) FlushWorkerRecording();
    // The addition is done in 64 bits so that an offset near the top of the range cannot wrap
    // round and pass. For 20 bytes at offset 16 the buffer must have at least 36 bytes, and the
    // offset has to fall on a 32-bit word.
    if (!arguments || !(arguments->m_desc.MiscFlags & RESOURCE_MISC_DRAWINDIRECT_ARGS) ||
        uint64_t(offset) + size > arguments->m_desc.ByteWidth || offset % 4 != 0) {
        GpuLog(2, "indirect call needs an argument buffer holding %u bytes at byte %u", size, offset);
        return false;
    }
    Settle(arguments);
    if (target == GL_DISPATCH_INDIRECT_BUFFER) {
        gl.BindBuffer(target, arguments->m_buffer);
        return true;
    }
    m_glState->BindDrawIndirectBuffer(arguments->m_buffer);
    return true;
}

void Context::DrawInstancedIndirect(Buffer* arguments, uint32_t offset)
{
    // A trimmed draw does not look at the arguments, but they are still checked, so a faulty call
    // is dropped in either mode.
    if (!BindIndirect(GL_DRAW_INDIRECT_BUFFER, arguments, offset, 16) || !PrepareDraw()) return;
    if (m_drawTrimmed) {
        // The counts stay on the GPU: the first primitive of instance 0
        // from vertex 0 makes the same programs and driver variants.
        gl.DrawArraysInstancedBaseInstance(GlTopology(m_topology), 0, GLsizei(PrimitiveVertices(m_topology)), 1, 0);
    } else {
        // Direct3D's argument words are GL's: count, instances, first vertex, first instance.
        gl.DrawArraysIndirect(GlTopology(m_topology), reinterpret_cast<const void*>(uintptr_t(offset)));
    }
    FinishDraw();
}

// Direct3D reads the indices from the index buffer's offset on; GL's
// indirect draw has no place for it. The arguments are copied on the GPU
// with the offset (in indices) added to their first index.
bool Context::AdjustFirstIndex(Buffer* arguments, uint32_t offset, uint32_t skipped)
{
    // Built on first use and kept for the life of the context, along with the 20-byte buffer that
    // takes the five argument words. When the program fails to build, m_firstIndexProgram stays 0
    // and the draw is skipped; the next such draw tries again.
    if (!m_firstIndexProgram) {
        static const char* const kSource = R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 0) readonly buffer Arguments { uint words[]; } arguments;
layout(std430, binding = 1) writeonly buffer Adjusted { uint words[5]; } adjusted;
layout(location = 0) uniform int first;
layout(location = 1) uniform int skipped;
void main()
{
    for (int i = 0; i < 5; ++i) adjusted.words[i] = arguments.words[first + i];
    adjusted.words[2] = arguments.words[first + 2] + uint(skipped);
}
)";
        GLuint program = gl.CreateShaderProgramv(GL_COMPUTE_SHADER, 1, &kSource);
        GLint linked = GL_FALSE;
        if (program) gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            if (program) gl.DeleteProgram(program);
            GpuLog(2, "indirect indexed draw: the program that applies the index buffer offset does not build");
            return false;
        }
        m_firstIndexProgram = program;
        gl.CreateBuffers(1, &m_adjustedArguments);
        gl.NamedBufferStorage(m_adjustedArguments, 20, nullptr, 0);
    }
    // The arguments may come from an earlier dispatch, so its writes must be visible before this
    // program reads them.
    FlushBarrier();
    m_glState->UseComputeProgram(m_firstIndexProgram);
    // The shader counts in words and indices, not bytes. Arguments at byte 40 start at word 10,
    // and an index buffer offset of 12 bytes with 16-bit indices skips 6 indices, which are added
    // to word 2, the first index.
    gl.ProgramUniform1i(m_firstIndexProgram, 0, GLint(offset / 4));
    gl.ProgramUniform1i(m_firstIndexProgram, 1, GLint(skipped));
    // The whole argument buffer is bound from byte 0 and the position is passed as a uniform. An
    // indirect offset need only be a multiple of 4, which may not meet the alignment required for
    // a storage range.
    BindStorage(0, arguments->m_buffer, 0, arguments->m_desc.ByteWidth);
    BindStorage(1, m_adjustedArguments, 0, 20);
    gl.DispatchCompute(1, 1, 1);
    // The command barrier makes the shader's output visible to the indirect draw that fetches it.
    // The adjusted buffer then takes the place of the application's as source of the arguments.
    gl.MemoryBarrier(GL_COMMAND_BARRIER_BIT);
    m_glState->BindDrawIndirectBuffer(m_adjustedArguments);
    return true;
}

void Context::DrawIndexedInstancedIndirect(Buffer* arguments, uint32_t offset)
{
    if (!m_indexBuffer) {
        GpuLog(2, "indexed draw without an index buffer skipped");
        return;
    }
    if (!BindIndirect(GL_DRAW_INDIRECT_BUFFER, arguments, offset, 20)) return;
    bool wide = m_indexFormat == FORMAT_R32_UINT;
    uint32_t indexSize = wide ? 4 : 2;
    // The offset can only be folded into the first index when it is a whole number of indices. An
    // offset of 6 works with 16-bit indices as 3, but cannot be expressed with 32-bit ones.
    if (m_indexOffset % indexSize != 0) {
        GpuLog(2, "indirect indexed draw skipped: index buffer offset %u is not a multiple of the index size %u",
               m_indexOffset, indexSize);
        return;
    }
    if (DrawsTrimmed()) {
        // The first primitive of instance 0 from the index buffer's offset
        // (the counts stay on the GPU); an index buffer without a whole
        // primitive there has nothing to run.
        const uint32_t corners = PrimitiveVertices(m_topology);
        const uint32_t bytes = m_indexBuffer->m_desc.ByteWidth;
        // The first test keeps the subtraction from wrapping. A 10-byte buffer with offset 4
        // leaves 6 bytes, or three 16-bit indices, which is just enough for one triangle.
        if (bytes < m_indexOffset || (bytes - m_indexOffset) / indexSize < corners || !PrepareDraw()) return;
        gl.DrawElementsBaseVertex(GlTopology(m_topology), GLsizei(corners), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                  reinterpret_cast<const void*>(uintptr_t(m_indexOffset)), 0);
        FinishDraw();
        return;
    }
    uint32_t argumentsAt = offset;
    // This must come before PrepareDraw: it makes a compute program current and takes storage
    // bindings 0 and 1, and PrepareDraw then puts the draw's own program and bindings back. The
    // adjusted arguments start at byte 0, whatever offset the caller gave.
    if (m_indexOffset != 0) {
        if (!AdjustFirstIndex(arguments, offset, m_indexOffset / indexSize)) return;
        argumentsAt = 0;
    }
    if (!PrepareDraw()) return;
    gl.DrawElementsIndirect(GlTopology(m_topology), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(uintptr_t(argumentsAt)));
    FinishDraw();
}

// Applies the compute stage's program and resources. In contrast to a draw, which issues the
// waiting clears of the resources it uses, a dispatch issues all of them. On false nothing may be
// dispatched.
bool Context::PrepareCompute()
{
    TESS_CHECK_MAIN_THREAD();
    IssueAllPendingClears();
    Shader* shader = m_stages[STAGE_COMPUTE].shader;
    if (!shader || !shader->m_program) {
        GpuLog(2, shader ? "dispatch with a compute shader that did not link skipped"
                         : "dispatch without a compute shader skipped");
        return false;
    }
    Settle(shader);
    FlushBarrier();
    // True for the first dispatch of this shader only, as the exchange leaves the flag set. The
    // device is then told about the shader and what it has bound; if the bindings cannot be
    // described, the text stays empty and the dispatch goes on.
    const bool first = !std::exchange(shader->m_dispatched, true);
    if (shader->m_imageCount) SelectImageVariant(shader, true);
    m_glState->UseComputeProgram(shader->m_program);
    ApplyStageResources(shader, true);
    std::string bound;
    if (first && !ProgramWorker::Prepares(GL_COMPUTE_SHADER, shader->m_source) && !DescribeBindings(*shader, bound))
        bound.clear();
    if (first) m_device->FirstDispatch(*shader, bound);
    return true;
}

void Context::Dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    // While recording, the dispatch is only noted down for the worker. RecordDispatch can come
    // back here with m_recording empty when the pass has to run on this context.
    if (m_recording) return RecordDispatch(x, y, z, nullptr, 0);
    if (!PrepareCompute()) return;
    // A size of zero in one direction is legal and does nothing. The state has been applied by
    // then, but no barrier is noted since no shader ran.
    if (x == 0 || y == 0 || z == 0) return;
    gl.DispatchCompute(x, y, z);
    AfterUnorderedWrites(true);
}

void Context::DispatchIndirect(Buffer* arguments, uint32_t offset)
{
    if (m_recording) return RecordDispatch(0, 0, 0, arguments, offset);
    // The arguments are three 32-bit group counts, hence 12 bytes.
    if (!BindIndirect(GL_DISPATCH_INDIRECT_BUFFER, arguments, offset, 12) || !PrepareCompute()) return;
    gl.DispatchComputeIndirect(GLintptr(offset));
    AfterUnorderedWrites(true);
}

// ------------------------------------------------------------------ resource access

HRESULT Context::MapStaging(Resource* resource, uint32_t subresource, Gpu::Map type, uint32_t flags,
                            MappedSubresource* mapped)
{
    bool isBuffer = resource->GetType() == RESOURCE_DIMENSION_BUFFER;
    auto* buffer = isBuffer ? static_cast<Buffer*>(resource) : nullptr;
    auto* texture = isBuffer ? nullptr : static_cast<Texture*>(resource);
    // Buffers have one subresource and textures as many as levels times layers. Both are checked
    // before the fence is touched, so a bad call changes nothing.
    if (texture && subresource >= texture->SubresourceCount()) return E_INVALIDARG;
    if (buffer && subresource != 0) return E_INVALIDARG;
    // A fence is present when the GPU copied into this resource and nobody has waited for it yet.
    // It is first polled with no timeout, so MAP_FLAG_DO_NOT_WAIT can return with the fence kept
    // for the next try; otherwise the wait repeats in steps of one second until it signals or
    // fails.
    if (resource->m_fence) {
        auto fence = static_cast<GLsync>(resource->m_fence);
        GLenum result = gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
        if (result == GL_TIMEOUT_EXPIRED) {
            if (flags & MAP_FLAG_DO_NOT_WAIT) return DXGI_ERROR_WAS_STILL_DRAWING;
            do {
                result = gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            } while (result == GL_TIMEOUT_EXPIRED);
        }
        gl.DeleteSync(fence);
        resource->m_fence = nullptr;
        if (result == GL_WAIT_FAILED) {
            GpuLog(2, "Map: waiting for the GPU failed");
            return DXGI_ERROR_DEVICE_REMOVED;
        }
    }
    GLuint name = isBuffer ? buffer->m_buffer : texture->m_stagingBuffer;
    uint64_t size = isBuffer ? buffer->m_desc.ByteWidth : texture->m_stagingSize;
    // One GL mapping covers the whole staging buffer, and nested maps of several subresources
    // share it. m_mapCount counts them so that Unmap takes the mapping down with the last one.
    if (!resource->m_mapped) {
        GLbitfield access = (type == MAP_READ ? GL_MAP_READ_BIT
                             : type == MAP_WRITE ? GL_MAP_WRITE_BIT
                                                 : GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
        if (type != MAP_READ && type != MAP_WRITE) access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
        // Texels turned around in place need both.
        if (texture && HasSwappedDepthStencil(texture->m_format)) access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
        resource->m_mapped = static_cast<uint8_t*>(gl.MapNamedBufferRange(name, 0, GLsizeiptr(size), access));
        if (!resource->m_mapped) {
            GpuLog(2, "Map: the staging memory could not be mapped");
            return E_FAIL;
        }
    }
    ++resource->m_mapCount;
    ++g_mapCallCount;
    if (isBuffer) {
        mapped->pData = resource->m_mapped;
        mapped->RowPitch = mapped->DepthPitch = buffer->m_desc.ByteWidth;
    } else {
        uint32_t level = subresource % texture->m_mipLevels;
        // GPU copies leave texels in GL's layout; here the subresource is put into the layout the
        // application expects before it gets the pointer. CopyTextureRegion asks for the opposite
        // direction.
        SetStagingLayout(*texture, subresource, false, resource->m_mapped);
        // A texture's subresources lie one after another in the buffer, so the pointer is moved to
        // the requested one. The depth pitch is the row pitch times the number of rows, where a
        // block-compressed format counts rows of blocks.
        mapped->pData = resource->m_mapped + texture->m_subresourceOffsets[subresource];
        mapped->RowPitch = FormatRowPitch(texture->m_format, texture->LevelWidth(level));
        mapped->DepthPitch = mapped->RowPitch * FormatRowCount(texture->m_format, texture->LevelHeight(level));
    }
    return S_OK;
}

// Four cases: staging resources go to MapStaging, buffers with a shadow return the CPU copy, other
// buffers map their GL storage, and dynamic textures get scratch memory that Unmap uploads. The
// output struct is cleared first, so a failed call leaves no old pointer in it.
HRESULT Context::Map(Resource* resource, uint32_t subresource, Gpu::Map type, uint32_t flags,
                     MappedSubresource* mapped)
{
    TESS_CHECK_MAIN_THREAD();
    IssuePendingClears(resource);
    if (!resource || !mapped) return E_INVALIDARG;
    *mapped = MappedSubresource{};
    // Recorded passes took their own copy of the constant words when they were recorded, so a
    // shadowed buffer can be written while the worker runs. Everything else must be settled before
    // the CPU gets at it.
    const bool shadowed = resource->GetType() == RESOURCE_DIMENSION_BUFFER && !IsStaging(resource) &&
                          !static_cast<Buffer*>(resource)->m_shadow.empty();
    // A constant buffer's words are the main thread's own until a pass reads
    // them: writing them touches no GL object.
    if (!shadowed) {
        if (m_recording) FlushWorkerRecording();
        Settle(resource);
    }
    FlushBarrier();
    if (IsStaging(resource)) return MapStaging(resource, subresource, type, flags, mapped);
    bool writeOnly = type == MAP_WRITE_DISCARD || type == MAP_WRITE_NO_OVERWRITE;
    if (resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(resource);
        // A default buffer made for CPU writing maps its own storage, written
        // in place, its bytes kept (nothing orphaned, nothing copied).
        const bool inPlace = b->m_desc.Usage == USAGE_DEFAULT && (b->m_desc.CPUAccessFlags & CPU_ACCESS_WRITE) &&
                             type == MAP_WRITE && b->m_shadow.empty() && !b->m_mapped;
        // Accepted are dynamic buffers mapped with discard or no-overwrite, and the in-place case
        // above. A buffer has just subresource 0.
        if (((b->m_desc.Usage != USAGE_DYNAMIC || !writeOnly) && !inPlace) || subresource != 0) {
            GpuLog(2, "Map: only dynamic resources (for writing) and staging resources can be mapped");
            return E_INVALIDARG;
        }
        if (!b->m_shadow.empty()) {
            mapped->pData = b->m_shadow.data();
        } else {
            GLbitfield access = GL_MAP_WRITE_BIT;
            if (type == MAP_WRITE_DISCARD) {
                // Orphaning: the GPU keeps reading the old storage (and a
                // buffer texture over it is attached again to the new).
                gl.NamedBufferData(b->m_buffer, b->m_desc.ByteWidth, nullptr, GL_STREAM_DRAW);
                // Tells TexelsOf that textures made over the old storage must be attached again,
                // as the buffer keeps its name.
                ++b->m_storageGeneration;
                access |= GL_MAP_INVALIDATE_BUFFER_BIT;
            } else if (!inPlace) {
                // With no-overwrite the caller promises not to touch bytes the GPU still reads, so
                // GL need not wait. An in-place map makes no such promise and is left
                // synchronised.
                access |= GL_MAP_UNSYNCHRONIZED_BIT;
            }
            b->m_mapped = static_cast<uint8_t*>(gl.MapNamedBufferRange(b->m_buffer, 0, b->m_desc.ByteWidth, access));
            if (!b->m_mapped) {
                GpuLog(2, "Map: the buffer could not be mapped");
                return E_FAIL;
            }
            mapped->pData = b->m_mapped;
        }
        mapped->RowPitch = mapped->DepthPitch = b->m_desc.ByteWidth;
        return S_OK;
    }
    auto* t = static_cast<Texture*>(resource);
    if (t->m_usage != USAGE_DYNAMIC || !writeOnly || subresource >= t->SubresourceCount()) {
        GpuLog(2, "Map: only dynamic resources (for writing) and staging resources can be mapped");
        return E_INVALIDARG;
    }
    // The caller writes into CPU memory sized for one level, and the texture itself does not
    // change until Unmap. The number of the mapped subresource is kept because Unmap accepts only
    // that one.
    uint32_t level = subresource % t->m_mipLevels;
    t->m_mapScratch.resize(size_t(t->SubresourceSize(level)));
    t->m_mappedSubresource = subresource;
    t->m_mapped = t->m_mapScratch.data();
    mapped->pData = t->m_mapScratch.data();
    mapped->RowPitch = FormatRowPitch(t->m_format, t->LevelWidth(level));
    mapped->DepthPitch = mapped->RowPitch * FormatRowCount(t->m_format, t->LevelHeight(level));
    return S_OK;
}

// Ends what Map began, by the same cases. Recorded passes are flushed unless the buffer has a
// shadow, because only a shadow can change without touching a GL object.
void Context::Unmap(Resource* resource, uint32_t subresource)
{
    TESS_CHECK_MAIN_THREAD();
    if (!resource) return;
    if (m_recording && (resource->GetType() != RESOURCE_DIMENSION_BUFFER || IsStaging(resource) ||
                        static_cast<Buffer*>(resource)->m_shadow.empty()))
        FlushWorkerRecording();
    if (IsStaging(resource)) {
        // The GL mapping is shared, so only the last Unmap takes it down. A surplus Unmap finds
        // the count at 0 and does nothing.
        if (resource->m_mapCount > 0 && --resource->m_mapCount == 0 && resource->m_mapped) {
            GLuint name = resource->GetType() == RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer*>(resource)->m_buffer
                                                                           : resource->m_stagingBuffer;
            gl.UnmapNamedBuffer(name);
            resource->m_mapped = nullptr;
        }
        return;
    }
    if (resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(resource);
        if (!b->m_shadow.empty()) {
            // Raising the version is the whole Unmap of a shadowed buffer. The next draw or
            // dispatch that reads it sees the difference and uploads the words.
            ++b->m_version;
        } else if (b->m_mapped) {
            gl.UnmapNamedBuffer(b->m_buffer);
            b->m_mapped = nullptr;
        }
        return;
    }
    auto* t = static_cast<Texture*>(resource);
    // An Unmap without a Map, or for a subresource other than the mapped one, is ignored.
    // Otherwise the whole level is uploaded from the scratch memory, with pitches of 0.
    if (!t->m_mapped || subresource != t->m_mappedSubresource) return;
    uint32_t level = subresource % t->m_mipLevels, layer = subresource / t->m_mipLevels;
    Box box{0, 0, 0, t->LevelWidth(level), t->LevelHeight(level),
            t->GetType() == RESOURCE_DIMENSION_TEXTURE3D ? t->LevelDepth(level) : 1};
    UploadTextureRegion(*t, level, layer, box, t->m_mapScratch.data(), 0, 0);
    t->m_mapped = nullptr;
}

// Writes CPU data into a buffer range or one texture subresource. The clears waiting for the
// resource go first, or they would later wipe out the new data, and a depth buffer no longer
// counts as freshly cleared.
void Context::UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                                uint32_t rowPitch, uint32_t depthPitch)
{
    TESS_CHECK_MAIN_THREAD();
    IssuePendingClears(resource);
    DepthWritten(resource);
    if (!resource || !data) return;
    if (resource->GetType() != RESOURCE_DIMENSION_BUFFER || static_cast<Buffer*>(resource)->m_shadow.empty()) {
        if (m_recording) FlushWorkerRecording();
        Settle(resource);
    }
    FlushBarrier();
    if (resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(resource);
        // For buffers the box gives bytes: left is the first byte and right the end. Left 16 and
        // right 48 write 32 bytes at 16. An empty or overlong range is refused.
        uint32_t begin = box ? box->left : 0, end = box ? box->right : b->m_desc.ByteWidth;
        if (end > b->m_desc.ByteWidth || begin >= end) {
            GpuLog(2, "UpdateSubresource: bytes %u..%u outside a buffer of %u bytes", begin, end, b->m_desc.ByteWidth);
            return;
        }
        if (!b->m_shadow.empty()) {
            std::memcpy(b->m_shadow.data() + begin, data, end - begin);
            ++b->m_version;
        } else {
            gl.NamedBufferSubData(b->m_buffer, begin, end - begin, data);
        }
        return;
    }
    auto* t = static_cast<Texture*>(resource);
    if (subresource >= t->SubresourceCount() || t->m_usage == USAGE_STAGING) {
        GpuLog(2, "UpdateSubresource: subresource %u cannot be written", subresource);
        return;
    }
    // Subresources are numbered level by level within a layer. With 4 levels, number 6 is level 2
    // of layer 1, from 6 % 4 and 6 / 4.
    uint32_t level = subresource % t->m_mipLevels, layer = subresource / t->m_mipLevels;
    bool is3D = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D;
    Box full{0, 0, 0, t->LevelWidth(level), t->LevelHeight(level), is3D ? t->LevelDepth(level) : 1};
    Box b = box ? *box : full;
    // Front and back mean something only for 3D textures. They are overwritten for the others, so
    // a box with arbitrary depth values still addresses the one slice.
    if (!is3D) {
        b.front = 0;
        b.back = 1;
    }
    if (b.right > full.right || b.bottom > full.bottom || b.back > full.back || b.left >= b.right ||
        b.top >= b.bottom || b.front >= b.back) {
        GpuLog(2, "UpdateSubresource: the box lies outside subresource %u", subresource);
        return;
    }
    UploadTextureRegion(*t, level, layer, b, data, rowPitch, depthPitch);
}

// Copies a region between two subresources in one of four ways: texture to texture, texture to
// staging, staging to texture, or staging to staging. The caller has already settled both
// resources and flushed the barrier.
void Context::CopyTextureRegion(Texture* dst, uint32_t dstSub, uint32_t x, uint32_t y, uint32_t z, Texture* src,
                                uint32_t srcSub, const Box* box)
{
    IssuePendingClears(dst);
    IssuePendingClears(src);
    DepthWritten(dst);
    if (dstSub >= dst->SubresourceCount() || srcSub >= src->SubresourceCount()) {
        GpuLog(2, "copy between subresources %u and %u that do not exist", srcSub, dstSub);
        return;
    }
    uint32_t dstLevel = dstSub % dst->m_mipLevels, dstLayer = dstSub / dst->m_mipLevels;
    uint32_t srcLevel = srcSub % src->m_mipLevels, srcLayer = srcSub / src->m_mipLevels;
    bool is3D = src->GetType() == RESOURCE_DIMENSION_TEXTURE3D;
    bool dst3D = dst->GetType() == RESOURCE_DIMENSION_TEXTURE3D;
    Box full{0, 0, 0, src->LevelWidth(srcLevel), src->LevelHeight(srcLevel), is3D ? src->LevelDepth(srcLevel) : 1};
    Box b = box ? *box : full;
    if (!is3D) {
        b.front = 0;
        b.back = 1;
    }
    if (b.right > full.right || b.bottom > full.bottom || b.back > full.back || b.left >= b.right ||
        b.top >= b.bottom) {
        GpuLog(2, "copy box outside source subresource %u", srcSub);
        return;
    }
    // The region must fit the destination and, when compressed, start on
    // block edges and cover whole blocks (or run to the level's edge).
    const FormatInfo& info = GetFormatInfo(src->m_format);
    uint32_t block = info.blockSize;
    // Rounds up to whole blocks. A level 6 texels wide in a format with 4x4 blocks is stored as 8,
    // so a copy that ends at 8 still fits. For uncompressed formats a block size of 1 changes
    // nothing.
    auto roundUp = [block](uint32_t v) { return (v + block - 1) / block * block; };
    uint32_t w = b.right - b.left, h = b.bottom - b.top, d = b.back - b.front;
    if (!dst3D) z = 0;
    if (uint64_t(x) + w > roundUp(dst->LevelWidth(dstLevel)) || uint64_t(y) + h > roundUp(dst->LevelHeight(dstLevel)) ||
        uint64_t(z) + d > (dst3D ? dst->LevelDepth(dstLevel) : 1)) {
        GpuLog(2, "copy region of %ux%ux%u at (%u, %u, %u) outside destination subresource %u", w, h, d, x, y, z,
               dstSub);
        return;
    }
    // Origins must lie on block edges. A width or height that is no multiple of the block is
    // accepted only when the region reaches the edge of the source level, where the last block is
    // partly filled.
    if (block > 1 && (b.left % block || b.top % block || x % block || y % block ||
                      (w % block && b.right != full.right) || (h % block && b.bottom != full.bottom))) {
        GpuLog(2, "copy region of a block-compressed texture off its 4x4 blocks");
        return;
    }
    bool srcStaging = src->m_usage == USAGE_STAGING, dstStaging = dst->m_usage == USAGE_STAGING;
    if (!srcStaging && !dstStaging) {
        GLint srcZ = is3D ? GLint(b.front) : GLint(srcLayer);
        GLint dstZ = dst3D ? GLint(z) : GLint(dstLayer);
        if (dst->m_target == GL_TEXTURE_1D_ARRAY) { dstZ = 0; }
        gl.CopyImageSubData(src->m_texture, src->m_target, GLint(srcLevel), GLint(b.left),
                            src->m_target == GL_TEXTURE_1D_ARRAY ? GLint(srcLayer) : GLint(b.top), src->m_target == GL_TEXTURE_1D_ARRAY ? 0 : srcZ,
                            dst->m_texture, dst->m_target, GLint(dstLevel), GLint(x),
                            dst->m_target == GL_TEXTURE_1D_ARRAY ? GLint(dstLayer) : GLint(y), dstZ,
                            GLsizei(w), GLsizei(h), GLsizei(d));
        return;
    }
    // Staging textures are buffers laid out subresource by subresource: the
    // region is found in them by the staging level's row and slice pitch.
    auto regionIn = [](const Texture& t, uint32_t sub, uint32_t level, uint32_t rx, uint32_t ry, uint32_t rz) {
        BufferRegion r;
        r.buffer = t.m_stagingBuffer;
        r.rowTexels = t.LevelWidth(level);
        r.sliceRows = t.LevelHeight(level);
        r.offset = t.m_subresourceOffsets[sub] + RegionOffset(t.m_format, r.rowTexels, r.sliceRows, rx, ry, rz);
        return r;
    };
    // GPU copies move GL's texel layout.
    if (srcStaging) SetStagingLayout(*src, srcSub, true, src->m_mapped);
    if (dstStaging) SetStagingLayout(*dst, dstSub, true, dst->m_mapped);
    if (!srcStaging) {
        Box region = b;
        TextureRegionToBuffer(*src, srcLevel, srcLayer, region, regionIn(*dst, dstSub, dstLevel, x, y, z));
        // The copy into the staging buffer runs later on the GPU. The fence is what lets Map wait
        // for it or report that the data is not ready yet.
        SetFence(dst);
    } else if (!dstStaging) {
        Box region{x, y, z, x + w, y + h, z + d};
        BufferToTextureRegion(*dst, dstLevel, dstLayer, region, regionIn(*src, srcSub, srcLevel, b.left, b.top, b.front));
    } else {
        // Row by row between the two buffers.
        uint32_t rowBytes = FormatRowPitch(src->m_format, w), rows = FormatRowCount(src->m_format, h);
        uint32_t srcPitch = FormatRowPitch(src->m_format, src->LevelWidth(srcLevel));
        uint32_t dstPitch = FormatRowPitch(dst->m_format, dst->LevelWidth(dstLevel));
        BufferRegion from = regionIn(*src, srcSub, srcLevel, b.left, b.top, b.front);
        BufferRegion to = regionIn(*dst, dstSub, dstLevel, x, y, z);
        uint64_t srcSlice = uint64_t(srcPitch) * FormatRowCount(src->m_format, from.sliceRows);
        uint64_t dstSlice = uint64_t(dstPitch) * FormatRowCount(dst->m_format, to.sliceRows);
        // Slice s and row r start at offset + s * slice size + r * pitch on each side. With a
        // pitch of 256 and a slice of 16384, row 2 of slice 1 lies 16896 bytes past the region's
        // start.
        for (uint32_t s = 0; s < d; ++s)
            for (uint32_t r = 0; r < rows; ++r)
                gl.CopyNamedBufferSubData(src->m_stagingBuffer, dst->m_stagingBuffer,
                                          GLintptr(from.offset + s * srcSlice + uint64_t(r) * srcPitch),
                                          GLintptr(to.offset + s * dstSlice + uint64_t(r) * dstPitch),
                                          GLsizeiptr(rowBytes));
        SetFence(dst);
    }
}

namespace {
// Writes to a shadowed buffer stay on the CPU until it is needed. Before the GPU copies out of
// such a buffer, its GL storage has to catch up or the copy would take old words.
void SyncBlock(Buffer* b)
{
    if (!b->m_shadow.empty() && b->m_blockVersion != b->m_version) {
        gl.NamedBufferSubData(GlAccess::BufferName(*b), 0, GLsizeiptr(b->m_shadow.size()), b->m_shadow.data());
        b->m_blockVersion = b->m_version;
    }
}
// The reverse of SyncBlock: after the GPU has written a shadowed buffer, the words are fetched
// back, which waits for the GPU. Raising m_version makes flat uniforms upload again, while setting
// m_blockVersion to the same value marks the GL buffer itself as current.
void ReadBackShadow(Buffer* b)
{
    if (b->m_shadow.empty()) return;
    gl.GetNamedBufferSubData(GlAccess::BufferName(*b), 0, GLsizeiptr(b->m_shadow.size()), b->m_shadow.data());
    b->m_blockVersion = ++b->m_version;
}
} // namespace

// Tries to put a buffer copy into the recorded batch; false tells the caller to flush the
// recording and copy at once. Both buffers are held until the batch is done, and the closure takes
// GL names and numbers by value.
bool Context::RecordBufferCopy(Buffer* destination, Buffer* source, uint32_t from, uint32_t to, uint32_t bytes)
{
    // Buffers with words kept on the CPU, and staging ones, are read here.
    if (!m_recording || !source->m_shadow.empty() || !destination->m_shadow.empty() ||
        destination->m_desc.Usage == USAGE_STAGING)
        return false;
    HoldForWorker(source);
    HoldForWorker(destination);
    m_recording->buffers.push_back(source->m_buffer);
    m_recording->buffers.push_back(destination->m_buffer);
    m_recording->commands.push_back(
            [source = source->m_buffer, destination = destination->m_buffer, from, to, bytes](GlStateCache&) {
                gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
                gl.CopyNamedBufferSubData(source, destination, from, to, bytes);
            });
    return true;
}

void Context::CopyResource(Resource* destination, Resource* source)
{
    TESS_CHECK_MAIN_THREAD();
    IssuePendingClears(destination);
    IssuePendingClears(source);
    DepthWritten(destination);
    // The calls above accept null, so the arguments can be checked here for all cases. Copying a
    // resource onto itself or between a buffer and a texture is refused.
    if (!destination || !source || destination == source || destination->GetType() != source->GetType()) {
        GpuLog(2, "CopyResource needs two different resources of one kind");
        return;
    }
    if (source->GetType() == RESOURCE_DIMENSION_BUFFER &&
        RecordBufferCopy(static_cast<Buffer*>(destination), static_cast<Buffer*>(source), 0, 0,
                         std::min(static_cast<Buffer*>(source)->m_desc.ByteWidth,
                                  static_cast<Buffer*>(destination)->m_desc.ByteWidth)))
        return;
    if (m_recording) FlushWorkerRecording();
    Settle(destination, source);
    FlushBarrier();
    if (source->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* dst = static_cast<Buffer*>(destination);
        auto* src = static_cast<Buffer*>(source);
        // Brings a shadowed source up to date before the copy, and ReadBackShadow fetches the
        // result into a shadowed destination after it. For buffers without a shadow both return at
        // once.
        SyncBlock(src);
        gl.CopyNamedBufferSubData(src->m_buffer, dst->m_buffer, 0, 0,
                                  std::min(src->m_desc.ByteWidth, dst->m_desc.ByteWidth));
        ReadBackShadow(dst);
        if (dst->m_desc.Usage == USAGE_STAGING) SetFence(dst);
        return;
    }
    // Direct3D copies a block-compressed texture's blocks to or from an
    // uncompressed texture whose texels are as large as the blocks and which
    // is the compressed one's size in blocks (BC1 and R32G32_UINT, BC3 and
    // R32G32B32A32_UINT): GPU compressors write their blocks that way. False
    // when the two are not such a pair.
    auto copyBlocksAsTexels = [](Texture* dst, Texture* src) {
        const FormatInfo& to = GetFormatInfo(dst->m_format);
        const FormatInfo& from = GetFormatInfo(src->m_format);
        // Exactly one side must be compressed, and a block must take as many bytes as a texel of
        // the other side. Two formats with the same block size go on to the ordinary copy.
        if (to.blockSize == from.blockSize || to.bytesPerBlock != from.bytesPerBlock) return false;
        Texture* blocks = from.blockSize > 1 ? src : dst;
        Texture* texels = from.blockSize > 1 ? dst : src;
        // The texel side must have one texel per block, rounded up: a 256x256 compressed texture
        // pairs with 64x64, and a width of 10 with 3. Only textures with a single subresource and
        // no depth qualify.
        if (texels->m_width != (blocks->m_width + 3) / 4 || texels->m_height != (blocks->m_height + 3) / 4 ||
            dst->SubresourceCount() != 1 || src->SubresourceCount() != 1 || dst->m_depth != 1 || src->m_depth != 1)
            return false;
        const bool srcStaging = src->m_usage == USAGE_STAGING, dstStaging = dst->m_usage == USAGE_STAGING;
        if (!srcStaging && !dstStaging) {
            gl.CopyImageSubData(src->m_texture, src->m_target, 0, 0, 0, 0, dst->m_texture, dst->m_target, 0, 0, 0, 0,
                                GLsizei(src->m_width), GLsizei(src->m_height), 1);
        } else if (!srcStaging && from.blockSize == 1) {
            // Rows of texels are rows of blocks: the staging layout is the same.
            Box region{0, 0, 0, src->m_width, src->m_height, 1};
            TextureRegionToBuffer(*src, 0, 0, region,
                                  BufferRegion{dst->m_stagingBuffer, dst->m_subresourceOffsets[0], src->m_width,
                                               src->m_height});
            SetFence(dst);
        } else {
            GpuLog(2, "CopyResource of blocks as texels only from a GPU texture");
        }
        // True means the pair was recognised, including the case that is only logged. Returning
        // false there would send it on to the shape check and produce a second, misleading
        // message.
        return true;
    };
    auto* dst = static_cast<Texture*>(destination);
    auto* src = static_cast<Texture*>(source);
    if (copyBlocksAsTexels(dst, src)) return;
    // The formats may differ as long as a block or texel has the same number of bytes, because the
    // copy moves bits and converts nothing.
    if (dst->m_width != src->m_width || dst->m_height != src->m_height || dst->m_depth != src->m_depth ||
        dst->SubresourceCount() != src->SubresourceCount() ||
        GetFormatInfo(dst->m_format).bytesPerBlock != GetFormatInfo(src->m_format).bytesPerBlock) {
        GpuLog(2, "CopyResource between textures of different shapes");
        return;
    }
    for (uint32_t sub = 0; sub < src->SubresourceCount(); ++sub) CopyTextureRegion(dst, sub, 0, 0, 0, src, sub, nullptr);
}

void Context::CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                                    uint32_t z, Resource* source, uint32_t sourceSubresource, const Box* sourceBox)
{
    TESS_CHECK_MAIN_THREAD();
    IssuePendingClears(destination);
    IssuePendingClears(source);
    DepthWritten(destination);
    if (!destination || !source || destination->GetType() != source->GetType()) return;
    if (source->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* dst = static_cast<Buffer*>(destination);
        auto* src = static_cast<Buffer*>(source);
        uint32_t begin = sourceBox ? sourceBox->left : 0, end = sourceBox ? sourceBox->right : src->m_desc.ByteWidth;
        // The end of the destination range is computed in 64 bits so that a large x cannot wrap.
        // Copying bytes 16 to 48 to x = 100 needs a destination of at least 132 bytes.
        if (begin >= end || end > src->m_desc.ByteWidth || uint64_t(x) + (end - begin) > dst->m_desc.ByteWidth) {
            GpuLog(2, "CopySubresourceRegion: bytes outside the buffers");
            return;
        }
        if (m_recording && RecordBufferCopy(dst, src, begin, x, end - begin)) return;
        if (m_recording) FlushWorkerRecording();
        Settle(destination, source);
        FlushBarrier();
        SyncBlock(src);
        gl.CopyNamedBufferSubData(src->m_buffer, dst->m_buffer, begin, x, end - begin);
        ReadBackShadow(dst);
        if (dst->m_desc.Usage == USAGE_STAGING) SetFence(dst);
        return;
    }
    if (m_recording) FlushWorkerRecording();
    Settle(destination, source);
    FlushBarrier();
    CopyTextureRegion(static_cast<Texture*>(destination), destinationSubresource, x, y, z,
                      static_cast<Texture*>(source), sourceSubresource, sourceBox);
}

// Copies the view's hidden 32-bit counter to a byte position in a buffer, often the arguments of
// an indirect draw. While recording it joins the batch, so that it sees the counter as the passes
// recorded before it leave it.
void Context::CopyStructureCount(Buffer* destination, uint32_t offset, UnorderedAccessView* source)
{
    TESS_CHECK_MAIN_THREAD();
    if (!destination || !source || !source->m_counterBuffer || uint64_t(offset) + 4 > destination->m_desc.ByteWidth) {
        GpuLog(2, "CopyStructureCount needs an append or counter view and 4 bytes in the destination");
        return;
    }
    if (m_recording && destination->m_shadow.empty() && destination->m_desc.Usage != USAGE_STAGING) {
        HoldForWorker(destination);
        HoldViewForWorker(source);
        m_recording->buffers.push_back(source->m_counterBuffer);
        m_recording->buffers.push_back(destination->m_buffer);
        m_recording->commands.push_back(
                [from = source->m_counterBuffer, to = destination->m_buffer, offset](GlStateCache&) {
                    gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
                    gl.CopyNamedBufferSubData(from, to, 0, offset, 4);
                });
        return;
    }
    if (m_recording) FlushWorkerRecording();
    Settle(destination, source->m_resource);
    FlushBarrier();
    gl.CopyNamedBufferSubData(source->m_counterBuffer, destination->m_buffer, 0, offset, 4);
    ReadBackShadow(destination);
    if (destination->m_desc.Usage == USAGE_STAGING) SetFence(destination);
}

// Attaches one level and layer to the shared read framebuffer for the blit that follows. The
// previous attachment is simply replaced, so the result holds only until the next call.
void Context::BindReadFramebufferFor(Texture* texture, uint32_t level, uint32_t layer)
{
    IssuePendingClears(texture);
    if (m_recording) FlushWorkerRecording();
    Settle(texture);
    GLenum attachment = GlIsDepthInternal(texture->m_storageFormat) ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    if (IsLayeredTarget(texture->m_target))
        gl.NamedFramebufferTextureLayer(m_readFramebuffer, attachment, texture->m_texture, GLint(level), GLint(layer));
    else
        gl.NamedFramebufferTexture(m_readFramebuffer, attachment, texture->m_texture, GLint(level));
    if (attachment == GL_COLOR_ATTACHMENT0) gl.NamedFramebufferReadBuffer(m_readFramebuffer, GL_COLOR_ATTACHMENT0);
}

void Context::BlitToWindow(Texture* texture, int width, int height)
{
    TESS_CHECK_MAIN_THREAD();
    FlushBarrier();
    BindReadFramebufferFor(texture, 0, 0);
    // A blit obeys the scissor test, so a rectangle left by the application would cut the picture.
    // Marking the raster state unknown and dirty makes the next draw set the test again.
    m_glState->SetScissorTest(false);
    m_glState->appliedRaster = GlStateCache::kUnknown;
    m_dirty |= DIRTY_RASTER;
    GLint w = GLint(texture->m_width), h = GLint(texture->m_height);
    // The back buffer's bytes go to the window as they are, as DXGI presents them.
    gl.Disable(GL_FRAMEBUFFER_SRGB);
    // The destination runs from height to 0, which turns the picture over: row 0 is the top in
    // Direct3D and the bottom in a GL window. At equal size texels are copied one to one,
    // otherwise they are filtered.
    gl.BlitNamedFramebuffer(m_readFramebuffer, 0, 0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                            w == width && h == height ? GL_NEAREST : GL_LINEAR);
    gl.Enable(GL_FRAMEBUFFER_SRGB);
}

void Context::ResolveSubresource(Resource* destination, uint32_t destinationSubresource, Resource* source,
                                 uint32_t sourceSubresource, Format)
{
    TESS_CHECK_MAIN_THREAD();
    IssuePendingClears(destination);
    IssuePendingClears(source);
    if (m_recording) FlushWorkerRecording();
    Settle(destination, source);
    if (!destination || !source || destination->GetType() != RESOURCE_DIMENSION_TEXTURE2D ||
        source->GetType() != RESOURCE_DIMENSION_TEXTURE2D) {
        GpuLog(2, "ResolveSubresource needs two 2D textures");
        return;
    }
    auto* dst = static_cast<Texture*>(destination);
    auto* src = static_cast<Texture*>(source);
    if (dst->m_width != src->m_width || dst->m_height != src->m_height || dst->m_sampleCount != 1 ||
        destinationSubresource >= dst->SubresourceCount() || sourceSubresource >= src->SubresourceCount()) {
        GpuLog(2, "ResolveSubresource between textures of different sizes");
        return;
    }
    FlushBarrier();
    // A multisampled texture has a single mip level, so its subresource number is also its layer.
    BindReadFramebufferFor(src, 0, sourceSubresource);
    uint32_t level = destinationSubresource % dst->m_mipLevels, layer = destinationSubresource / dst->m_mipLevels;
    if (IsLayeredTarget(dst->m_target))
        gl.NamedFramebufferTextureLayer(m_writeFramebuffer, GL_COLOR_ATTACHMENT0, dst->m_texture, GLint(level), GLint(layer));
    else
        gl.NamedFramebufferTexture(m_writeFramebuffer, GL_COLOR_ATTACHMENT0, dst->m_texture, GLint(level));
    gl.NamedFramebufferDrawBuffer(m_writeFramebuffer, GL_COLOR_ATTACHMENT0);
    m_glState->SetScissorTest(false);
    m_glState->appliedRaster = GlStateCache::kUnknown;
    m_dirty |= DIRTY_RASTER;
    GLint w = GLint(src->m_width), h = GLint(src->m_height);
    // GL averages the samples when a multisampled framebuffer is blitted to a single-sampled one.
    // It allows this only with equal sizes, which was checked above.
    gl.BlitNamedFramebuffer(m_readFramebuffer, m_writeFramebuffer, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Filters each smaller level from the one before it, within the range of the view. Waiting clears,
// recorded passes and shader writes must have arrived first, or the levels would be built from old
// texels.
void Context::GenerateMips(ShaderResourceView* view)
{
    TESS_CHECK_MAIN_THREAD();
    if (!view || !view->m_glTexture || view->m_glTarget == GL_TEXTURE_BUFFER) return;
    IssuePendingClears(view->m_resource);
    if (m_recording) FlushWorkerRecording();
    Settle(view->m_resource);
    FlushBarrier();
    gl.GenerateTextureMipmap(view->m_glTexture);
}

// ------------------------------------------------------------------ clears

uint32_t Context::ClearFramebuffer(View* view, bool depth, int32_t& drawBuffer)
{
    // Returns the framebuffer a clear goes through and the index of the draw buffer to clear in
    // it. The scissor is switched off since GL clears obey it while Direct3D's view clears cover
    // the whole view.
    FlushBarrier();
    m_glState->SetScissorTest(false);
    m_glState->appliedRaster = GlStateCache::kUnknown;
    m_dirty |= DIRTY_RASTER;
    if (uint32_t outputs = OutputFramebufferFor(view, depth, drawBuffer)) return outputs;
    drawBuffer = 0;
    // The view's own framebuffer has the view as its only attachment and is made once, then kept
    // in the view. Its colour is at draw buffer 0, hence the index set above.
    if (!view->m_clearFramebuffer) {
        gl.CreateFramebuffers(1, &view->m_clearFramebuffer);
        if (depth) {
            AttachView(view->m_clearFramebuffer, DepthAttachment(*view), *view);
            gl.NamedFramebufferDrawBuffer(view->m_clearFramebuffer, GL_NONE);
        } else {
            AttachView(view->m_clearFramebuffer, GL_COLOR_ATTACHMENT0, *view);
            gl.NamedFramebufferDrawBuffer(view->m_clearFramebuffer, GL_COLOR_ATTACHMENT0);
        }
    }
    return view->m_clearFramebuffer;
}

// A view bound as an output is cleared through the outputs' framebuffer, so
// that the clear and the draws after it reach the driver under one
// framebuffer: llvmpipe ends its pass over the tiles at every change of
// framebuffer, and a clear at the start of a pass costs it nothing more. A
// colour target whose draw buffer the last program left off, a read-only
// depth view and outputs that make no complete framebuffer keep the view's
// own clear framebuffer (0 here).
uint32_t Context::OutputFramebufferFor(const View* view, bool depth, int32_t& drawBuffer)
{
    int32_t slot = -1;
    if (depth) {
        // Only the bound depth view without read-only flags may use the outputs' framebuffer.
        // Another view of the same texture, perhaps of another layer, must not, as the clear would
        // hit the wrong part.
        if (view != m_dsv || m_dsv->m_dsvFlags != 0) return 0;
    } else {
        for (uint32_t i = 0; i < m_rtvCount && slot < 0; ++i)
            if (m_rtv[i] == view) slot = int32_t(i);
        if (slot < 0) return 0;
    }
    // The outputs may have changed since the last draw, so their framebuffer is chosen now. Only
    // the target bit is taken back; the others still wait for PrepareDraw.
    if (m_dirty & DIRTY_TARGETS) {
        ApplyOutputState();
        m_dirty &= ~uint32_t(DIRTY_TARGETS);
    }
    if (!depth) {
        auto buffers = m_drawBufferMasks.find(m_drawFramebuffer);
        if (buffers == m_drawBufferMasks.end() || !((buffers->second >> slot) & 1u)) return 0;
    }
    // Outputs that cannot be bound together (say a multisampled target
    // beside a single-sampled depth) can still be cleared one by one.
    if (gl.CheckNamedFramebufferStatus(m_drawFramebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return 0;
    // The number of the slot serves as draw buffer index, because slot i is attached as colour
    // attachment i. A target in slot 2 is thus cleared with index 2. Depth clears take 0.
    drawBuffer = depth ? 0 : slot;
    return m_drawFramebuffer;
}

void Context::ClearRenderTargetView(RenderTargetView* view, const float color[4])
{
    TESS_CHECK_MAIN_THREAD();
    if (!view || !color) return;
    if (m_recording) FlushWorkerRecording();
    // The colour is copied because the clear may be issued long after the caller's array is gone.
    // The view is kept without a reference; OnViewDestroyed issues the clear if the view goes
    // first.
    PendingClear clear;
    clear.view = view;
    std::copy(color, color + 4, clear.colour);
    PutOffClear(clear);
}

void Context::PutOffClear(const PendingClear& clear)
{
    // A clear made while passes are recorded for the worker is made at once:
    // those passes may read the target on the worker's context.
    if (m_recording) {
        // Earlier clears of the resource go first, to keep the order in which they were made.
        IssuePendingClears(clear.view->m_resource);
        IssueClear(clear);
        return;
    }
    // A later clear of the same view that clears all the earlier one did
    // takes its place; a clear of another view of the resource goes after
    // what is waiting for that resource.
    for (PendingClear& waiting : m_pendingClears) {
        if (waiting.view != clear.view || waiting.depthStencil != clear.depthStencil) continue;
        // Example: a waiting depth clear is replaced by one of depth and stencil. A waiting clear
        // of both is not replaced by a depth clear, since its stencil part would be lost; it is
        // issued and the new one waits.
        if (!clear.depthStencil || ((clear.depth || !waiting.depth) && (clear.stencil || !waiting.stencil))) {
            waiting = clear;
            return;
        }
    }
    // After this the list holds no other clear of the resource. It therefore has at most one entry
    // for each resource, and the order between entries does not matter.
    IssuePendingClears(clear.view->m_resource);
    m_pendingClears.push_back(clear);
}

// Makes the clear in GL. The masks are opened first, because GL clears obey colour, depth and
// stencil write masks while Direct3D's do not; each mask changed is then marked unknown and dirty
// for the next draw.
void Context::IssueClear(const PendingClear& clear)
{
    View* view = clear.view;
    Settle(view->m_resource);
    int32_t drawBuffer = 0;
    if (!clear.depthStencil) {
        GLuint fbo = ClearFramebuffer(view, false, drawBuffer);
        gl.ColorMaski(GLuint(drawBuffer), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_glState->appliedBlend = GlStateCache::kUnknown;
        m_dirty |= DIRTY_BLEND;
        const float* color = clear.colour;
        const FormatInfo& info = GetFormatInfo(view->m_format);
        // GL requires the clear call to match the kind of format. For integer formats the float
        // components are converted to whole numbers, so 3.7 clears to 3.
        if (info.integer) {
            GLuint values[4] = {GLuint(color[0]), GLuint(color[1]), GLuint(color[2]), GLuint(color[3])};
            gl.ClearNamedFramebufferuiv(fbo, GL_COLOR, drawBuffer, values);
        } else {
            gl.ClearNamedFramebufferfv(fbo, GL_COLOR, drawBuffer, color);
        }
        return;
    }
    GLuint fbo = ClearFramebuffer(view, true, drawBuffer);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    m_glState->appliedDepth = GlStateCache::kUnknown;
    m_dirty |= DIRTY_DEPTH;
    const float depth = clear.depthValue;
    // Depth and stencil are cleared in one call when both are asked for. With only one of them the
    // other keeps its contents.
    if (clear.depth && clear.stencil) {
        gl.ClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, depth, clear.stencilValue);
    } else if (clear.depth) {
        gl.ClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &depth);
    } else if (clear.stencil) {
        GLint value = clear.stencilValue;
        gl.ClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &value);
    }
}

// A null resource is nothing to do here, which lets callers pass an argument they have not checked
// yet. In IssuePendingClearsOf null means every waiting clear, so the two must not be confused.
void Context::IssuePendingClears(const Resource* resource)
{
    if (resource) IssuePendingClearsOf(resource);
}

void Context::IssueAllPendingClears() { IssuePendingClearsOf(nullptr); }

void Context::IssuePendingClearsOf(const Resource* resource)
{
    if (m_pendingClears.empty()) return;
    // Taken out of the list first: a clear's own work may come back here.
    std::vector<PendingClear> due;
    // Entries are moved to a separate list before the first one is issued. IssueClear can reach
    // this function again through Settle, when a released view is destroyed, and would otherwise
    // change the list under the iterator.
    for (auto it = m_pendingClears.begin(); it != m_pendingClears.end();) {
        if (resource && it->view->m_resource != resource) {
            ++it;
            continue;
        }
        due.push_back(*it);
        it = m_pendingClears.erase(it);
    }
    for (const PendingClear& clear : due) IssueClear(clear);
}

// Issues the waiting clears whose resource this draw uses as a target, through an unordered access
// view or as a shader input. All stages are looked at, even ones that do not run; an extra clear
// issued early does no harm, a late one would.
void Context::IssueClearsDrawnOn()
{
    if (m_pendingClears.empty()) return;
    std::vector<const Resource*> read;
    for (const PendingClear& clear : m_pendingClears) {
        const Resource* resource = clear.view->m_resource;
        // An unrasterized draw neither reads nor writes its targets.
        bool used = false;
        if (m_drawsRasterized) {
            for (uint32_t i = 0; i < m_rtvCount && !used; ++i) used = m_rtv[i] && m_rtv[i]->m_resource == resource;
            used = used || (m_dsv && m_dsv->m_resource == resource);
        }
        for (uint32_t i = 0; i < kUnorderedAccessSlots && !used; ++i)
            used = m_graphicsUav[i] && m_graphicsUav[i]->m_resource == resource;
        for (const StageBindings& stage : m_stages)
            for (uint32_t i = 0; i < stage.srvEnd && !used; ++i)
                used = stage.srv[i] && stage.srv[i]->m_resource == resource;
        if (used) read.push_back(resource);
    }
    // Done in a second loop because issuing a clear removes it from the list the first loop walks
    // over.
    for (const Resource* resource : read) IssuePendingClears(resource);
}

// To be called by whatever changes a resource's contents. If that is the depth buffer remembered
// as holding just its clear value, the memory of it is dropped together with its reference.
void Context::DepthWritten(const Resource* resource)
{
    if (m_depthAtClear && m_depthAtClear->m_resource == resource) SafeRelease(m_depthAtClear);
}

void Context::ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil)
{
    TESS_CHECK_MAIN_THREAD();
    if (!view) return;
    if (m_recording) FlushWorkerRecording();
    auto* t = static_cast<Texture*>(view->m_resource);
    // A stencil clear is ignored when the texture has no stencil bits. If nothing remains to be
    // cleared, no clear is queued.
    bool hasStencil = t->m_storageFormat == GL_DEPTH24_STENCIL8 || t->m_storageFormat == GL_DEPTH32F_STENCIL8;
    bool clearDepth = flags & CLEAR_DEPTH, clearStencil = (flags & CLEAR_STENCIL) && hasStencil;
    // Only a clear of depth to exactly 1.0 is remembered as untouched depth. Another value ends
    // that state for this resource, and a stencil clear alone leaves it as it is.
    if (clearDepth && depth == 1.0f)
        AssignRef(m_depthAtClear, view);
    else if (clearDepth)
        DepthWritten(view->m_resource);
    if (!clearDepth && !clearStencil) return;
    PendingClear clear;
    clear.view = view;
    clear.depthStencil = true;
    clear.depth = clearDepth;
    clear.stencil = clearStencil;
    clear.depthValue = depth;
    clear.stencilValue = stencil;
    PutOffClear(clear);
}

// Fills a view with one value, through four routes: recorded for the worker, plain buffer words,
// formatted buffer texels, or texture texels. The values are four 32-bit words whose meaning,
// float or integer, comes from asFloat.
void Context::ClearUnorderedAccess(UnorderedAccessView* view, const void* values, bool asFloat)
{
    TESS_CHECK_MAIN_THREAD();
    if (!view) return;
    IssuePendingClears(view->m_resource);
    if (m_recording && view->m_resource->GetType() == RESOURCE_DIMENSION_BUFFER && !view->m_glTexture &&
        static_cast<Buffer*>(view->m_resource)->m_shadow.empty()) {
        auto* b = static_cast<Buffer*>(view->m_resource);
        HoldViewForWorker(view);
        m_recording->buffers.push_back(b->m_buffer);
        // Copied because the caller's values may be gone when the worker runs the command. Only
        // the first word goes into the closure, as plain buffer views repeat a single word.
        uint32_t words[4];
        std::memcpy(words, values, sizeof words);
        m_recording->commands.push_back([name = b->m_buffer, offset = view->m_offset, size = view->m_size, asFloat,
                                         value = words[0]](GlStateCache&) {
            gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
            gl.ClearNamedBufferSubData(name, asFloat ? GL_R32F : GL_R32UI, offset, size,
                                       asFloat ? GL_RED : GL_RED_INTEGER, asFloat ? GL_FLOAT : GL_UNSIGNED_INT,
                                       &value);
        });
        return;
    }
    if (m_recording) FlushWorkerRecording();
    Settle(view->m_resource);
    // Earlier draws and dispatches may still read what is cleared: the
    // clear waits for them (llvmpipe runs a clear of a buffer at once, ahead
    // of queued draws that read it as a storage buffer).
    m_pendingBarrier = true;
    FlushBarrier();
    const auto* u = static_cast<const uint32_t*>(values);
    if (view->m_resource->GetType() == RESOURCE_DIMENSION_BUFFER) {
        auto* b = static_cast<Buffer*>(view->m_resource);
        if (!view->m_glTexture) {
            // Structured and raw views: every 32-bit word takes the first value.
            gl.ClearNamedBufferSubData(b->m_buffer, asFloat ? GL_R32F : GL_R32UI, view->m_offset, view->m_size,
                                       asFloat ? GL_RED : GL_RED_INTEGER, asFloat ? GL_FLOAT : GL_UNSIGNED_INT, u);
        } else {
            bool integer = GetFormatInfo(view->m_format).integer;
            float f[4];
            // For formats that are not integer GL gets floats. Float input is read as such, and
            // integer input is converted by value, so 1 becomes 1.0.
            for (int i = 0; i < 4; ++i) f[i] = asFloat ? reinterpret_cast<const float*>(u)[i] : float(u[i]);
            gl.ClearNamedBufferSubData(b->m_buffer, view->m_imageFormat, view->m_offset, view->m_size,
                                       integer ? GL_RGBA_INTEGER : GL_RGBA, integer ? GL_UNSIGNED_INT : GL_FLOAT,
                                       integer ? static_cast<const void*>(u) : f);
        }
        ReadBackShadow(b);
        return;
    }
    // A view with a twin is cleared in the twin, whose only relevant level is 0; the result is
    // copied to the real texture at the end, as after a shader's writes.
    auto* t = view->m_twin ? view->m_twin : static_cast<Texture*>(view->m_resource);
    uint32_t level = view->m_twin ? 0 : view->m_firstLevel;
    bool is3D = t->GetType() == RESOURCE_DIMENSION_TEXTURE3D;
    GLint z = GLint(view->m_firstLayer);
    GLsizei depth = GLsizei(view->m_layerCount);
    const FormatInfo& viewInfo = GetFormatInfo(view->m_format);
    const GlFormat& storage = GetGlFormat(t->m_format);
    const GlFormat& viewGl = GetGlFormat(view->m_format);
    float f[4];
    for (int i = 0; i < 4; ++i) f[i] = asFloat ? reinterpret_cast<const float*>(u)[i] : float(u[i]);
    GLenum format, type;
    const void* data;
    if (viewInfo.integer && !GetFormatInfo(t->m_format).integer && !view->m_twin) {
        // An integer view of a texture stored otherwise: the value's bits.
        format = storage.format;
        type = storage.type;
        data = u;
    } else if (viewInfo.integer) {
        format = GL_RGBA_INTEGER;
        // Signed formats need a signed source type. The bits handed over are the same in both
        // cases.
        type = viewGl.type == GL_INT || viewGl.type == GL_SHORT || viewGl.type == GL_BYTE ? GL_INT : GL_UNSIGNED_INT;
        data = u;
    } else {
        format = GL_RGBA;
        type = GL_FLOAT;
        data = f;
    }
    // A texture without layers has one slice, so the view's layer range does not apply to it.
    if (!is3D && !IsLayeredTarget(t->m_target)) {
        z = 0;
        depth = 1;
    }
    gl.ClearTexSubImage(t->m_texture, GLint(level), 0, 0, z, GLsizei(t->LevelWidth(level)),
                        t->m_target == GL_TEXTURE_1D_ARRAY ? GLsizei(t->m_arraySize) : GLsizei(t->LevelHeight(level)),
                        depth, format, type, data);
    if (view->m_twin) {
        // CopyTwinsBack works on a full table of slots. This one holds the cleared view in slot 0
        // and null in the rest, so only this twin is copied.
        UnorderedAccessView* one[kUnorderedAccessSlots] = {view};
        CopyTwinsBack(one);
    }
}

void Context::ClearUnorderedAccessViewUint(UnorderedAccessView* view, const uint32_t values[4])
{
    ClearUnorderedAccess(view, values, false);
}

void Context::ClearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4])
{
    ClearUnorderedAccess(view, values, true);
}

// ------------------------------------------------------------------ queries

void Context::Begin(Query* query)
{
    // Only occlusion queries have a beginning in GL. For events and timestamps this call has no
    // effect beyond flushing a recording; their work is done in End.
    TESS_CHECK_MAIN_THREAD();
    if (m_recording) FlushWorkerRecording();
    if (query && query->m_desc.Query == QUERY_OCCLUSION) gl.BeginQuery(GL_SAMPLES_PASSED, query->m_query);
}

void Context::End(Query* query)
{
    TESS_CHECK_MAIN_THREAD();
    if (!query) return;
    // A query ends after every command before it, the worker's passes too.
    if (m_recording) FlushWorkerRecording();
    WaitForWorkerPasses();
    switch (query->m_desc.Query) {
    case QUERY_EVENT:
        // An event query can be ended again before it was read. The older fence is deleted, and
        // the query then reports the later point.
        if (query->m_fence) gl.DeleteSync(static_cast<GLsync>(query->m_fence));
        query->m_fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        break;
    case QUERY_TIMESTAMP: gl.QueryCounter(query->m_query, GL_TIMESTAMP); break;
    case QUERY_OCCLUSION: gl.EndQuery(GL_SAMPLES_PASSED); break;
    case QUERY_TIMESTAMP_DISJOINT: break;
    }
    // GetData answers S_FALSE until this is set, so a query that was never ended is not asked of
    // GL.
    query->m_issued = true;
}

// Does not wait for a result: S_FALSE means not ready. A null data pointer asks for the state
// alone, and a buffer smaller than the result is refused before something is written.
HRESULT Context::GetData(Query* query, void* data, uint32_t size, uint32_t flags)
{
    TESS_CHECK_MAIN_THREAD();
    if (!query) return E_INVALIDARG;
    if (data && size < query->GetDataSize()) return E_INVALIDARG;
    if (!query->m_issued) return S_FALSE;
    bool flush = !(flags & ASYNC_GETDATA_DONOTFLUSH);
    switch (query->m_desc.Query) {
    case QUERY_EVENT: {
        // The timeout of 0 makes this a poll. Unless the caller forbids it, the commands are
        // flushed, because a fence still sitting in the command queue might otherwise never signal
        // for a caller who polls in a loop.
        GLenum r = gl.ClientWaitSync(static_cast<GLsync>(query->m_fence), flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED) return S_FALSE;
        if (data) *static_cast<int32_t*>(data) = 1;
        return S_OK;
    }
    case QUERY_TIMESTAMP:
    case QUERY_OCCLUSION: {
        GLuint available = 0;
        gl.GetQueryObjectuiv(query->m_query, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) {
            if (flush) gl.Flush();
            return S_FALSE;
        }
        GLuint64 value = 0;
        gl.GetQueryObjectui64v(query->m_query, GL_QUERY_RESULT, &value);
        if (data) std::memcpy(data, &value, sizeof(value));
        return S_OK;
    }
    case QUERY_TIMESTAMP_DISJOINT: {
        // GL timestamps count nanoseconds and are never disjoint.
        if (data) {
            QueryDataTimestampDisjoint result;
            // A frequency of one billion ticks per second makes one tick a nanosecond. The
            // difference of two timestamps divided by it gives seconds.
            result.Frequency = 1000000000ull;
            result.Disjoint = 0;
            std::memcpy(data, &result, sizeof(result));
        }
        return S_OK;
    }
    }
    return E_INVALIDARG;
}

// Blocks up to the given time for an event query. False covers both a timeout and a query that
// cannot be waited for, such as one of another kind or one not ended yet.
bool Context::WaitForEvent(Query* query, uint64_t timeoutNs)
{
    TESS_CHECK_MAIN_THREAD();
    if (!query || query->m_desc.Query != QUERY_EVENT || !query->m_issued || !query->m_fence) return false;
    GLenum r = gl.ClientWaitSync(static_cast<GLsync>(query->m_fence), GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
    return r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED;
}

// Returns a fence after all work so far, including the worker's, as an opaque mark. It is flushed
// here, so WaitForMark can wait without the flush flag. The caller owns the mark and gives it back
// through ReleaseMark.
void* Context::MarkSubmitted()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_recording) FlushWorkerRecording();
    WaitForWorkerPasses();
    GLsync mark = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (mark) gl.Flush();
    return mark;
}

// False only when the time ran out. A null mark counts as reached, as does a wait that GL reports
// as failed, so a caller that repeats the call until it gets true does not loop for ever. The mark
// is not deleted.
bool Context::WaitForMark(void* mark, uint64_t timeoutNs)
{
    TESS_CHECK_MAIN_THREAD();
    if (!mark) return true;
    const GLenum r = gl.ClientWaitSync(static_cast<GLsync>(mark), 0, timeoutNs);
    return r != GL_TIMEOUT_EXPIRED;
}

void Context::ReleaseMark(void* mark)
{
    TESS_CHECK_MAIN_THREAD();
    if (mark) gl.DeleteSync(static_cast<GLsync>(mark));
}

// ------------------------------------------------------------------ whole state

void Context::ClearState()
{
    TESS_CHECK_MAIN_THREAD();
    // Releases every bound object and restores the defaults, without GL calls of its own for the
    // fixed state. The dirty bits and unknown markers make the next draw send it all.
    BindingsChanged();
    for (StageBindings& stage : m_stages) {
        SafeRelease(stage.shader);
        for (uint32_t i = 0; i < stage.srvEnd; ++i) SafeRelease(stage.srv[i]);
        stage.srvEnd = 0;
        stage.srvLostToOutput.reset();
        for (SamplerState*& s : stage.sampler) SafeRelease(s);
        for (Buffer*& b : stage.constantBuffer) SafeRelease(b);
    }
    for (uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
        SafeRelease(m_graphicsUav[i]);
        SafeRelease(m_computeUav[i]);
    }
    for (RenderTargetView*& v : m_rtv) SafeRelease(v);
    SafeRelease(m_dsv);
    SafeRelease(m_depthAtClear);
    m_rtvCount = 0;
    SafeRelease(m_blend);
    SafeRelease(m_depthStencil);
    SafeRelease(m_rasterizer);
    for (float& f : m_blendFactor) f = 1.0f;
    m_sampleMask = 0xFFFFFFFFu;
    m_stencilRef = 0;
    m_viewportCount = m_scissorCount = 0;
    SafeRelease(m_inputLayout);
    for (uint32_t i = 0; i < kVertexBufferSlots; ++i) {
        SafeRelease(m_vertexBuffers[i]);
        m_strides[i] = m_offsets[i] = 0;
    }
    SafeRelease(m_indexBuffer);
    m_indexOffset = 0;
    m_topology = PRIMITIVE_TOPOLOGY_UNDEFINED;
    m_dirty = DIRTY_ALL;
    // kUnknown is needed besides the dirty bits. After the release a new state object could be
    // allocated at an old one's address, and comparing pointers would then take it for the one
    // already applied.
    m_glState->appliedBlend = m_glState->appliedDepth = m_glState->appliedRaster = GlStateCache::kUnknown;
}

void Context::Flush()
{
    TESS_CHECK_MAIN_THREAD();
    gl.Flush();
}

// ------------------------------------------------------------------ the worker context

bool Context::HasWorkerContext()
{
    // The answer is worked out on the first call and kept: 0 is undecided, 1 means there is a
    // worker and -1 there is none. A failed attempt is not repeated.
    if (m_workerState == 0) {
        const char* setting = std::getenv("TESSARINE_WORKER_CONTEXT");
        if (setting && std::strcmp(setting, "0") == 0) {
            GpuLog(0, "worker context: off (TESSARINE_WORKER_CONTEXT=0); compute passes run on the main thread");
        } else if (GlContext* main = m_device ? GlAccess::Context(*m_device) : nullptr) {
            m_worker = ComputeWorker::Create(*main);
            if (m_worker)
                GpuLog(0, "worker context: compute passes handed over run on a second OpenGL context");
            else
                GpuLog(0, "worker context: none could be made; compute passes run on the main thread");
        }
        m_workerState = m_worker ? 1 : -1;
    }
    return m_workerState > 0;
}

// Starts recording dispatches for the worker. False means that a recording is already running or
// there is no worker context; without a recording, dispatches simply run at once. Waiting for the
// earlier batch here means that at most one is in flight.
bool Context::BeginWorkerPasses()
{
    TESS_CHECK_MAIN_THREAD();
    if (m_recording || !HasWorkerContext()) return false;
    IssueAllPendingClears();
    WaitForWorkerPasses();
    m_recording = std::make_unique<WorkerBatch>();
    m_recording->serial = ++m_workerSerial;
    return true;
}

void Context::EndWorkerPasses()
{
    TESS_CHECK_MAIN_THREAD();
    if (!m_recording) return;
    SubmitWorkerBatch();
}

// Hands the recorded batch over and leaves m_recording empty. It does not wait; m_workerPending
// then holds the batch's serial, which Settle compares with the objects it is asked about.
void Context::SubmitWorkerBatch()
{
    std::unique_ptr<WorkerBatch> batch = std::move(m_recording);
    // With no commands there is nothing to run, but references may have been taken while
    // recording. They are given back here because no later wait will do it.
    if (batch->commands.empty()) {
        for (GpuObject* object : batch->held) object->Release();
        return;
    }
    // Everything this context did before (uploads, clears, the texel
    // buffers and program variants made while recording) comes first.
    ++m_workerCounts.batches;
    m_workerCounts.commands += batch->commands.size();
    // The worker's context can wait on this fence before it starts. The flush is needed because a
    // fence that is not sent to the GPU would not be signalled for another context.
    batch->ready = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.Flush();
    m_workerPending = batch->serial;
    m_worker->Submit(std::move(batch));
}

// For an operation that must run on this context in the middle of a recording. What was recorded
// is submitted and waited for, and a new batch is opened, so recording goes on for the caller.
// Each use costs a full wait, which m_workerCounts keeps count of.
void Context::FlushWorkerRecording()
{
    ++m_workerCounts.waitsWhileRecording;
    SubmitWorkerBatch();
    WaitForWorkerPasses();
    m_recording = std::make_unique<WorkerBatch>();
    m_recording->serial = ++m_workerSerial;
}

void Context::WaitForWorkerPasses()
{
    if (!m_workerPending) return;
    // Reset first, because the releases at the end may destroy a view and come back here through
    // its waiting clears. The nested call then finds nothing pending and returns.
    m_workerPending = 0;
    std::unique_ptr<WorkerBatch> batch = m_worker->TakeBack();
    if (!batch) return;
    if (batch->done) {
        for (;;) {
            // Waits in steps of a tenth of a second until the worker's fence is signalled. A
            // failed wait is logged and ends the loop instead of repeating.
            const GLenum r = gl.ClientWaitSync(static_cast<GLsync>(batch->done), 0, 100'000'000u);
            if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) break;
            if (r != GL_TIMEOUT_EXPIRED) {
                GpuLog(2, "the wait for the worker context's passes failed");
                break;
            }
        }
        gl.DeleteSync(static_cast<GLsync>(batch->done));
    }
    if (batch->ready) gl.DeleteSync(static_cast<GLsync>(batch->ready));
    // What another context changed is seen here once bound again.
    for (std::vector<uint32_t>* names : {&batch->buffers, &batch->textures}) {
        // A name enters the list once per use, so a buffer bound in ten dispatches is there ten
        // times. Sorting brings equal names together for unique, and the cache is asked to forget
        // each just once.
        std::sort(names->begin(), names->end());
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    for (uint32_t name : batch->buffers) m_glState->Forget(GlStateCache::Object::Buffer, name);
    for (uint32_t name : batch->textures) m_glState->Forget(GlStateCache::Object::Texture, name);
    // The references are dropped only after the fence, as they are what kept the objects alive
    // while the worker used their names.
    for (GpuObject* object : batch->held) object->Release();
}

// Waits only if one of the two objects was used by the batch now in flight. Objects stamped by an
// older batch carry another serial and need no wait. Either pointer may be null.
void Context::SettleSlow(const DeviceChild* a, const DeviceChild* b)
{
    if ((a && a->m_workerBatch == m_workerPending) || (b && b->m_workerBatch == m_workerPending))
        WaitForWorkerPasses();
}

// Takes a reference that WaitForWorkerPasses gives back and stamps the object with the batch's
// serial. An object used by several dispatches is held several times, with as many releases. Needs
// m_recording to be set.
void Context::HoldForWorker(DeviceChild* object)
{
    object->AddRef();
    object->m_workerBatch = m_recording->serial;
    m_recording->held.push_back(object);
}

// The resource gets the stamp too, since callers settle by resource. Without it, a map or copy of
// the resource, or its use through another view, would not wait for the worker.
void Context::HoldViewForWorker(View* view)
{
    HoldForWorker(view);
    view->m_resource->m_workerBatch = m_recording->serial;
}

// Records a dispatch for the worker, with all state resolved to GL names and copied data at this
// moment. Later binding calls therefore do not affect it. It checks the shader and the arguments
// itself, as PrepareCompute and BindIndirect are not used on this path.
void Context::RecordDispatch(uint32_t x, uint32_t y, uint32_t z, Buffer* arguments, uint32_t offset)
{
    Shader* shader = m_stages[STAGE_COMPUTE].shader;
    bool twins = false;
    for (UnorderedAccessView* uav : m_computeUav) twins |= uav && uav->m_twin;
    if (twins) {
        // Views written through a twin texture are copied back here, after
        // the dispatch: the pass runs on this context.
        FlushWorkerRecording();
        // Swapping the new, empty batch out leaves m_recording empty, provided m_workerIdle was
        // empty. Dispatch then takes the immediate path instead of coming back here, and the
        // second swap restores the recording.
        m_recording.swap(m_workerIdle);
        arguments ? DispatchIndirect(arguments, offset) : Dispatch(x, y, z);
        m_recording.swap(m_workerIdle);
        return;
    }
    if (!shader || !shader->m_program) {
        GpuLog(2, shader ? "dispatch with a compute shader that did not link skipped"
                         : "dispatch without a compute shader skipped");
        return;
    }
    uint32_t indirect = 0;
    if (arguments) {
        if (!(arguments->m_desc.MiscFlags & RESOURCE_MISC_DRAWINDIRECT_ARGS) ||
            uint64_t(offset) + 12 > arguments->m_desc.ByteWidth || offset % 4 != 0) {
            GpuLog(2, "indirect call needs an argument buffer holding %u bytes at byte %u", 12u, offset);
            return;
        }
        // Held like the other resources, because the worker reads the group counts from the buffer
        // only when the pass runs.
        HoldForWorker(arguments);
        indirect = arguments->m_buffer;
        m_recording->buffers.push_back(indirect);
    } else if (x == 0 || y == 0 || z == 0) {
        return;
    }
    // As in PrepareCompute, the variant is chosen before the program name is read. The name is
    // captured by value, so choosing another variant for a later dispatch leaves this one alone.
    if (shader->m_imageCount) SelectImageVariant(shader, true);
    HoldForWorker(shader);
    std::vector<WorkerBinding> bindings;
    ApplyStageResources(shader, true, &bindings);
    m_recording->commands.push_back([program = shader->m_program, bindings = std::move(bindings), x, y, z, indirect,
                                     offset](GlStateCache& state) {
        // The commands of a batch do not track whether a barrier is pending, as the main context
        // does. Each one therefore starts with a full barrier, so that it sees the writes of the
        // commands before it.
        gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
        state.UseComputeProgram(program);
        std::vector<GLuint> blocks;
        for (const WorkerBinding& b : bindings) {
            switch (b.kind) {
            case ShaderBindingKind::Texture:
            case ShaderBindingKind::TexelBuffer:
                state.BindTextureUnit(b.unit, b.name, b.sampler);
                break;
            case ShaderBindingKind::StorageBuffer:
            case ShaderBindingKind::RWStorageBuffer:
            case ShaderBindingKind::UavCounter:
                state.BindStorage(b.unit, b.name, b.offset, b.size);
                break;
            case ShaderBindingKind::Image:
                state.BindImage(b.unit, b.name, b.key, b.level, b.layered, b.layer, b.format);
                break;
            case ShaderBindingKind::ConstantBufferFlat:
                if (!b.data.empty())
                    gl.ProgramUniform4fv(program, b.location, GLsizei(b.data.size() / 16),
                                         reinterpret_cast<const float*>(b.data.data()));
                break;
            // Each pass gets a uniform buffer of its own filled with the words captured at
            // recording time. Without a constant buffer, binding 0 clears the unit so that a
            // previous pass's block is not read.
            case ShaderBindingKind::ConstantBufferBlock: {
                GLuint block = 0;
                if (!b.data.empty()) {
                    gl.CreateBuffers(1, &block);
                    gl.NamedBufferData(block, GLsizeiptr(b.data.size()), b.data.data(), GL_STREAM_DRAW);
                    blocks.push_back(block);
                }
                gl.BindBufferBase(GL_UNIFORM_BUFFER, b.unit, block);
                break;
            }
            }
        }
        if (indirect) {
            gl.BindBuffer(GL_DISPATCH_INDIRECT_BUFFER, indirect);
            gl.DispatchComputeIndirect(GLintptr(offset));
        } else {
            gl.DispatchCompute(x, y, z);
        }
        // GL keeps a deleted buffer until the dispatch that reads it is done.
        if (!blocks.empty()) gl.DeleteBuffers(GLsizei(blocks.size()), blocks.data());
    });
}

uint64_t GetMapCallCount()
{
    return g_mapCallCount;
}

} // namespace Tessarine::Platform::Gpu
