/*
 * Builds, on the GPU, a two-level grid that lists the scene's triangles by the cells they touch,
 * for effects that look triangles up by position. Build drives it: it fixes the grid transform,
 * captures the drawn triangles into one buffer, counts them per coarse voxel, allocates bricks of
 * fine cells, fills the cells' triangle lists and, on request, compacts them. BindToShader then
 * hands the results to another effect. Most buffers are borrowed from the render-target cache and
 * given back at the next Build, so an effect has to be bound again after each one. One compute
 * effect is shared by the octrees through a user count.
 */
#include "fwd/geometry/TriangleOctree.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/editor/LWSSceneRootNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kOctreeSource = "TriangleOctree";
constexpr const char* kOctreeEffectName = "TriangleOctreeShader.fx";
// The pass number the capture draws with. TextNode::InstanceTechnique answers the same number with
// "CaptureTriangles", so the two have to stay equal.
constexpr int32_t kCapturePass = -15;
// A triangle's cells are spread over threads: one per slice along z and
// sixteenth of its rows (as the effect). A software GPU stops a thread
// group's loops after a fixed number of iterations in all; a wall-sized
// triangle walked in quarters lost cells past that and rays leaked through.
constexpr uint32_t kRowParts = 16;

// The compute effect for the octrees that exist at the moment. "failed" remembers an unsuccessful
// load, so that further octrees do not try again until the last user has gone and the state is
// reset.
struct OctreeSharedEffect {
    Core::Ref<BaseShader> effect;
    int32_t users = 0;
    bool failed = false;
};

OctreeSharedEffect& SharedOctreeEffect()
{
    static OctreeSharedEffect shared;
    return shared;
}

// Null without a device. The borrowing helpers then return null too, and OctreeGiveBack only
// clears the caller's pointer.
D3D11::RenderTargetCache* OctreeCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// An effect that lacks a semantic yields null and the setters below skip it, so a replacement
// effect need not declare every parameter.
D3D11::ShaderParam* OctreeParam(BaseShader* e, const char* semantic)
{
    return e ? e->GetVariableBySemantic(semantic) : nullptr;
}

void OctreeSetUInt(BaseShader* e, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = OctreeParam(e, semantic)) p->SetUInt(value);
}

void OctreeSetUInt3(BaseShader* e, const char* semantic, uint32_t x, uint32_t y, uint32_t z)
{
    if (D3D11::ShaderParam* p = OctreeParam(e, semantic)) p->SetUInt3(x, y, z);
}

void OctreeSetMatrix(BaseShader* e, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = OctreeParam(e, semantic)) p->SetMatrix(m);
}

// Shader-resource views; semantics beginning with "RW" take the
// unordered-access view.
void OctreeSetView(BaseShader* e, const char* semantic, Gpu::ShaderResourceView* read,
                   Gpu::UnorderedAccessView* write)
{
    // The choice rests on the semantic's first two letters alone: "RWCOUNTERBUFFER" takes the
    // write view and "COUNTERBUFFER" the read view of the same buffer. A writable parameter named
    // without that prefix would get a read view.
    if (D3D11::ShaderParam* p = OctreeParam(e, semantic)) {
        if (semantic[0] == 'R' && semantic[1] == 'W')
            p->SetUnorderedAccessView(write);
        else
            p->SetShaderResourceView(read);
    }
}

void OctreeSetBuffer(BaseShader* e, const char* semantic, D3D11::StructuredBuffer* b)
{
    OctreeSetView(e, semantic, b ? b->GetShaderResourceView() : nullptr, b ? b->GetUnorderedAccessView() : nullptr);
}

void OctreeSetTexture(BaseShader* e, const char* semantic, D3D11::Texture* t)
{
    OctreeSetView(e, semantic, t ? t->GetShaderResourceView() : nullptr, t ? t->GetUnorderedAccessView() : nullptr);
}

void OctreeSetVolume(BaseShader* e, const char* semantic, D3D11::VolumeTexture* t)
{
    OctreeSetView(e, semantic, t ? t->GetShaderResourceView() : nullptr, t ? t->GetUnorderedAccessView() : nullptr);
}

void OctreeSetArray(BaseShader* e, const char* semantic, D3D11::TextureArray* t)
{
    OctreeSetView(e, semantic, t ? t->GetShaderResourceView() : nullptr, t ? t->GetUnorderedAccessView() : nullptr);
}

// Writes stay bound after a dispatch; the next reader needs them gone.
void OctreeUnbindWrites()
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        // Direct3D 11 does not let a resource be bound for reading while it is still bound for
        // writing, and these passes read what the one before wrote. Slots 0 to 7 are emptied.
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Runs a compute technique of groups; false (nothing run) without it.
bool OctreeDispatch(BaseShader* e, RenderContext* context, const char* technique, uint32_t x, uint32_t y,
                    uint32_t z)
{
    D3D11::ShaderTechnique* t = e->GetTechnique(technique);
    if (!t || !e->SetTechnique(t)) return false;
    // A zero group count, as from an empty capture, skips the dispatch but still returns true: the
    // result tells whether the technique exists and could be set, not whether work was done.
    if (x > 0 && y > 0 && z > 0) e->DispatchAllPasses(*context, x, y, z);
    OctreeUnbindWrites();
    return true;
}

