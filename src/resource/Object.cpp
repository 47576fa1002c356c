/*
 * Fills an Object from OBJ, SVG, Cinema 4D or FBX files, and writes and reads its own binary DOB
 * form. OBJ and SVG are turned here into points and a polygon list, which are sorted by material,
 * smoothed, made into meshes and summed into point normals; the two scene formats pass their
 * opened file to their own reader class, which builds into this object. FinishLayer makes the
 * vertex streams from the points, gives their memory back and hands the layer to m_layers. Layers
 * are owned outright, while materials and sub-materials are held by one reference per list entry.
 * Loads share one set of scratch buffers, which must be reset before the points are made and
 * released after the layer is finished.
 */
#include "resource/Object.h"

#include "core/renderer/BaseTexture.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/ZipUtils.h"
#include "platform/os/QuitRequest.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/Material.h"
#include "resource/ObjFile.h"
#include "resource/ObjectImportProperties.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/PolygonTriangulation.h"
#include "resource/RecordIo.h"
#include "resource/SVGLoader.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <chrono>

namespace Tessarine::TessarineResource {

namespace {
const char* const kObjectSource = "Object";
// ReadDOB accepts exactly this number, so a change to the layout of the records needs a new one,
// and files with the old number are then refused.
constexpr int32_t kObjectVersion = 1000;
constexpr uint32_t kNameSize = 256;

#pragma pack(push, 1)
// Written and read as raw bytes, hence the packing. The records that follow do not come in the
// order of the counts: sub-materials are first, then materials, then layers.
struct FileHeader {
    int32_t m_version;
    char m_name[kNameSize];
    int32_t m_numMaterials;
    int32_t m_numSubMaterials;
    int32_t m_numLayers;
};
#pragma pack(pop)
// 4 bytes of version, 256 of name and three counts of 4 make 272. Another size would shift every
// record after the header in files already saved.
static_assert(sizeof(FileHeader) == 272);

// GetTextureFiles leaves these two names out of its list; the match is exact, case included.
bool IsGeneratedTextureName(const std::string& name)
{
    return name == "_generated_default_texture_" || name == "_generated_default_normalmap_";
}
} // namespace

Object::Object()
{
    // The buffers may not exist, in which case the object holds no reference and the destructor
    // has none to give back.
    m_scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (m_scratch) m_scratch->AddRef();
}

Object::~Object()
{
    // The layers are destroyed while this object still holds its references to the materials and
    // sub-materials, so a layer's destructor does not run after they have been given up.
    m_layers.clear();
    // Both lists hold plain pointers with one reference for each entry, so an entry added without
    // a reference of its own would be released once too often here.
    for (Material* material : m_materials) material->Release();
    for (SubMaterial* subMaterial : m_subMaterials) subMaterial->Release();
    if (m_scratch) m_scratch->Release();
}

// True means that a layer was added, even one refused for its size. A file with positions but no
// faces also loads, as a layer with points and no meshes.
bool Object::LoadOBJ(const std::string& path, BaseObjectLoaderHandler* handler)
{
    // A null handler and a handler without properties end the same way, so the code below uses the
    // handler without testing it again.
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) {
        TESS_LOG(2, kObjectSource, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    m_name = path;
    // The load's parts are logged with their times (reading the file,
    // making the meshes, finishing the layer with its GPU resources).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ObjFile file;
    m_loadFailure.clear();
    if (!file.Load(path)) {
        m_loadFailure = file.GetFailure();
        return false;
    }
    if (file.GetNumPositions() == 0) {
        m_loadFailure = "no vertex position (\"v\" line) in its " + std::to_string(file.GetNumLines()) + " lines";
        return false;
    }
    const Clock::time_point read = Clock::now();

    // Every return from here on must give this reference back.
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    scratch->Reset();
    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer) {
        scratch->Release();
        return false;
    }
    layer->m_layerId = 0;
    layer->m_name = "Layer1";
    // A mesh beyond what the layer may hold is refused from the file's
    // counts, before its points and polygons are made.
    uint64_t triangleCorners = 0;
    for (const ObjGroup& group : file.m_groups)
        for (const ObjFace& face : group.m_faces)
            triangleCorners += TriangleCornersOf(face.m_numCorners);
    // A refused mesh still gives the object its layer, with an id and a name but no points, and no
    // material is made. The load reports success.
    if (!layer->AcceptsMesh(file.GetNumPositions(), triangleCorners, 1)) {
        AddLayer(layer);
        scratch->Release();
        return true;
    }

    // The names are already distinct, in the order the groups first use them, and include
    // "DefaultMaterial" when a group has no "usemtl" line.
    for (const std::string& name : file.m_materialNames) {
        SubMaterial* subMaterial = handler->CreateSubMaterial();
        if (!subMaterial) continue;
        subMaterial->SetDefault(handler);
        subMaterial->m_name = name;
        AddSubMaterial(subMaterial);
    }
    // The first sub-material of this load: with 2 held before and 3 names in the file the size is
    // 5, so the loop below runs from 2 to 4. The minimum keeps the unsigned subtraction from
    // wrapping when fewer sub-materials exist than names.
    const size_t firstNew = m_subMaterials.size() - std::min(m_subMaterials.size(), file.m_materialNames.size());
    for (size_t i = firstNew; i < m_subMaterials.size(); ++i) {
        Material* material = handler->CreateMaterial();
        if (!material) continue;
        material->AddSubMaterial(m_subMaterials[i]);
        m_materials.push_back(material);
    }

    const uint32_t numPoints = file.GetNumPositions();
    LoadPoints points;
    Platform::Os::ResizeFresh(points, numPoints);
    const float scale = properties->m_sceneScale;
    for (uint32_t p = 0; p < numPoints; ++p) {
        const float* v = &file.m_positions[size_t(p) * 3];
        // The scale applies to all three axes. With a scale of 0.01 a z of 250 becomes 2.5, or
        // -2.5 when flipped. Mirroring one axis turns the winding of the faces over, so
        // ConvertOBJGroup is told of the flip too.
        points[p].Reset(v[0] * scale, v[1] * scale, properties->m_flipZAxis ? -(v[2] * scale) : v[2] * scale);
    }
    layer->m_numPoints = int32_t(numPoints);

    const bool unweld = properties->m_unweldVertices != 0;
    const bool edgeQuads = properties->m_convertEdgesToQuads != 0;
    // Declared outside the group loop, so that the meshes of later groups go on from the same
    // counter instead of starting again at 0.
    uint32_t triangleCounter = 0;
    // Point normals gather the polygons of every group, and each group
    // smooths only the points it uses: a file of many groups costs no more
    // than one of a single group.
    std::vector<uint32_t> stamps(numPoints, ~0u);
    // The points of the current group, each once. stamps holds the last group that used a point,
    // ~0u before any: when group 2 uses point 7 at three corners, the first pushes 7 and stamps it
    // 2, and the other two find the stamp. Nothing has to be cleared between groups, since the
    // group number changes.
    std::vector<int32_t> touched;
    for (uint32_t g = 0; g < file.m_groups.size(); ++g) {
        const ObjGroup& group = file.m_groups[g];
        // A skipped group keeps its number. The vertex keys of the file were made with group index
        // + 1, so groups must not be renumbered here.
        if (group.m_faces.empty()) continue;
        // Corners of the polygons as the file has them, not of their triangles: a quad counts 4.
        // The list gets its room from this sum.
        uint64_t corners = 0;
        for (const ObjFace& face : group.m_faces) corners += uint32_t(face.m_numCorners);
        PolygonList list(uint32_t(group.m_faces.size()), uint32_t(corners));
        ObjectLoadHelpers::ConvertOBJGroup(layer, list, file, g, points.data(), numPoints, unweld,
                                           properties->m_flipUVs != 0, properties->m_flipZAxis != 0);
        ObjectLoadHelpers::SortPolygonsByMaterial(list);
        touched.clear();
        for (uint32_t p = 0; p < list.m_numPolygons; ++p)
            for (uint32_t c = 0; c < list.m_polygons[p].m_numVertices; ++c) {
                const int32_t point = list.m_polygons[p].m_pointIndices[c];
                if (stamps[size_t(point)] != g) touched.push_back(point);
                stamps[size_t(point)] = g;
            }
        // Only the touched points are passed, and this must come before BuildMeshes, which works
        // from the smoothed instances.
        ObjectLoadHelpers::SmoothVertexInstances(points.data(), touched);
        ObjectLoadHelpers::BuildMeshes(points.data(), numPoints, list, uint32_t(m_subMaterials.size()), layer, handler,
                                       0, 0, edgeQuads, triangleCounter);
        // Adds this group's polygons to the points while its list still exists, as the list ends
        // with this pass of the loop. The streams are made in FinishLayer after the last group, so
        // a point shared by several groups has its whole sum by then.
        ObjectLoadHelpers::AddPolygonNormals(numPoints, points.data(), list);
    }
    const Clock::time_point meshes = Clock::now();
    // The points are empty after this call. Its result is not needed: the layer belongs to the
    // object whether or not a quit request cut the work short.
    FinishLayer(layer, points, handler, *properties);
    scratch->Release();
    auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    TESS_LOG(0, kObjectSource, "") << "OBJ " << path << ": read " << seconds(start, read) << " s, meshes "
                             << seconds(read, meshes) << " s, layer and GPU resources "
                             << seconds(meshes, Clock::now()) << " s.";
    return true;
}

// The frame shared by the scene formats: open reads from the stream, and build runs after the
// stream is closed and only when open succeeded. Whatever build needs must therefore have been
// taken out of the stream by open.
bool Object::LoadSceneFile(const std::string& path, BaseObjectLoaderHandler* handler,
                           const std::function<bool(Core::Stream&, const ObjectImportProperties&)>& open,
                           const std::function<bool()>& build, bool filling)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) {
        TESS_LOG(2, kObjectSource, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    m_name = path;
    m_loadFailure.clear();
    Core::FileStream stream;
    stream.AcceptFilling(filling);
    // Counted before the open, so that a rise afterwards shows that the archive reader has already
    // reported this entry. m_loadFailure then stays empty and the failure is not told twice.
    const uint64_t unreadEntries = Core::ZipUtils::GetUnreadEntryCount();
    if (!stream.Open(path, true, false)) {
        // A project entry that cannot be read is said, with its reason, by
        // the archive reader.
        if (Core::ZipUtils::GetUnreadEntryCount() == unreadEntries) m_loadFailure = "the file cannot be opened";
        return false;
    }
    // Kept rather than acted on at once, because a failed fill takes precedence over the reader's
    // own verdict.
    const bool opened = open(stream, *properties);
    // An entry whose read failed under its reader: said as a failed open
    // is, whatever the reader made of the bytes it had.
    if (filling && Core::ZipUtils::SayFailedFill(stream)) {
        // Drops any reason that open may have set, since it was drawn from incomplete bytes.
        m_loadFailure.clear();
        return false;
    }
    stream.Close();
    return opened && build();
}

bool Object::LoadCinema4D(const std::string& path, BaseObjectLoaderHandler* handler)
{
    // Lives outside both callbacks, which hold it by reference: the first fills it and the second
    // builds from it.
    C4DFile file;
    return LoadSceneFile(
        path, handler,
        [&](Core::Stream& stream, const ObjectImportProperties&) {
            if (!file.Open(path, stream)) {
                m_loadFailure = file.GetRefusal();
                return false;
            }
            // A readable file without polygon objects counts as a failed load with its own reason,
            // and nothing is built.
            if (file.GetNumPolygonObjects() == 0) m_loadFailure = "the file holds no mesh";
            return file.GetNumPolygonObjects() > 0;
        },
        [&] { return BuildFromCinema4D(file, handler); });
}

// The fill callback gets each sub-material after its defaults are set, so it needs to write only
// what the source file states.
void Object::AddSceneMaterials(int32_t count, BaseObjectLoaderHandler* handler,
                               const std::function<void(int32_t, SubMaterial&)>& fill)
{
    auto newSubMaterial = [&]() -> SubMaterial* {
        SubMaterial* subMaterial = handler->CreateSubMaterial();
        if (subMaterial) subMaterial->SetDefault(handler); // "DefaultMaterial", smoothing 90
        return subMaterial;
    };
    for (int32_t m = 0; m < count; ++m) {
        SubMaterial* subMaterial = newSubMaterial();
        if (!subMaterial) continue;
        fill(m, *subMaterial);
        // Taken after fill, so that the loaded state holds the file's values; copied earlier it
        // would record the plain defaults.
        subMaterial->m_loadedState.Copy(subMaterial->m_currentState);
        AddSubMaterial(subMaterial);
    }
    // A file without materials still gets one default sub-material, and through the loop below a
    // material around it.
    if (count == 0)
        if (SubMaterial* subMaterial = newSubMaterial()) AddSubMaterial(subMaterial);
    // Goes over every sub-material the object holds, not just those added above, so it expects an
    // object that had none before; earlier ones would be wrapped a second time.
    for (SubMaterial* subMaterial : m_subMaterials) {
        Material* material = handler->CreateMaterial();
        if (!material) continue;
        material->AddSubMaterial(subMaterial);
        m_materials.push_back(material);
    }
}

// Unlike the OBJ path, this takes the whole scene as one list and sums the point normals before
// making the meshes. A quit request ends it early without meshes, and the caller is not told.
void Object::BuildSceneMeshes(LoadPoints& points, PolygonList& list, ObjectLayer* layer,
                              BaseObjectLoaderHandler* handler, const ObjectImportProperties& properties)
{
    const uint32_t numPoints = uint32_t(points.size());
    ObjectLoadHelpers::SortPolygonsByMaterial(list);
    // Smoothing is the corners' last reader: their records (three a
    // triangle) go before the meshes and the layer's polygon data are made
    // (a walk that smoothed its instances itself dropped them already).
    if (!list.m_instancesSmoothed) {
        ObjectLoadHelpers::SmoothVertexInstances(points.data(), numPoints);
        if (ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance())
            scratch->ReleaseCorners(points.data(), numPoints);
    }
    // The point normals read the positions and the polygons' corners, and
    // the meshes neither reads nor writes them: summed first, the list's
    // polygon records have no reader left once the meshes are made, and go
    // before the layer's per-corner polygon data is made.
    if (Platform::IsQuitRequested()) return;
    // The same walk folds the corners' extent, the bounds of a mesh of
    // the whole list.
    ObjectLoadHelpers::CornerBounds bounds = ObjectLoadHelpers::CornerBounds::MeshStart();
    ObjectLoadHelpers::AddPolygonNormals(numPoints, points.data(), list, &bounds);
    if (Platform::IsQuitRequested()) return;
    uint32_t triangleCounter = 0;
    // The list's polygon records are gone after this call and its per-corner arrays are still to
    // be made, so the same list must go to FinishLayer, which completes them from the remaining
    // pools.
    ObjectLoadHelpers::BuildMeshes(points.data(), numPoints, list, 1, layer, handler, 0, 0,
                                   properties.m_convertEdgesToQuads != 0, triangleCounter,
                                   ObjectLoadHelpers::ListRecords::DroppedCornerArraysLater, &bounds);
}

bool Object::BuildFromCinema4D(C4DFile& file, BaseObjectLoaderHandler* handler)
{
    return file.BuildObject(*this, handler);
}

bool Object::LoadFBX(const std::string& path, BaseObjectLoaderHandler* handler)
{
    FBXFile file;
    return LoadSceneFile(
        path, handler,
        [&](Core::Stream& stream, const ObjectImportProperties& properties) {
            // Triangulation is settled while the file is read, not when the object is built, which
            // is why the callback receives the properties.
            if (!file.Open(path, stream, properties.m_triangulate != 0)) {
                m_loadFailure = file.GetRefusal();
                return false;
            }
            if (file.GetNumMeshes() == 0) m_loadFailure = "the file holds no mesh";
            return file.GetNumMeshes() > 0;
        },
        [&] { return BuildFromFBX(file, handler); }, true);
}

bool Object::BuildFromFBX(FBXFile& file, BaseObjectLoaderHandler* handler)
{
    return file.BuildObject(*this, handler);
}

bool Object::LoadSVG(const std::string& path, BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    if (!properties) {
        TESS_LOG(2, kObjectSource, "importProperties") << "Error: import properties must be supplied.";
        return false;
    }
    m_name = path;
    SVGLoader loader;
    // A drawing without vertices fails here, which also keeps the vertex count used as a divisor
    // below above zero.
    if (!loader.Load(path) || loader.m_vertices.GetCount() == 0) return false;

    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    scratch->Reset();
    ObjectLayer* layer = handler->CreateObjectLayer(this);
    if (!layer) {
        scratch->Release();
        return false;
    }
    layer->m_layerId = 0;
    layer->m_name = "Layer1";

    // One sub-material in one material serves the whole drawing. If either cannot be created, the
    // load goes on without it.
    if (SubMaterial* subMaterial = handler->CreateSubMaterial()) {
        subMaterial->SetDefault(handler);
        subMaterial->m_name = "Default";
        AddSubMaterial(subMaterial);
        if (Material* material = handler->CreateMaterial()) {
            material->AddSubMaterial(subMaterial);
            m_materials.push_back(material);
        }
    }

    // Centred on the mean of the drawing's vertices, y up, 100 pixels to the
    // unit; each fill or stroke lies 0.001 units behind the one before it.
    const uint32_t numPoints = uint32_t(loader.m_vertices.GetCount());
    // Summed in double: over many vertices a float sum would lose the low digits and shift the
    // centre.
    double sumX = 0.0, sumY = 0.0;
    for (uint32_t v = 0; v < numPoints; ++v) {
        sumX += loader.m_vertices[int32_t(v)].x;
        sumY += loader.m_vertices[int32_t(v)].y;
    }
    const float cx = float(sumX / numPoints), cy = float(sumY / numPoints);
    const float scale = properties->m_sceneScale;
    LoadPoints points;
    Platform::Os::ResizeFresh(points, numPoints);
    // A vertex that no shape range covers stays at the origin instead of being left without a
    // position.
    for (uint32_t v = 0; v < numPoints; ++v) points[v].Reset(0.0f, 0.0f, 0.0f);
    for (int32_t k = 0; k < loader.m_shapeRanges.GetCount(); ++k) {
        const SVGShapeRange& range = loader.m_shapeRanges[k];
        // With a scale of 1 the sixth shape (k = 5) gets z = -0.005, or 0.005 when the axis is
        // flipped, so later shapes keep their place behind earlier ones in either direction.
        float z = -0.001f * float(k) * scale;
        if (properties->m_flipZAxis) z = -z;
        for (int32_t v = range.m_firstVertex; v < range.m_firstVertex + range.m_vertexCount; ++v) {
            // A range that reaches outside the vertex list loses just the entries outside it.
            if (v < 0 || uint32_t(v) >= numPoints) continue;
            const Core::Vector2& p = loader.m_vertices[v];
            // With the mean at (200, 150) and a scale of 1, the vertex (300, 50) becomes (1, 1).
            // The y difference is taken the other way round because y grows downwards in SVG.
            points[size_t(v)].Reset((p.x - cx) * 0.01f * scale, (cy - p.y) * 0.01f * scale, z);
        }
    }
    layer->m_numPoints = int32_t(numPoints);

    const int32_t numTriangles = loader.m_triangles.GetCount();
    uint32_t triangleCounter = 0;
    // Without triangles no list is made, and the layer is finished with its points alone.
    if (numTriangles > 0) {
        PolygonList list{uint32_t(numTriangles), uint32_t(numTriangles) * 3};
        ObjectLoadHelpers::ConvertSVGTriangles(layer, list, loader, points.data(), numPoints,
                                               properties->m_unweldVertices != 0, properties->m_flipZAxis != 0);
        ObjectLoadHelpers::SortPolygonsByMaterial(list);
        // One list covers the whole drawing, so all points are smoothed in a single call, with no
        // need for the stamps of the OBJ path.
        std::vector<int32_t> touched(numPoints);
        for (uint32_t p = 0; p < numPoints; ++p) touched[p] = int32_t(p);
        ObjectLoadHelpers::SmoothVertexInstances(points.data(), touched);
        ObjectLoadHelpers::BuildMeshes(points.data(), numPoints, list, uint32_t(m_subMaterials.size()), layer, handler,
                                       0, 0, properties->m_convertEdgesToQuads != 0, triangleCounter);
        ObjectLoadHelpers::AddPolygonNormals(numPoints, points.data(), list);
    }
    FinishLayer(layer, points, handler, *properties);
    scratch->Release();
    return true;
}

// Takes over the layer and empties the points in every case. False means that a quit request
// stopped the work, and even then the layer has been added, so the caller must not delete it. The
// list is passed when its corner arrays were left pending.
bool Object::FinishLayer(ObjectLayer* layer, LoadPoints& points, BaseObjectLoaderHandler* handler,
                         const ObjectImportProperties& properties, PolygonList* list)
{
    const uint32_t numPoints = uint32_t(points.size());
    // A quit request seen before or in the layer's streams leaves the layer
    // without them (nothing draws it: the program ends).
    const auto stopped = [&] {
        if (!Platform::IsQuitRequested()) return false;
        // Swapping with an empty temporary frees the memory at once, where clear would keep the
        // capacity.
        LoadPoints().swap(points);
        AddLayer(layer);
        return true;
    };
    if (stopped()) return false;
    Platform::SignalAtTestPoint("streams");
    int32_t maxWeights = 0;
    ObjectLoadHelpers::BuildVertexStreams(numPoints, layer, points.data(), handler, maxWeights, true, list);
    if (stopped()) return false;
    // A list of instances all white spares the records a read of each
    // point's first instance.
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (properties.m_retainVertexData)
        ObjectLoadHelpers::BuildPointSkinData(layer, numPoints, points.data(), handler, true,
                                              list && list->m_instancesWhite ? kWhite : nullptr);
    // The points and the scratch records they lead to are read: a large
    // layer gives their memory back before the layer's GPU data is made.
    LoadPoints().swap(points);
    // The layer's per-corner polygon arrays left pending on the list read
    // its pools and the vertex instances, not the points: made now, they
    // are not held beside the points. The list's pools go with them.
    if (list) {
        ObjectLoadHelpers::MakePendingPolygonCorners(layer, *list);
        Platform::Os::UnzeroedVector<int32_t>().swap(list->m_pointIndexPool);
        Platform::Os::UnzeroedVector<uint32_t>().swap(list->m_vertexIdPool);
    }
    // This has to wait until the streams and skin data are made, because the points lead to
    // records in these buffers.
    if (ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance()) scratch->ResetAndTrim();
    // Finished before it joins the list, so on this path m_layers receives a layer that is
    // complete.
    layer->Finish();
    AddLayer(layer);
    return true;
}

// Adds to the list it is given and skips names already in it, so one list can gather the files of
// several objects without duplicates.
void Object::GetTextureFiles(std::vector<std::string>& files) const
{
    static constexpr MaterialShadingState::TextureSlot kSlots[] = {
        MaterialShadingState::kColourTexture, MaterialShadingState::kNormalMap, MaterialShadingState::kDiffuseTexture,
        MaterialShadingState::kSpecularMap};
    for (const Material* material : m_materials)
        for (const SubMaterial* subMaterial : material->m_subMaterials)
            for (MaterialShadingState::TextureSlot slot : kSlots) {
                // Reads the current state, not the loaded one, so a texture exchanged after the
                // load is listed under its new name.
                const Core::BaseTexture* texture = subMaterial->m_currentState.m_textures[slot].m_texture;
                if (!texture) continue;
                const std::string& name = texture->GetName();
                if (IsGeneratedTextureName(name) || std::find(files.begin(), files.end(), name) != files.end()) continue;
                files.push_back(name);
            }
}

// The list becomes the owner, so a layer may be added only once: a second entry would destroy it
// twice. Null is ignored.
void Object::AddLayer(ObjectLayer* layer)
{
    if (layer) m_layers.emplace_back(layer);
}

// The first layer with the id wins when several share it. The position is written only on success,
// and the layer stays owned by the object.
ObjectLayer* Object::GetLayerById(int32_t id, int32_t* position) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->m_layerId == id) {
            if (position) *position = int32_t(i);
            return m_layers[i].get();
        }
    return nullptr;
}

