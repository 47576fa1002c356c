#pragma once
// The immediate context: binds state and resources, draws, dispatches, copies,
// maps and clears, with Direct3D 11's names and semantics. It holds a
// reference to everything bound; GL state is only touched at draw, dispatch
// and the commands that need it, and unchanged bindings are not repeated.
//
// Read and write bindings of one resource follow Direct3D 11's hazard rule:
// a resource bound for writing (render target, writable depth, unordered
// access view of any stage) is unbound from every read slot of every stage,
// and a read view of a resource bound for writing is refused (its slot is
// left empty). A pass that binds one buffer both read-only and read-write
// therefore reads nothing through the read-only view: it reads through the
// writable one. The first draw or dispatch of a shader that reads a slot
// emptied this way is reported in the log.

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

#include <bitset>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tessarine::Platform::Gpu {

class Buffer;
class Resource;
class Texture;
class View;
class ShaderResourceView;
class RenderTargetView;
class DepthStencilView;
class UnorderedAccessView;
class Shader;
class VertexShader;
class HullShader;
class DomainShader;
class GeometryShader;
class PixelShader;
class ComputeShader;
class InputLayout;
class BlendState;
class DepthStencilState;
class RasterizerState;
class SamplerState;
class Query;
class GlStateCache;
class ComputeWorker;
struct WorkerBatch;
struct WorkerBinding;

class Context final : public DeviceChild {
public:
    explicit Context(Device* device);

    // ---- shaders and their resources, per stage
    void VSSetShader(VertexShader* shader);
    void HSSetShader(HullShader* shader);
    void DSSetShader(DomainShader* shader);
    void GSSetShader(GeometryShader* shader);
    void PSSetShader(PixelShader* shader);
    void CSSetShader(ComputeShader* shader);

    void SetShaderResources(ShaderStage stage, uint32_t start, uint32_t count, ShaderResourceView* const* views);
    void SetSamplers(ShaderStage stage, uint32_t start, uint32_t count, SamplerState* const* samplers);
    void SetConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count, Buffer* const* buffers);
    void GetShaderResources(ShaderStage stage, uint32_t start, uint32_t count, ShaderResourceView** views);

#define TESS_GPU_STAGE_CALLS(Prefix, Stage)                                                                  \
    void Prefix##SetShaderResources(uint32_t start, uint32_t count, ShaderResourceView* const* views)        \
    { SetShaderResources(Stage, start, count, views); }                                                      \
    void Prefix##SetSamplers(uint32_t start, uint32_t count, SamplerState* const* samplers)                  \
    { SetSamplers(Stage, start, count, samplers); }                                                          \
    void Prefix##SetConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers)                  \
    { SetConstantBuffers(Stage, start, count, buffers); }                                                    \
    void Prefix##GetShaderResources(uint32_t start, uint32_t count, ShaderResourceView** views)              \
    { GetShaderResources(Stage, start, count, views); }
    TESS_GPU_STAGE_CALLS(VS, STAGE_VERTEX)
    TESS_GPU_STAGE_CALLS(HS, STAGE_HULL)
    TESS_GPU_STAGE_CALLS(DS, STAGE_DOMAIN)
    TESS_GPU_STAGE_CALLS(GS, STAGE_GEOMETRY)
    TESS_GPU_STAGE_CALLS(PS, STAGE_PIXEL)
    TESS_GPU_STAGE_CALLS(CS, STAGE_COMPUTE)