uint32_t OctreeGroups(uint32_t count, uint32_t size)
{
    // Rounds up, so that a partly filled last group still runs: 65 triangles in groups of 64 give
    // (65 + 63) / 64 = 2 groups, and 0 give 0.
    return (count + size - 1) / size;
}

// Borrowed, not owned: it goes back through OctreeGiveBackBuffer and is not released. Nothing is
// cleared here; callers clear the buffers whose starting values matter.
D3D11::StructuredBuffer* OctreeBorrowBuffer(uint32_t count, uint32_t size)
{
    D3D11::RenderTargetCache* cache = OctreeCache();
    return cache ? cache->GetStructuredBuffer(count, size, false, false) : nullptr;
}

D3D11::Texture* OctreeBorrowCellTexture(uint32_t width, uint32_t height)
{
    D3D11::RenderTargetCache* cache = OctreeCache();
    return cache ? cache->GetTexture(width, height, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true,
                                     Gpu::FORMAT_R32_UINT)
                 : nullptr;
}

// The member-function pointer picks the cache's list for the resource type. The pointer is taken
// by reference and nulled, so giving back the same member twice does nothing the second time.
template <class T>
void OctreeGiveBack(D3D11::RenderTargetCache::EntryList& (D3D11::RenderTargetCache::*list)(), T*& resource)
{
    if (!resource) return;
    if (D3D11::RenderTargetCache* cache = OctreeCache()) cache->UnlockCacheEntry((cache->*list)(), resource);
    resource = nullptr;
}

void OctreeGiveBackBuffer(D3D11::StructuredBuffer*& b)
{
    OctreeGiveBack(&D3D11::RenderTargetCache::GetStructuredBufferList, b);
}

void OctreeGiveBackTexture(D3D11::Texture*& t)
{
    OctreeGiveBack(&D3D11::RenderTargetCache::GetTextureList, t);
}

// The triangle capacity a capture borrows: 65,536, or the smallest power of
// two not below the count.
uint32_t OctreeTriangleCapacity(uint32_t count)
{
    // Doubling stops at 0x80000000, since one more shift would wrap to 0 and the loop would not
    // end. A count of 100,000 gives 131,072; a count of 65,536 stays at 65,536.
    uint32_t n = TriangleOctree::kMinTriangleCapacity;
    while (n < count && n < 0x80000000u) n <<= 1;
    return n;
}

bool OctreeNodeInRange(Scenegraph::BaseNode* node, RenderContext* context)
{
    // Used for linked nodes: one that is missing, disabled or outside its time range at the
    // context's time adds no triangles.
    return node && node->m_enabled && node->IsInRangeAt(context->m_time);
}

} // namespace

TriangleOctree::TriangleOctree()
{
    OctreeSharedEffect& shared = SharedOctreeEffect();
    // Counted even when the effect cannot be loaded, because the destructor always takes one user
    // off again.
    ++shared.users;
    if (!shared.effect && !shared.failed) {
        shared.effect = BaseShader::CreateFromEmbedded(kOctreeEffectName);
        shared.failed = !shared.effect;
    }
    // A plain pointer without a reference of its own; this octree's place in the user count keeps
    // the effect alive until the destructor.
    m_sharedEffect = shared.effect.Get();
    // Holds the allocation's counters beyond Voxelise, whose own counter buffer is borrowed and
    // cleared again by Compact. Without it GenerateMetrics and ReadOverflowRecord return early.
    m_metricsCounterCopy = new D3D11::StructuredBuffer();
    if (!m_metricsCounterCopy->Create(4, 4, false, true, nullptr)) {
        m_metricsCounterCopy->Release();
        m_metricsCounterCopy = nullptr;
    }
    // The x count starts at 0, so an indirect dispatch from arguments that were not yet written
    // runs no groups. Without this buffer the triangle passes take the direct dispatch and Compact
    // does nothing.
    m_dispatchArguments = new D3D11::DrawIndirectArgumentBuffer();
    // The buffer's whole four words: the group counts and its padding word.
    const uint32_t none[4] = {0, 1, 1, 0};
    if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, none)) {
        m_dispatchArguments->Release();
        m_dispatchArguments = nullptr;
    }
}

TriangleOctree::~TriangleOctree()
{
    ReleaseBuffers();
    // ReleaseBuffers keeps the colour array on purpose, so it has to be given back separately
    // here.
    OctreeGiveBack(&D3D11::RenderTargetCache::GetTextureArrayList, m_colourTextureArray);
    if (m_metricsCounterCopy) m_metricsCounterCopy->Release();
    if (m_dispatchArguments) m_dispatchArguments->Release();
    if (m_overflowStaging) m_overflowStaging->Release();
    for (D3D11::StructuredBuffer*& staging : m_metricsRing) {
        if (staging) staging->Release();
        staging = nullptr;
    }
    OctreeSharedEffect& shared = SharedOctreeEffect();
    // The last octree to go drops the effect and clears the failure mark, so the next one created
    // tries to load it afresh.
    if (--shared.users <= 0) {
        shared.users = 0;
        shared.effect.Reset();
        shared.failed = false;
    }
}