// The material comes from elsewhere, so the object takes references of its own for it and its
// sub-materials, to match the releases in the destructor. The loaders push new materials directly,
// as the object takes over the reference they were created with.
void Object::AddMaterial(Material* material)
{
    if (!material) return;
    material->AddRef();
    m_materials.push_back(material);
    for (SubMaterial* subMaterial : material->m_subMaterials) {
        subMaterial->AddRef();
        m_subMaterials.push_back(subMaterial);
    }
}

// The surface is compared as an address and is never read through. The result is the material that
// contains the match, not the sub-material.
Material* Object::FindMaterialBySurface(const void* surface) const
{
    for (Material* material : m_materials)
        for (const SubMaterial* subMaterial : material->m_subMaterials)
            if (subMaterial->m_sourceSurface == surface) return material;
    return nullptr;
}

// Searches by address, not by name, and gives -1 when absent. An index is good only while the list
// keeps its order.
int32_t Object::FindSubMaterialIndex(const SubMaterial* subMaterial) const
{
    const auto found = std::find(m_subMaterials.begin(), m_subMaterials.end(), subMaterial);
    return found == m_subMaterials.end() ? -1 : int32_t(found - m_subMaterials.begin());
}

int32_t Object::FindMaterialIndex(const Material* material) const
{
    const auto found = std::find(m_materials.begin(), m_materials.end(), material);
    return found == m_materials.end() ? -1 : int32_t(found - m_materials.begin());
}

