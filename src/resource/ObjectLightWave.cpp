// LightWave objects: the file-access functions of the reader, and the build
// of sub-materials, materials and layers from a read object.

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "resource/BaseMorph.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LayerCurves.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderFertilizer.h"
#include "resource/PolygonTriangulation.h"
#include "resource/SubMaterial.h"
#include "resource/lightwave/LwoObject.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {
// Turns a LightWave object, read from a file or from the caller's memory, into sub-materials,
// materials and layers. Both load entries install a callback through which the reader fetches its
// bytes, parse into a temporary LwoObject and lend it to the build through m_lwoObject. The build
// wraps the surfaces in materials first, then takes each source layer's polygon chunks one by one
// through the load helpers, which share one set of scratch buffers. The callbacks keep their
// buffers in statics without a lock, so two loads must not overlap.
const char* const kObjectLightWaveSource = "Object";

// The bytes last handed to the reader, owned here until it releases them or the next load replaces
// them.
uint8_t* g_fileBuffer = nullptr;
uint8_t* g_memoryBuffer = nullptr;
// Borrowed from the caller of LoadLightWaveFromMemory, and set only while LoadLwo2 runs.
const uint8_t* g_memoryData = nullptr;
uint64_t g_memoryLength = 0;

// Reads the named file whole through the engine's file system; a file that
// cannot be read whole fails.
bool LightWaveFileCallback(const char* name, int32_t request, uint8_t** data, uint64_t* length)
{
    if (request == kLwoLoadFile) {
        Core::FileStream file;
        if (!file.Open(name, true, false)) return false;
        const uint64_t size = file.GetSize();
        // An empty file still gets one byte, so its data pointer is not null; a failed allocation
        // is reported like a failed read.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size ? size : 1]);
        if (!buffer || file.Read(buffer.get(), size) != size) {
            TESS_LOG(2, kObjectLightWaveSource, "") << "Error: unable to read " << name;
            return false;
        }
        file.Close();
        // The buffer before goes only once the new one is read whole: a failed load leaves it as
        // it was.
        delete[] g_fileBuffer;
        g_fileBuffer = buffer.release();
        *data = g_fileBuffer;
        *length = size;
    } else if (request == kLwoReleaseFile && *data == g_fileBuffer) {
        // Reached only for the current buffer; a release of some other pointer is ignored and
        // still succeeds.
        delete[] g_fileBuffer;
        g_fileBuffer = nullptr;
    }
    return true;
}

// Answers a load request with a copy of the caller's bytes, whatever the name, since the reader
// takes a writable buffer that it later releases.
bool LightWaveMemoryCallback(const char*, int32_t request, uint8_t** data, uint64_t* length)
{
    if (request == kLwoLoadFile) {
        delete[] g_memoryBuffer;
        g_memoryBuffer = new uint8_t[g_memoryLength ? g_memoryLength : 1];
        if (g_memoryLength) std::memcpy(g_memoryBuffer, g_memoryData, g_memoryLength);
        *data = g_memoryBuffer;
        *length = g_memoryLength;
    } else if (request == kLwoReleaseFile && *data == g_memoryBuffer) {
        delete[] g_memoryBuffer;
        g_memoryBuffer = nullptr;
    }
    return true;
}

bool SameNoCase(const std::string& a, const char* b) { return Core::CompareNoCase(a, b) == 0; }

// Weight maps whose names, in any case, mark a value per point and not a bone: the layer build
// keeps them out of the points' weight lists.
bool IsPerPointSpecial(const std::string& name)
{
    return SameNoCase(name, "grow") || SameNoCase(name, "backs") || SameNoCase(name, "rgow")
           || SameNoCase(name, "grow1") || SameNoCase(name, "hairspawn") || SameNoCase(name, "X");
}

// Packs alpha, red, green and blue from the top byte down, cut to 0..1 and truncated, not rounded:
// (1, 0.5, 0) with alpha 1 gives 0xFFFF7F00, as 0.5 * 255 = 127.5 becomes 127.
uint32_t PackClamped(const float* rgb, float alpha)
{
    auto byte = [](float v) { return v >= 0.0f ? uint32_t(std::min(v, 1.0f) * 255.0f) : 0u; }; // NaN as 0
    return byte(alpha) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
}

// A morph map with three offsets a point, collected while the points are walked and moved into a
// BaseMorph at the end.
struct MorphRecord {
    const LwoVertexMap* m_map;
    std::vector<float> m_offsets;
};
} // namespace

