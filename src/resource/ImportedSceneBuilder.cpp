#include "resource/ImportedSceneBuilder.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/renderer/BaseTexture.h"
#include "core/system/LogMessage.h"
#include "fbx/Nodes.h"
#include "fbx/Records.h"
#include "importscene/UniqueNames.h"
#include "platform/os/Prefetch.h"
#include "platform/os/QuitRequest.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LoadDiagnostics.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PointLevelAnimation.h"
#include "resource/PolygonTriangulation.h"
#include "resource/SubMaterial.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/StoredTransform.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <optional>

namespace Tessarine::TessarineResource {

namespace {
using namespace ImportedScene;

// The run-time object node, which this library meets only through the
// loader handler.
constexpr uint32_t kObjectNodeTypeId = kLwsObjectNodeTypeId;
constexpr float kByteToUnit = 0.003921569f;

// The bone a cluster weighs: a plain cluster names it; a bridge record's
// cluster links the bridge node.
const std::string& ClusterBoneName(const ImportedScene::SkinCluster& cluster) { return cluster.name; }
const void* ClusterBoneSource(const ImportedScene::SkinCluster& cluster) { return cluster.source; }
const std::string& ClusterBoneName(const TessarineFBX::SkinCluster& cluster)
{
    static const std::string kNone;
    return cluster.link ? cluster.link->GetName() : kNone;
}
const void* ClusterBoneSource(const TessarineFBX::SkinCluster& cluster) { return cluster.link; }

// The object's material for a polygon's material: the last whose first
// sub-material carries the material's name, falling back to the first (also
// for polygons without one).
TessarineResource::Material* FindPolygonMaterial(const Object* object, const ImportedScene::Material* record)
{
    if (!object || object->m_materials.empty()) return nullptr;
    if (!record) return object->m_materials[0];
    TessarineResource::Material* found = nullptr;
    for (TessarineResource::Material* material : object->m_materials)
        if (!material->m_subMaterials.empty() && material->m_subMaterials[0]->m_name == record->name) found = material;
    return found ? found : object->m_materials[0];
}

// The matrix with its translation (elements 12 to 14) times the scale.
Core::Matrix44 ScaledTranslation(const Core::Matrix44& m, float scale)
{
    Core::Matrix44 out = m;
    for (int k = 0; k < 3; ++k) out.m[3][k] *= scale;
    return out;
}

// The engine's cameras look along their node's +Z with +Y up and its lights
// shine along +Z; a baked scene's camera looks along its node's +X with +Y
// up and its light shines along -Y. The turn that lays the engine's axes
// onto the file's for the node kind (identity for the other kinds).
Core::Matrix44 AxisTurn(int32_t kind)
{
    Core::Matrix44 turn;
    if (kind == ImportedScene::kNodeCamera)
        turn.SetRows(0, 0, -1, 0,
                     0, 1, 0, 0,
                     1, 0, 0, 0,
                     0, 0, 0, 1);
    else if (kind == ImportedScene::kNodeLight)
        turn.SetRows(1, 0, 0, 0,
                     0, 0, 1, 0,
                     0, -1, 0, 0,
                     0, 0, 0, 1);
    return turn;
}

void SetEnvelopeValue(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.SetValue(value);
}

// The node's baked frames (or rest transform) into its stored transforms,
// one per take, translations times the scale; with the axis turn, a camera's
// or light's frames are taken times its turn, so that it looks or shines
// where the file points it, and its children's times their parent's turn
// undone, so that they stay where the file puts them.
void CopyBakedMotion(const ImportedScene::Node& source, Scenegraph::Node& node, int32_t parentKind,
                     const ImportedSceneNodeContext& context)
{
    const float rate = float(context.frameRate);
    const bool turns = context.settings.turnCameraAndLightAxes;
    const Core::Matrix44 turn = turns ? AxisTurn(source.kind) : Core::Matrix44();
    Core::Matrix44 back;
    if (turns) back.SetTranspose(AxisTurn(parentKind));
    const auto place = [&](const Core::Matrix44& frame) {
        return turn * ScaledTranslation(frame, context.scale) * back;
    };
    const Core::Matrix44 rest = place(source.restTransform);
    // A scene without any take (a static model) still places its nodes,
    // and so does a take that baked no frame of this node (the bake's
    // limit): each such take keeps the node's rest transform as one frame.
    const int32_t takes = std::max<int32_t>(context.takeCount, 1);
    for (int32_t k = 0; k < takes; ++k) {
        const BakedTake* take = size_t(k) < source.takes.size() ? &source.takes[size_t(k)] : nullptr;
        Scenegraph::StoredTransform* stored = node.GetStoredTransform(k);
        if (!take || take->count <= 0 || !take->frames) {
            stored->SetFrames(&rest, 1, rate);
            stored->m_current = rest;
            continue;
        }
        std::vector<Core::Matrix44> frames;
        frames.reserve(size_t(take->count));
        for (int32_t f = 0; f < take->count; ++f) frames.push_back(place(take->frames[f]));
        stored->SetFrames(frames.data(), int32_t(frames.size()), rate);
        stored->m_current = frames.front();
    }
    node.m_useStoredTransforms = 1;
}

// The run-time node of a common kind (null when none could be made). With
// the settings' handler kinds, cameras and lights come from the handler;
// else they, bones and groups are the scene graph's own kinds, made here
// (the handler's copies of them are of the same classes). Object nodes
// always come from the handler.
Scenegraph::Node* MakeCommonNode(const ImportedScene::Node& source, BaseObjectLoaderHandler* handler,
                                 const ImportedSceneNodeContext& context)
{
    const bool fromHandler = context.settings.camerasAndLightsFromHandler;
    switch (source.kind) {
    case ImportedScene::kNodeMesh: {
        Scenegraph::Node* node = handler->CreateSceneNode(kObjectNodeTypeId);
        if (!node) return nullptr;
        const int32_t layerIndex = source.meshIndex + 1;
        if (layerIndex <= 0) TESS_LOG(1, context.logSource, "") << "Object layer not found";
        handler->SetSceneNodeObject(node, context.object, std::max(layerIndex, 0));
        if (context.settings.skinnedMeshNodes) {
            handler->SetSceneNodeStoredBindMatrices(node, true);
            handler->SetSceneNodeSkeletonRoot(node, context.skeletonRoot);
        }
        return node;
    }
    case ImportedScene::kNodeLight: {
        Scenegraph::Node* node =
            fromHandler ? handler->CreateSceneNode(Scenegraph::LightNode::kTypeId) : new Scenegraph::LightNode();
        if (auto* light = dynamic_cast<Scenegraph::LightNode*>(node); light && source.hasLight) {
            light->m_lightKind = source.light.kind;
            SetEnvelopeValue(light->m_brightness, source.light.intensity);
            SetEnvelopeValue(light->m_colourR, source.light.colour[0]);
            SetEnvelopeValue(light->m_colourG, source.light.colour[1]);
            SetEnvelopeValue(light->m_colourB, source.light.colour[2]);
        }
        return node;
    }
    case ImportedScene::kNodeCamera:
        return fromHandler ? handler->CreateSceneNode(Scenegraph::CameraNode::kTypeId) : new Scenegraph::CameraNode();
    case ImportedScene::kNodeBone: {
        auto* bone = new Scenegraph::Bone();
        // The skin weights name their bones by the node's name.
        bone->m_weightMapOnly = 1;
        bone->SetWeightMapName(source.name.c_str());
        return bone;
    }
    case kNodeSpecial:
        return nullptr; // the scene library's own step made none
    default:
        return new Scenegraph::Node();
    }
}
// The mesh's arrays that a polygon walk reads once, front to back, given
// back to the system page by page behind it: a large mesh's record is then
// gone, but for a few pages, by the time its points' corners, vertex
// instances and polygon list are whole, rather than held beside them.
class ReadRecordPages {
public:
    void AddPerCorner(const void* data, size_t bytesPerCorner, size_t bytes)
    {
        if (data && bytes > 0) m_arrays.push_back({data, bytesPerCorner, bytes, true, 0});
    }
    void AddPerPolygon(const void* data, size_t bytesPerPolygon, size_t bytes)
    {
        if (data && bytes > 0) m_arrays.push_back({data, bytesPerPolygon, bytes, false, 0});
    }
    // Everything before the corner and the polygon is read for good.
    void Advance(int64_t corners, int64_t polygons)
    {
        for (Array& array : m_arrays) {
            const int64_t count = array.perCorner ? corners : polygons;
            const size_t read = std::min(array.bytes, size_t(std::max<int64_t>(count, 0)) * array.bytesPerElement);
            array.returned = Platform::Os::ReturnReadPages(array.data, read, array.returned);
        }
    }
    // The whole pages of each per-corner array from corner `first` to
    // `end`, from the offset each array's entry of `returned` gives on
    // (its byte offset of `first` when 0); `returned` is moved on. For a
    // range of a walk in ranges whose corners lie in a span of their own:
    // the pages it shares with the spans beside it stay (until ReturnAll).
    void ReturnCornerSpan(int64_t first, int64_t end, std::vector<size_t>& returned) const
    {
        returned.resize(m_arrays.size(), 0);
        for (size_t k = 0; k < m_arrays.size(); ++k) {
            const Array& array = m_arrays[k];
            if (!array.perCorner) continue;
            const size_t from = std::max(returned[k], std::min(array.bytes, size_t(first) * array.bytesPerElement));
            const size_t to = std::min(array.bytes, size_t(end) * array.bytesPerElement);
            returned[k] = Platform::Os::ReturnReadPages(array.data, to, from);
        }
    }
    void ReturnAll()
    {
        for (Array& array : m_arrays)
            array.returned = Platform::Os::ReturnReadPages(array.data, array.bytes, array.returned);
    }

private:
    struct Array {
        const void* data;
        size_t bytesPerElement;
        size_t bytes;
        bool perCorner;
        size_t returned;
    };
    std::vector<Array> m_arrays;
};

std::function<void(const PolygonList&, ImportedSceneBuilder::PolygonWalkStep)> g_polygonWalkWatcher;

// Corners a walk reads between two returns of the pages behind it: a
// megabyte or so of its widest array (corner normals).
constexpr int64_t kCornersBetweenReturns = 1 << 16;

} // namespace

// ---- the object ----------------------------------------------------------

template <class MeshType>
void ImportedSceneBuilder::BuildPoints(LoadPoints& points, const MeshType& mesh, float scale, bool flipZ,
                                       std::deque<BoneRecord>& bones, const char* logSource)
{
    const uint32_t numPoints =
        uint32_t(std::clamp<int64_t>(std::min<int64_t>(mesh.pointCount, int64_t(mesh.points.size() / 3)), 0, INT32_MAX));
    // Each point of its own position only: ranges of points apart, each
    // range's fresh pages faulted in by the thread that writes them.
    points.resize(numPoints);
    ObjectLoadHelpers::ForEachRange(numPoints, 65536, [&](size_t first, size_t last) {
        for (size_t p = first; p < last; ++p) {
            const float* v = &mesh.points[p * 3];
            points[p].Reset(v[0] * scale, v[1] * scale, flipZ ? -(v[2] * scale) : v[2] * scale);
        }
    });

    bones.clear();
    for (const auto& cluster : mesh.clusters) {
        BoneRecord& bone = bones.emplace_back();
        bone.m_name = ClusterBoneName(cluster);
        bone.m_sourceMap = ClusterBoneSource(cluster);
        bone.m_bindMatrix = ScaledTranslation(cluster.bindMatrix, scale);
    }
    if (mesh.clusters.empty()) return;

    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch) return;
    const MeshSettings& settings = mesh.settings;
    if (settings.weightListOnEveryPoint)
        for (LoadPoint& point : points) point.m_weights = scratch->AllocateWeightList();
    bool full = false;
    uint32_t outside = 0;
    for (size_t b = 0; b < mesh.clusters.size(); ++b) {
        const auto& cluster = mesh.clusters[b];
        const size_t count = std::min(cluster.indices.size(), cluster.weights.size());
        for (size_t e = 0; e < count; ++e) {
            const int32_t i = cluster.indices[e];
            const float w = cluster.weights[e];
            if (settings.positiveWeightsOnly ? !(w > 0.0f) : w == 0.0f) continue;
            if (i < 0 || uint32_t(i) >= numPoints) {
                ++outside;
                continue;
            }
            LoadPoint& point = points[size_t(i)];
            if (!point.m_weights && !settings.weightListOnEveryPoint) point.m_weights = scratch->AllocateWeightList();
            WeightList* weights = point.m_weights;
            if (!weights) continue;
            if (weights->m_count < WeightList::kMaxEntries)
                weights->m_entries[weights->m_count++] = {&bones[b], w, 0};
            else
                full = true;
        }
    }
    if (full) TESS_LOG(1, logSource, "") << "Warning: max bones per vertex limit hit";
    if (outside > 0) TESS_LOG(1, logSource, "") << "skipped " << outside << " skin weights of points the mesh lacks";
}

