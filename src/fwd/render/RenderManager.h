#pragma once
// The one render manager of the program: it orders all GPU work of a frame.
// While the scene is traversed, nodes hand it render jobs (frame-wide pre-
// and post-render operations, pre and post jobs of a pass, lighting jobs),
// render elements drawn inside the passes, render layers and post-process
// registrations. After the traversal PrepareFrame sorts the elements and
// uploads the material batches and lights; then the pre-render operations,
// the passes in priority order (each into every render layer and camera
// view) and the post-render operations run.
//
// The first scene creates it (Acquire); every further scene takes a
// reference, and the last release destroys it. Main thread only.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/StateObjects.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "scenegraph/BaseRenderManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Platform::Gpu {
class Device;
class BlendState;
class DepthStencilState;
class RasterizerState;
class SamplerState;
} // namespace Tessarine::Platform::Gpu

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BasePostProcessNode;
class BaseShader;
class DeferredRenderer;
class EffectRenderElement;
class GPUParticleRenderElement;
class GPUParticleRenderNode;
class MeshRenderElement;
class RenderContext;
class RenderElement;
class RenderLayer;
class Shader;
struct CloneInstanceContext;
struct MeshRenderData;

struct PostProcessRegistration {
    BasePostProcessNode* m_node = nullptr;
    RenderLayer* m_layer = nullptr;
    int32_t m_index = 0;
    // 0 after the multisample resolve, 1 in pass 1 after the deferred
    // solid geometry, 2 before the resolve (tone mapping).
    int32_t m_key = 0;
};

class RenderManager : public Scenegraph::BaseRenderManager {
public:
    // A frame holds at most this many passes; further ones are refused.
    static constexpr int32_t kMaxPasses = 256;
    // Records of the material batch buffer; indices are clamped below it.
    static constexpr int32_t kMaxMaterialRecords = MAX_MATERIAL_RECORDS;
    static constexpr int32_t kBlendStates = 11;
    static constexpr int32_t kDepthStencilStates = 3;
    static constexpr int32_t kSamplerStates = 27;
    static constexpr int32_t kSpotShadowMapSize = 512;

    // The shared manager, created by the first call; each call adds a
    // reference that the caller releases.
    static RenderManager* Acquire();
    static RenderManager* GetInstance() { return m_instance; }

    // ---- passes
    static int32_t GetPriority(int32_t passType);
    RenderPass* GetRenderPass(int32_t passType);
    // Null (with a record) when the frame already holds kMaxPasses passes.
    RenderPass* GetOrCreateRenderPass(int32_t passType);
    int32_t GetRenderPassCount() const { return m_passCount; }

    // ---- jobs, layers, post-processes
    void AddPreRenderOperation(RenderJob* job);
    void AddPostRenderOperation(RenderJob* job);
    void AddLightingJob(LightingRenderJob* job);
    const RenderJobList& GetPreRenderOperations() const { return m_preRenderOperations; }
    const RenderJobList& GetPostRenderOperations() const { return m_postRenderOperations; }
    PostProcessRegistration* AddPostProcess(BasePostProcessNode* node);
    // Whether this frame holds a post-process registration of the key.
    bool HasPostProcessKey(int32_t key) const;
    void AddRenderLayer(RenderLayer* layer);
    int32_t GetRenderLayerCount() const { return m_layers.GetCount(); }
    RenderLayer* GetRenderLayer(int32_t index) const { return m_layers[index]; }
    RenderLayer* GetSortedRenderLayer(int32_t index) const { return m_sortedLayers[index]; }
    int32_t GetLightingJobCount() const { return m_lightingJobs.GetCount(); }
    LightingRenderJob* GetLightingJob(int32_t index) const { return m_lightingJobs[index]; }

