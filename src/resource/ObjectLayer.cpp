/*
 * Gathers a layer's bounds, materials and bone references from its meshes, has their geometry
 * created, and stores the layer in a stream or reads it back. Write and Read keep one order:
 * header, sub-material indices, meshes, point skin records, then polygon entries, point indices
 * and UVs. Sub-materials are stored as positions in the owning object's list, so that list has to
 * be filled before a layer is read. Meshes can stay pending in m_deferredMeshes until
 * MakeDeferredMeshes is called, and a flag set by Finish tells that call whether it must create
 * the geometry itself.
 */
#include "resource/ObjectLayer.h"

#include "core/system/LogMessage.h"
#include "platform/os/MemoryPages.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/BoundingVolumeHierarchy.h"
#include "resource/LayerCurves.h"
#include "resource/Material.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/PointLevelAnimation.h"
#include "resource/RecordIo.h"
#include "resource/SubMaterial.h"
#include "resource/SubdivisionLevel.h"

#include <algorithm>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "ObjectLayer";
// Read refuses any other number, so a change to the stored layout needs a new one.
constexpr int32_t kVersion = 1000;
constexpr uint32_t kNameSize = 256;

#pragma pack(push, 1)
// Goes to the stream as raw bytes, so field order and sizes are the stored format. Packed, it
// takes 4 bytes of version, 256 of name, 24 of bounds and seven 4-byte integers: 312, which the
// assert below holds.
struct LayerHeader {
    int32_t m_version;
    char m_name[kNameSize];
    float m_boundsMin[3];
    float m_boundsMax[3];
    int32_t m_layerId;
    int32_t m_numMeshes;
    int32_t m_reserved;
    int32_t m_numPolygons;
    int32_t m_numPointSkinRecords;
    int32_t m_numSubMaterials;
    int32_t m_numRetainedVertexIndices;
};
#pragma pack(pop)
static_assert(sizeof(LayerHeader) == 312);
} // namespace

// The whole weight starts on bone 0 with the other three slots at zero, so the four weights add up
// to 1 before any are assigned.
void PointSkinRecord::SetDefaults()
{
    for (int k = 0; k < 3; ++k) m_position[k] = m_normal[k] = 0.0f;
    m_colour = 0xFFFFFFFFu;
    m_growTime = -1.0f;
    m_hairSpawn = 0.0f;
    m_x = 1.0f;
    m_extraMap = 0.0f;
    m_word = 0;
    m_weights[0] = 1.0f;
    m_weights[1] = m_weights[2] = m_weights[3] = 0.0f;
    for (int16_t& bone : m_bones) bone = 0;
}

ObjectLayer::ObjectLayer(Object* object) : m_object(object) {}

// Gives back the one reference AddSubMaterial took for each entry. The object pointer is only
// borrowed and is left alone.
ObjectLayer::~ObjectLayer()
{
    for (SubMaterial* subMaterial : m_subMaterials) subMaterial->Release();
    // In the player's teardown the large stores go with their pages given
    // back (with the rest of the teardown's, on several threads), so that
    // the process's exit does not free them on one thread; elsewhere the
    // heap keeps their pages for what is made next.
    constexpr auto kWithBatch = Platform::Os::PageReturn::WithBatch;
    Platform::Os::FreeWithPages(m_pointSkin, kWithBatch);
    if (m_deferredMeshes) Platform::Os::FreeWithPages(m_deferredMeshes->m_vertices, kWithBatch);
    if (LayerPolygonData* data = m_polygonData.get()) {
        Platform::Os::FreeWithPages(data->m_polygons, kWithBatch);
        Platform::Os::FreeWithPages(data->m_pointIndices, kWithBatch);
        Platform::Os::FreeWithPages(data->m_valueIndices, kWithBatch);
        Platform::Os::FreeWithPages(data->m_uv0, kWithBatch);
        for (std::vector<float>& set : data->m_uv) Platform::Os::FreeWithPages(set, kWithBatch);
        Platform::Os::FreeWithPages(data->m_normals, kWithBatch);
        Platform::Os::FreeWithPages(data->m_tangents, kWithBatch);
    }
}

// Null and repeated entries are ignored, so a sub-material is listed once and holds one reference
// from this layer, however many times it is added.
void ObjectLayer::AddSubMaterial(SubMaterial* subMaterial)
{
    if (!subMaterial || std::find(m_subMaterials.begin(), m_subMaterials.end(), subMaterial) != m_subMaterials.end())
        return;
    subMaterial->AddRef();
    m_subMaterials.push_back(subMaterial);
}

// The box starts inverted so that the first mesh replaces both ends: meshes spanning -1 to 2 and 0
// to 5 on an axis give -1 to 5. Without meshes it stays inverted, with the minimum above the
// maximum.
void ObjectLayer::ComputeBounds()
{
    for (int k = 0; k < 3; ++k) {
        m_boundsMin[k] = 100000.0f;
        m_boundsMax[k] = -100000.0f;
    }
    for (const auto& mesh : m_meshes)
        for (int k = 0; k < 3; ++k) {
            m_boundsMin[k] = std::min(m_boundsMin[k], mesh->m_boundsMin[k]);
            m_boundsMax[k] = std::max(m_boundsMax[k], mesh->m_boundsMax[k]);
        }
}