void TriangleOctree::ReleaseBuffers()
{
    // Raised on every call, even when nothing was held, so a holder of an older number can tell
    // that the buffers may have changed.
    ++m_buffersGeneration;
    OctreeGiveBackBuffer(m_triangleBuffer);
    OctreeGiveBackBuffer(m_levelCountBuffer);
    OctreeGiveBackBuffer(m_levelOffsetBuffer);
    OctreeGiveBackBuffer(m_cellTriangleIndexBuffer);
    OctreeGiveBackTexture(m_cellTriangleOffsetTexture);
    OctreeGiveBackTexture(m_cellTriangleCountTexture);
    OctreeGiveBackTexture(m_brickReverseMapTexture);
    OctreeGiveBackTexture(m_cellPixelOffsetTexture);
    OctreeGiveBackTexture(m_cellReversePixelOffsetTexture);
    OctreeGiveBack(&D3D11::RenderTargetCache::GetVolumeTextureList, m_brickIndexTexture);
    // The colour array stays until the next capture copies the textures
    // again, so that owners binding after CollectSceneTextures still find it.
}

Core::Matrix44 TriangleOctree::GetGridToWorld() const
{
    // Worked out from m_worldToGrid at each call, so the two directions cannot drift apart.
    Core::Matrix44 inverse;
    inverse.SetInverse(m_worldToGrid, false, nullptr);
    return inverse;
}

void TriangleOctree::SetGridTransform(RenderContext* context)
{
    // Grid [0, 1] to the cube [-1, 1], then the box to the world.
    Core::Matrix44 scale, shift;
    scale.SetScale(2.0f, 2.0f, 2.0f);
    shift.SetTranslation(-1.0f, -1.0f, -1.0f);
    // Factors apply from left to right. A grid coordinate of 0.25 is scaled to 0.5 and shifted to
    // -0.5, and the world matrix then places it in the box; 0.5 lands on the box's centre. The
    // context's world matrix must therefore be the octree box's own when this runs.
    const Core::Matrix44 gridToWorld = scale * shift * context->m_world;
    m_worldToGrid.SetInverse(gridToWorld, false, nullptr);
}

void TriangleOctree::UpdateGridTransform(RenderContext* context)
{
    // The transform is kept even without an effect; BindToShader sends it to other effects later.
    SetGridTransform(context);
    if (m_currentEffect) {
        OctreeSetMatrix(m_currentEffect, "WORLDTOGRIDTRANSFORM", m_worldToGrid);
        OctreeSetMatrix(m_currentEffect, "GRIDTOWORLDTRANSFORM", GetGridToWorld());
    }
}

// Sets whatever the last Build left. Members that are null, such as the pixel offset textures of a
// build without compaction, are bound as null, which also removes an earlier build's view from the
// effect.
void TriangleOctree::BindToShader(BaseShader* effect)
{
    if (!effect) return;
    OctreeSetBuffer(effect, "TRIANGLEBUFFER", m_triangleBuffer);
    OctreeSetArray(effect, "COLOURTEXTUREARRAY", m_colourTextureArray);
    OctreeSetMatrix(effect, "WORLDTOGRIDTRANSFORM", m_worldToGrid);
    OctreeSetMatrix(effect, "GRIDTOWORLDTRANSFORM", GetGridToWorld());
    OctreeSetUInt(effect, "NUMOCTREELEVELS", kNumOctreeLevels);
    OctreeSetUInt(effect, "BRICKSIZE", kBrickSize);
    OctreeSetUInt(effect, "BASEOCTREELEVELSIZE", kBaseOctreeLevelSize);
    OctreeSetVolume(effect, "BRICKINDEXTEXTURE", m_brickIndexTexture);
    OctreeSetBuffer(effect, "OCTREELEVELCOUNTBUFFER", m_levelCountBuffer);
    OctreeSetBuffer(effect, "OCTREELEVELOFFSETBUFFER", m_levelOffsetBuffer);
    OctreeSetBuffer(effect, "CELLTRIANGLEINDEXBUFFER", m_cellTriangleIndexBuffer);
    OctreeSetTexture(effect, "CELLTRIANGLEOFFSETTEXTURE", m_cellTriangleOffsetTexture);
    OctreeSetTexture(effect, "CELLTRIANGLECOUNTTEXTURE", m_cellTriangleCountTexture);
    OctreeSetTexture(effect, "BRICKREVERSEMAPTEXTURE", m_brickReverseMapTexture);
    OctreeSetTexture(effect, "CELLPIXELOFFSETTEXTURE", m_cellPixelOffsetTexture);
    OctreeSetTexture(effect, "CELLREVERSEPIXELOFFSETTEXTURE", m_cellReversePixelOffsetTexture);
    // Nothing builds the fill map: bound as none.
    OctreeSetVolume(effect, "VOXELFILLMAP", nullptr);
    OctreeSetUInt3(effect, "VOXELRESOLUTION", m_voxelResolution[0], m_voxelResolution[1], m_voxelResolution[2]);
}

// Walks the whole subtree and draws the object nodes in it. Nodes of other kinds draw nothing
// themselves, but their children are still visited.
void TriangleOctree::CaptureObjectTree(RenderContext* context, Scenegraph::BaseNode* node)
{
    if (!node) return;
    if (node->IsKindOf(ObjectNode::kPrime) && context->m_renderManager)
        static_cast<RenderManager*>(context->m_renderManager)
            ->RenderNodeElements(context, node, kCapturePass, true, true, true);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) CaptureObjectTree(context, node->GetChild(i));
}