    // ---- elements
    MeshRenderElement* AddMeshRenderElement(RenderContext* context, const MeshRenderData* mesh);
    EffectRenderElement* AddEffectRenderElement(RenderContext* context, const BaseGeometry* geometry,
                                                BaseShader* effect);
    EffectRenderElement* AddUberShaderRenderElement(RenderContext* context, const BaseGeometry* geometry,
                                                    Shader* uberShader);
    GPUParticleRenderElement* AddGPUParticleRenderElement(RenderContext* context, GPUParticleRenderNode* particles);
    int32_t GetOpaqueCount() const { return m_opaque.GetCount(); }
    int32_t GetBlendedCount() const { return m_blended.GetCount(); }
    RenderElement* GetOpaque(int32_t i) const { return m_opaque[i]; }
    RenderElement* GetBlended(int32_t i) const { return m_blended[i]; }
    // The mesh and effect elements queued this frame, in queueing order.
    int32_t GetMeshElementCount() const { return m_meshElementCount; }
    MeshRenderElement* GetMeshElement(int32_t i) const { return m_meshElements[size_t(i)].get(); }
    int32_t GetEffectElementCount() const { return m_effectElementCount; }
    EffectRenderElement* GetEffectElement(int32_t i) const { return m_effectElements[size_t(i)].get(); }
    // Every element of the prepared frame (mesh, effect, then particle ones).
    int32_t GetElementCount() const { return m_allElements.GetCount(); }
    RenderElement* GetElement(int32_t i) const { return m_allElements[i]; }

    // ---- the frame
    void ResetFrame();
    void PrepareFrame(RenderContext* context);
    // Whether the frame or one of its layers is seen through several views.
    bool HasMultiViewLayer(const RenderContext* context) const;
    void RenderPreRenderOperations(RenderContext* context);
    void ExecuteRenderPasses(RenderContext* context);
    void RenderPostRenderOperations(RenderContext* context);
    void ExecuteRenderPass(RenderPass* pass, RenderContext* context);
    void RenderPostProcessing(RenderContext* context, int32_t key);
    void SortRenderLayers();

    // ---- gathering and drawing
    int32_t GatherPassElements(RenderContext* context, int32_t passType);
    // A digest of everything a deferred layer's G-buffer pass reads in this
    // frame (the gathered elements and what each draws, the camera, the
    // layer's size, samples and clears, the material records); 0 when the
    // frame holds anything that might write the G-buffer or the depth
    // besides that pass, or an element that cannot vouch for its inputs.
    // Requires the layer's view set up and the pass's elements gathered.
    // Off when TESS_TEST_DRAW_GBUFFERS=1: every G-buffer pass draws afresh.
    static bool KeepsGBuffers();
    // The layer's and the frame's switches that let a G-buffer be kept
    // (checked before its elements are gathered).
    bool MayKeepGBuffer(const RenderLayer* layer, const RenderPass* pass) const;
    uint64_t GBufferInputsKey(RenderContext* context, RenderLayer* layer, const RenderPass* pass);
    // Folds the camera as the context holds it: the camera, its view and
    // projection matrices, eye and planes.
    static void FoldCameraDigest(uint64_t& hash, const RenderContext& context);
    void RenderBufferedDrawcalls(RenderContext* context, int32_t passType);
    int32_t RenderDrawcallsForRenderPass(RenderContext* context, int32_t passType);
    int32_t GetGatheredCount() const { return m_gathered.GetCount(); }
    // Draws the elements queued by one node (opaque ones, then blended
    // ones, as asked) that want the pass and are in view; for passes run
    // outside the pass loop (voxelisation, global illumination). With
    // instances, the elements of the document's instances of the node (its
    // clones) are drawn too. Answers how many were drawn.
    int32_t RenderNodeElements(RenderContext* context, Scenegraph::BaseNode* node, int32_t passType, bool opaque,
                               bool blended, bool instances = false);
    // Appends the mesh elements queued by the node, in queueing order.
    void CollectNodeMeshElements(DynamicArray<MeshRenderElement*>& out, Scenegraph::BaseNode* node) const;
    // Appends the mesh elements of the frame queued by the node or by a
    // node it is a parent of (an object's sub-meshes), in queueing order.
    void CollectMeshElements(DynamicArray<MeshRenderElement*>& out, Scenegraph::BaseNode* node) const;