// Lists each material once, in the order the meshes first use it, and takes no references.
void ObjectLayer::CollectMaterials()
{
    m_materials.clear();
    for (const auto& mesh : m_meshes)
        if (mesh->m_material && std::find(m_materials.begin(), m_materials.end(), mesh->m_material) == m_materials.end())
            m_materials.push_back(mesh->m_material);
}

// Joins the meshes' lists in mesh order; a reference found in two meshes appears twice.
void ObjectLayer::CollectBoneReferences()
{
    m_boneReferences.clear();
    for (const auto& mesh : m_meshes)
        m_boneReferences.insert(m_boneReferences.end(), mesh->m_boneReferences.begin(), mesh->m_boneReferences.end());
}

// The pending record is moved out first, so a second call returns at once and the record is freed
// on leaving, even when the helper fails. Geometry is created here only if Finish has already run;
// otherwise Finish's own loop does it later.
void ObjectLayer::MakeDeferredMeshes() const
{
    if (!m_deferredMeshes) return;
    std::unique_ptr<DeferredMeshes> deferred = std::move(m_deferredMeshes);
    if (!ObjectLoadHelpers::MakeDeferredMeshes(*this, *deferred) || !deferred->m_finished) return;
    for (const auto& mesh : m_meshes)
        for (const auto& level : mesh->m_levels)
            for (const auto& geometry : level->m_geometries) geometry->CreateGeometry();
}

void ObjectLayer::Finish()
{
    // Must be set while the meshes are still pending: Finish does not make them, and without the
    // flag a later MakeDeferredMeshes would leave them without geometry.
    if (m_deferredMeshes) m_deferredMeshes->m_finished = true;
    ComputeBounds();
    CollectMaterials();
    for (const auto& mesh : m_meshes)
        for (const auto& level : mesh->m_levels)
            for (const auto& geometry : level->m_geometries) geometry->CreateGeometry();
    if (m_pointAnimation) m_pointAnimation->Upload();
}

bool ObjectLayer::Write(Core::Stream& stream) const
{
    MakeDeferredMeshes();
    // Polygon data is stored only with its point skin records: a reader
    // rebuilds one only with the other.
    const bool writePolygons = m_polygonData && !m_pointSkin.empty();
    LayerHeader header = {};
    header.m_version = kVersion;
    CopyTextField(header.m_name, kNameSize, m_name);
    for (int k = 0; k < 3; ++k) {
        header.m_boundsMin[k] = m_boundsMin[k];
        header.m_boundsMax[k] = m_boundsMax[k];
    }
    header.m_layerId = m_layerId;
    header.m_numMeshes = int32_t(m_meshes.size());
    // Zero here makes Read skip the whole polygon block, matching what is left out below.
    header.m_numPolygons = writePolygons ? int32_t(m_polygonData->m_polygons.size()) : 0;
    header.m_numPointSkinRecords = int32_t(m_pointSkin.size());
    header.m_numSubMaterials = int32_t(m_subMaterials.size());
    header.m_numRetainedVertexIndices = writePolygons ? int32_t(m_polygonData->GetNumCorners()) : 0;

    RecordWriter out(stream);
    out.Write(&header, sizeof(header));
    // Read refuses a layer holding -1 here, so the layer's sub-materials need to be in the
    // object's list when it is written.
    for (const SubMaterial* subMaterial : m_subMaterials)
        out.WriteInt(m_object ? m_object->FindSubMaterialIndex(subMaterial) : -1);
    bool good = true;
    // Write stands before the && so that the remaining meshes are still written after one fails;
    // the failure is kept for the result.
    for (const auto& mesh : m_meshes) good = mesh->Write(stream) && good;
    out.Write(m_pointSkin.data(), m_pointSkin.size() * sizeof(PointSkinRecord));
    if (writePolygons) {
        const LayerPolygonData& data = *m_polygonData;
        for (const LayerPolygonData::Polygon& polygon : data.m_polygons) {
            out.WriteInt(polygon.m_numCorners);
            out.WriteInt(m_object ? m_object->FindSubMaterialIndex(polygon.m_subMaterial) : -1);
        }
        const uint32_t corners = data.GetNumCorners();
        out.Write(data.m_pointIndices.data(), uint64_t(corners) * 4);
        for (uint32_t i = 0; i < corners; ++i) {
            // Only UV set 0 is stored. A corner without one gets 0, 0, which keeps the block at 8
            // bytes per corner.
            const float* at = data.CornerUv(0, i);
            const float uv[2] = {at ? at[0] : 0.0f, at ? at[1] : 0.0f};
            out.Write(uv, 8);
        }
    }
    return good && out.IsGood();
}