void TriangleOctree::DrawCaptureObjects(RenderContext* context, RenderManager* manager,
                                        Scenegraph::NodeInput* objects,
                                        DynamicArray<Scenegraph::BaseNode*>* objectList)
{
    // The sources rank in this order: a given list, then the links, then the whole scene. A list
    // that is present but empty captures nothing and does not fall through to the links or the
    // scene.
    if (objectList) {
        for (Scenegraph::BaseNode* node : *objectList)
            if (node && node->IsKindOf(ObjectNode::kPrime) && node->m_enabled)
                manager->RenderNodeElements(context, node, kCapturePass, true, true, true);
        return;
    }
    // Only an input without links means the whole scene. When links exist but all of them are
    // disabled or out of their time range, the capture stays empty.
    if (objects && objects->GetNumLinks() > 0) {
        for (uint32_t i = 0; i < objects->GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = objects->GetNode(i);
            if (!OctreeNodeInRange(node, context)) continue;
            if (node->IsKindOf(Scenegraph::LWSSceneRootNode::kPrime)) {
                CaptureObjectTree(context, node);
            } else if (node->IsKindOf(TextNode::kPrime)) {
                // Text nodes choose their technique from this context field. It goes back to 0
                // right after, or later instance draws with this context would go on capturing
                // instead of drawing.
                context->m_instancePassType = kCapturePass;
                node->RenderInstances(context, manager);
                context->m_instancePassType = 0;
            } else {
                // Object nodes, cloners and the other drawing nodes: the
                // elements they queued this frame (and their instances').
                manager->RenderNodeElements(context, node, kCapturePass, true, true, true);
            }
        }
        return;
    }
    manager->RenderDrawcallsForRenderPass(context, kCapturePass);
}

void TriangleOctree::CaptureScene(RenderContext* context, RenderManager* manager, Scenegraph::NodeInput* objects,
                                  DynamicArray<Scenegraph::BaseNode*>* objectList)
{
    if (!context || !manager) return;
    // Given back before borrowing, so a direct call or a repeated capture does not leave the old
    // buffer locked in the cache.
    OctreeGiveBackBuffer(m_triangleBuffer);
    // A capture larger than the buffer is captured again into one of the
    // larger size, so that no triangle is lost for a frame.
    uint32_t capacity = OctreeTriangleCapacity(m_capturedTriangleCount);
    uint32_t captured = 0;
    // The first pass sizes the buffer by the last capture's count, the second by the count just
    // found. After a small scene, a capture of 150,000 triangles overruns 65,536 and is repeated
    // at 262,144; the next build starts at that size and needs one pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            GpuMarker marker("CaptureGeometry");
            m_triangleBuffer = OctreeBorrowBuffer(capacity, kTriangleRecordSize);
            if (!m_triangleBuffer) {
                TESS_LOG(2, kOctreeSource, "") << "Error: no triangle buffer of " << capacity << " triangles.";
                // Forgets the large count, so the next capture asks for the smallest buffer again
                // instead of failing at the same size.
                m_capturedTriangleCount = 0;
                return;
            }
            m_triangleBuffer->ClearUnorderedAccessView(0);
            context->m_sceneTriangles = m_triangleBuffer;
            // The draws add their triangle counts to this offset, so each one writes behind the
            // one before. It has to be 0 at the start of each attempt, or the repeated capture
            // would begin past the first one's end.
            context->m_sceneTriangleIndexOffset = 0;
            const Core::Matrix44 view = context->m_view, projection = context->m_projection;
            // With the world-to-grid transform in the view's place, the capture draws work in grid
            // space instead of camera space. UpdateViewMatrices has to follow each change so that
            // matrices derived from these agree with them.
            context->m_view = m_worldToGrid;
            context->m_projection = Core::Matrix44();
            context->UpdateViewMatrices();
            DrawCaptureObjects(context, manager, objects, objectList);
            // The camera's matrices come back before anything else uses the context, also between
            // the two attempts.
            context->m_view = view;
            context->m_projection = projection;
            context->UpdateViewMatrices();
            // Read before the offset is cleared below. This is the number of triangles offered,
            // which may exceed what the buffer holds.
            captured = context->m_sceneTriangleIndexOffset;
            context->m_sceneTriangles = nullptr;
            context->m_sceneTriangleIndexOffset = 0;
        }
        if (captured <= capacity || attempt == 1) break;
        OctreeGiveBackBuffer(m_triangleBuffer);
        capacity = OctreeTriangleCapacity(captured);
    }
    // Whatever did not fit even the grown buffer is left out of this build.
    m_capturedTriangleCount = captured;
    // The passes walk this many records, so it is held to the capacity. m_capturedTriangleCount
    // keeps the full number, because that is what the next capture must size its buffer for.
    m_triangleCount = std::min(captured, capacity);
    CollectSceneTextures(manager);
    CopySceneTextures(context);
    OctreeSetArray(m_currentEffect, "COLOURTEXTUREARRAY", m_colourTextureArray);
}

void TriangleOctree::CollectSceneTextures(RenderManager*)
{
    // The render manager keeps no texture list of its own yet: the list is
    // what the owner handed in, and the array is copied again at the next
    // capture.
    m_sceneTexturesChanged = true;
}

void TriangleOctree::SetSceneTextures(const DynamicArray<D3D11::Texture*>& textures)
{
    // Positions are kept, null entries included: the texture at index i goes to slice i of the
    // colour array, so dropping an empty entry would shift every slice behind it.
    m_sceneTextures.SetCount(0);
    for (D3D11::Texture* t : textures) m_sceneTextures.PushBack(t);
    m_sceneTexturesChanged = true;
}

