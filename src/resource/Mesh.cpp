/*
 * Saves and loads a render mesh as a fixed header, its bone names, and then for each subdivision
 * level a geometry count followed by that many geometry records. Write and Read must keep the same
 * field order and sizes, since the stream carries no field tags. The mesh's own header and bones
 * are handled here, while each geometry reads and writes its own record on the same stream.
 */
#include "resource/Mesh.h"

#include "core/system/LogMessage.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/RecordIo.h"
#include "resource/SubdivisionLevel.h"

namespace Tessarine::TessarineResource {

namespace {
const char* const kMeshSource = "Mesh";
constexpr int32_t kVersion = 1000;

#pragma pack(push, 1)
// Stored byte for byte, so its layout is the file format: 16 bytes of counts, 24 of bounds, 16 of
// time ranges, 4 of influences and 4 for key and padding make 64.
struct MeshHeader {
    int32_t m_version;
    int32_t m_numBoneReferences;
    int32_t m_materialIndex;
    int32_t m_numLevels;
    float m_boundsMin[3];
    float m_boundsMax[3];
    float m_growTimeRange[2];
    float m_secondRange[2];
    int32_t m_boneInfluences;
    uint8_t m_key;
    uint8_t m_padding[3];
};
#pragma pack(pop)
static_assert(sizeof(MeshHeader) == 64);

constexpr uint32_t kBoneNameSize = 256;
constexpr uint32_t kWeightMapNameSize = 260;
} // namespace

Mesh::Mesh(ObjectLayer* layer) : m_layer(layer) {}

Mesh::~Mesh() = default;

// The mesh owns the level from here on; null is ignored, so no entry in m_levels is null through
// this path.
void Mesh::AddLevel(SubdivisionLevel* level)
{
    if (level) m_levels.emplace_back(level);
}

SubdivisionLevel* Mesh::GetNewestLevel() const { return m_levels.empty() ? nullptr : m_levels.back().get(); }

bool Mesh::Write(Core::Stream& stream) const
{
    // Zeroing first gives the padding bytes a fixed value in the saved record.
    MeshHeader header = {};
    header.m_version = kVersion;
    header.m_numBoneReferences = int32_t(m_boneReferences.size());
    // The material is stored as its position in the object's list, because a pointer means nothing
    // after loading. A mesh without a layer or object stores 0.
    header.m_materialIndex = m_layer && m_layer->m_object ? m_layer->m_object->FindMaterialIndex(m_material) : 0;
    header.m_numLevels = int32_t(m_levels.size());
    for (int k = 0; k < 3; ++k) {
        header.m_boundsMin[k] = m_boundsMin[k];
        header.m_boundsMax[k] = m_boundsMax[k];
    }
    for (int k = 0; k < 2; ++k) {
        header.m_growTimeRange[k] = m_growTimeRange[k];
        header.m_secondRange[k] = m_secondRange[k];
    }
    header.m_boneInfluences = m_boneInfluences;
    header.m_key = m_key;
    RecordWriter out(stream);
    out.Write(&header, sizeof(header));
    for (const MeshBoneReference& bone : m_boneReferences) {
        // Each bone takes 256 + 260 = 516 bytes. Only the two names are stored, not the bind
        // matrix or the words.
        char entry[kBoneNameSize + kWeightMapNameSize];
        CopyTextField(entry, kBoneNameSize, bone.m_name);
        CopyTextField(entry + kBoneNameSize, kWeightMapNameSize, bone.m_weightMapName);
        out.Write(entry, sizeof(entry));
    }
    bool good = true;
    for (const auto& level : m_levels) {
        out.WriteInt(int32_t(level->m_geometries.size()));
        // Write stands before && so that later geometries are still written after one has failed.
        for (const auto& geometry : level->m_geometries) good = geometry->Write(stream) && good;
    }
    return good && out.IsGood();
}

// Bones and levels are appended to those already present, and a failure part way keeps what was
// read up to then.
bool Mesh::Read(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    MeshHeader header;
    if (!in.Read(&header, sizeof(header)) || header.m_version != kVersion) {
        TESS_LOG(1, kMeshSource, "") << "Bad version for saved mesh";
        return false;
    }
    m_material = nullptr;
    if (m_layer && m_layer->m_object) {
        const auto& materials = m_layer->m_object->m_materials;
        // The cast turns other negative indices into huge values, so the size test rejects them
        // too and the material stays null.
        if (header.m_materialIndex != -1 && uint32_t(header.m_materialIndex) < materials.size())
            m_material = materials[uint32_t(header.m_materialIndex)];
    }
    for (int k = 0; k < 3; ++k) {
        m_boundsMin[k] = header.m_boundsMin[k];
        m_boundsMax[k] = header.m_boundsMax[k];
    }
    for (int k = 0; k < 2; ++k) {
        m_growTimeRange[k] = header.m_growTimeRange[k];
        m_secondRange[k] = header.m_secondRange[k];
    }
    m_boneInfluences = header.m_boneInfluences;
    m_key = header.m_key;

    if (header.m_numBoneReferences < 0 || !in.CanHold(uint32_t(header.m_numBoneReferences), kBoneNameSize + kWeightMapNameSize)) {
        TESS_LOG(1, kMeshSource, "") << "Bad version for saved mesh";
        return false;
    }
    for (int32_t i = 0; i < header.m_numBoneReferences; ++i) {
        char entry[kBoneNameSize + kWeightMapNameSize];
        if (!in.Read(entry, sizeof(entry))) return false;
        MeshBoneReference bone;
        bone.m_name = ReadTextField(entry, kBoneNameSize);
        bone.m_weightMapName = ReadTextField(entry + kBoneNameSize, kWeightMapNameSize);
        m_boneReferences.push_back(std::move(bone));
    }
    for (int32_t l = 0; l < header.m_numLevels; ++l) {
        int32_t numGeometries = 0;
        // 48 is the size of a geometry header, the least each geometry record can take.
        if (!in.ReadInt(numGeometries) || numGeometries < 0 || !in.CanHold(uint32_t(numGeometries), 48)) {
            TESS_LOG(1, kMeshSource, "") << "Failed to load mesh geometry";
            return false;
        }
        SubdivisionLevel* level = handler ? handler->CreateSubdivisionLevel() : nullptr;
        if (!level) return false;
        // Added before its geometries are read, so the mesh owns the level if one of them fails.
        AddLevel(level);
        for (int32_t g = 0; g < numGeometries; ++g) {
            MeshGeometry* geometry = handler->CreateMeshGeometry(this, level);
            if (!geometry) return false;
            // A geometry that fails has not been added to the level yet, so it is deleted here.
            if (!geometry->Read(stream, handler)) {
                delete geometry;
                TESS_LOG(1, kMeshSource, "") << "Failed to load mesh geometry";
                return false;
            }
            level->AddGeometry(geometry);
        }
    }
    return true;
}

} // namespace Tessarine::TessarineResource
