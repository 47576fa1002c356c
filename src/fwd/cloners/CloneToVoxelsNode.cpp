/*
 * Turns linked source objects, or a field, into a 3D voxel grid on the GPU and places clones at
 * the occupied cells. RenderChildren checks that there is something to draw and hands over to the
 * shared clone rendering; GenerateClones does the GPU work for one job. The job whose first record
 * is 0 fits the box, fills the grid and builds an offset volume from it; jobs with a later first
 * record reuse both volumes. The voxel volume also serves the next frame as the previous state for
 * smoothing, so it stays borrowed from the cache until replaced or released.
 */
#include "fwd/cloners/CloneToVoxelsNode.h"

#include "core/math/Colour.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/cloners/ShapeBoundsSource.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/objectbase/ObjectLayerHolder.h"
#include "platform/gpu/Context.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToVoxelsNodeListed =
        Scenegraph::ListParameterTable("CloneToVoxelsNode", kCloneToVoxelsNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace Gpu = Platform::Gpu;
using Cloner = Scenegraph::ClonerNode;

constexpr const char* kSource = "CloneToVoxelsNode";
constexpr int32_t kVoxelPass = -20;
// The rasterisation surface's samples (the most every device here offers).
constexpr uint32_t kVoxelRasterSamples = 4;

// Null while there is no render device. The borrow and give-back helpers below test for that, so
// borrowing then yields null and giving back does nothing in the cache.
D3D11::RenderTargetCache* VoxelCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A volume of the cache with an unordered view, or null.
D3D11::VolumeTexture* BorrowVolume(uint32_t x, uint32_t y, uint32_t z, Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = VoxelCache();
    return cache ? cache->GetVolumeTexture(x, y, z, format, format, 1, true) : nullptr;
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing
// and a null volume is accepted.
void GiveBackVolume(D3D11::VolumeTexture*& volume)
{
    if (D3D11::RenderTargetCache* cache = VoxelCache(); cache && volume)
        cache->UnlockCacheEntry(cache->GetVolumeTextureList(), volume);
    volume = nullptr;
}

// A 2D table of 32-bit counts, cleared to 0, or null.
D3D11::Texture* BorrowCountTexture(uint32_t width, uint32_t height)
{
    D3D11::RenderTargetCache* cache = VoxelCache();
    constexpr Gpu::Format kCount = Gpu::FORMAT_R32_UINT;
    D3D11::Texture* t = cache ? cache->GetTexture(width, height, kCount, kCount, 1, true, kCount) : nullptr;
    // A cached texture can still hold what its last user wrote, and the counting passes need to
    // start from 0.
    if (t) t->ClearUnorderedAccessView(0u);
    return t;
}

// Takes the pointer by value, so unlike GiveBackVolume it leaves the caller's variable set; don't
// use that variable afterwards.
void GiveBackTexture(D3D11::Texture* texture)
{
    if (D3D11::RenderTargetCache* cache = VoxelCache(); cache && texture)
        cache->UnlockCacheEntry(cache->GetTextureList(), texture);
}


// Binds by semantic: a volume's or texture's view, read or written.
void BindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume, bool write)
{
    // A semantic that the effect lacks is skipped silently. A null volume binds a null view, which
    // is how a caller empties a slot.
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    if (write)
        p->SetUnorderedAccessView(volume ? volume->GetUnorderedAccessView() : nullptr);
    else
        p->SetVolumeTexture(volume);
}

// The same rules as BindVolume, for 2D textures. BuildFilledOffsets passes null with write set to
// free a texture from its write slot before reading it.
void BindTable(BaseShader* effect, const char* semantic, D3D11::Texture* texture, bool write)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr;
    if (!p) return;
    if (write)
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
    else
        p->SetTexture(texture);
}

void SetVoxelFloat3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetFloat3(v);
}

void SetVoxelMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(m);
}

// Unbinds what a pass bound, so that no returned resource stays on the effect.
void UnbindVoxelResources(BaseShader* effect, std::initializer_list<const char*> read,
                          std::initializer_list<const char*> written)
{
    // Here the effect itself must not be null; unlike the binding helpers above, this one does not
    // test it.
    for (const char* s : read)
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(s)) p->SetShaderResourceView(nullptr);
    for (const char* s : written)
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(s)) p->SetUnorderedAccessView(nullptr);
}

} // namespace

// One pointer for the whole class, passed to the base by the constructor along with the effect's
// name.
BaseShader* CloneToVoxelsNode::m_sharedEffect = nullptr;