#undef TESS_GPU_STAGE_CALLS

    // initialCounts: per view, the counter value to set, or -1 (or a null
    // array) to keep it.
    void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, UnorderedAccessView* const* views,
                                   const uint32_t* initialCounts);

    // ---- output merger
    void OMSetRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil);
    void OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, RenderTargetView* const* views,
                                                   DepthStencilView* depthStencil, uint32_t uavStart,
                                                   uint32_t uavCount, UnorderedAccessView* const* uavs,
                                                   const uint32_t* initialCounts);
    // Adds references to what it returns.
    void OMGetRenderTargets(uint32_t count, RenderTargetView** views, DepthStencilView** depthStencil);
    void OMSetBlendState(BlendState* state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);
    // The states bound now (no references added; null: the defaults).
    BlendState* OMGetBlendState() const { return m_blend; }
    DepthStencilState* OMGetDepthStencilState() const { return m_depthStencil; }
    // Whether the depth-stencil view bound now holds nothing but its clear
    // to depth 1: no draw that writes depth, copy or upload has touched its
    // texture since. A draw into it then meets no depth but the clear's.
    bool BoundDepthHoldsItsClear() const { return m_dsv && m_dsv == m_depthAtClear; }
    // Clears of whole render-target and depth-stencil views are not made at
    // once: a later clear of the same view takes the place of one nothing
    // has used yet. On a software rasterizer every clear of a large target
    // is a fill of all its memory, and a start's rehearsal renders clear
    // the same targets many times over. A clear put off is made before
    // anything uses its resource: a rasterized draw into it, a draw,
    // dispatch or worker pass that may read it, a copy, map, upload, blit
    // or resolve, or the end of its view. This makes those of `resource`
    // (none with null); code outside the context that reads a texture's GL
    // storage calls it first.
    void IssuePendingClears(const Resource* resource);
    void IssueAllPendingClears();

    // ---- rasterizer
    void RSSetState(RasterizerState* state);
    // The faces the caller knows to lie behind faces of the same draws
    // wherever they fall on the target (a closed surface seen from outside
    // it): the draws after it leave them out where that cannot change a
    // pixel, and otherwise draw as their states say. That is where the
    // rasterizer state culls nothing and fills solid triangles, the depth
    // test is less or less-equal with depth written and no stencil, no
    // target blends, and the programs keep every fragment and piece of the
    // surface (no discard, depth or sample-mask write, clip distance,
    // tessellation or geometry stage) and the pixel program writes nothing
    // but its targets. The faces are named as Direct3D's default winding
    // names them (front: clockwise on the target), whatever the bound
    // state's. CULL_NONE (the default) leaves every draw whole.
    void SetHiddenFaces(CullMode faces) { m_hiddenFaces = faces; }
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSGetViewports(uint32_t* count, Viewport* viewports) const;
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    void RSGetScissorRects(uint32_t* count, Rect* rects) const;

    // ---- input assembler
    void IASetInputLayout(InputLayout* layout);
    void IASetVertexBuffers(uint32_t start, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets);
    void IASetIndexBuffer(Buffer* buffer, Format format, uint32_t offset);
    // Drops the input-assembler slots that hold this buffer or layout, so that
    // an owner releasing its last reference releases the object itself.
    void UnbindInput(const Buffer* buffer, const InputLayout* layout);
    void IASetPrimitiveTopology(PrimitiveTopology topology);

    // ---- draws and dispatches
    // While set, draws run their vertex stages and leave every pixel as it
    // was (nothing is rasterized); clears, copies and dispatches are not
    // affected. For passes that only need the draws' state and resources
    // made, not their pixels.
    void SetDrawsRasterized(bool rasterized) { m_drawsRasterized = rasterized; }
    bool GetDrawsRasterized() const { return m_drawsRasterized; }
    // While set too, an unrasterized draw whose stages before the rasterizer
    // write no unordered access (so that it leaves nothing behind) runs its
    // first primitive of its first instance only: the same state, programs
    // and driver variants are made, without running the vertex stages over
    // a whole mesh. Indirect draws trimmed run that primitive from vertex 0
    // (and the index buffer's offset): their counts stay on the GPU.
    void SetUnrasterizedDrawsTrimmed(bool trimmed) { m_unrasterizedDrawsTrimmed = trimmed; }
    bool GetUnrasterizedDrawsTrimmed() const { return m_unrasterizedDrawsTrimmed; }
    // Whether the next draw would be trimmed: unrasterized with trimming
    // asked for, and no stage before the rasterizer writes unordered access
    // (the stages as they are bound now).
    bool DrawsTrimmed() const;
    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance);
    void DrawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance);
    void DrawInstancedIndirect(Buffer* arguments, uint32_t offset);
    void DrawIndexedInstancedIndirect(Buffer* arguments, uint32_t offset);
    void Dispatch(uint32_t x, uint32_t y, uint32_t z);
    void DispatchIndirect(Buffer* arguments, uint32_t offset);

    // ---- resource access
    // Dynamic resources map for writing (discard or no-overwrite), staging
    // ones for reading and writing; a default buffer made with
    // CPU_ACCESS_WRITE maps with MAP_WRITE, its own storage written in place.
    HRESULT Map(Resource* resource, uint32_t subresource, Gpu::Map type, uint32_t flags, MappedSubresource* mapped);
    void Unmap(Resource* resource, uint32_t subresource);
    void UpdateSubresource(Resource* resource, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch);
    void CopyResource(Resource* destination, Resource* source);
    void CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource, const Box* sourceBox);
    void CopyStructureCount(Buffer* destination, uint32_t offset, UnorderedAccessView* source);
    void ResolveSubresource(Resource* destination, uint32_t destinationSubresource, Resource* source,
                            uint32_t sourceSubresource, Format format);
    void GenerateMips(ShaderResourceView* view);

    // ---- clears (ignore viewport, scissor and masks)
    void ClearRenderTargetView(RenderTargetView* view, const float color[4]);
    void ClearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil);
    void ClearUnorderedAccessViewUint(UnorderedAccessView* view, const uint32_t values[4]);
    void ClearUnorderedAccessViewFloat(UnorderedAccessView* view, const float values[4]);

    // ---- queries
    void Begin(Query* query);
    void End(Query* query);
    // S_OK with the data, S_FALSE while the result is not ready.
    HRESULT GetData(Query* query, void* data, uint32_t size, uint32_t flags);
    // Sleeps until the commands before an issued event query are complete,
    // at most `timeoutNs`; false when the query is no issued event or the
    // time ran out.
    bool WaitForEvent(Query* query, uint64_t timeoutNs);
    // A mark after the commands submitted so far, sent on to the device at
    // once (null when none could be made), its wait and its release: a long
    // run of draws waits for its last piece but one, so that what is queued
    // stays about a piece, whatever the device's own queue holds. The wait
    // is true once those commands are complete (or the mark is null or
    // failed), false when the time ran out.
    void* MarkSubmitted();
    bool WaitForMark(void* mark, uint64_t timeoutNs);
    void ReleaseMark(void* mark);

    void ClearState();
    void Flush();

    // ---- compute work on a worker context
    // Between BeginWorkerPasses and EndWorkerPasses, dispatches, counter
    // writes, buffer clears and buffer copies are recorded with their
    // bindings resolved and handed at the end to a second OpenGL context on
    // a thread of its own, which issues them in order after everything the
    // main context did before; the call returns at once. Any later command
    // of this context that touches what those passes used (a draw reading
    // their buffers, a copy, a map) first waits for the worker's fence, so
    // it sees exactly their results. A command that cannot be recorded
    // (a draw, a read-back, a query) hands over what was recorded, waits for
    // it and runs here. BeginWorkerPasses is false, and nothing is recorded,
    // when there is no worker context: it could not be made, or the
    // environment sets TESSARINE_WORKER_CONTEXT=0. The log says once which
    // is in use.
    bool BeginWorkerPasses();
    void EndWorkerPasses();
    // Waits for the passes in flight (nothing when there are none).
    void WaitForWorkerPasses();
    // Makes the worker on the first call; false when there is none.
    bool HasWorkerContext();
    bool RecordingWorkerPasses() const { return m_recording != nullptr; }
    // What went to the worker since the context was made: batches handed
    // over, the commands in them, and the times a command that cannot be
    // recorded made the main thread wait in the middle of a recording.
    struct WorkerCounts {
        uint64_t batches = 0, commands = 0, waitsWhileRecording = 0;
    };
    const WorkerCounts& GetWorkerCounts() const { return m_workerCounts; }

    // A value that changes whenever a binding an effect pass makes may have
    // changed: shaders, shader resources, samplers, constant buffers,
    // unordered access views, render targets and depth, blend, depth-stencil
    // and rasterizer states. Values come from one process-wide sequence and
    // never repeat, so a pass that bound everything it binds and saw this
    // value afterwards finds all of it still bound while the value holds.
    uint64_t BindingSerial() const { return m_bindingSerial; }
    static uint64_t NextBindingSerial();

    // Layer internals.
    void OnViewDestroyed(View* view);
    enum class GlObject { Texture, Buffer, Program };
    // Forgets cached bindings of a GL name that is being deleted.
    void OnGlObjectDeleted(GlObject kind, uint32_t name);
    void InvalidateGlState();
    void BindReadFramebufferFor(Texture* texture, uint32_t level, uint32_t layer);
    // Copies a single-sample texture into the current window's framebuffer,
    // turned upside down (window rows count from the bottom).
    void BlitToWindow(Texture* texture, int width, int height);
    uint32_t DrawFramebuffer() const;
    uint32_t GetFramebuffer(uint32_t count, RenderTargetView* const* views, DepthStencilView* depthStencil);