bool Object::SaveDOB(const std::string& path) const
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) {
        TESS_LOG(2, kObjectSource, "") << "Error: unable to create object file " << path;
        return false;
    }
    const bool written = WriteDOB(file);
    file.Close();
    if (!written) TESS_LOG(2, kObjectSource, "") << "Error: unable to write object file " << path;
    return written;
}

bool Object::LoadDOB(const std::string& path, BaseObjectLoaderHandler* handler)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    TESS_LOG(0, kObjectSource, "") << "Loading DOB: " << path;
    const bool read = ReadDOB(file, handler);
    file.Close();
    return read;
}

bool Object::WriteDOB(Core::Stream& stream) const
{
    // Zeroed first, so that no stray memory is written in the part of the name field that the text
    // does not fill.
    FileHeader header = {};
    header.m_version = kObjectVersion;
    CopyTextField(header.m_name, kNameSize, m_name);
    header.m_numMaterials = int32_t(m_materials.size());
    header.m_numSubMaterials = int32_t(m_subMaterials.size());
    header.m_numLayers = int32_t(m_layers.size());
    RecordWriter out(stream);
    out.Write(&header, sizeof(header));
    // Sub-materials go before the materials, which receive this object when read and can then find
    // their sub-materials in its list.
    for (const SubMaterial* subMaterial : m_subMaterials) subMaterial->Write(stream);
    for (const Material* material : m_materials) material->Write(stream, *this);
    bool good = true;
    // The write stands on the left of the test, so the remaining layers are still written after
    // one has failed; the other way round they would be skipped.
    for (const auto& layer : m_layers) good = layer->Write(stream) && good;
    return good && out.IsGood();
}