CloneToVoxelsNode::CloneToVoxelsNode() : WithParameters(m_sharedEffect, kEffectName)
{
    Scenegraph::NameParameters(*this, kCloneToVoxelsNodeParameters);
    // The accepted kinds cover geometry that can be rasterised into the grid and fields, which are
    // sampled directly. One id is built on the spot by multiplying the base node's id by a prime.
    for (uint32_t kind : {kObjectNodeTypeId, kPrimitive3DNodeTypeId, kTextGeometryNodeTypeId,
                          Scenegraph::Node::kTypeId * kKinectMeshPrime, FieldNode::kTypeId})
        m_sourceObject.AddAcceptedType(kind);
    // DrawInViewport can run before a first generation has fitted the box; identity then gives it
    // the cube -1..1 to draw.
    m_layerTransform.SetIdentity();
}

CloneToVoxelsNode::~CloneToVoxelsNode()
{
    // The volumes belong to the render target cache, not to this node, so they are unlocked there
    // and not deleted.
    m_helpers.ReleaseContexts();
    ReleaseVolumes();
}

int32_t CloneToVoxelsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sourceObject);
    out.PushBack(&m_effectors);
    out.PushBack(&m_boundingBox);
    // The 3 counts the pushes above and must change with them; the base class adds its own inputs
    // and their number.
    return 3 + Node::GetNodeInputs(out);
}

// Read from the envelope at each call, so the grid can change size between frames. The upper limit
// is kMaxVoxelsPerAxis; callers also handle a result of 0, which means no voxels at all.
uint32_t CloneToVoxelsNode::GetVoxelsX() const
{
    return CloneSetRendering::CellCount(m_numVoxelsX.GetValue(), kMaxVoxelsPerAxis);
}

uint32_t CloneToVoxelsNode::GetVoxelsY() const
{
    return CloneSetRendering::CellCount(m_numVoxelsY.GetValue(), kMaxVoxelsPerAxis);
}

uint32_t CloneToVoxelsNode::GetVoxelsZ() const
{
    return CloneSetRendering::CellCount(m_numVoxelsZ.GetValue(), kMaxVoxelsPerAxis);
}

// Gives the share of the way to the new value that smoothing covers in one frame. With stiffness
// 0.5, a step of 0.01 s gives 0.5, and 0.02 s or longer gives 1, which takes the new value at
// once.
float CloneToVoxelsNode::AdaptionRate(float stiffness, float dt)
{
    float rate = std::clamp(stiffness * 100.0f * dt, 0.00001f, 1.0f);
    // A NaN passes through std::clamp unchanged, because its comparisons are false; comparing the
    // rate with itself catches it.
    if (!(rate == rate)) rate = 0.00001f;
    // With time standing still the product is near 0 and would freeze the clones. Full stiffness
    // means no smoothing, so the rate is forced to 1 even at a step of 0.
    if (dt < 0.000001f && stiffness > 0.99f) rate = 1.0f;
    return rate;
}

// How many fine cells per axis the geometry is rasterised at for one voxel. One axis below 32 is
// enough for the higher factor: 16 x 64 x 64 gives 4, while 32 x 32 x 32 gives 2.
uint32_t CloneToVoxelsNode::FineFactor(uint32_t x, uint32_t y, uint32_t z)
{
    return (x < 32 || y < 32 || z < 32) ? 4u : 2u;
}

// Half the size plus 5 percent plus 0.1, so geometry on the border stays inside the grid. The
// range -1..1 gives 1.15; a flat axis gives 0.1 and not 0, which keeps the box matrix invertible.
float CloneToVoxelsNode::PaddedHalfExtent(float minimum, float maximum)
{
    return (maximum - minimum) * 0.5f * 1.05f + 0.1f;
}

// An enabled source is enough to answer true, whether or not it is animated or in its time range.
// AnySourceActive is the stricter test, which also asks for the range.
bool CloneToVoxelsNode::HasTimeDependentSource() const
{
    for (uint32_t i = 0; i < m_sourceObject.GetNumLinks(); ++i)
        if (Scenegraph::BaseNode* node = m_sourceObject.GetNode(i); node && node->m_enabled) return true;
    return false;
}

// One enabled source in range at the given time is enough; null links are passed over.
bool CloneToVoxelsNode::AnySourceActive(float time) const
{
    for (uint32_t i = 0; i < m_sourceObject.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_sourceObject.GetNode(i);
        if (node && node->m_enabled && node->IsInRangeAt(time)) return true;
    }
    return false;
}

void CloneToVoxelsNode::ReleaseVolumes()
{
    GiveBackVolume(m_filledOffsetVolume);
    GiveBackVolume(m_voxelVolume);
}