void TriangleOctree::CopySceneTextures(RenderContext* context)
{
    // CaptureScene raises the flag through CollectSceneTextures, so each capture copies afresh. A
    // missing array is asked for again even when the flag is down, which retries a failed borrow.
    if (m_colourTextureArray && !m_sceneTexturesChanged) return;
    OctreeGiveBack(&D3D11::RenderTargetCache::GetTextureArrayList, m_colourTextureArray);
    D3D11::RenderTargetCache* cache = OctreeCache();
    if (!cache) return;
    m_colourTextureArray = cache->GetTextureArray(kColourArraySize, kColourArraySize, kColourArraySlices,
                                                  Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, false, 1,
                                                  true, 0, 0);
    m_sceneTexturesChanged = false;
    BaseShader* e = m_currentEffect;
    if (!m_colourTextureArray || !e) return;
    GpuMarker marker("CaptureSceneTextures");
    OctreeSetArray(e, "RWCOLOURTEXTUREARRAY", m_colourTextureArray);
    // Textures past the array's last slice are left out. With fewer textures than slices, the
    // remaining slices are not written here.
    const uint32_t slices = std::min(uint32_t(m_sceneTextures.GetCount()), kColourArraySlices);
    for (uint32_t i = 0; i < slices; ++i) {
        D3D11::Texture* texture = m_sceneTextures[i];
        OctreeSetTexture(e, "COLOURBUFFER", texture);
        OctreeSetUInt(e, "SLICEINDEX", i);
        // A null texture still gets its dispatch, with this flag telling the effect that there is
        // nothing to read for the slice.
        OctreeSetUInt(e, "SLICEMISSING", texture ? 0u : 1u);
        OctreeSetArray(e, "RWCOLOURTEXTUREARRAY", m_colourTextureArray);
        OctreeDispatch(e, context, "CopySceneTexture", OctreeGroups(kColourArraySize, 8),
                       OctreeGroups(kColourArraySize, 8), 1);
    }
    // Leaves the effect without a view of the last scene texture, which belongs to the caller.
    OctreeSetTexture(e, "COLOURBUFFER", nullptr);
}

void TriangleOctree::UpdateObjectNodes(RenderContext*, Scenegraph::NodeInput*, DynamicArray<Scenegraph::BaseNode*>*)
{
    // The objects' materials reach the manager's table when they are drawn
    // for the capture (their batches are registered there).
    CollectSceneTextures(nullptr);
}