// Adds to whatever the object already holds. Until the header has passed its checks nothing is
// changed, and a later failure is undone at the end.
bool Object::ReadDOB(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    FileHeader header;
    if (!in.Read(&header, sizeof(header)) || header.m_version != kObjectVersion) {
        TESS_LOG(1, kObjectSource, "") << "Bad object file version.";
        return false;
    }
    if (!handler) return false;
    // These counts mark where the earlier entries end, so that a failed read can cut off exactly
    // what it added.
    const size_t keptSubMaterials = m_subMaterials.size();
    const size_t keptMaterials = m_materials.size();
    const size_t keptLayers = m_layers.size();
    const std::string keptName = m_name;
    m_name = ReadTextField(header.m_name, kNameSize);

    // A negative count would make its loop run zero times and pass as a good file, so it is
    // refused here.
    bool good = header.m_numSubMaterials >= 0 && header.m_numMaterials >= 0 && header.m_numLayers >= 0;
    for (int32_t i = 0; good && i < header.m_numSubMaterials; ++i) {
        SubMaterial* subMaterial = handler->CreateSubMaterial();
        good = subMaterial && subMaterial->Read(stream, handler);
        // Listed even when its read failed: the clean-up below releases what is in the list, and
        // an entry kept out of it would leak. The materials below follow the same rule.
        if (subMaterial) m_subMaterials.push_back(subMaterial);
    }
    for (int32_t i = 0; good && i < header.m_numMaterials; ++i) {
        Material* material = handler->CreateMaterial();
        good = material && material->Read(stream, *this);
        if (material) m_materials.push_back(material);
    }
    for (int32_t i = 0; good && i < header.m_numLayers; ++i) {
        ObjectLayer* layer = handler->CreateObjectLayer(this);
        if (!layer) {
            good = false;
            break;
        }
        // Owned by the list before it is read, so a failed read destroys it when the list is cut
        // back.
        m_layers.emplace_back(layer);
        good = layer->Read(stream, handler);
    }
    if (good) return true;

    // A record that cannot be read leaves the object as it was before.
    TESS_LOG(1, kObjectSource, "") << "Error: object file is damaged.";
    // The layers go first, as in the destructor. Shrinking this list destroys them, while the two
    // lists of plain pointers need each entry released by hand before they shrink.
    m_layers.resize(keptLayers);
    for (size_t i = keptMaterials; i < m_materials.size(); ++i) m_materials[i]->Release();
    m_materials.resize(keptMaterials);
    for (size_t i = keptSubMaterials; i < m_subMaterials.size(); ++i) m_subMaterials[i]->Release();
    m_subMaterials.resize(keptSubMaterials);
    m_name = keptName;
    return false;
}

} // namespace Tessarine::TessarineResource