// Takes over ownership of the new volume and returns the old one to the cache. Unbind the old one
// from the effect first, as the cache may lend it out again.
void CloneToVoxelsNode::ReplaceVoxelVolume(D3D11::VolumeTexture* volume)
{
    GiveBackVolume(m_voxelVolume);
    m_voxelVolume = volume;
}

// Dropping the voxel volume also drops the smoothing history, so the next generation runs with no
// previous state.
void CloneToVoxelsNode::ReleaseFrameResources()
{
    m_helpers.ReleaseContexts();
    ReleaseVolumes();
}

// Draws the box that the last BuildVoxelBox left in m_layerTransform. The drawer is made on first
// use, so a node never shown in the viewport does not create one.
void CloneToVoxelsNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext || !D3D11::RenderDevice::GetInstance()) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    m_boundsDrawer->DrawBoxLines(context, m_layerTransform, Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
}

// ---- rendering

void CloneToVoxelsNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                       Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    CloneSetRendering::Invocation invocation;
    if (!BeginRendering(context, manager, invocation)) return;
    if (!AnySourceActive(context->m_absoluteTime)) {
        // The smoothing starts again from nothing when a source returns.
        ReleaseVolumes();
        return;
    }
    // Effectors that work with clone colours switch colours on even when the node's own option is
    // off.
    const bool colours = m_colourClones != 0 || Cloner::EffectorsUseCloneColours(m_effectors);
    const uint32_t x = GetVoxelsX(), y = GetVoxelsY(), z = GetVoxelsZ();
    if (x == 0 || y == 0 || z == 0) return;
    if (m_enabled && IsInRangeAt(context->m_absoluteTime)) {
        const float uvDeltas[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        // A nested cloner gets a fixed record limit; otherwise the room follows from the number of
        // cells, since a cell yields at most one clone. The first factor is widened so that the
        // product is formed in 64 bits.
        const uint32_t capacity = invocation.m_nested ? Cloner::kMaxNestedRecords
                                                      : CloneSetRendering::NestedCapacity(uint64_t(x) * y * z, 0);
        CloneSetRendering::RenderInvocation(*this, context, manager, m_helpers, invocation, m_spawnMode, capacity,
                                            colours, uvDeltas, Cloner::kLinearUVDeltaStride, m_worldMatrix, kSource);
    }
    // Puts back the clone state that was current before this node, so that nodes drawn later do
    // not inherit its instances.
    context->m_cloneInstances = invocation.m_saved;
}