void TriangleOctree::Build(RenderContext* context, RenderManager* manager, Scenegraph::NodeInput* objects,
                           DynamicArray<Scenegraph::BaseNode*>* objectList, bool captureOnly, bool compact)
{
    // Done before the checks below, so a call without a context, manager or effect leaves the
    // octree empty instead of keeping the last build's data.
    ReleaseBuffers();
    // An effect that was already chosen stays; the shared one only fills the gap.
    if (!m_currentEffect) m_currentEffect = m_sharedEffect;
    if (!m_currentEffect || !context || !manager) return;
    BaseShader* e = m_currentEffect;
    const Core::Matrix44 world = context->m_world;
    {
        GpuMarker marker("GenerateTriangleOctree");
        // Has to come before the capture, which uses m_worldToGrid as its view matrix.
        UpdateGridTransform(context);
        CaptureScene(context, manager, objects, objectList);
        // Bound after the capture, because drawing the objects is what registers their batches
        // with the manager.
        OctreeSetBuffer(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
        OctreeSetArray(e, "COLOURTEXTUREARRAY", m_colourTextureArray);
        // With captureOnly, or an effect without the voxel technique, the build ends with the
        // triangle buffer and the colour array; the octree's own resources stay null.
        if (!captureOnly && e->GetTechnique("RenderFilledCellGeometry") && m_triangleBuffer) Voxelise(context, compact);
        if (m_metricsEnabled) GenerateMetrics(context, manager);
        ReadOverflowRecord();
    }
    // Drawing nodes for the capture may change the context's world matrix, so the caller's is put
    // back and the derived matrices are renewed.
    context->m_world = world;
    context->UpdateWorldMatrices();
}

// Three passes over one set of captured triangles: count per coarse voxel, give the occupied
// voxels bricks, then list the triangles per fine cell. Each needs the result of the one before,
// so their order is fixed.
void TriangleOctree::Voxelise(RenderContext* context, bool compact)
{
    BaseShader* e = m_currentEffect;
    D3D11::RenderTargetCache* cache = OctreeCache();
    if (!cache) return;
    const uint32_t R = kVoxelResolution;
    m_levelCountBuffer = OctreeBorrowBuffer(16, 4);
    m_levelOffsetBuffer = OctreeBorrowBuffer(16, 4);
    // Cleared so that effects which read these two get zeros and not what an earlier borrower
    // left.
    for (D3D11::StructuredBuffer* b : {m_levelCountBuffer, m_levelOffsetBuffer})
        if (b) b->ClearUnorderedAccessView(0);
    OctreeSetUInt3(e, "VOXELRESOLUTION", R, R, R);
    OctreeSetUInt(e, "NUMOCTREELEVELS", 0);
    OctreeSetUInt(e, "BASEOCTREELEVELSIZE", kBaseOctreeLevelSize);
    OctreeSetUInt(e, "OCTREELEVEL", 0);
    OctreeSetUInt(e, "BRICKSIZE", kBrickSize);
    OctreeSetUInt(e, "NUMTRIANGLES", m_triangleCount);
    OctreeSetBuffer(e, "TRIANGLEBUFFER", m_triangleBuffer);

    // Triangles per coarse voxel.
    D3D11::StructuredBuffer* voxelCounts = OctreeBorrowBuffer(R * R * R, 4);
    D3D11::StructuredBuffer* counters = OctreeBorrowBuffer(4, 4);
    if (!voxelCounts || !counters) {
        OctreeGiveBackBuffer(voxelCounts);
        OctreeGiveBackBuffer(counters);
        return;
    }
    // Measured once for both triangle passes, with EXTENTLEVEL telling them apart. Null is allowed
    // and makes DispatchTrianglePass cover the full range.
    D3D11::StructuredBuffer* extents = MeasureTriangleRanges(context);
    {
        GpuMarker marker("GenerateTriangleOctreeVoxels");
        voxelCounts->ClearUnorderedAccessView(0);
        OctreeSetBuffer(e, "RWVOXELTRICOUNTBUFFER", voxelCounts);
        DispatchTrianglePass(context, "RenderFilledCellGeometry", extents, 0, R);
    }
    // Bricks.
    {
        GpuMarker marker("AllocateTriangleOctreeCells");
        m_brickIndexTexture = cache->GetVolumeTexture(R, R, R, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true);
        m_cellTriangleOffsetTexture = OctreeBorrowCellTexture(kCellTextureWidth, kCellTextureHeight);
        m_cellTriangleCountTexture = OctreeBorrowCellTexture(kCellTextureWidth, kCellTextureHeight);
        m_brickReverseMapTexture = OctreeBorrowCellTexture(256, 128);
        m_cellTriangleIndexBuffer = OctreeBorrowBuffer(kCellIndexCapacity, 4);
        if (!m_brickIndexTexture || !m_cellTriangleOffsetTexture || !m_cellTriangleCountTexture ||
            !m_brickReverseMapTexture || !m_cellTriangleIndexBuffer) {
            TESS_LOG(2, kOctreeSource, "") << "Error: the octree's cell resources could not be made.";
            OctreeGiveBackBuffer(voxelCounts);
            OctreeGiveBackBuffer(counters);
            OctreeGiveBackBuffer(extents);
            // A partial set is of no use to a reader, so everything goes back, the triangle buffer
            // included, and BindToShader then binds nulls.
            ReleaseBuffers();
            return;
        }
        m_cellTriangleCountTexture->ClearUnorderedAccessView(0);
        m_brickReverseMapTexture->ClearUnorderedAccessView(0);
        // The slot and brick totals have to start from zero in each build.
        counters->ClearUnorderedAccessView(0);
        OctreeSetBuffer(e, "VOXELTRICOUNTBUFFER", voxelCounts);
        OctreeSetVolume(e, "RWBRICKINDEXTEXTURE", m_brickIndexTexture);
        OctreeSetTexture(e, "RWCELLTRIANGLEOFFSETTEXTURE", m_cellTriangleOffsetTexture);
        OctreeSetTexture(e, "RWCELLTRIANGLECOUNTTEXTURE", m_cellTriangleCountTexture);
        OctreeSetTexture(e, "RWBRICKREVERSEMAPTEXTURE", m_brickReverseMapTexture);
        OctreeSetBuffer(e, "RWCELLTRIANGLEINDEXBUFFER", m_cellTriangleIndexBuffer);
        OctreeSetBuffer(e, "RWCOUNTERBUFFER", counters);
        OctreeDispatch(e, context, "AllocateBricksTexture", R / 4, R / 4, R / 4);
        OctreeSetTexture(e, "CELLTRIANGLEOFFSETTEXTURE", m_cellTriangleOffsetTexture);
        // The copy is taken here, while the counters still hold the allocation's slots, bricks and
        // overflow flags; Compact clears them for its own count.
        if (m_metricsCounterCopy) CopyBuffer(m_metricsCounterCopy, counters);
        // The read view is set only after the dispatch that wrote the counters. The pass that
        // writes the compaction's arguments reads them through it.
        OctreeSetBuffer(e, "COUNTERBUFFER", counters);
    }
    // Cells.
    {
        GpuMarker marker("GenerateTriangleOctreeCells");
        // Cells along one axis: the coarse voxels times the cells of a brick's edge.
        // VOXELRESOLUTION holds this value for the cell pass only and returns to the coarse one
        // below.
        const uint32_t F = R * kBrickSize;
        OctreeSetVolume(e, "BRICKINDEXTEXTURE", m_brickIndexTexture);
        OctreeSetUInt3(e, "VOXELRESOLUTION", F, F, F);
        OctreeSetTexture(e, "RWCELLTRIANGLECOUNTTEXTURE", m_cellTriangleCountTexture);
        OctreeSetBuffer(e, "RWCELLTRIANGLEINDEXBUFFER", m_cellTriangleIndexBuffer);
        DispatchTrianglePass(context, "RenderBrickMapGeometryTexture", extents, 1, F);
        OctreeSetUInt3(e, "VOXELRESOLUTION", R, R, R);
    }
    OctreeGiveBackBuffer(extents);
    // The bricks' count sizes the compaction (the argument buffer held the
    // cell pass's until now).
    WriteDispatchArguments(context, "GenerateBrickCellDispatchCall");
    // The arguments have to be written before this call, since Compact clears the counters they
    // come from. Without compaction, the allocation's index buffer and offset texture remain the
    // result and the pixel offset textures stay null.
    if (compact) Compact(context, counters);
    OctreeGiveBackBuffer(counters);
    OctreeGiveBackBuffer(voxelCounts);
}

bool TriangleOctree::WriteDispatchArguments(RenderContext* context, const char* technique)
{
    // The technique writes the group counts into the twin, and UpdateCountBuffer has to follow
    // before an indirect dispatch can use them. There is one argument buffer for all passes, so
    // each call replaces the last pass's counts.
    if (!m_dispatchArguments || !m_dispatchArguments->GetTwin()) return false;
    OctreeSetBuffer(m_currentEffect, "RWDISPATCHBUFFER", m_dispatchArguments->GetTwin());
    return OctreeDispatch(m_currentEffect, context, technique, 1, 1, 1) && m_dispatchArguments->UpdateCountBuffer();
}

D3D11::StructuredBuffer* TriangleOctree::MeasureTriangleRanges(RenderContext* context)
{
    BaseShader* e = m_currentEffect;
    // Both techniques are needed, since measured ranges are of use only when a dispatch can be
    // sized from them. Null sends the callers to the direct dispatch.
    if (!m_dispatchArguments || !e->GetTechnique("MeasureTriangleRanges") ||
        !e->GetTechnique("GenerateTriangleDispatchCall"))
        return nullptr;
    D3D11::StructuredBuffer* extents = OctreeBorrowBuffer(4, 4);
    if (!extents) return nullptr;
    extents->ClearUnorderedAccessView(0);
    OctreeSetBuffer(e, "RWEXTENTBUFFER", extents);
    OctreeDispatch(e, context, "MeasureTriangleRanges", OctreeGroups(m_triangleCount, 64), 1, 1);
    OctreeSetBuffer(e, "EXTENTBUFFER", extents);
    return extents;
}

void TriangleOctree::DispatchTrianglePass(RenderContext* context, const char* technique,
                                          D3D11::StructuredBuffer* extents, uint32_t level, uint32_t resolution)
{
    BaseShader* e = m_currentEffect;
    OctreeSetUInt(e, "EXTENTLEVEL", level);
    // Looked up first but set only after WriteDispatchArguments, which makes its own technique the
    // current one.
    D3D11::ShaderTechnique* t = e->GetTechnique(technique);
    if (extents && t && WriteDispatchArguments(context, "GenerateTriangleDispatchCall")) {
        if (e->SetTechnique(t)) e->DispatchAllPassesIndirect(*context, m_dispatchArguments);
        OctreeUnbindWrites();
        return;
    }
    // The full sweep: batches of 64 triangles in x, every slice in y and the row parts in z. With
    // 1,000 triangles and a resolution of 64, that is 16 x 64 x 16 groups, however small the
    // triangles are.
    OctreeDispatch(e, context, technique, OctreeGroups(m_triangleCount, 64), resolution, kRowParts);
}

// Copies the cells' lists into a fresh index buffer with new offsets. It works from one set of
// resources into another, because the old lists are still being read while the new ones are
// written.
void TriangleOctree::Compact(RenderContext* context, D3D11::StructuredBuffer* counters)
{
    BaseShader* e = m_currentEffect;
    if (!e->GetTechnique("CompactTriangleAllocation") || !m_dispatchArguments) return;
    GpuMarker marker("CompactTriangleAllocation");
    counters->ClearUnorderedAccessView(0);
    D3D11::StructuredBuffer* indices = OctreeBorrowBuffer(kCellIndexCapacity, 4);
    D3D11::Texture* offsets = OctreeBorrowCellTexture(kCellTextureWidth, kCellTextureHeight);
    D3D11::Texture* pixelOffsets = OctreeBorrowCellTexture(kCellTextureWidth, kCellTextureHeight);
    D3D11::Texture* reverseOffsets = OctreeBorrowCellTexture(kCellTextureWidth, kCellTextureHeight);
    // On a shortage, whatever was borrowed goes back and the uncompacted lists stay in place as
    // the build's result.
    if (!indices || !offsets || !pixelOffsets || !reverseOffsets) {
        OctreeGiveBackBuffer(indices);
        OctreeGiveBackTexture(offsets);
        OctreeGiveBackTexture(pixelOffsets);
        OctreeGiveBackTexture(reverseOffsets);
        return;
    }
    // Entries the pass does not write keep this value, where a clear to 0 would look like a real
    // offset.
    pixelOffsets->ClearUnorderedAccessView(0xFFFFFFFFu);
    reverseOffsets->ClearUnorderedAccessView(0xFFFFFFFFu);
    OctreeSetTexture(e, "RWCELLTRIANGLEOFFSETTEXTURE", offsets);
    OctreeSetBuffer(e, "RWCELLTRIANGLEINDEXBUFFER", indices);
    OctreeSetTexture(e, "RWCELLPIXELOFFSETTEXTURE", pixelOffsets);
    OctreeSetTexture(e, "RWCELLREVERSEPIXELOFFSETTEXTURE", reverseOffsets);
    OctreeSetBuffer(e, "RWCOUNTERBUFFER", counters);
    OctreeSetTexture(e, "CELLTRIANGLEOFFSETTEXTURE", m_cellTriangleOffsetTexture);
    OctreeSetTexture(e, "CELLTRIANGLECOUNTTEXTURE", m_cellTriangleCountTexture);
    OctreeSetBuffer(e, "CELLTRIANGLEINDEXBUFFER", m_cellTriangleIndexBuffer);
    D3D11::ShaderTechnique* t = e->GetTechnique("CompactTriangleAllocation");
    if (e->SetTechnique(t)) e->DispatchAllPassesIndirect(*context, m_dispatchArguments);
    OctreeUnbindWrites();
    // The old set goes back only after the dispatch that reads it has been issued; the new set
    // then takes its place in the members. The cell count texture is not replaced, as the counts
    // do not change.
    OctreeGiveBackBuffer(m_cellTriangleIndexBuffer);
    OctreeGiveBackTexture(m_cellTriangleOffsetTexture);
    OctreeGiveBackTexture(m_cellPixelOffsetTexture);
    OctreeGiveBackTexture(m_cellReversePixelOffsetTexture);
    m_cellTriangleIndexBuffer = indices;
    m_cellTriangleOffsetTexture = offsets;
    m_cellPixelOffsetTexture = pixelOffsets;
    m_cellReversePixelOffsetTexture = reverseOffsets;
    // The effect still refers to the textures and buffer just given back, so it is pointed at the
    // new ones.
    OctreeSetTexture(e, "CELLTRIANGLEOFFSETTEXTURE", m_cellTriangleOffsetTexture);
    OctreeSetBuffer(e, "CELLTRIANGLEINDEXBUFFER", m_cellTriangleIndexBuffer);
}

void TriangleOctree::CopyBuffer(D3D11::StructuredBuffer* destination, D3D11::StructuredBuffer* source)
{
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // CopyResource needs two resources of the same type and size; the callers here pass buffers of
    // four 4-byte elements. It only queues the copy on the GPU, so a staging buffer is not ready
    // to read straight after. A null on either side skips the copy.
    if (gpu && destination && source && destination->GetBuffer() && source->GetBuffer())
        gpu->CopyResource(destination->GetBuffer(), source->GetBuffer());
}

void TriangleOctree::GenerateMetrics(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_currentEffect;
    if (!e->GetTechnique("GenerateMetrics") || !m_metricsCounterCopy) return;
    manager->m_sceneTriangleCount = m_triangleCount;
    D3D11::StructuredBuffer* metrics = OctreeBorrowBuffer(4, 4);
    if (!metrics) return;
    metrics->ClearUnorderedAccessView(0);
    OctreeSetBuffer(e, "COUNTERBUFFER", m_metricsCounterCopy);
    OctreeSetBuffer(e, "RWMETRICSBUFFER", metrics);
    OctreeSetUInt(e, "SCENETRIANGLECOUNT", m_triangleCount);
    OctreeDispatch(e, context, "GenerateMetrics", 1, 1, 1);
    // A reference into the ring, so the buffer created below is stored there and used again each
    // time its turn comes round. If creation fails, the slot stays null and is tried again on its
    // next turn.
    D3D11::StructuredBuffer*& staging = m_metricsRing[m_buildCounter % kMetricsRingSize];
    if (!staging) {
        staging = new D3D11::StructuredBuffer();
        if (!staging->CreateStaging(4, 4)) {
            staging->Release();
            staging = nullptr;
        }
    }
    CopyBuffer(staging, metrics);
    OctreeGiveBackBuffer(metrics);
    // Seven builds late, so that reading never waits for the GPU.
    if (m_buildCounter >= kMetricsRingSize - 1) {
        // The slot after the one just written is the oldest. At counter 7 in a ring of eight, slot
        // 7 has just been written and slot 0, from counter 0, is read.
        D3D11::StructuredBuffer* old = m_metricsRing[(m_buildCounter + 1) % kMetricsRingSize];
        if (old) {
            // When the buffer cannot be read yet, the metrics keep their previous values.
            if (const uint32_t* words = static_cast<const uint32_t*>(old->LockRead(false))) {
                m_metricTriangleCount = words[0];
                m_metricCellLinkCount = words[1];
                m_metricBrickCount = words[2];
                old->Unlock();
            }
        }
    }
    ++m_buildCounter;
}

void TriangleOctree::ReadOverflowRecord()
{
    // Bricks past the cell textures or slots past the index buffer leave
    // their voxels empty; said once per octree. The counter copy is read the
    // build after it was written, without waiting.
    if (!m_metricsCounterCopy || m_overflowRecorded) return;
    if (!m_overflowStaging) {
        m_overflowStaging = new D3D11::StructuredBuffer();
        if (!m_overflowStaging->CreateStaging(4, 4)) {
            m_overflowStaging->Release();
            m_overflowStaging = nullptr;
            return;
        }
    } else if (const uint32_t* words = static_cast<const uint32_t*>(m_overflowStaging->LockRead(false))) {
        const uint32_t flags = words[2], bricks = words[1], slots = words[0];
        m_overflowStaging->Unlock();
        if (flags != 0) {
            m_overflowRecorded = true;
            TESS_LOG(2, kOctreeSource, "") << "Warning: the triangle octree is full (" << bricks << " of " << kMaxBricks
                                           << " bricks, " << slots << " of " << kCellIndexCapacity
                                           << " cell slots); the voxels past it are left empty.";
        }
    }
    CopyBuffer(m_overflowStaging, m_metricsCounterCopy);
}

} // namespace Tessarine::Fwd