namespace {

// A polygon's sizes and corners are walked in ranges with its material by
// runs: the material of the polygons from m_first on (to the next run's).
struct MaterialRun {
    uint32_t m_first;
    TessarineResource::Material* m_material;
};

// An instance made by the walk in ranges, in the order its range's walk
// makes them (the polygons' order): its corner's normal kept beside it, so
// that a later corner of its point compares without reading it, and, once
// the range's points hold all their corners, its smoothed frame. A point's
// instances of one normal (a pole's fan, whose corners part by their
// coordinates alone) share one frame: the first of them smooths it, and each
// later one names that earlier instance. The instances are made from these,
// range by range, with no second walk over the slots. What only the welding
// reads (the point's instance before, the one whose frame it shares) makes
// room for the frame's tangent once smoothed, and the polygon's number
// carries the frame's handedness in its top bit (36 bytes an instance,
// beside the walk's corners).
struct MadeInstance {
    struct Weld {
        uint32_t m_before;
        uint32_t m_sameFrame;
    };
    uint32_t m_meshCorner;
    float m_normal[3];
    uint32_t m_slot;
    uint32_t m_polygon;
    union {
        Weld m_weld;
        float m_tangent[3];
    };
};
constexpr uint32_t kLeftHanded = 0x80000000u;
constexpr uint32_t kNoInstance = 0xFFFFFFFFu;
// The one frame of a range's point summed in one walk over the slots
// (SumFramesBySlots): its normals', tangents' and bitangents' sums, by the
// range's points, beside the instance whose frame it is.
struct SummedFrame {
    float m_normal[3];
    float m_tangent[3];
    float m_bitangent[3];
};
// While the range's corners weld (before the frames are summed), a range's
// point's room holds what the weld compares a corner with first: its
// latest instance's mesh corner, slot and normal, as that instance holds
// them. The weld reads them beside the point's latest instance's number,
// rather than after it (a chain of loads, each waiting on the one before).
struct LatestInstance {
    uint32_t m_meshCorner;
    uint32_t m_slot;
    float m_normal[3];
    // The point's first instance and the number of its instances that
    // smooth a frame of their own (SumFramesOfPolygon's first look).
    uint32_t m_first;
    uint32_t m_frames;
};
union RangePoint {
    LatestInstance m_latest;
    SummedFrame m_sums;
};
static_assert(sizeof(RangePoint) == sizeof(SummedFrame), "the weld's room is the sums' own");
// A range's point whose corners that walk has not met yet, and one met
// whose frame is not summed (it has several, or none): the place of its
// frame's instance.
constexpr uint32_t kPointNotMet = 0xFFFFFFFFu;
constexpr uint32_t kFrameNotSummed = 0xFFFFFFFEu;

// The triangle of a polygon's fan (0, k - 1, k), counted from 0 for k = 2,
// whose tangent frame its corner j holds: the fan's triangles write their
// three corners in turn, so each corner keeps the last one's.
inline uint32_t FrameOfCorner(uint32_t j, uint32_t n)
{
    if (j == 0 || j + 1 == n) return n - 3;
    return j == 1 ? 0 : j - 1;
}

// A range's made instances, in blocks of 65,536: a range of millions of them
// grows without copying them or holding room for as many again, and each
// block's pages go back to the system before it is freed (the heap's trim
// has run by then).
class MadeInstanceList {
public:
    static constexpr size_t kPerBlock = size_t(1) << 16;
    static constexpr size_t kBlockBytes = kPerBlock * sizeof(MadeInstance);

    MadeInstanceList() = default;
    MadeInstanceList(const MadeInstanceList&) = delete;
    MadeInstanceList& operator=(const MadeInstanceList&) = delete;
    ~MadeInstanceList() { Free(); }
    MadeInstance& Add()
    {
        if (m_size % kPerBlock == 0) [[unlikely]]
            Grow();
        return m_tail[m_size++ % kPerBlock];
    }
    MadeInstance& operator[](size_t at) { return m_blocks[at / kPerBlock][at % kPerBlock]; }
    size_t Size() const { return m_size; }
    void Free()
    {
        for (MadeInstance* block : m_blocks) {
            Platform::Os::ReturnReadPages(block, kBlockBytes, 0);
            ObjectLoadTemporaryBuffers::FreeBlock(block, kBlockBytes);
        }
        m_blocks.clear();
        m_size = 0;
        m_tail = nullptr;
    }

private:
    // A block more, the one Add fills next.
    [[gnu::noinline]] void Grow()
    {
        void* block = ObjectLoadTemporaryBuffers::AllocateBlock(kBlockBytes, false);
        m_blocks.push_back(static_cast<MadeInstance*>(block));
        m_tail = m_blocks.back();
    }

    std::vector<MadeInstance*> m_blocks;
    MadeInstance* m_tail = nullptr;
    size_t m_size = 0;
};

// One BuildPolygons call: the mesh's arrays it reads, the list it fills and
// what its steps share. The walk takes one of two roads: the walk in ranges
// (WalkInRanges) or the one walk (WalkOnce).
template <class MeshType>
struct PolygonWalk {
    using Made = MadeInstance;
    using MadeList = MadeInstanceList;
    static constexpr uint32_t kNone = kNoInstance;

    ObjectLoadTemporaryBuffers* scratch;
    ObjectLayer* layer;
    PolygonList& list;
    const MeshType& mesh;
    int32_t layerIndex;
    LoadPoint* points;
    bool unweld;
    bool flipUVs;
    bool returnReadPages;
    bool smoothInstances;
    bool flipZ;
    bool mirror = false;
    int64_t numPoints = 0;
    int64_t numCorners = 0;
    int32_t numPolygons = 0;
    bool hasNormals = false;

    size_t numSets = 0;
    const UVSet* sets[4] = {nullptr, nullptr, nullptr, nullptr};
    const std::vector<uint32_t>* colours = nullptr;

    ReadRecordPages readPolygons{}, readCorners{}, readToTheEnd{};
    int64_t nextReturn = kCornersBetweenReturns;

    uint32_t numAllocated = 0;
    uint32_t written = 0;
    uint32_t cornerOffset = 0;
    uint32_t skipped = 0;
    bool overflow = false;
    const ImportedScene::Material* lastRecord = nullptr;
    bool looked = false;
    TessarineResource::Material* material = nullptr;
    int64_t r = 0; // the polygon's first corner

    bool everyPolygonTaken = false;
    uint64_t everyTakenCorner = 0;

    // The walk in ranges: the polygons in their order (their sizes, their
    // materials by runs and, when some polygon is skipped, where each one's
    // corners start in the mesh, else at its first slot of the list's
    // pools), the corners' first slot in the scratch buffers, and the
    // instances each range of points made.
    std::vector<MaterialRun> materialRuns{};
    std::vector<uint32_t> meshFirst{};
    std::vector<uint8_t> sizes{};
    size_t numRecords = 0;
    // With smoothInstances the corners are the walk's own (WalkCorner) and
    // their frames a triangle's (WalkFrame, numbered from frameBase), else
    // the scratch buffers' corners, which later smoothing reads.
    uint32_t cornerBase = 0;
    uint32_t frameBase = 0;
    uint32_t numWritten = 0;
    std::vector<uint32_t> latest{};
    std::vector<MadeList> partMade{};
    // The instances each range of points made, by chunks of the slots
    // (65,536 slots each, or about the ranges' least size where a test sets
    // it), for their numbering: a slot's chunk is slot >> makerChunkShift.
    uint32_t makerChunkShift = 16;
    std::vector<std::vector<uint32_t>> partChunkMakers{};
    size_t MakerChunks() const
    {
        return (size_t(cornerOffset) + (size_t(1) << makerChunkShift) - 1) >> makerChunkShift;
    }
    // The polygons in blocks of kBlockPolygons: each block's first slot and
    // the ranges of points its slots name (made with the slots' points), so
    // that each range of points walks the blocks of its own points alone.
    static constexpr uint32_t kBlockPolygons = 64;
    // How far ahead (in corners or instances) a pass that meets the points'
    // records cold asks for them.
    static constexpr size_t kPointsAhead = 16;
    std::vector<uint32_t> blockFirstSlot{};
    PointPartBlocks pointParts{};
    // Where the weld gathers each point's corners together before it welds
    // them (gatherCorners): groups of 1 << gatherShift points (fewer where a
    // test sets the ranges' least size), each with the runs of blocks of
    // polygons that name its points, in order (blocks fewer than kRunGap
    // apart are one run). A walk whose runs grow past about a run for every
    // four blocks (a mesh whose points are in no order of its polygons)
    // keeps none (groupRuns left empty).
    struct BlockRun {
        uint32_t first, last;
    };
    static constexpr uint32_t kRunGap = 16;
    bool gatherCorners = false;
    uint32_t gatherShift = 13;
    std::vector<std::vector<BlockRun>> groupRuns{};
    size_t Groups() const { return (size_t(numPoints) + (size_t(1) << gatherShift) - 1) >> gatherShift; }

    // The mesh's counts: its points, corners and polygons as far as its
    // arrays hold them.
    void MeasureMesh()
    {
        mirror = flipZ && mesh.settings.mirrorUnderFlipZ;
        numPoints = std::min<int64_t>(mesh.pointCount, int64_t(mesh.points.size() / 3));
        numCorners = int64_t(mesh.cornerIndices.size());
        numPolygons = int32_t(std::min<size_t>(size_t(std::max(mesh.polygonCount, 0)), mesh.polygonSizes.size()));
        hasNormals = int64_t(mesh.normals.size()) >= numCorners * 3;
        numAllocated = list.m_numPolygons;
    }

    // Coordinate sets: at most four, each the layer's channel of that
    // number; one shorter than the corners is left out.
    void ChooseCornerSets()
    {
        numSets = std::min<size_t>(mesh.uvSets.size(), 4);
        for (size_t k = 0; k < numSets; ++k) {
            if (mesh.settings.nameUVSets)
                layer->m_uvSetNames[k] = mesh.uvSets[k].name.empty() ? "Unnamed UVs" : mesh.uvSets[k].name;
            if (int64_t(mesh.uvSets[k].uvs.size()) >= numCorners * 2) sets[k] = &mesh.uvSets[k];
        }
        colours =
            !mesh.colourSets.empty() && int64_t(mesh.colourSets[0].size()) >= numCorners ? &mesh.colourSets[0] : nullptr;
    }

    // The points are in the layer's points already; the other arrays go as
    // the walk passes them.
    // (The walk in ranges below reads the sizes and materials in its first
    // pass, the corner indices and normals before it welds, and the
    // coordinates and colours to its last instance: each group goes as soon
    // as its last reader is done.)
    void GatherReadPages()
    {
        if (!returnReadPages) return;
        Platform::Os::ReturnReadPages(mesh.points.data(), mesh.points.size() * sizeof(float), 0);
        readCorners.AddPerCorner(mesh.cornerIndices.data(), sizeof(int32_t), mesh.cornerIndices.size() * sizeof(int32_t));
        readCorners.AddPerCorner(mesh.normals.data(), 3 * sizeof(float), mesh.normals.size() * sizeof(float));
        for (size_t k = 0; k < numSets; ++k)
            if (sets[k])
                readToTheEnd.AddPerCorner(sets[k]->uvs.data(), 2 * sizeof(float), sets[k]->uvs.size() * sizeof(float));
        if (colours) readToTheEnd.AddPerCorner(colours->data(), sizeof(uint32_t), colours->size() * sizeof(uint32_t));
        readPolygons.AddPerPolygon(mesh.polygonSizes.data(), sizeof(int32_t), mesh.polygonSizes.size() * sizeof(int32_t));
        readPolygons.AddPerPolygon(mesh.polygonMaterials.data(), sizeof(mesh.polygonMaterials[0]),
                                   mesh.polygonMaterials.size() * sizeof(mesh.polygonMaterials[0]));
    }