private:
    ~Context() override;

    struct StageBindings {
        Shader* shader = nullptr;
        ShaderResourceView* srv[kShaderResourceSlots] = {};
        SamplerState* sampler[kSamplerSlots] = {};
        Buffer* constantBuffer[kConstantBufferSlots] = {};
        uint32_t srvEnd = 0; // one past the highest slot a view was ever bound to: nothing is held past it
        // Read slots emptied because their resource is bound for writing
        // (a view unbound by a write binding, or refused while one holds
        // it); a shader that reads such a slot reads nothing.
        std::bitset<kShaderResourceSlots> srvLostToOutput;
    };

    bool PrepareDraw();
    // After a draw PrepareDraw let through.
    void FinishDraw();
    // Cuts a trimmed draw (see SetUnrasterizedDrawsTrimmed) to one primitive
    // of one instance.
    void TrimDraw(uint32_t& vertexCount, uint32_t& instanceCount) const;
    bool PrepareCompute();
    void SelectImageVariant(Shader* shader, bool compute);
    // What the shader's resources bound now key its code by
    // (gl/BoundState.h); false when any cannot be described.
    bool DescribeBindings(const Shader& shader, std::string& described);
    // Describes the draw about to be made to the device, at the first draw
    // of its pair of programs.
    void DescribeFirstDraw();
    // The pairs of programs drawn with (vertex << 32 | pixel), each
    // described to the device at its first draw.
    std::unordered_set<uint64_t> m_drawnPrograms;
    bool BindIndirect(uint32_t target, Buffer* arguments, uint32_t offset, uint32_t size);
    bool AdjustFirstIndex(Buffer* arguments, uint32_t offset, uint32_t skipped);
    // The buffer texture over a structured view for a stage that reads it
    // as texels of `format` (0 when the view cannot be read so).
    uint32_t TexelsOf(ShaderResourceView& view, uint32_t format);
    // With `record`, the bindings are resolved into it instead of bound.
    void ApplyStageResources(Shader* shader, bool compute, std::vector<WorkerBinding>* record = nullptr);
    // Waits for the worker's batch in flight when it used either object.
    void Settle(const DeviceChild* a, const DeviceChild* b = nullptr)
    {
        if (m_workerPending) SettleSlow(a, b);
    }
    void SettleSlow(const DeviceChild* a, const DeviceChild* b);
    // The recording batch keeps the object (one reference) until it is done.
    void HoldForWorker(DeviceChild* object);
    // A view and the resource it shows: later uses of either wait for the batch.
    void HoldViewForWorker(View* view);
    // Hands over what was recorded, waits for it, and records on.
    void FlushWorkerRecording();
    void SubmitWorkerBatch();
    void RecordDispatch(uint32_t x, uint32_t y, uint32_t z, Buffer* arguments, uint32_t offset);
    // A copy between buffers the GPU alone holds, recorded; false otherwise.
    bool RecordBufferCopy(Buffer* destination, Buffer* source, uint32_t from, uint32_t to, uint32_t bytes);
    void ApplyOutputState();
    void ApplyDrawBuffers();
    // Blend, depth and rasterizer state, with the faces the draw culls.
    void ApplyRasterState(CullMode cull);
    void ApplyInputAssembler();
    uint32_t ClearFramebuffer(View* view, bool depth, int32_t& drawBuffer);
    // A clear of a whole render-target or depth-stencil view, put off until
    // its resource is next used (see IssuePendingClears).
    struct PendingClear {
        View* view = nullptr;
        bool depthStencil = false;
        float colour[4] = {};
        bool depth = false, stencil = false;
        float depthValue = 1.0f;
        uint8_t stencilValue = 0;
    };
    void PutOffClear(const PendingClear& clear);
    void IssueClear(const PendingClear& clear);
    // Those of the resource, or all with null.
    void IssuePendingClearsOf(const Resource* resource);
    // The clears put off whose resources the draw about to be made reads or
    // writes.
    void IssueClearsDrawnOn();
    uint32_t OutputFramebufferFor(const View* view, bool depth, int32_t& drawBuffer);
    void ClearUnorderedAccess(UnorderedAccessView* view, const void* values, bool asFloat);
    void FlushBarrier();
    void AfterUnorderedWrites(bool compute);
    void SetUavSlots(UnorderedAccessView** table, uint32_t start, uint32_t count, UnorderedAccessView* const* views,
                     const uint32_t* initialCounts);
    void UnbindInputsAliasing(Resource* resource);
    bool IsBoundAsOutput(Resource* resource) const;
    void BindStorage(uint32_t binding, uint32_t buffer, uint32_t offset, uint32_t size);
    // False with a log line when the platform cannot bind such a view.
    bool StorageBindable(uint32_t offset, uint32_t size) const;
    void CopyTwinsBack(UnorderedAccessView* const* table);
    void SetStageShader(ShaderStage stage, Shader* shader);
    HRESULT MapStaging(Resource* resource, uint32_t subresource, Gpu::Map type, uint32_t flags,
                       MappedSubresource* mapped);
    void CopyTextureRegion(Texture* dst, uint32_t dstSub, uint32_t x, uint32_t y, uint32_t z, Texture* src,
                           uint32_t srcSub, const Box* box);

    void BindingsChanged() { m_bindingSerial = NextBindingSerial(); }

    uint64_t m_bindingSerial = NextBindingSerial();
    StageBindings m_stages[STAGE_COUNT];
    UnorderedAccessView* m_graphicsUav[kUnorderedAccessSlots] = {};
    UnorderedAccessView* m_computeUav[kUnorderedAccessSlots] = {};
    RenderTargetView* m_rtv[kRenderTargetSlots] = {};
    DepthStencilView* m_dsv = nullptr;
    uint32_t m_rtvCount = 0;
    BlendState* m_blend = nullptr;
    float m_blendFactor[4] = {1, 1, 1, 1};
    uint32_t m_sampleMask = 0xFFFFFFFFu;
    DepthStencilState* m_depthStencil = nullptr;
    uint32_t m_stencilRef = 0;
    // The depth view last cleared to 1 while nothing has written its
    // texture since (see BoundDepthHoldsItsClear), else null.
    DepthStencilView* m_depthAtClear = nullptr;
    // Clears put off, oldest first (views are not held: a view's end makes
    // its clear).
    std::vector<PendingClear> m_pendingClears;
    // Forgets m_depthAtClear when the resource is its texture.
    void DepthWritten(const Resource* resource);
    RasterizerState* m_rasterizer = nullptr;
    CullMode m_hiddenFaces = CULL_NONE;
    // The faces the next draw culls: its rasterizer state's, or the hidden
    // faces where the draw's states let them go (SetHiddenFaces).
    CullMode DrawnCullMode() const;
    Viewport m_viewports[kViewportSlots];
    uint32_t m_viewportCount = 0;
    Rect m_scissors[kViewportSlots];
    uint32_t m_scissorCount = 0;
    InputLayout* m_inputLayout = nullptr;
    Buffer* m_vertexBuffers[kVertexBufferSlots] = {};
    uint32_t m_strides[kVertexBufferSlots] = {};
    uint32_t m_offsets[kVertexBufferSlots] = {};
    Buffer* m_indexBuffer = nullptr;
    Format m_indexFormat = FORMAT_R16_UINT;
    uint32_t m_indexOffset = 0;
    PrimitiveTopology m_topology = PRIMITIVE_TOPOLOGY_UNDEFINED;

    // Dirty flags of state that is applied lazily.
    enum : uint32_t {
        DIRTY_PROGRAMS = 1, DIRTY_TARGETS = 2, DIRTY_VIEWPORTS = 4, DIRTY_BLEND = 8, DIRTY_DEPTH = 16,
        DIRTY_RASTER = 32, DIRTY_INPUT = 64, DIRTY_ALL = 127,
    };
    uint32_t m_dirty = DIRTY_ALL;
    uint32_t m_dirtyStages = (1u << STAGE_COUNT) - 1;

    // What GL has bound now (GlStateCache.h), and the context's own GL objects.
    std::unique_ptr<GlStateCache> m_glState;
    uint32_t m_pipeline = 0;
    uint32_t m_emptyVao = 0;
    uint64_t m_emptyVaoIndexBuffer = 0; // serial of the index buffer the empty vertex array holds
    uint32_t m_readFramebuffer = 0;
    uint32_t m_writeFramebuffer = 0;
    // Indirect indexed draws with an index buffer offset: a copy of the
    // arguments whose first index the GPU moves past the offset.
    uint32_t m_firstIndexProgram = 0;
    uint32_t m_adjustedArguments = 0;
    bool m_graphicsWritesUnordered = false;
    bool m_drawsRasterized = true;
    bool m_unrasterizedDrawsTrimmed = false;
    // Set by PrepareDraw: the draw leaves nothing behind but its pixels, and
    // draws none, so one primitive of it stands for all.
    bool m_drawTrimmed = false;
    bool m_pendingBarrier = false;
    // Framebuffers by the serials of their views.
    struct FramebufferKey {
        uint64_t serial[kRenderTargetSlots + 1] = {};
        bool operator==(const FramebufferKey& o) const;
    };
    struct FramebufferKeyHash { size_t operator()(const FramebufferKey& k) const; };
    std::unordered_map<FramebufferKey, uint32_t, FramebufferKeyHash> m_framebuffers;
    // The framebuffer the draws go to and, per framebuffer, the attachments
    // its draw buffers now name (one bit per slot).
    uint32_t m_drawFramebuffer = 0;
    std::unordered_map<uint32_t, uint32_t> m_drawBufferMasks;

    // The worker context (ComputeWorker.h): made on demand; the batch being
    // recorded; the serial of the batch in flight (0: none).
    std::unique_ptr<ComputeWorker> m_worker;
    int m_workerState = 0; // 0 not tried, 1 made, -1 none
    std::unique_ptr<WorkerBatch> m_recording;
    std::unique_ptr<WorkerBatch> m_workerIdle; // holds the recording while one pass runs here
    uint64_t m_workerPending = 0;
    uint64_t m_workerSerial = 0;
    WorkerCounts m_workerCounts;
};

} // namespace Tessarine::Platform::Gpu