// Runs in two stages: the grid and its offsets, made just for the job that starts at record 0,
// then the clone records, made for each job from the volumes held in the members.
void CloneToVoxelsNode::GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job)
{
    if (!context || !m_effect) return;
    GpuMarker marker("CloneToVoxelsGenerateClones");
    BaseShader* effect = m_effect;
    // Copied before anything below touches the context; FinishGeneration receives this outer
    // state.
    const CloneInstanceContext saved = context->m_cloneInstances;
    std::vector<Scenegraph::BaseNode*> children;
    const uint32_t n = BeginGeneration(context, job, children, kSource, "volume cloner without children");
    const uint32_t x = GetVoxelsX(), y = GetVoxelsY(), z = GetVoxelsZ();
    const uint64_t total = uint64_t(x) * y * z;
    if (total == 0) TESS_LOG(Core::LogLevel::Error, kSource, "numClonesMax") << "volume cloner without voxels";
    const uint32_t capacity = CloneSetRendering::NestedCapacity(total, 0);

    if (job.m_firstRecord == 0 && total > 0) {
        // Given back up front, so that if the offsets can't be rebuilt the member is null and the
        // test further down skips the clones, with no stale offsets used.
        GiveBackVolume(m_filledOffsetVolume);
        OC::BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationAffectsClones ? 1u : 0u);
        OC::BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleAffectsClones ? 1u : 0u);
        SetVoxelFloat3(effect, "VOXELRESOLUTION", float(x), float(y), float(z));
        // No axis is 0 here, because the product of the three was tested above, so the divisions
        // are well defined.
        SetVoxelFloat3(effect, "INVVOXELRESOLUTION", 1.0f / float(x), 1.0f / float(y), 1.0f / float(z));
        Core::Matrix44 identity;
        identity.SetIdentity();
        SetVoxelMatrix(effect, "CHILDCLONERTRANSFORM", identity);
        const float dt = context->m_deltaTime;
        OC::BindFloat(effect, "ROTATIONADAPTIONRATE", AdaptionRate(m_rotationStiffness.GetValue(), dt));
        OC::BindFloat(effect, "SCALEADAPTIONRATE", AdaptionRate(m_scaleStiffness.GetValue(), dt));
        // A negative scale is raised to 0, so clones shrink to nothing and do not turn inside out.
        OC::BindFloat(effect, "CLONESCALE", std::max(m_cloneScale.GetValue(), 0.0f));
        // Must come before the grid is filled: it sets m_layerTransform, which
        // GenerateCloneToVoxels receives as its clip box, and binds the box to the effect.
        BuildVoxelBox(context, x, y, z);
        Scenegraph::BaseNode* first = m_sourceObject.GetNumLinks() > 0 ? m_sourceObject.GetNode(0) : nullptr;
        // The first link alone decides the path. With a field in first place the remaining links
        // do not contribute to the grid.
        if (first && first->IsKindOf(FieldNode::kTypeId))
            UpdateVoxelBufferFromField(context, static_cast<FieldNode*>(first), x, y, z);
        else
            GenerateCloneToVoxels(context, manager, m_layerTransform, x, y, z);
        // Rasterising the sources works with other matrices, so the job's world is set again for
        // the passes that follow.
        context->m_world = job.m_world;
        context->UpdateWorldMatrices();
        // The five techniques form one chain, where each needs the results of earlier ones. If one
        // is missing none is run, the offset volume stays null and no clones are made.
        bool offsets = true;
        for (const char* t : {"CountClonesX", "CountClonesXY", "GenerateCloneOffsetsZ", "GenerateCloneOffsetsY",
                              "GenerateCloneOffsetsX"})
            offsets = offsets && OC::HasTechnique(effect, t);
        if (offsets) BuildFilledOffsets(context, x, y, z);
    }

    D3D11::StructuredBuffer* instances = CloneSetRendering::BorrowRecords(capacity, true);
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    // Both volumes may have been made by an earlier job; if a borrow or a pass failed and left one
    // null, the records are skipped but the buffers still go back below.
    if (instances && count && m_voxelVolume && m_filledOffsetVolume) {
        BindVolume(effect, "VOXELBUFFER", m_voxelVolume, false);
        BindVolume(effect, "FILLEDOFFSET3DTEXTURE", m_filledOffsetVolume, false);
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", instances);
        CloneSetRendering::RunGroups(effect, "GenerateVoxelClones", CloneSetRendering::Groups(x, 4),
                                     CloneSetRendering::Groups(y, 4), CloneSetRendering::Groups(z, 4), context);
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
        UnbindVoxelResources(effect, {"VOXELBUFFER", "FILLEDOFFSET3DTEXTURE"}, {});
        // Fetches the number of records the shader produced without reading it back to the CPU. It
        // can exceed the buffer's room, which is why the clamp pass follows.
        instances->CopyCountTo(count);
        // More occupied cells than slots: the count names only the records
        // the buffer holds.
        OC::BindUInt(effect, "CLONECOUNT", capacity);
        OC::Bind(effect, "RWCLONECOUNTBUFFER", count);
        CloneSetRendering::RunGroups(effect, "ClampCloneCount", 1, 1, 1, context);
        OC::Bind(effect, "RWCLONECOUNTBUFFER", nullptr);
        CloneSetRendering::FinishGeneration(*this, m_effectors, context, manager, m_helpers, job, saved, total > 0, n,
                                            m_spawnMode, instances, count, job.m_world, float(m_startTime) * 0.01f);
    }
    OC::GiveBack(instances);
    OC::GiveBack(count);
    context->m_cloneInstances.Reset();
}

// ---- the voxel grid

bool CloneToVoxelsNode::SourceBox(Scenegraph::BaseNode* source, float minimum[3], float maximum[3])
{
    // On a false return the two arrays are left unwritten, so the caller must not read them. True
    // means a box in the source's own space, before its world matrix.
    if (!source) return false;
    if (const auto* object = dynamic_cast<const ObjectLayerHolder*>(source)) {
        const auto* layer = object->GetCurrentObjectLayer();
        // A holder with no layer loaded ends the search here; the other kinds are not tried.
        if (!layer) return false;
        for (int a = 0; a < 3; ++a) {
            minimum[a] = layer->m_boundsMin[a];
            maximum[a] = layer->m_boundsMax[a];
        }
        return true;
    }
    if (const auto* shape = dynamic_cast<const ShapeBoundsSource*>(source)) {
        float bounds[6];
        shape->GetShapeBounds(bounds);
        for (int a = 0; a < 3; ++a) {
            minimum[a] = bounds[a];
            // The six values are three minimums followed by three maximums.
            maximum[a] = bounds[3 + a];
        }
        return true;
    }
    if (source->IsKindOf(FieldNode::kTypeId)) {
        // A field is taken as the cube -1..1 in its own space, whatever its resolution.
        for (int a = 0; a < 3; ++a) {
            minimum[a] = -1.0f;
            maximum[a] = 1.0f;
        }
        return true;
    }
    return false;
}