    // With smoothInstances, the scene mesh build's smoothing (the corners'
    // last reader) runs as soon as the instances are whole, and the corners
    // (three records a triangle) go before the list's polygon records are
    // made.
    void SmoothAndReleaseCorners()
    {
        if (!smoothInstances) return;
        const uint32_t layerPoints = uint32_t(std::max<int64_t>(numPoints, 0));
        ObjectLoadHelpers::SmoothVertexInstances(points, layerPoints);
        scratch->ReleaseCorners(points, layerPoints);
        list.m_instancesSmoothed = true;
    }

    // A quit request stops the walk's loops at their next block of items;
    // seen after one of them, the walk gives the layer up: the list is
    // left without polygons, and the caller asks the request too.
    bool GivenUp()
    {
        if (!Platform::IsQuitRequested()) return false;
        list.m_numPolygons = 0;
        return true;
    }

    // The polygon's material: the first polygon's picks the channels its
    // diffuse and ambient textures read, and each change of material adds
    // the material's first sub-material to the layer.
    void TakeMaterial(int32_t p)
    {
        const ImportedScene::Material* record =
            size_t(p) < mesh.polygonMaterials.size() ? mesh.polygonMaterials[size_t(p)] : nullptr;
        if (!looked) {
            if (record)
                for (size_t k = 0; k < numSets; ++k) {
                    const std::string& name = mesh.uvSets[k].name;
                    if (!record->channels[kChannelDiffuse].uvSet.empty() && record->channels[kChannelDiffuse].uvSet == name)
                        layer->m_diffuseUvChannel = uint32_t(k);
                    if (!record->channels[kChannelAmbient].uvSet.empty() && record->channels[kChannelAmbient].uvSet == name)
                        layer->m_ambientUvChannel = uint32_t(k);
                }
        }
        if (!looked || record != lastRecord) {
            material = FindPolygonMaterial(layer->m_object, record);
            if (material && !material->m_subMaterials.empty()) layer->AddSubMaterial(material->m_subMaterials[0]);
            lastRecord = record;
            looked = true;
        }
    }
    // A polygon is taken when it has corners, all of them within the mesh's
    // corners and naming points the mesh has.
    bool Taken(int64_t first, int32_t n) const
    {
        if (n <= 0 || first + n > numCorners) return false;
        const int32_t* indices = mesh.cornerIndices.data() + first;
        bool inRange = true;
        for (int32_t j = 0; j < n; ++j) inRange = inRange && indices[j] >= 0 && indices[j] < numPoints;
        return inRange;
    }

    // The texture coordinates and the colour of a mesh corner.
    void CornerUvs(int64_t c, float uvs[4][2]) const
    {
        std::memset(uvs, 0, sizeof(float) * 8);
        for (size_t k = 0; k < numSets; ++k) {
            if (!sets[k]) continue;
            const float u = sets[k]->uvs[size_t(c) * 2];
            const float v = sets[k]->uvs[size_t(c) * 2 + 1];
            uvs[k][0] = u;
            uvs[k][1] = flipUVs ? 1.0f - v : v;
        }
    }
    // CornerUvs' first set alone.
    void FirstCornerUv(int64_t c, float uv[2]) const
    {
        uv[0] = uv[1] = 0.0f;
        if (numSets == 0 || !sets[0]) return;
        const float v = sets[0]->uvs[size_t(c) * 2 + 1];
        uv[0] = sets[0]->uvs[size_t(c) * 2];
        uv[1] = flipUVs ? 1.0f - v : v;
    }
    // The mesh corner's texture coordinates and colour asked for, for a
    // pass that reads them out of the corners' order.
    void AskCornerValues(int64_t c) const
    {
        for (size_t k = 0; k < numSets; ++k)
            if (sets[k]) Platform::Prefetch(sets[k]->uvs.data() + size_t(c) * 2);
        if (colours) Platform::Prefetch(colours->data() + size_t(c));
    }
    void CornerColour(int64_t c, float colour[4]) const
    {
        for (int k = 0; k < 4; ++k) colour[k] = 1.0f;
        if (colours) {
            const uint32_t packed = (*colours)[size_t(c)];
            colour[0] = float((packed >> 16) & 0xff) * kByteToUnit;
            colour[1] = float((packed >> 8) & 0xff) * kByteToUnit;
            colour[2] = float(packed & 0xff) * kByteToUnit;
            colour[3] = float((packed >> 24) & 0xff) * kByteToUnit;
        }
    }

    // The walk in ranges: the corners' own values by ranges of polygons, their
    // points' lists and the welding of their vertex instances by ranges of
    // points (each range walking the corners in the polygons' order for its
    // own points, block by block of the polygons that name them), then the
    // instances numbered in the polygons' order: the same records, numbers
    // and lists as the one walk. It takes meshes whose
    // polygons have three corners or more, on distinct points (at most 32
    // corners, so that looking for a repeated point stays cheap), and fit
    // the list; any other mesh takes the one walk.
    bool RangedWalkTakes()
    {
        bool ranged = true;
        // Ranges of polygons apart, each finding its first corner from the
        // sizes before it.
        std::atomic<bool> allRanged{true};
        std::atomic<uint64_t> takenPolygons{0}, takenCorners{0};
        ObjectLoadHelpers::ForEachRangeAfterCounts<int64_t>(size_t(numPolygons), 65536, [&](size_t from, size_t to) {
            int64_t sum = 0;
            for (size_t p = from; p < to; ++p) sum += std::max(mesh.polygonSizes[p], 0);
            return sum;
        }, [&](size_t from, size_t to, int64_t first) {
            uint64_t polygons = 0, corners = 0;
            bool inRange = true;
            for (size_t p = from; p < to && inRange && allRanged; first += std::max(mesh.polygonSizes[p], 0), ++p) {
                if (Platform::IsQuitRequestedAt(uint64_t(p - from))) break;
                const int32_t n = mesh.polygonSizes[p];
                if (!Taken(first, n)) continue;
                const int32_t* indices = mesh.cornerIndices.data() + first;
                inRange = n >= 3 && n <= 32;
                for (int32_t j = 0; inRange && j < n; ++j)
                    for (int32_t k = j + 1; inRange && k < n; ++k) inRange = indices[j] != indices[k];
                ++polygons;
                corners += uint32_t(n);
            }
            if (!inRange) allRanged = false;
            takenPolygons += polygons;
            takenCorners += corners;
        });
        ranged = allRanged;
        // (The walk by points keeps a mesh corner's number in 32 bits.)
        everyPolygonTaken = takenPolygons == uint64_t(numPolygons);
        everyTakenCorner = takenCorners;
        ranged = ranged && takenPolygons <= list.GetPolygonCapacity() && takenCorners <= list.GetCornerCapacity() &&
                 uint64_t(numCorners) <= UINT32_MAX;
        return ranged;
    }

    // The walk in ranges; false when it gave the layer up.
    bool WalkInRanges()
    {
        // The list's polygon records (32 bytes each) are made from the
        // polygons' sizes and material runs once the walk's corners are
        // gone: the walk reads the pools alone, and the records held beside
        // its corners and instances were its peak.
        numRecords = list.GetPolygonCapacity();
        ListTakenPolygons();
        if (GivenUp()) return false;
        if (skipped == 0) std::vector<uint32_t>().swap(meshFirst);
        LoadPolygons().swap(list.m_polygons);
        if (returnReadPages) readPolygons.ReturnAll();
        numWritten = written;
        if (smoothInstances) {
            // Polygons of three corners or more: n - 2 triangles each.
            cornerBase = scratch->AllocateWalkCorners(cornerOffset);
            frameBase = scratch->AllocateWalkFrames(cornerOffset - 2 * numWritten);
        } else {
            cornerBase = scratch->AllocateCorners(cornerOffset);
        }

        gatherCorners = smoothInstances && !unweld && !WeldsSmoothed();
        if (const size_t forced = ObjectLoadHelpers::GetRangeMinimumOverride())
            while (gatherShift > 0 && (size_t(1) << gatherShift) > forced) --gatherShift;
        MakeSlotCorners();
        if (GivenUp()) return false;
        if (returnReadPages) readCorners.ReturnAll();

        WeldCornersByPoints();
        std::vector<uint32_t>().swap(latest);
        if (GivenUp()) return false;

        uint32_t numMade = 0;
        if (!NumberInstances(numMade)) return false;
        if (GivenUp()) return false;
        // With smoothInstances every instance's frame is taken already, and
        // the corners (three records a triangle) go before the instances
        // are made, so that the two largest stores of the walk are never
        // held together.
        if (smoothInstances) {
            scratch->ReleaseCornersForInstances(points, size_t(std::max<int64_t>(numPoints, 0)), numMade);
            list.m_instancesSmoothed = true;
        } else {
            scratch->AllocateVertexInstances(numMade);
        }
        MakeInstances();
        std::vector<uint32_t>().swap(meshFirst);
        if (returnReadPages) readToTheEnd.ReturnAll();
        if (GivenUp()) return false;
        if (g_polygonWalkWatcher) g_polygonWalkWatcher(list, ImportedSceneBuilder::PolygonWalkStep::InstancesMade);
        if (GivenUp()) return false;
        if (g_polygonWalkWatcher) g_polygonWalkWatcher(list, ImportedSceneBuilder::PolygonWalkStep::RecordsToBeMade);

        MakeRecordsInRanges();
        std::vector<uint32_t>().swap(blockFirstSlot);
        // The records are in the walk's order: the point normals' ranges
        // walk the blocks of their own points too.
        list.m_pointParts = std::make_unique<PointPartBlocks>(std::move(pointParts));
        return !GivenUp();
    }

    // The polygons taken, in their order: their sizes, material runs and
    // first mesh corners, with the slots they take (cornerOffset) and their
    // number (written).
    void ListTakenPolygons()
    {
        if (everyPolygonTaken) {
            // No polygon is skipped: each polygon's size is its own, made in
            // ranges, and only the material runs are walked in order.
            Platform::Os::ResizeFresh(sizes, size_t(numPolygons));
            ObjectLoadHelpers::ForEachRange(size_t(numPolygons), 65536, [&](size_t from, size_t to) {
                for (size_t p = from; p < to; ++p) sizes[p] = uint8_t(mesh.polygonSizes[p]);
            });
            cornerOffset = uint32_t(everyTakenCorner);
            for (int32_t p = 0; p < numPolygons; ++p, ++written) {
                if (Platform::IsQuitRequestedAt(uint64_t(p))) break;
                TakeMaterial(p);
                if (materialRuns.empty() || materialRuns.back().m_material != material)
                    materialRuns.push_back({written, material});
            }
        } else {
            Platform::Os::ReserveFresh(meshFirst, std::min<size_t>(size_t(numPolygons), numRecords));
            Platform::Os::ReserveFresh(sizes, std::min<size_t>(size_t(numPolygons), numRecords));
        }
        for (int32_t p = 0; !everyPolygonTaken && p < numPolygons; r += std::max(mesh.polygonSizes[size_t(p)], 0), ++p) {
            if (Platform::IsQuitRequestedAt(uint64_t(p))) break;
            const int32_t n = mesh.polygonSizes[size_t(p)];
            if (!Taken(r, n)) {
                ++skipped;
                continue;
            }
            TakeMaterial(p);
            if (materialRuns.empty() || materialRuns.back().m_material != material)
                materialRuns.push_back({written, material});
            meshFirst.push_back(uint32_t(r));
            sizes.push_back(uint8_t(n));
            cornerOffset += uint32_t(n);
            ++written;
        }
    }

    int64_t MeshFirstOf(uint32_t w, uint32_t slots) const { return int64_t(meshFirst.empty() ? slots : meshFirst[w]); }