    // ---- material batches
    // Index of an equal batch, else of the appended copy; clamped below
    // kMaxMaterialRecords (the records the buffer holds).
    int32_t FindOrAddDrawCallBatch(const DrawCallBatch& batch);
    // The batch of a multi-material surface's second material (the context's
    // second material state), or -1 when the context selects no second
    // material.
    int32_t FindOrAddSecondMaterialBatch(const RenderContext& context);
    void UploadDrawCallBatches();
    int32_t GetDrawCallBatchCount() const { return int32_t(m_batches.size()); }
    DrawCallBatch& GetDrawCallBatch(int32_t index) { return m_batches[size_t(index)]; }
    D3D11::StructuredBuffer* GetBatchBuffer() const { return m_batchBuffer; }

    // ---- clone instances
    // Culls the source's instances against the view on the GPU: the
    // instances whose bounds (the object bounds carried by the object
    // world, the instance's own matrix and the clone transform) lie in the
    // frustum of either culling matrix are appended to the destination,
    // whose buffers are borrowed for the source's capacity; its count buffer
    // then holds how many were kept. False (nothing done) when GPU clone
    // culling is off, the culling effect is not available or the source
    // holds no instances.
    bool FrustumCullInstances(CloneInstanceContext& destination, RenderContext* context,
                              const CloneInstanceContext& source, const float objectBounds[6],
                              const Core::Matrix44& objectWorld, const Core::Matrix44& cloneTransform,
                              const Core::Matrix44& culling0, const Core::Matrix44& culling1);
    // The indirect arguments of an instanced draw of `count` vertices (or
    // indices) per instance, one instance per entry of the clones' count
    // buffer; null when the clones have no count buffer or the argument
    // buffer cannot be made.
    D3D11::DrawIndirectArgumentBuffer* WriteCloneDrawArguments(const CloneInstanceContext& clones, uint32_t count,
                                                               bool indexed);

    // ---- GPU resources
    Platform::Gpu::RasterizerState* GetRasterizerState(int32_t cullIndex, bool mirrored) const;
    Platform::Gpu::RasterizerState* GetWireframeState() const { return m_wireframeState; }
    Platform::Gpu::BlendState* GetBlendState(int32_t index) const;
    Platform::Gpu::DepthStencilState* GetDepthStencilState(int32_t index) const;
    Platform::Gpu::SamplerState* GetSamplerState(int32_t filter, int32_t addressU, int32_t addressV) const;
    // 4 when the device renders R16G16B16A16_FLOAT targets with at least 4
    // samples, else 1 (asked once, when the manager is made).
    uint32_t GetMSAASampleCount() const { return m_msaaSampleCount; }
    // The largest of 16, 8 and 4 samples the device supports for the format, else 1.
    static uint32_t QueryBestSampleCount(Platform::Gpu::Device* device, Platform::Gpu::Format format);
    // Rebuilds the forward light buffer from the context's light list.
    void UploadLights(RenderContext* context);
    const ShaderShared::ForwardLightingConstantBufferStruct& GetLightBuffer() const { return m_lightBuffer; }
    // Light buffer, blend, sampler and rasterizer states of the context's
    // material, set on the effect by name.
    void BindDrawStates(BaseShader* effect, const RenderContext& context) const;
    Shader* GetDefaultUberShader() const { return m_defaultUberShader; }
    DeferredRenderer* GetDeferredRenderer() const { return m_deferredRenderer.get(); }