// Fits the grid's box, leaving its half sizes in m_layerCloneScale and its matrix in
// m_layerTransform, and binds both. The matrix maps the cube -1..1 onto the padded box.
void CloneToVoxelsNode::BuildVoxelBox(RenderContext*, uint32_t, uint32_t, uint32_t)
{
    float minimum[3] = {Core::BoundingBox::MaxFloat, Core::BoundingBox::MaxFloat, Core::BoundingBox::MaxFloat};
    float maximum[3] = {-Core::BoundingBox::MaxFloat, -Core::BoundingBox::MaxFloat, -Core::BoundingBox::MaxFloat};
    bool found = false;
    for (uint32_t i = 0; i < m_sourceObject.GetNumLinks(); ++i) {
        float lo[3], hi[3];
        if (!SourceBox(m_sourceObject.GetNode(i), lo, hi)) continue;
        bool finite = true;
        // Rejects infinite, NaN and inverted boxes. An empty box often has its minimum above its
        // maximum, and would give negative sizes.
        for (int a = 0; a < 3; ++a) finite = finite && std::isfinite(lo[a]) && std::isfinite(hi[a]) && lo[a] <= hi[a];
        if (!finite) continue;
        std::copy(lo, lo + 3, minimum);
        std::copy(hi, hi + 3, maximum);
        found = true;
    }
    Scenegraph::BaseNode* first = m_sourceObject.GetNumLinks() > 0 ? m_sourceObject.GetNode(0) : nullptr;
    const bool boxNode = m_boundingBox.GetNumLinks() > 0 && m_boundingBox.GetNode(0);
    if (!found) {
        // Without a box the voxel space would be inverted: the cube -1..1.
        if (!boxNode && !m_reportedNoBox)
            TESS_LOG(Core::LogLevel::Warning, kSource, "sourceBox")
                << "\"" << GetName() << "\": no source gives a box; the voxels fill the cube -1..1";
        m_reportedNoBox = true;
    }
    float centre[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        if (!found) {
            m_layerCloneScale[a] = 1.0f;
            continue;
        }
        centre[a] = (minimum[a] + maximum[a]) * 0.5f;
        // For a source from 0 to 4 the centre is 2 and the half size 2 * 1.05 + 0.1 = 2.2, so the
        // grid covers -0.2 to 4.2.
        m_layerCloneScale[a] = PaddedHalfExtent(minimum[a], maximum[a]);
    }
    Core::Matrix44 box;
    // Points are row vectors, so the translation sits in the last row, and in the product below
    // the box acts before the source's world.
    box.SetRows(m_layerCloneScale[0], 0, 0, 0,
                0, m_layerCloneScale[1], 0, 0,
                0, 0, m_layerCloneScale[2], 0,
                centre[0], centre[1], centre[2], 1);
    Core::Matrix44 sourceWorld;
    sourceWorld.SetIdentity();
    if (first) {
        // The box is placed by the first link's world matrix. A first link that is not a scene
        // node leaves identity; without links this node's own world is used.
        if (auto* node = dynamic_cast<Scenegraph::Node*>(first)) sourceWorld = node->m_worldMatrix;
    } else {
        sourceWorld = m_worldMatrix;
    }
    m_layerTransform = box * sourceWorld;
    // A linked bounding box replaces the whole matrix. The clone scale computed above still comes
    // from the sources.
    if (boxNode)
        if (auto* node = dynamic_cast<Scenegraph::Node*>(m_boundingBox.GetNode(0)))
            m_layerTransform = node->m_worldMatrix;
    SetVoxelFloat3(m_effect, "LAYERCLONESCALE", m_layerCloneScale[0], m_layerCloneScale[1], m_layerCloneScale[2]);
    SetVoxelMatrix(m_effect, "LAYERTRANSFORM", m_layerTransform);
}