    // The vertex instance a corner asks for: its corner's normal, its
    // texture coordinates and colour.
    void CandidateOf(int64_t c, const float normal[3], VertexInstance& candidate) const
    {
        candidate = {};
        std::memcpy(candidate.m_normal, normal, sizeof(candidate.m_normal));
        CornerUvs(c, candidate.m_uv);
        CornerColour(c, candidate.m_colour);
        candidate.m_groupNumber = layerIndex;
        candidate.m_smoothingGroup = 1;
        candidate.m_materialSlot = 0;
    }

    // The corners' normals and tangents and the slots' points, polygons
    // apart (a range finds its first slot from the sizes before it).
    // This pass is the last reader of the corner indices and normals:
    // each range gives back the pages of its own span of them as it
    // goes (the polygons' corners lie in the mesh in their order).
    void MakeSlotCorners()
    {
        const size_t numBlocks = (size_t(numWritten) + kBlockPolygons - 1) / kBlockPolygons;
        Platform::Os::ResizeFresh(blockFirstSlot, numBlocks);
        pointParts = PointPartBlocks(size_t(numPoints), 65536, numWritten, kBlockPolygons);
        // Each range of polygons keeps its own groups' runs, its blocks met
        // in order.
        const size_t numGroups = gatherCorners ? Groups() : 0;
        const size_t runsAtMost = numBlocks / 4 + 4 * numGroups;
        std::vector<std::vector<std::vector<BlockRun>>> partRuns(ObjectLoadHelpers::RangeParts(numWritten, 65536));
        std::atomic<bool> scattered{false};
        ObjectLoadHelpers::ForEachRangePart(numWritten, 65536, [&](size_t part, size_t from, size_t to) {
            std::vector<std::vector<BlockRun>>& runs = partRuns[part];
            runs.resize(numGroups);
            std::vector<uint32_t> lastBlock(numGroups, kNone);
            size_t numRuns = 0;
            bool keepRuns = numGroups > 0;
            uint32_t slots = 0;
            for (size_t w = 0; w < from; ++w) slots += sizes[w];
            const int64_t spanFirst = from < to ? MeshFirstOf(uint32_t(from), slots) : 0;
            int64_t nextSpanReturn = spanFirst + kCornersBetweenReturns;
            int64_t spanEnd = spanFirst;
            std::vector<size_t> spanReturned;
            uint8_t blockParts = 0;
            for (size_t w = from; w < to; slots += sizes[w], ++w) {
                if (Platform::IsQuitRequestedAt(w - from)) break;
                if (w % kBlockPolygons == 0) {
                    if (w > from) pointParts.Add(w / kBlockPolygons - 1, blockParts);
                    blockParts = 0;
                    blockFirstSlot[w / kBlockPolygons] = slots;
                }
                const uint32_t n = sizes[w];
                const int64_t first = MeshFirstOf(uint32_t(w), slots);
                if (returnReadPages && first >= nextSpanReturn) {
                    readCorners.ReturnCornerSpan(spanFirst, first, spanReturned);
                    nextSpanReturn = first + kCornersBetweenReturns;
                }
                spanEnd = first + n;
                const int32_t* indices = mesh.cornerIndices.data() + first;
                int32_t* slotPoints = list.m_pointIndexPool.data() + slots;
                float faceNormal[3] = {0, 0, 0};
                if (!hasNormals)
                    ObjectLoadHelpers::FaceNormal(points[indices[0]].m_position, points[indices[1]].m_position,
                                                  points[indices[2]].m_position, mirror, faceNormal);
                // The polygon's first triangle's frame.
                const uint32_t frameFirst = frameBase + slots - 2 * uint32_t(w);
                float uv0[32][2];
                for (uint32_t j = 0; j < n; ++j) {
                    const int64_t c = first + j;
                    // The position of a later corner's point asked for ahead.
                    if (c + int64_t(kPointsAhead) < numCorners)
                        Platform::Prefetch(points[mesh.cornerIndices[size_t(c) + kPointsAhead]].m_position);
                    float* normal;
                    if (smoothInstances) {
                        WalkCorner* corner = scratch->GetWalkCorner(cornerBase + slots + j);
                        corner->m_frame = frameFirst + FrameOfCorner(j, n);
                        normal = corner->m_normal;
                    } else {
                        PointCorner* corner = scratch->GetCorner(cornerBase + slots + j);
                        std::memset(static_cast<void*>(corner), 0, sizeof(*corner));
                        corner->m_smoothingGroup = 1;
                        normal = corner->m_normal;
                    }
                    if (hasNormals) {
                        for (int k = 0; k < 3; ++k) normal[k] = mesh.normals[size_t(c) * 3 + size_t(k)];
                        ObjectLoadHelpers::MirrorNormal(normal, mirror);
                    } else {
                        for (int k = 0; k < 3; ++k) normal[k] = faceNormal[k];
                    }
                    FirstCornerUv(c, uv0[j]);
                    slotPoints[j] = indices[ObjectLoadHelpers::MirroredCorner(j, n, mirror)];
                    blockParts |= pointParts.BitOf(size_t(slotPoints[j]));
                    const size_t group = uint32_t(slotPoints[j]) >> gatherShift;
                    if (keepRuns && lastBlock[group] != uint32_t(w / kBlockPolygons)) {
                        const uint32_t block = uint32_t(w / kBlockPolygons);
                        std::vector<BlockRun>& groupRun = runs[group];
                        if (groupRun.empty() || block > groupRun.back().last + kRunGap) {
                            groupRun.push_back({block, block});
                            keepRuns = ++numRuns <= runsAtMost;
                        } else {
                            groupRun.back().last = block;
                        }
                        lastBlock[group] = block;
                    }
                }
                if (smoothInstances) {
                    // The frames made unit length two triangles at a time.
                    for (uint32_t k = 2; k < n; ++k) {
                        WalkFrame& frame = *scratch->GetWalkFrame(frameFirst + k - 2);
                        TriangleTangents(points[indices[0]].m_position, points[indices[k - 1]].m_position,
                                         points[indices[k]].m_position, uv0[0], uv0[k - 1], uv0[k], frame.m_tangent,
                                         frame.m_bitangent);
                        if (k % 2 == 1) {
                            WalkFrame& before = *scratch->GetWalkFrame(frameFirst + k - 3);
                            float* const unit[4] = {before.m_tangent, before.m_bitangent, frame.m_tangent,
                                                    frame.m_bitangent};
                            ObjectLoadHelpers::NormaliseEach(unit);
                        } else if (k + 1 == n) {
                            float* const unit[2] = {frame.m_tangent, frame.m_bitangent};
                            ObjectLoadHelpers::NormaliseEach(unit);
                        }
                    }
                    continue;
                }
                auto cornerAt = [&](uint32_t j) { return scratch->GetCorner(cornerBase + slots + j); };
                for (uint32_t k = 2; k < n; ++k)
                    ComputeTriangleTangents(points[indices[0]].m_position, points[indices[k - 1]].m_position,
                                            points[indices[k]].m_position, uv0[0], uv0[k - 1], uv0[k], cornerAt(0),
                                            cornerAt(k - 1), cornerAt(k));
                for (uint32_t j = 0; j < n; ++j) {
                    PointCorner* corner = cornerAt(j);
                    ObjectLoadHelpers::Normalise(corner->m_tangent);
                    ObjectLoadHelpers::Normalise(corner->m_bitangent);
                }
            }
            if (from < to) pointParts.Add((to - 1) / kBlockPolygons, blockParts);
            if (returnReadPages) readCorners.ReturnCornerSpan(spanFirst, spanEnd, spanReturned);
            if (numGroups > 0 && !keepRuns) scattered = true;
        });
        // The ranges of polygons lie in order: a group's runs are its first
        // range's, then the next one's, a run that meets the one before it
        // joining it.
        groupRuns.clear();
        if (numGroups == 0 || scattered) return;
        groupRuns.resize(numGroups);
        for (const std::vector<std::vector<BlockRun>>& runs : partRuns)
            for (size_t group = 0; group < numGroups; ++group)
                for (const BlockRun& run : runs[group]) {
                    std::vector<BlockRun>& merged = groupRuns[group];
                    if (!merged.empty() && run.first <= merged.back().last + kRunGap)
                        merged.back().last = std::max(merged.back().last, run.last);
                    else
                        merged.push_back(run);
                }
    }

    // A range of points of the weld: its part's number and its points.
    struct PointRange {
        size_t part, from, to;
    };
    // visit(polygon, its first slot, the slot's corner, the mesh corner,
    // the point) for every slot whose point lies in the range, in the
    // polygons' order.
    // (With a first and an end block, only the slots of those blocks.)
    template <class Visit>
    void ForEachSlotOfPoints(const PointRange& range, const Visit& visit, size_t firstBlock = 0,
                             size_t endBlock = SIZE_MAX) const
    {
        const size_t from = range.from, to = range.to;
        for (size_t b = firstBlock; b < std::min(endBlock, blockFirstSlot.size()); ++b) {
            if (Platform::IsQuitRequestedAt(b * kBlockPolygons)) return;
            if (!pointParts.Names(b, range.part)) continue;
            const uint32_t end = std::min<uint32_t>(numWritten, uint32_t(b + 1) * kBlockPolygons);
            uint32_t slots = blockFirstSlot[b];
            for (uint32_t w = uint32_t(b) * kBlockPolygons; w < end; slots += sizes[w], ++w) {
                const uint32_t n = sizes[w];
                const int32_t* slotPoints = list.m_pointIndexPool.data() + slots;
                for (uint32_t j = 0; j < n; ++j) {
                    const int32_t index = slotPoints[j];
                    if (size_t(index) < from || size_t(index) >= to) continue;
                    visit(w, slots, j, ObjectLoadHelpers::MirroredCorner(j, n, mirror), index);
                }
            }
        }
    }
    // Whether a corner of the given normal welds to an instance made before
    // it: VertexInstance::Equals of the two instances CandidateOf would
    // make, read from the mesh's arrays without making them (the group,
    // smoothing group and material slot are the layer's for both; a colour
    // of bytes is equal where its bytes are; coordinate sets the mesh lacks
    // are zero in both). The normal and the first coordinates are told
    // apart first.
    bool WeldsTo(const Made& other, int64_t c, const float normal[3]) const
    {
        return WeldsTo(other.m_normal, other.m_meshCorner, c, normal);
    }
    bool WeldsTo(const float otherNormal[3], uint32_t otherCorner, int64_t c, const float normal[3]) const
    {
        for (int k = 0; k < 3; ++k)
            if (otherNormal[k] != normal[k]) return false;
        return ValuesWeld(otherCorner, size_t(c), 0);
    }
    // Whether two coordinate pairs of a set are not told apart: not more
    // than 1e-4 from each other, as the set's instances hold them (a NaN
    // tells nothing apart).
    bool UvsWeld(const float a[2], const float b[2]) const
    {
        const float du = a[0] - b[0];
        const float dv = flipUVs ? (1.0f - a[1]) - (1.0f - b[1]) : a[1] - b[1];
        return !(du * du + dv * dv > 1e-4f * 1e-4f);
    }
    // WeldsTo's coordinate sets from `fromSet` on, and the colours, of the
    // mesh corners a and b.
    bool ValuesWeld(size_t a, size_t b, size_t fromSet) const
    {
        for (size_t k = fromSet; k < numSets; ++k) {
            if (!sets[k]) continue;
            const float* uvs = sets[k]->uvs.data();
            if (!UvsWeld(uvs + a * 2, uvs + b * 2)) return false;
        }
        return !colours || (*colours)[a] == (*colours)[b];
    }
    // A corner on its point's list, its slot its own until it welds; its
    // normal answered. A walk corner is on its point's list by the index
    // alone.
    const float* LinkCorner(uint32_t slots, uint32_t j, uint32_t meshCorner, int32_t index)
    {
        const uint32_t cornerIndex = cornerBase + slots + meshCorner;
        LoadPoint& point = points[index];
        list.m_vertexIdPool[slots + j] = slots + j;
        if (smoothInstances) {
            WalkCorner* corner = scratch->GetWalkCorner(cornerIndex);
            corner->m_next = point.m_cornerIndex;
            point.m_cornerIndex = cornerIndex + 1;
            return corner->m_normal;
        }
        PointCorner* corner = scratch->GetCorner(cornerIndex);
        corner->m_next = point.m_corners ? point.m_cornerIndex : 0;
        point.m_corners = corner;
        point.m_cornerIndex = cornerIndex + 1;
        return corner->m_normal;
    }
    // ObjectLoadHelpers::SmoothedFrame of smoothing group 1 with the angle
    // test, over the point's walk corners.
    void WalkSmoothedFrame(const LoadPoint& point, const float normal[3], float tangent[3], float& handedness,
                           float smoothed[3]) const
    {
        const float n[3] = {normal[0], normal[1], normal[2]};
        ObjectLoadHelpers::FrameSums sums = {};
        for (uint32_t next = point.m_cornerIndex; next != 0;) {
            const WalkCorner& corner = *scratch->GetWalkCorner(next - 1);
            if (ObjectLoadHelpers::WithinFrameAngle(n, corner.m_normal)) {
                const WalkFrame& frame = *scratch->GetWalkFrame(corner.m_frame);
                ObjectLoadHelpers::AddToFrame(sums, corner.m_normal, frame.m_tangent, frame.m_bitangent);
            }
            next = corner.m_next;
        }
        ObjectLoadHelpers::FinishFrame(n, sums, tangent, handedness, smoothed);
    }