    // Frame flags.
    bool m_hdrColourTargets = false;
    bool m_secondColourTarget = false;
    bool m_lightsPresent = false;
    bool m_deferredShading = false;
    bool m_msaa = false;
    bool m_alphaOITPresent = false;
    bool m_framePrepared = false;
    bool m_deferredJobsRegistered = false; // cleared at the start of every frame
    bool m_postProcessingEnabled = true;
    bool m_wireframe = false;
    bool m_forwardLighting = true;
    bool m_gpuCloneCulling = true;
    bool m_processLinkedVideoNodes = true;
    bool m_pickingRequested = false;
    // Velocities were asked for in a frame before (kept by ResetFrame).
    bool m_motionBlur = false;
    // Whether jobs that capture a layer's drawn image (the screen emitter's)
    // take this frame's; the scene copies its own flag in every frame.
    bool m_captureFrame = true;
    // Set for each layer while its linear colour still has to be turned
    // into display values after the multisample resolve; a camera whose own
    // resolve converts clears it, and the conversion is then left out.
    bool m_linearToGammaPending = false;
    int32_t m_renderMode = 0;
    int32_t m_viewportShadingMode = 0;
    int32_t m_triangleCount = 0;
    uint32_t m_sceneTriangleCount = 0;
    // The spot-light shadow maps, one slice per shadowing spot light:
    // borrowed by UploadLights in deferred frames, returned by ResetFrame.
    D3D11::TextureArray* m_spotShadowArray = nullptr;
    int32_t m_objectIndex = 0;
    uint32_t m_litObjectMask = 0xFFFFFFFFu;

protected:
    RenderManager();
    ~RenderManager() override;

private:
    void CreateGpuResources();
    void ReleaseGpuResources();
    void ReturnSpotShadowArray();
    bool Accepts(RenderElement* element, RenderContext* context, int32_t passType, bool layerTest, bool strict,
                 bool viewTest) const;
    template <class T>
    T* NextElement(std::vector<std::unique_ptr<T>>& records, int32_t& count);
    void FillBatches(RenderElement* element, RenderContext* context);

    static RenderManager* m_instance;

    DynamicArray<RenderElement*> m_allElements;
    DynamicArray<RenderElement*> m_opaque;
    DynamicArray<RenderElement*> m_blended;
    DynamicArray<RenderElement*> m_gathered;
    std::vector<std::unique_ptr<MeshRenderElement>> m_meshElements;
    std::vector<std::unique_ptr<EffectRenderElement>> m_effectElements;
    int32_t m_meshElementCount = 0;
    int32_t m_effectElementCount = 0;
    std::vector<std::unique_ptr<GPUParticleRenderElement>> m_particleElements;
    int32_t m_particleElementCount = 0;
    int32_t m_elementSequence = 0;
    std::vector<PostProcessRegistration> m_postProcesses;
    std::vector<std::unique_ptr<RenderPass>> m_passes; // kept for reuse; m_passCount are live
    int32_t m_passCount = 0;
    std::vector<RenderPass*> m_passOrder; // keeps its capacity between frames
    RenderJobList m_preRenderOperations;
    RenderJobList m_postRenderOperations;
    DynamicArray<RenderLayer*> m_layers;
    DynamicArray<RenderLayer*> m_sortedLayers;
    DynamicArray<LightingRenderJob*> m_lightingJobs;
    std::vector<DrawCallBatch> m_batches;
    std::vector<const void*> m_batchKeys;

    Core::Ref<D3D11::StructuredBuffer> m_batchBuffer;
    ShaderShared::ForwardLightingConstantBufferStruct m_lightBuffer{};
    Core::Ref<Platform::Gpu::RasterizerState> m_rasterizerStates[3];
    Core::Ref<Platform::Gpu::RasterizerState> m_wireframeState;
    Core::Ref<Platform::Gpu::BlendState> m_blendStates[kBlendStates];
    Core::Ref<Platform::Gpu::DepthStencilState> m_depthStencilStates[kDepthStencilStates];
    Core::Ref<Platform::Gpu::SamplerState> m_samplerStates[kSamplerStates];
    Shader* m_defaultUberShader = nullptr;
    // Kinds 0 (instanced draw), 1 (indexed instanced draw) and 2 (dispatch).
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_indirectArguments[3];
    Core::Ref<BaseShader> m_cloneCullingEffect;
    bool m_cloneCullingTried = false;
    uint32_t m_msaaSampleCount = 4;
    // The effect that last received this frame's light buffer: the 5 KB
    // copy is made once per effect change, not once per draw.
    mutable const BaseShader* m_lightBufferEffect = nullptr;
    std::unique_ptr<DeferredRenderer> m_deferredRenderer;
};

} // namespace Tessarine::Fwd