// On false the layer may be partly filled, since bounds, name, sub-materials and meshes are set as
// they are read.
bool ObjectLayer::Read(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    LayerHeader header;
    if (!in.Read(&header, sizeof(header)) || header.m_version != kVersion) {
        TESS_LOG(1, kSource, "") << "Bad version on object layer.";
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        m_boundsMin[k] = header.m_boundsMin[k];
        m_boundsMax[k] = header.m_boundsMax[k];
    }
    m_layerId = header.m_layerId;
    m_name = ReadTextField(header.m_name, kNameSize);

    // Zero without an object, so the range test below refuses every index before m_object could be
    // dereferenced.
    const size_t numSubMaterials = m_object ? m_object->m_subMaterials.size() : 0;
    for (int32_t i = 0; i < header.m_numSubMaterials; ++i) {
        int32_t index = 0;
        if (!in.ReadInt(index)) return false;
        if (index < 0 || size_t(index) >= numSubMaterials) {
            TESS_LOG(1, kSource, "") << "Invalid submaterial index.";
            return false;
        }
        AddSubMaterial(m_object->m_subMaterials[size_t(index)]);
    }
    for (int32_t i = 0; i < header.m_numMeshes; ++i) {
        Mesh* mesh = handler ? handler->CreateMesh(this) : nullptr;
        if (!mesh) return false;
        AddMesh(mesh);
        if (!mesh->Read(stream, handler)) return false;
    }
    // Neither list is in the stream, so both are rebuilt from the meshes just read. The bounds
    // came from the header and are not computed again.
    CollectMaterials();
    CollectBoneReferences();

    if (header.m_numPointSkinRecords < 0 || header.m_numPolygons < 0 || header.m_numRetainedVertexIndices < 0 ||
        !in.CanHold(uint32_t(header.m_numPointSkinRecords), sizeof(PointSkinRecord)))
        return false;
    if (header.m_numPointSkinRecords) {
        m_pointSkin.resize(uint32_t(header.m_numPointSkinRecords));
        for (PointSkinRecord& record : m_pointSkin) record.SetDefaults();
        if (!in.Read(m_pointSkin.data(), m_pointSkin.size() * sizeof(PointSkinRecord))) return false;
    }
    if (header.m_numPolygons) {
        const uint32_t numPolygons = uint32_t(header.m_numPolygons);
        const uint32_t numCorners = uint32_t(header.m_numRetainedVertexIndices);
        // Each polygon takes 8 bytes (corner count and sub-material index) and each corner 12 (a
        // 4-byte point index and 8 bytes of UV). Two polygons with 7 corners in all need 2 * 8 + 7
        // * 12 = 100 bytes, tested before the arrays are sized.
        if (!in.CanHold(numPolygons, 8) || !in.CanHold(uint64_t(numPolygons) * 8 + uint64_t(numCorners) * 12, 1))
            return false;
        std::vector<int32_t> entries(size_t(numPolygons) * 2);
        if (!in.Read(entries.data(), entries.size() * 4)) return false;
        // The corner counts must add up to the stored corner total before any
        // polygon is given a slice of the arrays.
        uint64_t offset = 0;
        for (uint32_t p = 0; p < numPolygons; ++p) offset += entries[2 * p] < 0 ? ~0ull >> 1 : uint64_t(entries[2 * p]);
        if (offset != numCorners) {
            TESS_LOG(2, kSource, "offset == header.m_numRetainedVertexIndices");
            return false;
        }
        auto data = std::make_unique<LayerPolygonData>();
        data->m_polygons.resize(numPolygons);
        uint32_t first = 0;
        for (uint32_t p = 0; p < numPolygons; ++p) {
            LayerPolygonData::Polygon& polygon = data->m_polygons[p];
            polygon.m_numCorners = entries[2 * p];
            const int32_t index = entries[2 * p + 1];
            // Unlike the layer's own list, an index out of range is accepted here and leaves the
            // polygon without a sub-material; -1 is what Write stores for one it cannot find. No
            // reference is taken.
            polygon.m_subMaterial =
                m_object && index >= 0 && size_t(index) < numSubMaterials ? m_object->m_subMaterials[size_t(index)] : nullptr;
            // Corners lie back to back in the shared arrays: counts of 4 and 3 start at 0 and 4,
            // and the total is 7.
            polygon.m_firstCorner = first;
            first += uint32_t(polygon.m_numCorners);
        }
        data->m_pointIndices.resize(numCorners);
        data->m_uv0.resize(size_t(numCorners) * 2);
        // Normals are not stored, so the array is only given its full size, three zeros per
        // corner.
        data->m_normals.assign(size_t(numCorners) * 3, 0.0f);
        if (!in.Read(data->m_pointIndices.data(), uint64_t(numCorners) * 4) ||
            !in.Read(data->m_uv0.data(), uint64_t(numCorners) * 8))
            return false;
        // Handed over only once everything is read, so a failure above leaves the layer's earlier
        // polygon data in place.
        m_polygonData = std::move(data);
    }
    return true;
}

} // namespace Tessarine::TessarineResource