    // The corners on their points' lists and the instances they weld
    // to, points apart: each slot of the list gets its own position
    // when it makes a new instance, else the position of the slot that
    // made the instance it welds to (an earlier one).
    // Normals made from the polygons (here, or each corner's own by the
    // mesh's reader) are smoothed before the corners weld, and the corners
    // weld by their smoothed frames: a point's corners whose frames agree
    // share one instance, as the corners of a file's own smooth normals do,
    // rather than one instance a corner (one a polygon's normal) all
    // smoothed alike.
    bool WeldsSmoothed() const { return (!hasNormals || mesh.cornerOwnNormals) && smoothInstances && !unweld; }

    // Whether the groups' runs are close enough for the weld to gather each
    // group's corners from them: their spans, summed, pass over the blocks
    // at most about twice (a mesh whose points are numbered as its
    // polygons meet them; a mesh of points in no such order welds by the
    // slots alone).
    bool GroupsCompact() const
    {
        if (!gatherCorners || groupRuns.size() != Groups()) return false;
        size_t spans = 0;
        for (const std::vector<BlockRun>& runs : groupRuns)
            for (const BlockRun& run : runs) spans += size_t(run.last - run.first) + 1;
        return spans <= 4 * blockFirstSlot.size() + groupRuns.size();
    }

    void WeldCornersByPoints()
    {
        const bool weldSmoothed = WeldsSmoothed();
        const bool gathered = GroupsCompact();
        if (!gathered) latest.assign(unweld ? 0 : size_t(numPoints), kNone);
        const size_t numPointParts = ObjectLoadHelpers::RangeParts(size_t(numPoints), 65536);
        partMade = std::vector<MadeList>(numPointParts);
        if (const size_t forced = ObjectLoadHelpers::GetRangeMinimumOverride())
            while (makerChunkShift > 0 && (size_t(1) << makerChunkShift) > forced) --makerChunkShift;
        partChunkMakers.assign(numPointParts, std::vector<uint32_t>(MakerChunks(), 0));
        ObjectLoadHelpers::ForEachRangePart(size_t(numPoints), 65536, [&](size_t part, size_t from, size_t to) {
            MadeList& made = partMade[part];
            const PointRange range{part, from, to};
            if (weldSmoothed) {
                WeldSmoothedCorners(made, range);
                return;
            }
            if (gathered) {
                WeldGatheredCorners(made, range);
                return;
            }
            // The summed frames, by the range's points (written only for the
            // points summed), and each point's frame instance; their room
            // serves the weld first.
            std::vector<RangePoint, Platform::Os::DefaultInitAllocator<RangePoint>> rangePoints;
            const bool sumFrames = smoothInstances && !unweld;
            if (sumFrames) rangePoints.resize(to - from);
            WeldCorners(made, range, sumFrames ? rangePoints.data() : nullptr);
            // Smoothing reads an instance's own normal and its point's
            // corners only, and every corner of this range's points is on
            // its point's list now.
            if (!smoothInstances || Platform::IsQuitRequested()) return;
            std::vector<uint32_t> framed;
            if (sumFrames) {
                framed.assign(to - from, kPointNotMet);
                SumFramesBySlots(made, range, rangePoints.data(), framed.data());
            }
            SmoothMadeInstances(made, from, sumFrames ? rangePoints.data() : nullptr, framed.data());
        });
    }

    // A corner of a group's point as the weld gathers it, by points (each
    // point's corners in the polygons' order): its walk corner's normal, its
    // triangle's frame and its first coordinates (as the mesh holds them),
    // its slot, polygon and mesh corner.
    struct GatheredCorner {
        float m_normal[3];
        float m_tangent[3];
        float m_bitangent[3];
        float m_uv[2];
        uint32_t m_slot;
        uint32_t m_polygon;
        uint32_t m_meshCorner;
    };
    // The range's corners welded and their instances smoothed, group by
    // group of its points: a group's corners are gathered by their points
    // (counted, then placed, from the runs of blocks that name the group's
    // points, reading the walk's corners, frames and coordinates in the
    // slots' order), and each point's corners are then welded, in the
    // polygons' order, and its instances' frames summed from them, most
    // recent first, reading the gathered corners alone. No point's record,
    // list or room is read: each point's corners lie together. The same
    // instances, numbers and frames, bit for bit, as the weld by the slots
    // and the smoothing after it (a point's list is its corners from the
    // last polygon's to the first's, and a point's weld reads its own
    // corners and instances alone); the instances are made in the points'
    // order within the range, each point's in its own order, each written
    // once, whole. The points' lists of corners are not made: the corners
    // go before anything reads them.
    void WeldGatheredCorners(MadeList& made, const PointRange& range)
    {
        std::vector<GatheredCorner, Platform::Os::DefaultInitAllocator<GatheredCorner>> gathered;
        std::vector<uint32_t> ends;
        std::vector<PointInstance> own;
        const float* firstUvs = numSets > 0 && sets[0] ? sets[0]->uvs.data() : nullptr;
        for (size_t group = range.from >> gatherShift; (group << gatherShift) < range.to; ++group) {
            const std::vector<BlockRun>& runs = groupRuns[group];
            if (runs.empty()) continue;
            const size_t from = std::max(range.from, group << gatherShift);
            const size_t to = std::min(range.to, (group + 1) << gatherShift);
            const PointRange groupPoints{range.part, from, to};
            // Each point's count, then where its corners end.
            ends.assign(to - from + 1, 0);
            for (const BlockRun& run : runs)
                ForEachSlotOfPoints(groupPoints, [&](uint32_t, uint32_t, uint32_t, uint32_t, int32_t index) {
                    ++ends[size_t(index) - from + 1];
                }, run.first, size_t(run.last) + 1);
            for (size_t k = 1; k < ends.size(); ++k) ends[k] += ends[k - 1];
            if (ends.back() == 0) continue;
            gathered.resize(ends.back());
            for (const BlockRun& run : runs)
                ForEachSlotOfPoints(groupPoints, [&](uint32_t w, uint32_t slots, uint32_t j, uint32_t meshCorner,
                                                     int32_t index) {
                    GatheredCorner& corner = gathered[ends[size_t(index) - from]++];
                    const WalkCorner& walk = *scratch->GetWalkCorner(cornerBase + slots + meshCorner);
                    const WalkFrame& frame = *scratch->GetWalkFrame(walk.m_frame);
                    std::memcpy(corner.m_normal, walk.m_normal, sizeof(corner.m_normal));
                    std::memcpy(corner.m_tangent, frame.m_tangent, sizeof(corner.m_tangent));
                    std::memcpy(corner.m_bitangent, frame.m_bitangent, sizeof(corner.m_bitangent));
                    corner.m_slot = slots + j;
                    corner.m_polygon = w;
                    corner.m_meshCorner = uint32_t(MeshFirstOf(w, slots) + meshCorner);
                    if (firstUvs) std::memcpy(corner.m_uv, firstUvs + size_t(corner.m_meshCorner) * 2, sizeof(corner.m_uv));
                }, run.first, size_t(run.last) + 1);
            if (Platform::IsQuitRequested()) return;
            // ends[k] is now where the point from + k + 1's corners start.
            for (size_t k = 0, begin = 0; k < to - from; begin = ends[k], ++k)
                WeldAndSmoothPoint(made, range.part, gathered.data() + begin, gathered.data() + ends[k], own);
        }
    }
    // An instance of the point WeldAndSmoothPoint welds: the gathered corner
    // that makes it and the earlier one whose frame it takes (kNone for its
    // own), by their places among the point's.
    struct PointInstance {
        uint32_t m_maker;
        uint32_t m_sameFrame;
    };
    // Whether a gathered corner welds to an instance made by an earlier one
    // (WeldsTo of the two, the first coordinates read from the gathered
    // corners).
    bool GatheredWelds(const GatheredCorner& maker, const GatheredCorner& corner) const
    {
        for (int k = 0; k < 3; ++k)
            if (maker.m_normal[k] != corner.m_normal[k]) return false;
        if (numSets > 0 && sets[0] && !UvsWeld(maker.m_uv, corner.m_uv)) return false;
        return ValuesWeld(maker.m_meshCorner, corner.m_meshCorner, 1);
    }
    // One point's corners welded in their order (each compared with the
    // point's instances from its latest back, as the weld by the slots
    // compares them), then its instances made, each with its frame: an
    // instance whose normal an earlier one has takes that one's frame, every
    // other sums its point's corners within its angle, most recent first.
    void WeldAndSmoothPoint(MadeList& made, size_t part, const GatheredCorner* first, const GatheredCorner* last,
                            std::vector<PointInstance>& own)
    {
        own.clear();
        for (const GatheredCorner* corner = first; corner != last; ++corner) {
            uint32_t found = kNone, sameFrame = kNone;
            for (size_t k = own.size(); k-- > 0;) {
                const GatheredCorner& maker = first[own[k].m_maker];
                if (sameFrame == kNone && std::memcmp(maker.m_normal, corner->m_normal, sizeof(maker.m_normal)) == 0)
                    sameFrame = uint32_t(k);
                if (GatheredWelds(maker, *corner)) {
                    found = uint32_t(k);
                    break;
                }
            }
            list.m_vertexIdPool[corner->m_slot] = found != kNone ? first[own[found].m_maker].m_slot : corner->m_slot;
            if (found == kNone) own.push_back({uint32_t(corner - first), sameFrame});
        }
        const size_t base = made.Size();
        for (const PointInstance& instanceOf : own) {
            const GatheredCorner& maker = first[instanceOf.m_maker];
            Made& instance = made.Add();
            ++partChunkMakers[part][maker.m_slot >> makerChunkShift];
            instance.m_meshCorner = maker.m_meshCorner;
            instance.m_slot = maker.m_slot;
            instance.m_polygon = maker.m_polygon;
            if (instanceOf.m_sameFrame != kNone) {
                // Made before this one: its normal is its frame's.
                const Made& frameOf = made[base + instanceOf.m_sameFrame];
                std::memcpy(instance.m_normal, frameOf.m_normal, sizeof(frameOf.m_normal));
                std::memcpy(instance.m_tangent, frameOf.m_tangent, sizeof(frameOf.m_tangent));
                instance.m_polygon |= frameOf.m_polygon & kLeftHanded;
                continue;
            }
            ObjectLoadHelpers::FrameSums sums = {};
            for (const GatheredCorner* corner = last; corner-- != first;)
                if (ObjectLoadHelpers::WithinFrameAngle(maker.m_normal, corner->m_normal))
                    ObjectLoadHelpers::AddToFrame(sums, corner->m_normal, corner->m_tangent, corner->m_bitangent);
            float handedness = 1.0f;
            ObjectLoadHelpers::FinishFrame(maker.m_normal, sums, instance.m_tangent, handedness, instance.m_normal);
            if (handedness < 0.0f) instance.m_polygon |= kLeftHanded;
        }
    }