bool Object::LoadLightWave(const std::string& path, BaseObjectLoaderHandler* handler)
{
    // Checked before anything is read: the layer build uses the import properties without testing
    // them again.
    if (!handler || !handler->GetImportProperties()) {
        TESS_LOG(2, kObjectLightWaveSource, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    m_name = path;
    // Set on each load, because a load from memory leaves its own callback installed.
    SetLwoFileAccess(LightWaveFileCallback);
    std::unique_ptr<LwoObject> object;
    if (!LoadLwo2(path, object)) return false;
    m_lwoObject = object.get();
    const bool built = BuildFromLightWave(handler);
    // The read object dies with this call, so the member must not keep pointing at it, whether the
    // build succeeded or not.
    m_lwoObject = nullptr;
    return built;
}

bool Object::LoadLightWaveFromMemory(const uint8_t* data, uint64_t length, BaseObjectLoaderHandler* handler)
{
    if (!handler || !handler->GetImportProperties()) {
        TESS_LOG(2, kObjectLightWaveSource, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    m_name = "LoadedFromMemory";
    g_memoryData = data;
    // Null data counts as length zero, which also keeps the callback from copying from it.
    g_memoryLength = data ? length : 0;
    SetLwoFileAccess(LightWaveMemoryCallback);
    std::unique_ptr<LwoObject> object;
    const bool loaded = LoadLwo2("LoadedFromMemory", object);
    // Forgotten before the result is looked at, so a failed parse drops the caller's pointer too.
    g_memoryData = nullptr;
    g_memoryLength = 0;
    if (!loaded) return false;
    m_lwoObject = object.get();
    const bool built = BuildFromLightWave(handler);
    m_lwoObject = nullptr;
    return built;
}

bool Object::BuildFromLightWave(BaseObjectLoaderHandler* handler)
{
    if (!m_lwoObject || !handler) return false;
    const LwoObject& object = *m_lwoObject;
    // Sub-materials the object already held keep their materials; only those added below get a new
    // one.
    const size_t firstNew = m_subMaterials.size();
    for (const auto& surface : object.m_surfaces) {
        SubMaterial* subMaterial = handler->CreateSubMaterial();
        if (!subMaterial) continue;
        subMaterial->m_sourceSurface = surface.get();
        subMaterial->m_name = surface->m_name;
        subMaterial->m_currentState.FromLightWaveSurface(*surface, object, handler);
        subMaterial->m_smoothingAngle = surface->m_smoothingAngle;
        // Taken after the surface has filled the current state, so that both start out equal.
        subMaterial->m_loadedState.Copy(subMaterial->m_currentState);
        AddSubMaterial(subMaterial);
    }
    for (size_t i = firstNew; i < m_subMaterials.size(); ++i) {
        Material* material = handler->CreateMaterial();
        if (!material) continue;
        material->AddSubMaterial(m_subMaterials[i]);
        m_materials.push_back(material);
    }
    // Layers come after the materials, since their polygons are sorted and split into meshes by
    // Material pointer. A layer the handler does not make is passed over, and the load still
    // succeeds.
    for (const auto& lwLayer : object.m_layers)
        if (ObjectLayer* layer = BuildLayerFromLightWave(*lwLayer, handler)) AddLayer(layer);
    return true;
}

// Needs m_lwoObject set and a handler with import properties. Returns null only when the handler
// makes no layer.
ObjectLayer* Object::BuildLayerFromLightWave(const LwoLayer& lwLayer, BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler->GetImportProperties();
    const LwoObject& object = *m_lwoObject;
    const LwoPolygonList& polygons = lwLayer.m_polygons;
    constexpr uint32_t kPTCH = MakeLwoId('P', 'T', 'C', 'H'), kSUBD = MakeLwoId('S', 'U', 'B', 'D');
    constexpr uint32_t kCURV = MakeLwoId('C', 'U', 'R', 'V'), kBONE = MakeLwoId('B', 'O', 'N', 'E');
    bool subdivided = false;
    for (const LwoPolygonChunk& chunk : polygons.m_chunks)
        subdivided = subdivided || chunk.m_type == kPTCH || chunk.m_type == kSUBD;

    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer) return nullptr;
    layer->m_layerId = lwLayer.m_number;
    layer->m_name = lwLayer.m_name;
    // A layer beyond what the object layer may hold is refused from the
    // file's counts, before its points and polygons are made.
    uint64_t triangleCorners = 0;
    for (const LwoPolygonChunk& chunk : polygons.m_chunks) {
        if (chunk.m_type == kCURV || chunk.m_type == kBONE) continue;
        // Added in 64 bits and cut to the polygons present, so a chunk's range can neither wrap
        // nor run past the list.
        const uint64_t end = std::min<uint64_t>(uint64_t(chunk.m_firstPolygon) + chunk.m_polygonCount,
                                                polygons.m_polygons.size());
        for (uint64_t p = chunk.m_firstPolygon; p < end; ++p) {
            const uint32_t n = polygons.m_polygons[size_t(p)].m_vertexCount;
            triangleCorners += TriangleCornersOf(n);
        }
    }
    uint32_t uvSets = 0;
    for (const auto& map : lwLayer.m_vertexMaps) uvSets += map->m_type == MakeLwoId('T', 'X', 'U', 'V') ? 1 : 0;
    // A refused layer is still returned, with its id and name but no points, meshes or Finish().
    // It leaves before the scratch buffers are acquired, so there is nothing to release. The count
    // passed is at least one UV set and at most the four a layer holds.
    if (!layer->AcceptsMesh(lwLayer.m_points.size(), triangleCorners, std::clamp(uvSets, 1u, 4u))) return layer;
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    scratch->Reset();

    const uint32_t numPoints = uint32_t(lwLayer.m_points.size());
    std::vector<LoadPoint> points(numPoints);
    std::vector<LightWavePoint> maps;
    layer->m_numPoints = int32_t(numPoints);

    std::vector<MorphRecord> morphs;
    // One record a vertex map, of whatever type, sized once: the points' weight lists hold
    // pointers into this vector, so it must not grow and must outlive the chunk loop.
    std::vector<BoneRecord> bones(lwLayer.m_vertexMaps.size());
    for (size_t i = 0; i < lwLayer.m_vertexMaps.size(); ++i) {
        const LwoVertexMap& map = *lwLayer.m_vertexMaps[i];
        if (map.m_type == MakeLwoId('M', 'O', 'R', 'F'))
            morphs.push_back({&map, std::vector<float>(size_t(numPoints) * 3, 0.0f)});
        bones[i].m_name = map.m_name;
        bones[i].m_sourceMap = &map;
    }
    auto boneOf = [&](const LwoVertexMap* map) -> const BoneRecord* {
        for (const BoneRecord& bone : bones)
            if (bone.m_sourceMap == map) return &bone;
        return nullptr;
    };

    const bool retain = properties->m_retainVertexData != 0;
    ObjectLoadHelpers::BoneNameTable boneNames;
    int32_t maxWeights = 0;
    // Runs on across the chunks: when the first makes 10 triangles, the next geometry's
    // m_firstTriangle is 10.
    uint32_t triangleCounter = 0;
    // Without polygon chunks the loop below never runs, so a layer of bare points gets its skin
    // records here.
    if (polygons.m_chunks.empty()) {
        scratch->Reset();
        if (retain && layer->m_pointSkin.empty()) {
            layer->m_pointSkin.resize(numPoints);
            for (uint32_t p = 0; p < numPoints; ++p) {
                PointSkinRecord& record = layer->m_pointSkin[p];
                record.SetDefaults();
                std::memcpy(record.m_position, lwLayer.m_points[p].m_position, 12);
                record.m_normal[0] = record.m_normal[1] = 0.0f;
                // No polygon gives these points a normal, so they all take +Z in place of the
                // default zero.
                record.m_normal[2] = 1.0f;
                for (const LwoVertexMapRef& ref : lwLayer.m_points[p].m_maps)
                    if (GetVertexMapKind(*ref.m_map) == 1 && ref.m_map->m_dimension >= 3) {
                        const float* value = ref.m_map->GetValue(ref.m_index);
                        // Alpha is 1 for a map of three values; with several colour maps on a
                        // point the last one wins.
                        record.m_colour = PackClamped(value, ref.m_map->m_dimension >= 4 ? value[3] : 1.0f);
                    }
            }
        }
    }
    for (size_t c = 0; c < polygons.m_chunks.size(); ++c) {
        const LwoPolygonChunk& chunk = polygons.m_chunks[c];
        if (chunk.m_polygonCount == 0 || chunk.m_type == kBONE) continue;
        // Weight lists, map nodes and vertex instances belong to one chunk; instance ids start
        // again with the next.
        scratch->Reset();
        if (chunk.m_type == kCURV) {
            auto curves = std::make_unique<CurveList>();
            if (ObjectLoadHelpers::BuildCurves(*curves, lwLayer, chunk)) layer->m_curves.push_back(std::move(curves));
            continue;
        }
        maps.assign(numPoints, LightWavePoint{});
        for (uint32_t p = 0; p < numPoints; ++p) {
            const LwoPoint& source = lwLayer.m_points[p];
            LoadPoint& point = points[p];
            // Clears what the chunk before left, whose pointers lead into scratch memory that has
            // just been reset.
            std::memset(static_cast<void*>(&point), 0, sizeof(point));
            point.Reset(source.m_position[0], source.m_position[1], source.m_position[2]);
            maps[p].m_source = &source;
            for (const LwoVertexMapRef& ref : source.m_maps) {
                const LwoVertexMap& map = *ref.m_map;
                const int32_t kind = GetVertexMapKind(map);
                // A map without values has nothing to read, so this comes before value[0] is
                // looked at.
                if (map.m_dimension == 0) continue;
                const float* value = map.GetValue(ref.m_index);
                if (kind == 0) {
                    if (IsPerPointSpecial(map.m_name) || value[0] <= 0.0f) continue;
                    const BoneRecord* bone = boneOf(&map);
                    // Made only for a point with a positive bone weight: while no list is handed
                    // out, AnyPointWeights answers false and BuildMeshes skips its bone work.
                    if (!point.m_weights) point.m_weights = scratch->AllocateWeightList();
                    WeightList& list = *point.m_weights;
                    bool listed = false;
                    // A map named twice on a point keeps its first weight, and weights beyond
                    // kMaxEntries are dropped.
                    for (int32_t i = 0; i < list.m_count; ++i) listed = listed || list.m_entries[i].m_map == bone;
                    if (!listed && list.m_count < WeightList::kMaxEntries)
                        list.m_entries[list.m_count++] = {bone, value[0], 0};
                } else if (kind == 3) {
                    // Point p fills floats 3p to 3p + 2, so point 5 fills 15 to 17; points the map
                    // does not name keep a zero offset.
                    for (MorphRecord& morph : morphs)
                        if (morph.m_map == &map && map.m_dimension >= 3)
                            std::memcpy(&morph.m_offsets[size_t(p) * 3], value, 12);
                } else {
                    // Pushed at the head of the point's list for this kind, so the map named last
                    // is met first.
                    VertexMapNode* node = scratch->AllocateNode();
                    *node = VertexMapNode{&map, ref.m_index, maps[p].m_maps[kind]};
                    maps[p].m_maps[kind] = node;
                }
            }
        }

        PolygonList list(chunk.m_polygonCount, chunk.m_vertexCount);
        ObjectLoadHelpers::ConvertLightWavePolygons(layer, list, object, lwLayer, chunk, points.data(), maps.data(),
                                                    int32_t(c), properties->m_unweldVertices != 0);
        // BuildMeshes starts a new run wherever the material changes, so equal materials must lie
        // side by side.
        ObjectLoadHelpers::SortPolygonsByMaterial(list);
        // Fills the instances' tangents and handedness and leaves their normals alone.
        ObjectLoadHelpers::BuildTangentFramesByGroup(points.data(), numPoints);
        // Must come before BuildMeshes, which folds the grow times into each mesh's range.
        ObjectLoaderFertilizer().ComputeGrowTimes(points.data(), maps.data(), numPoints);
        // BuildMeshes stores the key in the meshes it makes and reuses a mesh only when its key
        // matches.
        const uint8_t key = subdivided && (chunk.m_type == kPTCH || chunk.m_type == kSUBD) ? 1 : 0;
        ObjectLoadHelpers::BuildMeshes(points.data(), numPoints, list, uint32_t(object.m_surfaces.size()), layer,
                                       handler, 0, key, properties->m_convertEdgesToQuads != 0, triangleCounter);
        ObjectLoadHelpers::ResolveBoneNames(numPoints, points.data(), boneNames);
        // Walks the list's polygon records, so they must still be there after BuildMeshes.
        ObjectLoadHelpers::ComputePointNormals(numPoints, points.data(), list);
        ObjectLoadHelpers::BuildVertexStreams(numPoints, layer, points.data(), handler, maxWeights);
        if (retain) ObjectLoadHelpers::BuildPointSkinData(layer, numPoints, points.data(), handler);
    }
    // Waits for the last chunk, since the largest weight count goes to all of the layer's meshes:
    // 6 becomes 4, the number of weights a skin record holds.
    if (boneNames.m_names.size() > 1)
        for (const auto& mesh : layer->m_meshes) mesh->m_boneInfluences = std::min(maxWeights, 4);

    for (MorphRecord& record : morphs) {
        BaseMorph* morph = handler->CreateMorph();
        if (!morph) continue;
        morph->m_name = record.m_map->m_name;
        morph->m_numPoints = int32_t(numPoints);
        // Moved, not copied: the record's offsets are spent after this, and Upload() needs them in
        // the morph.
        morph->m_offsets = std::move(record.m_offsets);
        morph->Upload();
        layer->m_morphs.emplace_back(morph);
    }
    std::copy(lwLayer.m_pivot, lwLayer.m_pivot + 3, layer->m_pivot);
    // Comes once meshes, streams and morphs are in place, as it works out bounds and materials
    // from them.
    layer->Finish();
    scratch->Release();
    return layer;
}

} // namespace Tessarine::TessarineResource