// Rasterises the sources into two fine volumes, reduces these to the grid, then blends with the
// previous voxels into a new volume. When that last volume can't be borrowed, the old
// m_voxelVolume stays in place.
void CloneToVoxelsNode::GenerateCloneToVoxels(RenderContext* context, RenderManager* manager,
                                              const Core::Matrix44& layerTransform, uint32_t x, uint32_t y,
                                              uint32_t z)
{
    BaseShader* effect = m_effect;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = VoxelCache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!effect || !device || !cache || !gpu || !manager) return;
    GpuMarker marker("GenerateCloneToVoxels");

    const uint32_t d = FineFactor(x, y, z);
    // A grid of 32 x 32 x 32 is drawn at 64 x 64 x 64, eight times the cells; with a factor of 4
    // it is 64 times, so this step needs by far the most memory.
    const uint32_t fx = x * d, fy = y * d, fz = z * d;
    D3D11::VolumeTexture* fineColour = BorrowVolume(fx, fy, fz, Gpu::FORMAT_R32_UINT);
    D3D11::VolumeTexture* fineNormal = BorrowVolume(fx, fy, fz, Gpu::FORMAT_R32_UINT);
    // The target is a square with the longest fine axis as its side, so the three viewports below
    // fit into it whatever the proportions of the grid.
    const int32_t side = int32_t(std::max({fx, fy, fz}));
    D3D11::RenderTarget* raster = cache->GetRenderTarget(side, side, Gpu::FORMAT_R8G8B8A8_UNORM, kVoxelRasterSamples);
    if (fineColour && fineNormal && raster) {
        fineColour->ClearUnorderedAccessView(0u);
        fineNormal->ClearUnorderedAccessView(0u);
        // The context as the sources see it: clip space is the voxel box,
        // depth 0..1 for z -1..1.
        RenderContextMatrixScope matrices(context);
        D3D11::VolumeTexture* savedTargets[2] = {context->m_voxelTargets[0], context->m_voxelTargets[1]};
        const bool savedWireframe = manager->m_wireframe;
        const int32_t savedShading = manager->m_viewportShadingMode;

        // The inverse of the box matrix as the view takes world space to -1..1 inside the box, and
        // the projection then only remaps z by 0.5 * z + 0.5.
        context->m_view = Core::MatrixInverse(nullptr, layerTransform);
        context->m_projection.SetRows(1, 0, 0, 0,
                                      0, 1, 0, 0,
                                      0, 0, 0.5f, 0,
                                      0, 0, 0.5f, 1);
        context->UpdateViewMatrices();
        raster->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        if (device->PushRenderTargets(&raster, 1, nullptr, false)) {
            // One viewport for each direction of projection: along x the picture is z by y, along
            // y it is x by z, along z it is x by y.
            const Gpu::Viewport viewports[3] = {
                {0, 0, float(fz), float(fy), 0, 0},
                {0, 0, float(fx), float(fz), 0, 0},
                {0, 0, float(fx), float(fy), 0, 0},
            };
            gpu->RSSetViewports(3, viewports);
            // The sources' shaders write into these two volumes. The earlier targets were saved
            // above, as this pass may run inside another one.
            context->m_voxelTargets[0] = fineColour;
            context->m_voxelTargets[1] = fineNormal;
            context->m_camera = nullptr;
            context->m_currentNode = nullptr;
            // The viewport's display choices must not decide which cells are filled, so they are
            // overridden for the pass and put back after the loop.
            manager->m_wireframe = false;
            manager->m_viewportShadingMode = 1;
            for (uint32_t i = 0; i < m_sourceObject.GetNumLinks(); ++i) {
                Scenegraph::BaseNode* source = m_sourceObject.GetNode(i);
                if (!source || !source->m_enabled || !source->IsInRangeAt(context->m_absoluteTime)) continue;
                // Reset for each source, because drawing the one before may have left its own
                // world in the context.
                context->m_world.SetIdentity();
                context->UpdateWorldMatrices();
                manager->RenderNodeElements(context, source, kVoxelPass, true, true);
            }
            manager->m_wireframe = savedWireframe;
            manager->m_viewportShadingMode = savedShading;
            context->m_voxelTargets[0] = savedTargets[0];
            context->m_voxelTargets[1] = savedTargets[1];
            // The pipeline's pixel-stage writes stay bound until unbound.
            gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            device->PopRenderTargets();
        }
    }
    if (raster) cache->UnlockRenderTarget(raster);

    // Reduction to the grid, colours then normals.
    D3D11::VolumeTexture* reducedColour = BorrowVolume(x, y, z, Gpu::FORMAT_R32_UINT);
    D3D11::VolumeTexture* reducedNormal = BorrowVolume(x, y, z, Gpu::FORMAT_R32_UINT);
    // A failed borrow skips the reduction, yet the code below still returns whatever was obtained,
    // since giving back null does nothing.
    if (reducedColour && reducedNormal && fineColour && fineNormal) {
        OC::BindUInt(effect, "UPSAMPLEX", d);
        OC::BindUInt(effect, "UPSAMPLEY", d);
        OC::BindUInt(effect, "UPSAMPLEZ", d);
        for (auto [fine, reduced] : {std::pair{fineColour, reducedColour}, std::pair{fineNormal, reducedNormal}}) {
            BindVolume(effect, "VOXELBUFFER0", fine, false);
            BindVolume(effect, "RWVOXELBUFFER0", reduced, true);
            CloneSetRendering::RunGroups(effect, "DownsampleVoxelBuffer", CloneSetRendering::Groups(x, 4),
                                         CloneSetRendering::Groups(y, 4), CloneSetRendering::Groups(z, 4), context);
        }
        // The loop leaves the last pair bound. They must be off the effect before they return to
        // the cache or are bound for reading.
        UnbindVoxelResources(effect, {"VOXELBUFFER0"}, {"RWVOXELBUFFER0"});
    }
    GiveBackVolume(fineColour);
    GiveBackVolume(fineNormal);

    // Smoothing into a new voxel volume.
    D3D11::VolumeTexture* next = BorrowVolume(x, y, z, Gpu::FORMAT_R16G16B16A16_FLOAT);
    if (next && reducedNormal) {
        // This volume was the write target of the reduction and is now read, which works only
        // because its write slot was cleared first.
        BindVolume(effect, "VOXELBUFFER0", reducedNormal, false);
        BindVolume(effect, "PREVIOUSVOXELBUFFER", m_voxelVolume, false);
        // Tells the shader whether there is history to blend with. In the first frame, or after a
        // release, the slot holds null and the flag is 0.
        OC::BindUInt(effect, "HASPREVIOUSVOXELBUFFER", m_voxelVolume ? 1u : 0u);
        BindVolume(effect, "RWVOXELBUFFER", next, true);
        // When the pass can't run, the new volume would keep old contents from the cache; clearing
        // it makes the grid empty instead.
        if (!CloneSetRendering::RunGroups(effect, "UpdateVoxelBuffer", CloneSetRendering::Groups(x, 4),
                                          CloneSetRendering::Groups(y, 4), CloneSetRendering::Groups(z, 4), context))
            next->ClearUnorderedAccessViewFloat(0.0f);
        UnbindVoxelResources(effect, {"VOXELBUFFER0", "PREVIOUSVOXELBUFFER"}, {"RWVOXELBUFFER"});
        // Comes after the unbinding, since the volume given back here was bound as the previous
        // state a moment ago.
        ReplaceVoxelVolume(next);
    } else {
        GiveBackVolume(next);
    }
    GiveBackVolume(reducedColour);
    GiveBackVolume(reducedNormal);
}