    // Every corner of the range's points on its point's list first, then
    // each corner's frame and its weld, in the polygons' order; an
    // instance's point's instance before it is kept apart (the frame's
    // tangent takes its room).
    void WeldSmoothedCorners(MadeList& made, const PointRange& range)
    {
        ForEachSlotOfPoints(range, [&](uint32_t, uint32_t slots, uint32_t j, uint32_t meshCorner,
                                          int32_t index) { LinkCorner(slots, j, meshCorner, index); });
        if (Platform::IsQuitRequested()) return;
        std::vector<uint32_t> before;
        ForEachSlotOfPoints(range, [&](uint32_t w, uint32_t slots, uint32_t j, uint32_t meshCorner,
                                          int32_t index) {
            const int64_t c = MeshFirstOf(w, slots) + meshCorner;
            const WalkCorner& corner = *scratch->GetWalkCorner(cornerBase + slots + meshCorner);
            float tangent[3], handedness = 1.0f, smoothed[3];
            WalkSmoothedFrame(points[index], corner.m_normal, tangent, handedness, smoothed);
            uint32_t found = latest[size_t(index)];
            while (found != kNone && !WeldsTo(made[found], c, smoothed)) found = before[found];
            const uint32_t slot = slots + j;
            if (found != kNone) {
                list.m_vertexIdPool[slot] = made[found].m_slot;
                return;
            }
            Made& instance = made.Add();
            ++partChunkMakers[range.part][slot >> makerChunkShift];
            instance.m_meshCorner = uint32_t(c);
            std::memcpy(instance.m_normal, smoothed, sizeof(instance.m_normal));
            instance.m_slot = slot;
            instance.m_polygon = w | (handedness < 0.0f ? kLeftHanded : 0u);
            std::memcpy(instance.m_tangent, tangent, sizeof(instance.m_tangent));
            before.push_back(latest[size_t(index)]);
            latest[size_t(index)] = uint32_t(made.Size() - 1);
        });
    }

    // Each corner of the range's points on its point's list and welded by
    // its own normal (unless unweld), in the polygons' order.
    // With `cache` (the range's points' room) each point's latest instance
    // is compared from there.
    void WeldCorners(MadeList& made, const PointRange& range, RangePoint* cache)
    {
        ForEachSlotOfPoints(range, [&](uint32_t w, uint32_t slots, uint32_t j, uint32_t meshCorner, int32_t index) {
            const int64_t c = MeshFirstOf(w, slots) + meshCorner;
            const float* normal = LinkCorner(slots, j, meshCorner, index);
            const uint32_t slot = slots + j;
            uint32_t found = kNone, sameFrame = kNone;
            if (!unweld) {
                found = latest[size_t(index)];
                if (cache && found != kNone) {
                    // The latest instance, as the loop below would meet it
                    // first.
                    const LatestInstance& other = cache[size_t(index) - range.from].m_latest;
                    if (std::memcmp(other.m_normal, normal, sizeof(other.m_normal)) == 0) sameFrame = found;
                    if (WeldsTo(other.m_normal, other.m_meshCorner, c, normal)) {
                        list.m_vertexIdPool[slot] = other.m_slot;
                        return;
                    }
                    found = made[found].m_weld.m_before;
                }
                for (; found != kNone; found = made[found].m_weld.m_before) {
                    const Made& other = made[found];
                    if (sameFrame == kNone && std::memcmp(other.m_normal, normal, sizeof(other.m_normal)) == 0)
                        sameFrame = found;
                    if (WeldsTo(other, c, normal)) break;
                }
                if (found != kNone) {
                    list.m_vertexIdPool[slot] = made[found].m_slot;
                    return;
                }
            }
            Made& instance = made.Add();
            ++partChunkMakers[range.part][slot >> makerChunkShift];
            instance.m_meshCorner = uint32_t(c);
            std::memcpy(instance.m_normal, normal, sizeof(instance.m_normal));
            instance.m_slot = slot;
            instance.m_polygon = w;
            const uint32_t previous = unweld ? kNone : latest[size_t(index)];
            instance.m_weld = {previous, sameFrame};
            if (!unweld) latest[size_t(index)] = uint32_t(made.Size() - 1);
            if (cache) {
                LatestInstance& cached = cache[size_t(index) - range.from].m_latest;
                cached.m_meshCorner = instance.m_meshCorner;
                cached.m_slot = slot;
                std::memcpy(cached.m_normal, normal, sizeof(cached.m_normal));
                if (previous == kNone) {
                    cached.m_first = uint32_t(made.Size() - 1);
                    cached.m_frames = 1;
                } else if (sameFrame == kNone) {
                    ++cached.m_frames;
                }
            }
        });
    }

    // The smoothed frame of each instance the range made (its points from
    // `from` on): with the range's sums, the instance whose point's frame was
    // summed (SumFramesBySlots) takes its frame from those sums, every
    // other from its point's corners.
    void SmoothMadeInstances(MadeList& made, size_t from, const RangePoint* summed, const uint32_t* framed)
    {
        for (size_t k = 0; k < made.Size(); ++k) {
            Made& instance = made[k];
            const uint32_t sameFrame = instance.m_weld.m_sameFrame;
            if (sameFrame != kNone) {
                // Smoothed before this one: its normal is its frame's.
                const Made& first = made[sameFrame];
                std::memcpy(instance.m_normal, first.m_normal, sizeof(first.m_normal));
                std::memcpy(instance.m_tangent, first.m_tangent, sizeof(first.m_tangent));
                instance.m_polygon |= first.m_polygon & kLeftHanded;
                continue;
            }
            float tangent[3], handedness = 1.0f, smoothed[3];
            const size_t index = size_t(list.m_pointIndexPool[instance.m_slot]);
            if (summed && framed[index - from] == k) {
                const SummedFrame& sums = summed[index - from].m_sums;
                ObjectLoadHelpers::FrameSums frame;
                std::memcpy(frame.m_normal, sums.m_normal, sizeof(frame.m_normal));
                std::memcpy(frame.m_tangent, sums.m_tangent, sizeof(frame.m_tangent));
                std::memcpy(frame.m_bitangent, sums.m_bitangent, sizeof(frame.m_bitangent));
                ObjectLoadHelpers::FinishFrame(instance.m_normal, frame, tangent, handedness, smoothed);
            } else {
                WalkSmoothedFrame(points[index], instance.m_normal, tangent, handedness, smoothed);
            }
            std::memcpy(instance.m_normal, smoothed, sizeof(smoothed));
            std::memcpy(instance.m_tangent, tangent, sizeof(tangent));
            if (handedness < 0.0f) instance.m_polygon |= kLeftHanded;
        }
    }

    // For a welded range whose instances are smoothed next, the frames of
    // the points with one instance that smooths a frame of its own (the
    // others share its frame: nearly every point) summed in one walk over
    // the slots backwards, rather than along each point's list of corners
    // (a chain of loads, each waiting on the one before). A point's list
    // holds its corners from the last polygon's to the first's (a polygon
    // names a point once), so the walk adds them in the list's order, and
    // the first of a point's corners it meets is its list's first (its
    // most recent). The sums go to `sums` and the frame's instance to
    // `framed`, by the range's points (a triangle's frame is its other
    // corners' too): the walk reads no point's record or list, only its
    // corners in the slots' order and the range's own arrays. A point with
    // several frames keeps its corners for SmoothMadeInstances to walk.
    void SumFramesBySlots(MadeList& made, const PointRange& range, RangePoint* sums, uint32_t* framed)
    {
        for (size_t b = blockFirstSlot.size(); b-- > 0;) {
            if (Platform::IsQuitRequestedAt(b * kBlockPolygons)) return;
            if (!pointParts.Names(b, range.part)) continue;
            const uint32_t first = uint32_t(b) * kBlockPolygons;
            uint32_t slots = b + 1 < blockFirstSlot.size() ? blockFirstSlot[b + 1] : cornerOffset;
            for (uint32_t w = std::min<uint32_t>(numWritten, first + kBlockPolygons); w-- > first;)
                SumFramesOfPolygon(made, w, slots -= sizes[w], range.from, range.to, sums, framed);
        }
    }
    // SumFramesBySlots' step for the polygon w, its first slot `slots`.
    void SumFramesOfPolygon(MadeList& made, uint32_t w, uint32_t slots, size_t from, size_t to, RangePoint* sums,
                            uint32_t* framed)
    {
        const uint32_t n = sizes[w];
        const int32_t* slotPoints = list.m_pointIndexPool.data() + slots;
        for (uint32_t j = 0; j < n; ++j) {
            const int32_t index = slotPoints[j];
            if (size_t(index) < from || size_t(index) >= to) continue;
            const WalkCorner& corner =
                *scratch->GetWalkCorner(cornerBase + slots + ObjectLoadHelpers::MirroredCorner(j, n, mirror));
            SummedFrame& sum = sums[size_t(index) - from].m_sums;
            uint32_t& instance = framed[size_t(index) - from];
            if (instance == kPointNotMet) {
                // The point's most recent corner: its one frame, if it
                // has one, starts here. The weld left the point's first
                // instance and count of frames in the sums' room; with one
                // frame every instance of the point has the first one's
                // normal (each later one's is an earlier one's, bit for
                // bit), the latest's held there too.
                const LatestInstance weld = sums[size_t(index) - from].m_latest;
                instance = weld.m_frames == 1 ? weld.m_first : kFrameNotSummed;
                if (weld.m_frames != 1) continue;
                ObjectLoadHelpers::FrameSums frame = {};
                if (ObjectLoadHelpers::WithinFrameAngle(weld.m_normal, corner.m_normal)) {
                    const WalkFrame& own = *scratch->GetWalkFrame(corner.m_frame);
                    ObjectLoadHelpers::AddToFrame(frame, corner.m_normal, own.m_tangent, own.m_bitangent);
                }
                std::memcpy(sum.m_normal, frame.m_normal, sizeof(frame.m_normal));
                std::memcpy(sum.m_tangent, frame.m_tangent, sizeof(frame.m_tangent));
                std::memcpy(sum.m_bitangent, frame.m_bitangent, sizeof(frame.m_bitangent));
                continue;
            }
            if (instance == kFrameNotSummed) continue;
            if (!ObjectLoadHelpers::WithinFrameAngle(made[instance].m_normal, corner.m_normal)) continue;
            const WalkFrame& own = *scratch->GetWalkFrame(corner.m_frame);
            for (int k = 0; k < 3; ++k) {
                sum.m_normal[k] += corner.m_normal[k];
                sum.m_tangent[k] += own.m_tangent[k];
                sum.m_bitangent[k] += own.m_bitangent[k];
            }
        }
    }

    // The instances numbered in the polygons' order: ranges of chunks of
    // the slots apart, each numbering its makers from the counts the weld
    // kept by chunks, and each slot that welds taking its maker's number (an
    // earlier slot: this range's, numbered already, or an earlier range's,
    // taken once every range is numbered). False when the walk gave the
    // layer up.
    bool NumberInstances(uint32_t& numMade)
    {
        const size_t numChunks = MakerChunks();
        std::vector<uint32_t> chunkFirst(numChunks + 1, scratch->GetNumVertexInstances());
        for (size_t k = 0; k < numChunks; ++k) {
            uint32_t count = 0;
            for (const std::vector<uint32_t>& chunks : partChunkMakers) count += chunks[k];
            chunkFirst[k + 1] = chunkFirst[k] + count;
        }
        std::vector<std::vector<uint32_t>>().swap(partChunkMakers);
        std::vector<std::vector<uint32_t>> partLater(ObjectLoadHelpers::RangeParts(numChunks, 1));
        uint32_t* ids = list.m_vertexIdPool.data();
        ObjectLoadHelpers::ForEachRangePart(numChunks, 1, [&](size_t part, size_t from, size_t to) {
            const size_t first = from << makerChunkShift, end = std::min<size_t>(to << makerChunkShift, cornerOffset);
            uint32_t next = chunkFirst[from];
            std::vector<uint32_t>& later = partLater[part];
            for (size_t slot = first; slot < end && !Platform::IsQuitRequestedAt(slot - first); ++slot) {
                const uint32_t maker = ids[slot];
                if (maker == slot)
                    ids[slot] = next++;
                else if (maker >= first)
                    ids[slot] = ids[maker];
                else
                    later.push_back(uint32_t(slot));
            }
        });
        if (GivenUp()) return false;
        ObjectLoadHelpers::ForEachRangePart(numChunks, 1, [&](size_t part, size_t, size_t) {
            for (const uint32_t slot : partLater[part]) ids[slot] = ids[ids[slot]];
        });
        numMade = chunkFirst[numChunks] - chunkFirst[0];
        return true;
    }

    // The instances made and put on their points' lists by ranges of
    // points, each in its range's order of making (a point's list is
    // then in the one walk's order).
    void MakeInstances()
    {
        ObjectLoadHelpers::ForEachRangePart(size_t(numPoints), 65536, [&](size_t part, size_t, size_t) {
            MadeList& partList = partMade[part];
            for (size_t k = 0; k < partList.Size(); ++k) {
                const Made& made = partList[k];
                // Each point's record is met once here, its list's head read
                // and written, and the instances' corners' values are read
                // out of the mesh's order (the instances go by points): both
                // are asked for a few instances ahead.
                if (k + kPointsAhead < partList.Size()) {
                    const Made& ahead = partList[k + kPointsAhead];
                    Platform::PrefetchForWrite(&points[list.m_pointIndexPool[ahead.m_slot]].m_instances);
                    AskCornerValues(ahead.m_meshCorner);
                }
                LoadPoint& point = points[list.m_pointIndexPool[made.m_slot]];
                const uint32_t id = list.m_vertexIdPool[made.m_slot];
                VertexInstance* instance = scratch->GetVertexInstance(id);
                CandidateOf(made.m_meshCorner, made.m_normal, *instance);
                if (smoothInstances) {
                    std::memcpy(instance->m_tangent, made.m_tangent, sizeof(made.m_tangent));
                    instance->m_handedness = made.m_polygon & kLeftHanded ? -1.0f : 1.0f;
                }
                instance->m_poolIndex = id;
                instance->m_polygonNumber = int32_t(made.m_polygon & ~kLeftHanded);
                instance->m_point = &point;
                instance->m_next = point.m_instances;
                point.m_instances = instance;
            }
            partList.Free();
        });
    }

    // The list's records, as the one walk makes them. They are sized
    // without zeroing and each is written whole by the range it falls in
    // (those past the polygons taken as zeros): written once, in parallel,
    // rather than zeroed first on this thread.
    void MakeRecordsInRanges()
    {
        // The walk wrote the pools' slots of the polygons taken.
        list.ZeroPoolsFrom(cornerOffset);
        list.MakeRecords(PolygonList::RecordFill::WrittenByMaker);
        if (list.m_polygons.size() < numRecords) Platform::Os::ResizeFresh(list.m_polygons, numRecords);
        // Each record of its own polygon: ranges of polygons apart, each
        // finding its first slot from the sizes before it and its material
        // run by its first polygon.
        ObjectLoadHelpers::ForEachRange(list.m_polygons.size(), 65536, [&](size_t from, size_t to) {
            const size_t taken = std::clamp<size_t>(numWritten, from, to);
            uint32_t slots = 0;
            if (from < taken) {
                slots = blockFirstSlot[from / kBlockPolygons];
                for (size_t w = from / kBlockPolygons * kBlockPolygons; w < from; ++w) slots += sizes[w];
            }
            const auto laterRun = [](uint32_t polygon, const MaterialRun& later) { return polygon < later.m_first; };
            size_t run = size_t(std::upper_bound(materialRuns.begin(), materialRuns.end(), uint32_t(from), laterRun) -
                                materialRuns.begin());
            run = run > 0 ? run - 1 : 0;
            for (size_t w = from; w < taken; slots += sizes[w], ++w) {
                if (Platform::IsQuitRequestedAt(w - from)) break;
                while (run + 1 < materialRuns.size() && materialRuns[run + 1].m_first <= w) ++run;
                LoadPolygon* polygon = nullptr;
                if (!ObjectLoadHelpers::BeginListPolygon(list, uint32_t(w), slots, sizes[w], polygon)) {
                    list.m_polygons[w] = LoadPolygon();
                    continue;
                }
                polygon->m_material = materialRuns[run].m_material;
                polygon->m_materialSlot = 0;
            }
            std::fill(list.m_polygons.begin() + ptrdiff_t(taken), list.m_polygons.begin() + ptrdiff_t(to),
                      LoadPolygon());
        });
        // A range stopped by a quit request leaves records unwritten: none
        // is kept for a reader.
        if (Platform::IsQuitRequested()) list.m_polygons.clear();
    }

    // The one walk: each polygon's corners, tangents, record and instances
    // in turn, as the list's records were made before it.
    void WalkOnce()
    {
        for (int32_t p = 0; p < numPolygons; r += std::max(mesh.polygonSizes[size_t(p)], 0), ++p) {
            if (Platform::IsQuitRequestedAt(uint64_t(p))) break;
            if (returnReadPages && r >= nextReturn) {
                readPolygons.Advance(r, p);
                readCorners.Advance(r, p);
                readToTheEnd.Advance(r, p);
                nextReturn = r + kCornersBetweenReturns;
            }
            const int32_t n = mesh.polygonSizes[size_t(p)];
            if (!Taken(r, n)) {
                ++skipped;
                continue;
            }
            const int32_t* indices = mesh.cornerIndices.data() + r;
            TakeMaterial(p);

            // The face normal stands in for corner normals the mesh lacks.
            float faceNormal[3] = {0, 0, 0};
            if (!hasNormals && n > 2)
                ObjectLoadHelpers::FaceNormal(points[indices[0]].m_position, points[indices[1]].m_position,
                                              points[indices[2]].m_position, mirror, faceNormal);

            scratch->BeginPolygonCorners();
            for (int32_t j = 0; j < n; ++j) {
                const int64_t c = r + j;
                LoadPoint& point = points[indices[j]];
                PointCorner* corner = scratch->AddCorner(point);
                if (hasNormals) {
                    for (int k = 0; k < 3; ++k) corner->m_normal[k] = mesh.normals[size_t(c) * 3 + size_t(k)];
                    ObjectLoadHelpers::MirrorNormal(corner->m_normal, mirror);
                } else {
                    for (int k = 0; k < 3; ++k) corner->m_normal[k] = faceNormal[k];
                }
                CornerValues& values = scratch->GetCornerValues(point);
                CornerUvs(c, values.m_uv);
                CornerColour(c, values.m_colour);
            }
            if (n < 3) continue;

            for (int32_t k = 2; k < n; ++k)
                ComputeTriangleTangents(&points[indices[0]], &points[indices[k - 1]], &points[indices[k]]);
            for (int32_t j = 0; j < n; ++j) {
                PointCorner* latestCorner = points[indices[j]].m_corners;
                ObjectLoadHelpers::Normalise(latestCorner->m_tangent);
                ObjectLoadHelpers::Normalise(latestCorner->m_bitangent);
            }

            LoadPolygon* polygon = nullptr;
            if (!ObjectLoadHelpers::BeginListPolygon(list, written, cornerOffset, uint32_t(n), polygon)) {
                overflow = true;
                continue;
            }
            polygon->m_material = material;
            polygon->m_materialSlot = 0;
            for (int32_t j = 0; j < n; ++j) {
                const int32_t index = indices[ObjectLoadHelpers::MirroredCorner(uint32_t(j), uint32_t(n), mirror)];
                VertexInstance* instance =
                    ObjectLoadHelpers::AddCornerInstance(points[index], layerIndex, 1, 0, unweld, int32_t(written));
                polygon->m_pointIndices[j] = index;
                polygon->m_vertexIds[j] = instance->m_poolIndex;
            }
            cornerOffset += uint32_t(n);
            ++written;
        }
    }

    // The pages still held, the skipped polygons' record and the list's
    // polygon count.
    void Finish(bool ranged, const char* logSource)
    {
        if (returnReadPages) {
            readPolygons.ReturnAll();
            readCorners.ReturnAll();
            readToTheEnd.ReturnAll();
        }
        if (!ranged) SmoothAndReleaseCorners();
        // Both roads make each instance on its point's list with its point.
        list.m_instancePointsWritten = true;
        const int64_t dropped = int64_t(skipped) + std::max(mesh.droppedPolygons, 0);
        if (dropped > 0) TESS_LOG(1, logSource, "") << "skipped " << dropped << " polygons with corners outside the points";
        if (overflow || written > numAllocated)
            Check(false, logSource, "polyList.m_numPolygons >= numPolys", "error: polygon overflow");
        list.m_numPolygons = written;
    }
};

} // namespace

template <class MeshType>
void ImportedSceneBuilder::BuildPolygons(ObjectLayer* layer, PolygonList& list, const MeshType& mesh,
                                         int32_t layerIndex, LoadPoint* points, bool unweld, bool flipUVs, bool flipZ,
                                         const char* logSource, bool returnReadPages, bool smoothInstances)
{
    list.m_pointParts.reset();
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch || !layer) return;
    PolygonWalk<MeshType> walk{.scratch = scratch,
                               .layer = layer,
                               .list = list,
                               .mesh = mesh,
                               .layerIndex = layerIndex,
                               .points = points,
                               .unweld = unweld,
                               .flipUVs = flipUVs,
                               .returnReadPages = returnReadPages,
                               .smoothInstances = smoothInstances,
                               .flipZ = flipZ};
    walk.MeasureMesh();
    walk.ChooseCornerSets();
    walk.GatherReadPages();
    const bool ranged = walk.RangedWalkTakes();
    // The one walk writes the records as it goes; the walk in ranges makes
    // them once its corners and instances are made.
    if (!ranged) {
        list.MakeRecords();
        list.ZeroPoolsFrom(0);
    }
    if (walk.GivenUp()) return;
    if (ranged) {
        if (!walk.WalkInRanges()) return;
    } else {
        walk.WalkOnce();
    }
    if (walk.GivenUp()) return;
    walk.Finish(ranged, logSource);
}

void ImportedSceneBuilder::BuildPointAnimation(ObjectLayer* layer, const std::vector<PointFrame>& frames,
                                               int32_t numPoints, float scale, BaseObjectLoaderHandler* handler)
{
    if (!layer || !handler || frames.empty()) return;
    PointLevelAnimation* animation = handler->CreatePointLevelAnimation();
    if (!animation) return;
    numPoints = std::max(numPoints, 0);
    const int32_t numFrames = int32_t(frames.size());
    animation->m_positions.assign(size_t(numFrames) * size_t(numPoints) * 3, 0.0f);
    animation->m_frameTimes.resize(size_t(numFrames));
    for (int32_t f = 0; f < numFrames; ++f) {
        const PointFrame& frame = frames[size_t(f)];
        float* out = animation->m_positions.data() + size_t(f) * size_t(numPoints) * 3;
        const size_t count = std::min<size_t>(size_t(numPoints) * 3, frame.points.size() / 3 * 3);
        for (size_t i = 0; i < count; ++i) out[i] = frame.points[i] * scale;
        animation->m_frameTimes[size_t(f)] = frame.time;
    }
    animation->m_numPoints = numPoints;
    animation->m_numFrames = numFrames;
    layer->m_pointAnimation.reset(animation);
}

void ImportedSceneBuilder::FillMaterial(MaterialShadingState& state, const ImportedScene::Material& material,
                                        BaseObjectLoaderHandler* handler, const std::string& path)
{
    const ColourChannel& diffuse = material.channels[kChannelDiffuse];
    std::copy(diffuse.colour, diffuse.colour + 4, state.m_colour);
    if (!handler) return;
    MissingTextureReport missing(path, material.name);
    auto load = [&](MaterialShadingState::TextureSlot slot, const ColourChannel& channel, bool normalMap) {
        if (channel.texture.empty()) return false;
        // A texture that cannot be found keeps the slot's default (the
        // handler records the load error).
        Core::BaseTexture* texture = handler->LoadObjectTexture(channel.texture, normalMap, path);
        if (!texture) {
            missing.Failed(channel.texture);
            return false;
        }
        if (state.m_textures[slot].m_texture) state.m_textures[slot].m_texture->Release();
        state.m_textures[slot].m_texture = texture;
        state.m_textures[slot].m_input = nullptr;
        return true;
    };
    if (load(MaterialShadingState::kColourTexture, diffuse, false)) {
        // The texture stands for the colour where the file says so: drawn
        // times its factor alone, as its author saw it.
        if (diffuse.textureStandsForColour) std::fill(state.m_colour, state.m_colour + 3, diffuse.factor);
        std::copy(diffuse.scale, diffuse.scale + 2, state.m_uvScale);
        std::copy(diffuse.offset, diffuse.offset + 2, state.m_uvOffset);
    }
    const ColourChannel& ambient = material.channels[kChannelAmbient];
    if (load(MaterialShadingState::kDiffuseTexture, ambient, false)) {
        std::copy(ambient.scale, ambient.scale + 2, state.m_diffuseUvScale);
        std::copy(ambient.offset, ambient.offset + 2, state.m_diffuseUvOffset);
    }
    load(MaterialShadingState::kSpecularMap, material.channels[kChannelSpecular], false);
    if (load(MaterialShadingState::kNormalMap, material.channels[kChannelBump], true) && material.normalMapMode > 0)
        state.m_normalMapMode = material.normalMapMode;
}