void CloneToVoxelsNode::UpdateVoxelBufferFromField(RenderContext* context, FieldNode* field, uint32_t x, uint32_t y,
                                                   uint32_t z)
{
    BaseShader* effect = m_effect;
    if (!effect || !field) return;
    // The output volume takes precedence when the field has one; the density volume is the
    // fallback.
    D3D11::VolumeTexture* density = field->m_outputVolume ? field->m_outputVolume : field->m_densityVolume;
    D3D11::VolumeTexture* next = BorrowVolume(x, y, z, Gpu::FORMAT_R16G16B16A16_FLOAT);
    // Leaves the previous grid in place, so the clones stay where they were for this frame.
    if (!next) return;
    if (!density || !field->m_velocityVolume) {
        // A 2D or not yet simulated field: nothing is occupied, the coverage
        // fades as the smoothing says.
        next->ClearUnorderedAccessViewFloat(0.0f);
    }
    BindVolume(effect, "FIELD3DBUFFER", density, false);
    OC::BindUInt(effect, "FIELDDENSITYCHANNEL", field->m_densityFieldMode == 0 ? 3u : 0u);
    BindVolume(effect, "FIELDVELOCITY3DBUFFER", field->m_velocityVolume, false);
    BindVolume(effect, "PREVIOUSVOXELBUFFER", m_voxelVolume, false);
    OC::BindUInt(effect, "HASPREVIOUSVOXELBUFFER", m_voxelVolume ? 1u : 0u);
    BindVolume(effect, "RWVOXELBUFFER", next, true);
    if (density && field->m_velocityVolume)
        CloneSetRendering::RunGroups(effect, "UpdateVoxelBufferFromField", CloneSetRendering::Groups(x, 4),
                                     CloneSetRendering::Groups(y, 4), CloneSetRendering::Groups(z, 4), context);
    UnbindVoxelResources(effect, {"FIELD3DBUFFER", "FIELDVELOCITY3DBUFFER", "PREVIOUSVOXELBUFFER"}, {"RWVOXELBUFFER"});
    // From here the node owns the new volume, and the next update reads it as the previous state.
    ReplaceVoxelVolume(next);
}