void ImportedSceneBuilder::FillMaterial(SubMaterial& subMaterial, const ImportedScene::Material& material,
                                        BaseObjectLoaderHandler* handler, const std::string& path)
{
    subMaterial.m_name = material.name;
    FillMaterial(subMaterial.m_currentState, material, handler, path);
}

template <class MeshType>
bool ImportedSceneBuilder::BuildObject(Object& object, const std::vector<const MeshType*>& meshes,
                                       const std::vector<const ImportedScene::Material*>& materials,
                                       const std::string& path, std::deque<BoneRecord>& bones,
                                       BaseObjectLoaderHandler* handler, const char* logSource,
                                       const std::function<void(size_t)>& read)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    TESS_GUARD_FALSE(properties, Error, logSource, "importProperties", "Error: import properties must be supplied.");
    object.AddSceneMaterials(int32_t(materials.size()), handler, [&](int32_t m, SubMaterial& subMaterial) {
        FillMaterial(subMaterial, *materials[size_t(m)], handler, path);
    });

    const float scale = properties->m_sceneScale;
    const bool flipZ = properties->m_flipZAxis != 0;
    // One scratch store for all layers: released between layers it would be
    // freed and its pages touched afresh for every mesh.
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    for (size_t i = 0; i < meshes.size(); ++i) {
        // A quit request leaves the layers after this one unmade: those
        // made stay, and the program ends through its quit path.
        if (Platform::IsQuitRequested()) {
            TESS_LOG(1, logSource, "") << "Quit requested: the layers of " << path << " stopped after " << i << " of "
                                       << meshes.size() << " meshes.";
            break;
        }
        const MeshType& mesh = *meshes[i];
        scratch->Reset();
        ObjectLayer* layer = handler->CreateObjectLayer(&object);
        if (!layer) continue;
        // A quit request seen inside the layer's steps: the layer goes to
        // the object as far as it is made (drawn by nothing: the program
        // ends), and no layer after it is begun.
        const auto stoppedAt = [&](const char* step) {
            TESS_LOG(1, logSource, "") << "Quit requested: the layer of mesh \"" << mesh.name << "\" of " << path
                                       << " stopped in its " << step << ", layer " << i + 1 << " of " << meshes.size()
                                       << ".";
        };
        const auto stoppedInside = [&](const char* step) {
            if (!Platform::IsQuitRequested()) return false;
            stoppedAt(step);
            if (read) read(i);
            object.AddLayer(layer);
            return true;
        };
        layer->m_layerId = int32_t(i);
        layer->m_name = mesh.name;
        LoadPoints points;
        // A mesh beyond what the layer may hold is refused from its counts,
        // before its points and polygons are made.
        uint64_t triangleCorners = 0;
        for (int32_t size : mesh.polygonSizes) triangleCorners += TriangleCornersOf(size);
        uint32_t uvSets = 0;
        for (const auto& set : mesh.uvSets) uvSets += set.uvs.empty() ? 0 : 1;
        if (!layer->AcceptsMesh(mesh.points.size() / 3, triangleCorners, std::clamp(uvSets, 1u, 4u))) {
            if (read) read(i);
            object.AddLayer(layer);
            continue;
        }
        Platform::SignalAtTestPoint("points");
        BuildPoints(points, mesh, scale, flipZ, bones, logSource);
        if (stoppedInside("points")) break;
        const uint32_t numPoints = uint32_t(points.size());
        layer->m_numPoints = int32_t(numPoints);
        // Held to the layer's last steps: the layer's per-corner polygon
        // arrays are made from it once the points are given back.
        std::optional<PolygonList> built;
        if (!mesh.polygonSizes.empty() && !points.empty()) {
            uint64_t corners = 0;
            for (int32_t size : mesh.polygonSizes) corners += uint32_t(std::max(size, 0));
            PolygonList& list = built.emplace(uint32_t(mesh.polygonSizes.size()),
                                              uint32_t(std::min<uint64_t>(corners, mesh.cornerIndices.size())), true);
            list.m_furtherUvSetsAbsent = std::all_of(mesh.uvSets.begin() + std::min<size_t>(mesh.uvSets.size(), 1),
                                                     mesh.uvSets.end(), [](const auto& set) { return set.uvs.empty(); });
            list.m_instancesWhite = mesh.colourSets.empty();
            // A caller that is told when the mesh is read frees it then: its
            // arrays may go page by page as the polygons are made.
            Platform::SignalAtTestPoint("polygons");
            BuildPolygons(layer, list, mesh, int32_t(i), points.data(), properties->m_unweldVertices != 0,
                          properties->m_flipUVs != 0, flipZ, logSource, bool(read), true);
            if (stoppedInside("polygons")) break;
            BuildPointAnimation(layer, mesh.pointFrames, int32_t(numPoints), scale, handler);
            // Every value of the mesh is in the points and polygons now: its
            // record gives its arrays back before the layer's meshes are
            // made, the build's largest step, rather than after it.
            if (read) read(i);
            Platform::SignalAtTestPoint("meshes");
            object.BuildSceneMeshes(points, list, layer, handler, *properties);
            if (stoppedInside("meshes")) break;
            if (mesh.settings.resolveBoneNames) {
                ObjectLoadHelpers::BoneNameTable boneNames;
                ObjectLoadHelpers::ResolveBoneNames(numPoints, points.data(), boneNames);
            }
        } else if (read) {
            read(i);
        }
        if (!object.FinishLayer(layer, points, handler, *properties, built ? &*built : nullptr)) {
            stoppedAt("vertex streams");
            break;
        }
    }
    scratch->Release();
    return true;
}

void ImportedSceneBuilder::SetPolygonWalkWatcher(
    std::function<void(const PolygonList&, PolygonWalkStep)> watcher)
{
    g_polygonWalkWatcher = std::move(watcher);
}

// ---- the scene -------------------------------------------------------------

void ImportedSceneBuilder::CopyTrack(Scenegraph::Envelope& envelope, const KeyedTrack& track, float factor,
                                     float* endTime)
{
    SetEnvelopeValue(envelope, track.value * factor);
    if (track.keys.empty()) return;
    if (!envelope.GetTrack()) envelope.CreateKeyframes();
    Core::Keyframe* keyframes = envelope.GetTrack();
    if (!keyframes) return;
    for (const TrackKey& key : track.keys) {
        Core::KeyframeKey* added = keyframes->CreateKey();
        added->SetTime(key.time); // scene nodes' envelopes run on scene seconds
        added->m_values[0] = key.value * factor;
        added->m_interpolation = key.stepped ? Core::kKeyframeStepped : Core::kKeyframeLinear;
        keyframes->AddKey(added, false);
    }
    keyframes->SortKeys();
    if (endTime) *endTime = std::max(*endTime, track.keys.back().time);
}


void ImportedSceneBuilder::BuildNodes(const NodeTree& tree, int32_t position, Scenegraph::Node* parent,
                                      BaseObjectLoaderHandler* handler, const ImportedSceneNodeContext& context)
{
    if (!handler || !parent || !context.nodes || position < 0 || size_t(position) >= tree.nodes.size()) return;
    ImportedSceneNodeHooks defaultHooks;
    ImportedSceneNodeHooks& hooks = context.hooks ? *context.hooks : defaultHooks;
    const float s = context.scale;

    // Depth first in the tree's order, as a recursive walk would go, with
    // the pending levels on a stack of our own.
    struct Level {
        int32_t node;
        Scenegraph::Node* made; // the node the level's children go below
        Scenegraph::Node* own;  // the node made for the level (null for the start)
        size_t next;
    };
    std::vector<Level> stack{{position, parent, nullptr, 0}};
    size_t made = 0;
    while (!stack.empty()) {
        // A quit request leaves the nodes after this one unmade (thousands
        // of nodes showing one mesh take a while).
        if (Platform::IsQuitRequested()) {
            TESS_LOG(1, context.logSource, "") << "Quit requested: the nodes of " << context.path << " stopped after "
                                               << made << " of " << tree.nodes.size() << " nodes.";
            break;
        }
        Level& level = stack.back();
        const ImportedScene::Node& source = tree.nodes[size_t(level.node)];
        if (level.next >= source.children.size()) {
            if (level.own) hooks.FinishNode(source, level.own);
            stack.pop_back();
            continue;
        }
        const int32_t childPosition = source.children[level.next++];
        if (childPosition < 0 || size_t(childPosition) >= tree.nodes.size()) continue;
        const ImportedScene::Node& child = tree.nodes[size_t(childPosition)];
        Scenegraph::Node* up = level.made;
        Scenegraph::Node* n = hooks.MakeNode(child, handler);
        if (!n) n = MakeCommonNode(child, handler, context);
        if (!n) {
            TESS_LOG(2, context.logSource, "newNode") << "";
            continue;
        }
        n->SetReferenceName(child.referenceName);
        n->SetUniquePath(context.settings.uniquePathIsName || !context.uniqueNames
                                 ? child.name
                                 : context.uniqueNames->MakeUnique(up->GetUniquePath() + "_" + child.name));
        n->SetName(child.name.c_str());
        if (context.settings.bakedMotion) {
            CopyBakedMotion(child, *n, source.kind, context);
        } else {
            for (size_t i = 0; i < child.tracks.size() && i < size_t(Scenegraph::Node::kNumChannels); ++i)
                CopyTrack(n->m_transformEnvelopes[i], child.tracks[i],
                               int32_t(i) < kFirstUnscaledTrack ? s : 1.0f, context.endTime);
        }
        context.nodes->push_back(n);
        ++made;
        if (!up->HasChild(n)) up->AddChild(n);
        Scenegraph::Node* below = hooks.PlaceNode(child, n, handler);
        if (!below) continue;
        stack.push_back({childPosition, below, n, 0}); // may move the vector: level is not used after this
    }
}

template void ImportedSceneBuilder::BuildPoints(LoadPoints&, const TessarineFBX::MeshRecord&, float, bool,
                                                std::deque<BoneRecord>&, const char*);
template void ImportedSceneBuilder::BuildPolygons(ObjectLayer*, PolygonList&, const TessarineFBX::MeshRecord&, int32_t,
                                                  LoadPoint*, bool, bool, bool, const char*, bool, bool);
template bool ImportedSceneBuilder::BuildObject(Object&, const std::vector<const TessarineFBX::MeshRecord*>&,
                                                const std::vector<const ImportedScene::Material*>&, const std::string&,
                                                std::deque<BoneRecord>&, BaseObjectLoaderHandler*, const char*,
                                                const std::function<void(size_t)>&);
template void ImportedSceneBuilder::BuildPoints(LoadPoints&, const ImportedScene::Mesh&, float, bool,
                                                std::deque<BoneRecord>&, const char*);
template void ImportedSceneBuilder::BuildPolygons(ObjectLayer*, PolygonList&, const ImportedScene::Mesh&, int32_t,
                                                  LoadPoint*, bool, bool, bool, const char*, bool, bool);
template bool ImportedSceneBuilder::BuildObject(Object&, const std::vector<const ImportedScene::Mesh*>&,
                                                const std::vector<const ImportedScene::Material*>&, const std::string&,
                                                std::deque<BoneRecord>&, BaseObjectLoaderHandler*, const char*,
                                                const std::function<void(size_t)>&);

} // namespace Tessarine::TessarineResource