// Gives the occupied cells their places in the record list. Counts go up from cells to rows to
// slices, then offsets come down from slices to rows to cells, so each pass reads what an earlier
// one wrote and the order is fixed.
void CloneToVoxelsNode::BuildFilledOffsets(RenderContext* context, uint32_t x, uint32_t y, uint32_t z)
{
    BaseShader* effect = m_effect;
    if (!effect || !m_voxelVolume) return;
    // One entry for each row along x, addressed by y and z; the slice tables further down hold one
    // entry for each z.
    D3D11::Texture* rowCounts = BorrowCountTexture(y, z);
    D3D11::Texture* rowOffsets = BorrowCountTexture(y, z);
    D3D11::Texture* sliceCounts = BorrowCountTexture(z, 1);
    D3D11::Texture* sliceOffsets = BorrowCountTexture(z, 1);
    D3D11::VolumeTexture* offsets = BorrowVolume(x, y, z, Gpu::FORMAT_R32_UINT);
    if (rowCounts && rowOffsets && sliceCounts && sliceOffsets && offsets) {
        offsets->ClearUnorderedAccessView(0u);
        using CloneSetRendering::Groups;
        using CloneSetRendering::RunGroups;
        BindVolume(effect, "VOXELBUFFER", m_voxelVolume, false);
        BindTable(effect, "RWFILLEDCOUNTTEXTURE", rowCounts, true);
        RunGroups(effect, "CountClonesX", Groups(y, 8), Groups(z, 8), 1, context);
        BindTable(effect, "FILLEDCOUNTTEXTURE", rowCounts, false);
        BindTable(effect, "RWFILLEDCOUNTTEXTURE", sliceCounts, true);
        RunGroups(effect, "CountClonesXY", Groups(z, 64), 1, 1, context);
        // Direct3D 11 does not let a resource be bound for writing and reading at once, so the
        // write slot is emptied before the slice counts are read.
        BindTable(effect, "RWFILLEDCOUNTTEXTURE", nullptr, true);
        BindTable(effect, "FILLEDCOUNTTEXTURE", sliceCounts, false);
        BindTable(effect, "RWFILLEDOFFSETTEXTURE", sliceOffsets, true);
        RunGroups(effect, "GenerateCloneOffsetsZ", 1, 1, 1, context);
        // Back to the row counts: placing the rows needs both their own counts and the start of
        // the slice they lie in.
        BindTable(effect, "FILLEDCOUNTTEXTURE", rowCounts, false);
        BindTable(effect, "FILLEDOFFSETTEXTURE", sliceOffsets, false);
        BindTable(effect, "RWFILLEDOFFSETTEXTURE", rowOffsets, true);
        RunGroups(effect, "GenerateCloneOffsetsY", Groups(z, 64), 1, 1, context);
        // The same hand-over for the row offsets, which the last pass reads.
        BindTable(effect, "RWFILLEDOFFSETTEXTURE", nullptr, true);
        BindTable(effect, "FILLEDOFFSETTEXTURE", rowOffsets, false);
        BindVolume(effect, "RWFILLEDOFFSET3DTEXTURE", offsets, true);
        RunGroups(effect, "GenerateCloneOffsetsX", Groups(y, 8), Groups(z, 8), 1, context);
        UnbindVoxelResources(effect, {"VOXELBUFFER", "FILLEDCOUNTTEXTURE", "FILLEDOFFSETTEXTURE"},
                             {"RWFILLEDCOUNTTEXTURE", "RWFILLEDOFFSETTEXTURE", "RWFILLEDOFFSET3DTEXTURE"});
        GiveBackVolume(m_filledOffsetVolume);
        m_filledOffsetVolume = offsets;
        // Ownership has passed to the member; nulling the local keeps the give-back below from
        // returning a volume still in use.
        offsets = nullptr;
    }
    GiveBackVolume(offsets);
    // The four tables are needed only inside this method and go back even when one of the borrows
    // failed; null entries are skipped.
    for (D3D11::Texture* t : {rowCounts, rowOffsets, sliceCounts, sliceOffsets}) GiveBackTexture(t);
}

} // namespace Tessarine::Fwd
