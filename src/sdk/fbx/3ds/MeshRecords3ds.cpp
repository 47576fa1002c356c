// Meshes, omni lights, spotlights and cameras between the chunk database and their records.

#include "sdk/fbx/3ds/RecordChunks3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"

#include <cmath>
#include <limits>

namespace Tessarine::fbx {

using namespace records3ds;

namespace {

// The most entries a 16-bit count of the format can give.
constexpr std::size_t kMaxCount16 = std::numeric_limits<uint16_t>::max();

// Lens (millimetres) and field of view (degrees) convert both ways as 2400 divided by the other.
constexpr float kLensTimesFov = 2400.0f;
// Used when the division has no usable result. The matching lens is 2400 / 45, about 53.33 mm.
constexpr float kDefaultFov = 45.0f;

// A 50 mm lens gives 48 degrees. A lens of 0, or one so small that the quotient overflows, gives
// no finite number and falls back to 45 degrees.
float FovFromLens(float lens)
{
    const float fov = kLensTimesFov / lens;
    return std::isfinite(fov) && lens != 0.0f ? fov : kDefaultFov;
}

// The inverse of FovFromLens: 48 degrees give 50 mm again, and a field of view of 0 gives the lens
// that belongs to 45 degrees, so an infinite value does not reach the file.
float LensFromFov(float fov)
{
    const float lens = kLensTimesFov / fov;
    return std::isfinite(lens) && fov != 0.0f ? lens : kLensTimesFov / kDefaultFov;
}

// Pairs a mesh field with the chunk that stands for it. The chunk has no value to read: being
// there means 1, being absent means 0.
struct ObjectFlag {
    uint8_t Ftk3dsMesh::*field;
    uint32_t tag;
};

// Ftk3dsReadMesh and Ftk3dsPutMesh both loop over this table, so a row added here is read and
// written alike. OBJ_PROCEDURAL is kept out because writing it also depends on the procedural
// data.
const ObjectFlag kObjectFlags[] = {
    {&Ftk3dsMesh::hidden, Tag3ds::OBJ_HIDDEN},         {&Ftk3dsMesh::visibleInLofter, Tag3ds::OBJ_VIS_LOFTER},
    {&Ftk3dsMesh::matte, Tag3ds::OBJ_MATTE},           {&Ftk3dsMesh::noCastShadows, Tag3ds::OBJ_DOESNT_CAST},
    {&Ftk3dsMesh::fast, Tag3ds::OBJ_FAST},             {&Ftk3dsMesh::noReceiveShadows, Tag3ds::OBJ_DONT_RCVSHADOW},
    {&Ftk3dsMesh::frozen, Tag3ds::OBJ_FROZEN},
};

// The name of a named object, cut to the record width.
std::string ObjectName(Toolkit3ds& tk, ChunkNode3ds& object)
{
    return ChunkText(tk, &object, kFtk3dsObjectNameMax);
}

// T is the chunk's record type and must have a value member. When the data can't be loaded the
// field keeps what it had, which lets callers set defaults first. The value is copied before Drop,
// after which data must not be used.
template <typename T, typename Field>
void ReadValue(Toolkit3ds& tk, ChunkNode3ds* chunk, Field& field)
{
    if (const T* data = Data<T>(tk, chunk)) {
        field = data->value;
        Drop(tk, chunk);
    }
}

// Resizes an array to count entries: new entries take the fill value; a zero count frees it.
template <typename T>
void SizeArray(std::vector<T>& array, std::size_t count, const T& fill = T{})
{
    if (count == 0) {
        // Swapping with an empty temporary gives the memory back; resize or clear would keep the
        // capacity.
        std::vector<T>().swap(array);
    } else {
        // Entries already there are kept: growing from 3 to 5 leaves the first three and appends
        // two fill values.
        array.resize(count, fill);
    }
}

// The faces are the chunk's own data, while material groups, smoothing masks and box map are its
// children. The faces have to be read first, because their number limits the group indices and
// sets the number of masks.
void ReadFaceArray(Toolkit3ds& tk, ChunkNode3ds* faceArray, Ftk3dsMesh& mesh)
{
    if (const FaceArrayData3ds* data = Data<FaceArrayData3ds>(tk, faceArray)) {
        mesh.faces = data->faceList;
        Drop(tk, faceArray);
    }
    const std::size_t faceCount = mesh.faces.size();
    for (ChunkNode3ds* child = faceArray->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        if (child->tag == Tag3ds::MSH_MAT_GROUP) {
            const MshMatGroupData3ds* data = Data<MshMatGroupData3ds>(tk, child);
            if (data == nullptr) {
                // A group whose data can't be loaded is skipped whole, so no nameless empty group
                // gets into the mesh.
                continue;
            }
            Ftk3dsMaterialGroup group;
            group.name = Cut(data->matName, kFtk3dsMaterialNameMax);
            // Indices past the mesh's faces name nothing: they are left out.
            group.faces.reserve(data->faceList.size());
            // With 12 faces, index 11 is kept and index 12 is dropped. The group may therefore end
            // up shorter than in the file, or empty.
            for (const uint16_t face : data->faceList) {
                if (face < faceCount) {
                    group.faces.push_back(face);
                }
            }
            mesh.materialGroups.push_back(std::move(group));
            Drop(tk, child);
        } else if (child->tag == Tag3ds::SMOOTH_GROUP) {
            if (const SmoothGroupData3ds* data = Data<SmoothGroupData3ds>(tk, child)) {
                // One mask per face: faces the chunk holds no mask for get none (0), extra masks are dropped.
                mesh.smoothing = data->groupList;
                // With 12 faces, a chunk of 10 masks is filled up with two zeros, and one of 15
                // loses its last three.
                mesh.smoothing.resize(faceCount, 0u);
                Drop(tk, child);
            }
        } else if (child->tag == Tag3ds::MSH_BOXMAP) {
            if (const MshBoxmapData3ds* data = Data<MshBoxmapData3ds>(tk, child)) {
                for (std::size_t i = 0; i < mesh.boxMap.size(); ++i) {
                    mesh.boxMap[i] = Cut(data->matNames[i], kFtk3dsMaterialNameMax);
                }
                // Set only when the names were loaded, and tested by Ftk3dsPutMesh to decide
                // whether the box map chunk is written.
                mesh.hasBoxMap = 1;
                Drop(tk, child);
            }
        }
    }
}

// Light indexes for copy and delete: omni-light ranks count every light, spotlight ranks only spotlights.
uint32_t LightRankTag(bool spot) { return spot ? Tag3ds::DL_SPOTLIGHT : Tag3ds::N_DIRECT_LIGHT; }

// Common part of the four light getters: a null name means that index chooses the light, otherwise
// index is ignored. An index with no light behind it raises ERR_INVALID_ARG, whereas a name that
// leads to no light of this kind adds no error here. In both cases light is left as it was.
void GetLightOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind, const std::string* name, uint32_t index,
                    std::unique_ptr<Ftk3dsLight>& light)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    if (name == nullptr) {
        ChunkNode3ds* object = NthObjectOfKind(tk, db, kind, index);
        // An error is added only if nothing has stopped the toolkit yet, so an earlier failure is
        // not covered by a complaint about the index.
        if (object == nullptr && !Stopped3ds(tk)) {
            PushError3ds(tk, ERR_INVALID_ARG);
        }
        if (object != nullptr && !Stopped3ds(tk)) {
            Ftk3dsReadLight(tk, *object, light);
        }
        return;
    }
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, &db, name->c_str(), &object);
    // Names are shared by all kinds of objects, so the one found still has to be checked for the
    // kind that was asked for.
    if (object != nullptr && !Stopped3ds(tk) && IsObjectOfKind(tk, object, kind)) {
        Ftk3dsReadLight(tk, *object, light);
    }
}

// A result of 0 can mean that there are no such objects or that the database was refused; the
// toolkit's error state tells the two apart.
uint32_t CountOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return 0;
    }
    return CountObjectsOfKind(tk, db, kind);
}

void NamesOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind, std::vector<std::string>& names)
{
    // Cleared before the check, so after a failure the caller holds an empty list and not the
    // names of an earlier call.
    names.clear();
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    for (NamedChunk& object : ObjectsOfKind(tk, db, kind)) {
        // The names are moved out, which is fine because the list of objects is a temporary that
        // ends with the loop.
        names.push_back(std::move(object.name));
    }
}

// Takes the wide tag constants and narrows them to the 16 bits that Ftk3dsAddValueChunk expects.
void AddFloat(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, float value)
{
    Ftk3dsAddValueChunk(tk, *parent, uint16_t(tag), value);
}

} // namespace

// ---- Mesh records --------------------------------------------------------------------------------------------

TexCoord3ds Ftk3dsMeshTexVertex(const Ftk3dsMesh& mesh, std::size_t vertex)
{
    // A vertex past the array gives (0, 0), so callers can ask for any vertex of a mesh that has
    // few texture vertices or none.
    return vertex < mesh.texVertices.size() ? mesh.texVertices[vertex] : TexCoord3ds{0.0f, 0.0f};
}

uint32_t Ftk3dsMeshSmoothing(const Ftk3dsMesh& mesh, std::size_t face)
{
    // A face past the array counts as having no smoothing group.
    return face < mesh.smoothing.size() ? mesh.smoothing[face] : 0u;
}

// Starts from a blank record, so whatever mesh held is lost. Vertices and faces are sized whether
// or not arrays asks for them; of the other bits only texture vertices, vertex flags and smoothing
// have an effect. With 8 vertices, 12 faces and the texture bit, the mesh gets 8 vertices, 8
// texture vertices and 12 faces.
void Ftk3dsInitMesh(Toolkit3ds& tk, std::unique_ptr<Ftk3dsMesh>& mesh, uint16_t vertexCount, uint16_t faceCount,
                    uint32_t arrays)
{
    if (!mesh) {
        mesh = std::make_unique<Ftk3dsMesh>();
    }
    *mesh = Ftk3dsMesh{};
    Ftk3dsMeshCounts counts;
    counts.vertices = vertexCount;
    counts.faces = faceCount;
    uint32_t chosen = kFtk3dsMeshVertices | kFtk3dsMeshFaces;
    if ((arrays & kFtk3dsMeshTexVertices) != 0) {
        counts.texVertices = vertexCount;
        chosen |= kFtk3dsMeshTexVertices;
    }
    if ((arrays & kFtk3dsMeshVertexFlags) != 0) {
        counts.vertexFlags = vertexCount;
        chosen |= kFtk3dsMeshVertexFlags;
    }
    if ((arrays & kFtk3dsMeshSmoothing) != 0) {
        // No count is set here, because Ftk3dsAllocMeshArrays sizes the masks by the faces.
        chosen |= kFtk3dsMeshSmoothing;
    }
    Ftk3dsAllocMeshArrays(tk, *mesh, chosen, counts);
}

// Works on the arrays whose bit is set and leaves the others alone. A resized array keeps its
// leading entries, so this can also grow or shorten a filled mesh.
void Ftk3dsAllocMeshArrays(Toolkit3ds&, Ftk3dsMesh& mesh, uint32_t arrays, const Ftk3dsMeshCounts& counts)
{
    if ((arrays & kFtk3dsMeshVertices) != 0) {
        SizeArray(mesh.vertices, counts.vertices);
    }
    if ((arrays & kFtk3dsMeshTexVertices) != 0) {
        SizeArray(mesh.texVertices, counts.texVertices);
    }
    if ((arrays & kFtk3dsMeshFaces) != 0) {
        SizeArray(mesh.faces, counts.faces); // new faces are (0, 1, 2), flags 0
    }
    if ((arrays & kFtk3dsMeshMaterialGroups) != 0) {
        SizeArray(mesh.materialGroups, counts.materialGroups);
    }
    if ((arrays & kFtk3dsMeshSmoothing) != 0) {
        // There is one mask per face: the length is the face count of this call if faces are sized
        // too, else the number of faces the mesh already has. Asking only for smoothing on a mesh
        // of 12 faces gives 12 masks.
        SizeArray(mesh.smoothing, (arrays & kFtk3dsMeshFaces) != 0 ? counts.faces : mesh.faces.size());
    }
    if ((arrays & kFtk3dsMeshProcData) != 0) {
        SizeArray(mesh.procData, counts.procData);
    }
    if ((arrays & kFtk3dsMeshVertexFlags) != 0) {
        SizeArray(mesh.vertexFlags, counts.vertexFlags);
    }
}

// Needs faces in the mesh and an existing group. A count of 0 is reported as a bad argument, a
// missing group or a mesh without faces as bad data, and in both cases nothing is changed.
void Ftk3dsAllocMaterialGroupFaces(Toolkit3ds& tk, Ftk3dsMesh& mesh, uint16_t group, uint16_t faceCount)
{
    if (faceCount == 0) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    if (mesh.faces.empty() || group >= mesh.materialGroups.size()) {
        PushError3ds(tk, ERR_INVALID_DATA);
        return;
    }
    // Replaces the old indices instead of resizing them. Each entry refers to face 0 until the
    // caller fills in the real ones.
    mesh.materialGroups[group].faces.assign(faceCount, 0);
}

void Ftk3dsFreeMeshArrays(Toolkit3ds& tk, Ftk3dsMesh& mesh, uint32_t arrays)
{
    Ftk3dsAllocMeshArrays(tk, mesh, arrays, Ftk3dsMeshCounts{});
}

void Ftk3dsReleaseMesh(Toolkit3ds&, std::unique_ptr<Ftk3dsMesh>& mesh) { mesh.reset(); }

// ---- Meshes in the database ----------------------------------------------------------------------------------

uint32_t Ftk3dsMeshCount(Toolkit3ds& tk, Ftk3dsDatabase& db) { return CountOfKind(tk, db, ObjectKind::Mesh); }

void Ftk3dsMeshNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NamesOfKind(tk, db, ObjectKind::Mesh, names);
}

// On failure mesh is not touched: a record from an earlier call stays as it was, so callers must
// look at the error state and not at the pointer.
void Ftk3dsGetMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsMesh>& mesh)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* object = NthObjectOfKind(tk, db, ObjectKind::Mesh, index);
    // Tested before the null check, so that a search that failed for another reason is not
    // reported as a bad index as well.
    if (Stopped3ds(tk)) {
        return;
    }
    if (object == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    Ftk3dsReadMesh(tk, *object, mesh);
}

// A name that is not found, or that belongs to another kind of object, adds no error here and
// leaves mesh unchanged. By index, a miss is an error.
void Ftk3dsGetMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name, std::unique_ptr<Ftk3dsMesh>& mesh)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, &db, name.c_str(), &object);
    if (object != nullptr && !Stopped3ds(tk) && IsObjectOfKind(tk, object, ObjectKind::Mesh)) {
        Ftk3dsReadMesh(tk, *object, mesh);
    }
}

// Counts direct children only, and needs no chunk data to be loaded because the tag is enough.
uint32_t Ftk3dsCountMaterialGroups(Toolkit3ds& tk, ChunkNode3ds& faceArray)
{
    (void)tk;
    uint32_t count = 0;
    for (ChunkNode3ds* child = faceArray.children.get(); child != nullptr; child = child->next.get()) {
        if (child->tag == Tag3ds::MSH_MAT_GROUP) {
            ++count;
        }
    }
    return count;
}

// Fills the record from the children of N_TRI_OBJECT, then takes the flags from the children of
// the named object itself. An object that is not a mesh is refused before mesh is touched. If the
// toolkit stops midway, the record keeps what was read so far and its flags stay at their
// defaults.
void Ftk3dsReadMesh(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsMesh>& mesh)
{
    ChunkNode3ds* triObject = ChildWithTag(&object, Tag3ds::N_TRI_OBJECT);
    if (object.tag != Tag3ds::NAMED_OBJECT || triObject == nullptr) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    if (!mesh) {
        // An existing record is reused and reset, so its address stays the same and fields without
        // a chunk get their default values.
        mesh = std::make_unique<Ftk3dsMesh>();
    }
    *mesh = Ftk3dsMesh{};
    Ftk3dsMesh& out = *mesh;
    out.name = ObjectName(tk, object);
    for (ChunkNode3ds* child = triObject->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        switch (child->tag) {
        case Tag3ds::POINT_ARRAY:
            if (const PointArrayData3ds* data = Data<PointArrayData3ds>(tk, child)) {
                out.vertices = data->pointList;
                Drop(tk, child);
            }
            break;
        case Tag3ds::POINT_FLAG_ARRAY:
            if (const PointFlagArrayData3ds* data = Data<PointFlagArrayData3ds>(tk, child)) {
                out.vertexFlags.assign(data->flagList.begin(), data->flagList.end());
                Drop(tk, child);
            }
            break;
        case Tag3ds::TEX_VERTS:
            if (const TexVertsData3ds* data = Data<TexVertsData3ds>(tk, child)) {
                out.texVertices = data->textVertList;
                Drop(tk, child);
            }
            break;
        case Tag3ds::FACE_ARRAY:
            ReadFaceArray(tk, child, out);
            break;
        case Tag3ds::MESH_MATRIX:
            if (const MeshMatrixData3ds* data = Data<MeshMatrixData3ds>(tk, child)) {
                // The copy runs over the length of the chunk's matrix, so the record's matrix must
                // be at least as long. The same holds for the mapping matrix below.
                std::copy(data->xMatrix.begin(), data->xMatrix.end(), out.localMatrix.begin());
                Drop(tk, child);
            }
            break;
        case Tag3ds::MESH_COLOR:
            ReadValue<UByteValue3ds>(tk, child, out.meshColor);
            break;
        case Tag3ds::MESH_TEXTURE_INFO:
            if (const MeshTextureInfoData3ds* data = Data<MeshTextureInfoData3ds>(tk, child)) {
                // Notes that the chunk was there. Ftk3dsPutMesh writes the mapping values only
                // when this is set, so a mesh read without them is also written without them.
                out.hasMappingInfo = 1;
                out.mapType = data->mapType;
                out.tileX = data->xTiling;
                out.tileY = data->yTiling;
                out.iconPosition = data->iconPos;
                out.iconScale = data->iconScaling;
                std::copy(data->xMatrix.begin(), data->xMatrix.end(), out.mapMatrix.begin());
                out.planarWidth = data->iconWidth;
                out.planarHeight = data->iconHeight;
                out.cylinderHeight = data->cylIconHeight;
                Drop(tk, child);
            }
            break;
        case Tag3ds::PROC_NAME:
            // The name is read on its own, but Ftk3dsPutMesh writes it only together with
            // procedural data.
            out.procName = ChunkText(tk, child, kFtk3dsMapNameMax);
            break;
        case Tag3ds::PROC_DATA:
            if (const OpaqueData3ds* data = Data<OpaqueData3ds>(tk, child)) {
                out.procData = data->data;
                Drop(tk, child);
            }
            break;
        default:
            // Chunks of other kinds are not carried into the record.
            break;
        }
    }
    if (Stopped3ds(tk)) {
        return;
    }
    // Smoothing masks that arrived before the faces (a chunk order no writer uses) still get one per face.
    if (!out.smoothing.empty()) {
        out.smoothing.resize(out.faces.size(), 0u);
    }
    for (const ObjectFlag& flag : kObjectFlags) {
        // These chunks hang under the named object, beside N_TRI_OBJECT, which is why the search
        // starts at object and not at triObject.
        out.*(flag.field) = ChildWithTag(&object, flag.tag) != nullptr ? 1 : 0;
    }
    out.procedural = ChildWithTag(&object, Tag3ds::OBJ_PROCEDURAL) != nullptr ? 1 : 0;
}

// Builds the object's chunks anew from the record: points, texture vertices, mapping, vertex
// flags, matrix and colour, then the faces with their children, procedural data and flags. Many
// steps depend on a chunk made just before, so the function returns at several points once the
// toolkit has stopped. Such a return leaves the object with the chunks added so far.
void Ftk3dsPutMesh(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMesh& mesh)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    // The format counts points, texture vertices and faces in 16 bits: larger meshes are refused, never cut.
    if (mesh.vertices.size() > kMaxCount16 || mesh.texVertices.size() > kMaxCount16 ||
        mesh.vertexFlags.size() > kMaxCount16 || mesh.faces.size() > kMaxCount16) {
        // This comes before PrepareNamedObject, so a refused mesh has added no chunk. A list of
        // 65535 entries still passes, one of 65536 does not.
        PushError3ds(tk, ERR_INVALID_DATA);
        return;
    }
    std::unique_ptr<ChunkNode3ds> extension;
    // PrepareNamedObject gets extension to fill, and RestoreExtension takes it back at the very
    // end. Between the two this function owns whatever it holds.
    ChunkNode3ds* object = PrepareNamedObject(tk, db, root, Cut(mesh.name, kFtk3dsObjectNameMax), extension);
    if (object == nullptr) {
        return;
    }
    ChunkNode3ds* triObject = AddChunk(tk, object, Tag3ds::N_TRI_OBJECT);
    if (triObject == nullptr || Stopped3ds(tk)) {
        return;
    }
    // An empty list gets no chunk at all instead of one with a count of 0. Texture vertices,
    // vertex flags and faces are handled the same way.
    if (!mesh.vertices.empty()) {
        if (PointArrayData3ds* data = AddChunkData<PointArrayData3ds>(tk, triObject, Tag3ds::POINT_ARRAY)) {
            data->pointList = mesh.vertices;
            // The count is stored beside the list and has to match it. The narrowing loses
            // nothing, because larger lists were refused above.
            data->vertices = uint16_t(mesh.vertices.size());
        }
    }
    if (!mesh.texVertices.empty()) {
        if (TexVertsData3ds* data = AddChunkData<TexVertsData3ds>(tk, triObject, Tag3ds::TEX_VERTS)) {
            data->textVertList = mesh.texVertices;
            data->numCoords = uint16_t(mesh.texVertices.size());
        }
    }
    if (mesh.hasMappingInfo != 0) {
        if (MeshTextureInfoData3ds* data =
                AddChunkData<MeshTextureInfoData3ds>(tk, triObject, Tag3ds::MESH_TEXTURE_INFO)) {
            data->mapType = mesh.mapType;
            data->xTiling = mesh.tileX;
            data->yTiling = mesh.tileY;
            data->iconPos = mesh.iconPosition;
            data->iconScaling = mesh.iconScale;
            std::copy(mesh.mapMatrix.begin(), mesh.mapMatrix.end(), data->xMatrix.begin());
            data->iconWidth = mesh.planarWidth;
            data->iconHeight = mesh.planarHeight;
            data->cylIconHeight = mesh.cylinderHeight;
        }
    }
    if (!mesh.vertexFlags.empty()) {
        if (PointFlagArrayData3ds* data =
                AddChunkData<PointFlagArrayData3ds>(tk, triObject, Tag3ds::POINT_FLAG_ARRAY)) {
            data->flagList.assign(mesh.vertexFlags.begin(), mesh.vertexFlags.end());
            data->flags = uint16_t(mesh.vertexFlags.size());
        }
    }
    // Matrix and colour have no flag in the record that says whether they were set, so both are
    // written for each mesh, with default values if need be.
    if (MeshMatrixData3ds* data = AddChunkData<MeshMatrixData3ds>(tk, triObject, Tag3ds::MESH_MATRIX)) {
        std::copy(mesh.localMatrix.begin(), mesh.localMatrix.end(), data->xMatrix.begin());
    }
    if (UByteValue3ds* data = AddChunkData<UByteValue3ds>(tk, triObject, Tag3ds::MESH_COLOR)) {
        data->value = mesh.meshColor;
    }
    if (Stopped3ds(tk)) {
        return;
    }
    // Material groups, smoothing masks and the box map are children of the face array. A mesh
    // without faces is therefore written without them, even if the record has some.
    if (!mesh.faces.empty()) {
        ChunkNode3ds* faceArray = AddChunk(tk, triObject, Tag3ds::FACE_ARRAY);
        // Both the node and its record are needed: the record takes the faces, the node becomes
        // the parent of the chunks below. The cast gives null if the allocated data is of another
        // type, and that is handled as a failed allocation.
        FaceArrayData3ds* faces = faceArray != nullptr ? dynamic_cast<FaceArrayData3ds*>(AllocChunkData3ds(tk, faceArray))
                                                       : nullptr;
        if (faces == nullptr || Stopped3ds(tk)) {
            // If the allocation has already stopped the toolkit, its own error stands and no
            // second one is added.
            if (!Stopped3ds(tk)) {
                PushError3ds(tk, 21);
            }
            return;
        }
        faces->faceList = mesh.faces;
        faces->faces = uint16_t(mesh.faces.size());
        for (const Ftk3dsMaterialGroup& group : mesh.materialGroups) {
            MshMatGroupData3ds* data = AddChunkData<MshMatGroupData3ds>(tk, faceArray, Tag3ds::MSH_MAT_GROUP);
            if (data == nullptr) {
                continue;
            }
            data->matName = Cut(group.name, kFtk3dsMaterialNameMax);
            // Only indices of faces the mesh has are written.
            for (const uint16_t face : group.faces) {
                if (face < mesh.faces.size()) {
                    // In a mesh of 12 faces, the indices 0, 5 and 20 are written as 0 and 5. The
                    // count below is taken from this shortened list, which gives 2 and not 3.
                    data->faceList.push_back(face);
                }
            }
            data->faces = uint16_t(data->faceList.size());
        }
        if (!mesh.smoothing.empty()) {
            if (SmoothGroupData3ds* data = AddChunkData<SmoothGroupData3ds>(tk, faceArray, Tag3ds::SMOOTH_GROUP)) {
                // Exactly one mask per face, whatever the record's array holds.
                data->groupList = mesh.smoothing;
                // The masks are fitted to the faces here as they are on reading, so a record whose
                // faces were changed without its smoothing still gives a matching chunk.
                data->groupList.resize(mesh.faces.size(), 0u);
                data->groups = uint16_t(data->groupList.size());
            }
        }
        if (mesh.hasBoxMap != 0) {
            if (MshBoxmapData3ds* data = AddChunkData<MshBoxmapData3ds>(tk, faceArray, Tag3ds::MSH_BOXMAP)) {
                for (std::size_t i = 0; i < mesh.boxMap.size(); ++i) {
                    data->matNames[i] = Cut(mesh.boxMap[i], kFtk3dsMaterialNameMax);
                }
            }
        }
    }
    // The data decides for both chunks: a procedure name without data is not written.
    if (!mesh.procData.empty()) {
        if (TextData3ds* name = AddChunkData<TextData3ds>(tk, triObject, Tag3ds::PROC_NAME)) {
            name->text = Cut(mesh.procName, kFtk3dsMapNameMax);
        }
        if (OpaqueData3ds* data = AddChunkData<OpaqueData3ds>(tk, triObject, Tag3ds::PROC_DATA)) {
            data->data = mesh.procData;
            data->size = uint32_t(mesh.procData.size());
        }
    }
    for (const ObjectFlag& flag : kObjectFlags) {
        // Any value other than 0 adds the chunk, and reading it back gives 1.
        if (mesh.*(flag.field) != 0) {
            AddChunk(tk, object, flag.tag);
        }
    }
    // Needs the value 1 and procedural data as well, so the marker does not appear on an object
    // that has no PROC_DATA.
    if (mesh.procedural == 1 && !mesh.procData.empty()) {
        AddChunk(tk, object, Tag3ds::OBJ_PROCEDURAL);
    }
    if (Stopped3ds(tk)) {
        return;
    }
    // Done last, when the chunks made from the record are in place, and left out if the toolkit
    // has stopped.
    RestoreExtension(tk, triObject, extension);
}

void Ftk3dsCopyMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name)
{
    // Works on the named object's chunks directly, with no Ftk3dsMesh record in between. The name
    // alone picks the object.
    Ftk3dsCopyObjectByName(tk, &target, &source, name.c_str());
}

void Ftk3dsCopyMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    // The tag makes index a rank among the objects that hold an N_TRI_OBJECT, so lights and
    // cameras do not count.
    Ftk3dsCopyObjectByIndex(tk, &target, &source, Tag3ds::N_TRI_OBJECT, index);
}

void Ftk3dsDeleteMeshByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteObjectByName(tk, &db, name.c_str());
}

void Ftk3dsDeleteMeshByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    // Uses the same tag as the copy by index, so an index means the same mesh in both.
    Ftk3dsDeleteObjectByIndex(tk, &db, Tag3ds::N_TRI_OBJECT, index);
}

// ---- Lights --------------------------------------------------------------------------------------------------

void Ftk3dsInitLight(Toolkit3ds&, std::unique_ptr<Ftk3dsLight>& light)
{
    if (!light) {
        light = std::make_unique<Ftk3dsLight>();
    }
    *light = Ftk3dsLight{};
}

// The spot part must be made after Ftk3dsInitLight, which resets the whole record and would remove
// it. A light with a spot part is treated as a spotlight throughout, one without as an omni light.
void Ftk3dsInitSpotlight(Toolkit3ds& tk, std::unique_ptr<Ftk3dsLight>& light)
{
    Ftk3dsInitLight(tk, light);
    light->spot = std::make_unique<Ftk3dsSpotlight>();
}

void Ftk3dsReleaseLight(Toolkit3ds&, std::unique_ptr<Ftk3dsLight>& light) { light.reset(); }

uint32_t Ftk3dsOmnilightCount(Toolkit3ds& tk, Ftk3dsDatabase& db) { return CountOfKind(tk, db, ObjectKind::Omnilight); }

uint32_t Ftk3dsSpotlightCount(Toolkit3ds& tk, Ftk3dsDatabase& db) { return CountOfKind(tk, db, ObjectKind::Spotlight); }

void Ftk3dsOmnilightNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NamesOfKind(tk, db, ObjectKind::Omnilight, names);
}

void Ftk3dsSpotlightNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NamesOfKind(tk, db, ObjectKind::Spotlight, names);
}

void Ftk3dsGetOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsLight>& light)
{
    // The null name tells GetLightOfKind to go by index.
    GetLightOfKind(tk, db, ObjectKind::Omnilight, nullptr, index, light);
}

void Ftk3dsGetSpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsLight>& light)
{
    GetLightOfKind(tk, db, ObjectKind::Spotlight, nullptr, index, light);
}

void Ftk3dsGetOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                              std::unique_ptr<Ftk3dsLight>& light)
{
    // The 0 is only a filler: with a name given, the index is not looked at.
    GetLightOfKind(tk, db, ObjectKind::Omnilight, &name, 0, light);
}

void Ftk3dsGetSpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                              std::unique_ptr<Ftk3dsLight>& light)
{
    GetLightOfKind(tk, db, ObjectKind::Spotlight, &name, 0, light);
}

void Ftk3dsPutOmnilight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light)
{
    Ftk3dsWriteLight(tk, db, light);
}

void Ftk3dsPutSpotlight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light)
{
    // Without the spot part there would be no cone to write and the result would be an omni light,
    // so the record is refused before the database is touched.
    if (!light.spot) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    Ftk3dsWriteLight(tk, db, light);
}

// Reads the values common to all lights from N_DIRECT_LIGHT and its children, then, for a
// spotlight, those of DL_SPOTLIGHT and its children. An object that is not a light is refused
// before light is touched.
void Ftk3dsReadLight(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsLight>& light)
{
    ChunkNode3ds* directLight = ChildWithTag(&object, Tag3ds::N_DIRECT_LIGHT);
    if (object.tag != Tag3ds::NAMED_OBJECT || directLight == nullptr) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    // Looked up before anything is read, because it decides which kind of record to set up. Both
    // kinds of setup reset the record, so they can't come after the first field.
    ChunkNode3ds* spotChunk = FindInTree(directLight, Tag3ds::DL_SPOTLIGHT);
    if (spotChunk != nullptr) {
        Ftk3dsInitSpotlight(tk, light);
    } else {
        Ftk3dsInitLight(tk, light);
    }
    Ftk3dsLight& out = *light;
    out.name = ObjectName(tk, object);
    // The position is the data of N_DIRECT_LIGHT itself; the other values are in chunks below it.
    ReadValue<PointValue3ds>(tk, directLight, out.position);
    for (ChunkNode3ds* child = directLight->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        switch (child->tag) {
        case Tag3ds::COLOR_F:
            ReadFloatColor(tk, child, out.color);
            break;
        case Tag3ds::COLOR_24:
            // Bytes are scaled to the range of the float colour: 255 becomes 1.0 and 51 becomes
            // 0.2.
            ReadByteColor(tk, child, 1.0f / 255.0f, out.color);
            break;
        case Tag3ds::DL_OFF:
            // A chunk without a value: its presence is the setting. DL_ATTENUATE and the simple
            // spotlight switches below work the same way.
            out.off = 1;
            break;
        case Tag3ds::DL_ATTENUATE:
            out.attenuate = 1;
            break;
        case Tag3ds::DL_EXCLUDE:
            // One chunk per excluded object, so the names keep the order of the chunks.
            // Ftk3dsWriteLight cuts to the same length of 63.
            out.excludes.push_back(ChunkText(tk, child, 63));
            break;
        case Tag3ds::DL_INNER_RANGE:
            ReadValue<FloatValue3ds>(tk, child, out.innerRange);
            break;
        case Tag3ds::DL_OUTER_RANGE:
            ReadValue<FloatValue3ds>(tk, child, out.outerRange);
            break;
        case Tag3ds::DL_MULTIPLIER:
            ReadValue<FloatValue3ds>(tk, child, out.multiplier);
            break;
        default:
            break;
        }
    }
    if (spotChunk == nullptr || Stopped3ds(tk)) {
        return;
    }
    // Can be dereferenced without a test: reaching this line means that spotChunk was found, and
    // then Ftk3dsInitSpotlight made the spot part.
    Ftk3dsSpotlight& spot = *out.spot;
    if (const DlSpotlightData3ds* data = Data<DlSpotlightData3ds>(tk, spotChunk)) {
        spot.target = data->spotlightTarg;
        spot.hotspot = data->hotspotAngle;
        spot.falloff = data->falloffAngle;
        Drop(tk, spotChunk);
    }
    for (ChunkNode3ds* child = spotChunk->children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        switch (child->tag) {
        case Tag3ds::DL_RAYSHAD:
            spot.rayTracedShadows = 1;
            break;
        // Either of the two tags sets the same field, so the record does not tell which one was
        // there.
        case Tag3ds::DL_SHADOWED:
        case Tag3ds::DL_LOCAL_SHADOW:
            spot.shadowed = 1;
            break;
        case Tag3ds::DL_LOCAL_SHADOW2:
            if (const DlLocalShadow2Data3ds* data = Data<DlLocalShadow2Data3ds>(tk, child)) {
                // Set only if the shadow record could be loaded, so the flag does not stand for
                // values that were not read.
                spot.localShadow = 1;
                spot.localShadowBias = data->localShadowLowBias;
                spot.localShadowFilter = data->localShadowFilter;
                spot.localShadowMapSize = data->localShadowMapSize;
                Drop(tk, child);
            }
            break;
        case Tag3ds::DL_SEE_CONE:
            spot.seeCone = 1;
            break;
        case Tag3ds::DL_SPOT_RECTANGULAR:
            spot.rectangular = 1;
            break;
        case Tag3ds::DL_SPOT_OVERSHOOT:
            spot.overshoot = 1;
            break;
        case Tag3ds::DL_SPOT_PROJECTOR:
            // The chunk alone switches the projector on, even if its text turns out empty.
            spot.projector = 1;
            spot.projectorName = ChunkText(tk, child, 63);
            break;
        case Tag3ds::DL_SPOT_ROLL:
            ReadValue<FloatValue3ds>(tk, child, spot.roll);
            break;
        case Tag3ds::DL_SPOT_ASPECT:
            ReadValue<FloatValue3ds>(tk, child, spot.aspect);
            break;
        case Tag3ds::DL_RAY_BIAS:
            ReadValue<FloatValue3ds>(tk, child, spot.rayBias);
            break;
        default:
            break;
        }
    }
}

// If the chunk can't be made nothing is written here, and callers notice through the toolkit's
// error state.
void Ftk3dsAddValueChunk(Toolkit3ds& tk, ChunkNode3ds& parent, uint16_t tag, float value)
{
    if (FloatValue3ds* data = AddChunkData<FloatValue3ds>(tk, &parent, tag)) {
        data->value = value;
    }
}

// Writes both kinds of light: light.spot, not the function that was called, decides whether a cone
// is added. Like Ftk3dsPutMesh it prepares the named object first, fills it and restores the
// extension last.
void Ftk3dsWriteLight(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsLight& light)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    std::unique_ptr<ChunkNode3ds> extension;
    ChunkNode3ds* object = PrepareNamedObject(tk, db, root, Cut(light.name, kFtk3dsObjectNameMax), extension);
    if (object == nullptr) {
        return;
    }
    PointValue3ds* position = AddChunkData<PointValue3ds>(tk, object, Tag3ds::N_DIRECT_LIGHT);
    // AddChunkData returns the record and not the node, so the node is looked up again to serve as
    // parent for the chunks that follow.
    ChunkNode3ds* directLight = ChildWithTag(object, Tag3ds::N_DIRECT_LIGHT);
    if (position == nullptr || directLight == nullptr || Stopped3ds(tk)) {
        return;
    }
    position->value = light.position;
    // The colour is written in float form whichever chunk it was read from, so a light read from
    // COLOR_24 comes out with COLOR_F.
    if (ColorF3ds* color = AddChunkData<ColorF3ds>(tk, directLight, Tag3ds::COLOR_F)) {
        color->red = light.color.r;
        color->green = light.color.g;
        color->blue = light.color.b;
    }
    // Both ranges are written even if attenuation is off, so the values are still there when it is
    // switched on later.
    AddFloat(tk, directLight, Tag3ds::DL_OUTER_RANGE, light.outerRange);
    AddFloat(tk, directLight, Tag3ds::DL_INNER_RANGE, light.innerRange);
    AddFloat(tk, directLight, Tag3ds::DL_MULTIPLIER, light.multiplier);
    if (light.off != 0) {
        AddChunk(tk, directLight, Tag3ds::DL_OFF);
    }
    if (light.attenuate != 0) {
        AddChunk(tk, directLight, Tag3ds::DL_ATTENUATE);
    }
    for (const std::string& exclude : light.excludes) {
        if (TextData3ds* data = AddChunkData<TextData3ds>(tk, directLight, Tag3ds::DL_EXCLUDE)) {
            data->text = Cut(exclude, 63);
        }
    }
    // Checked before the spotlight part, so no cone is hung on a light that is incomplete.
    if (Stopped3ds(tk)) {
        return;
    }
    if (light.spot) {
        const Ftk3dsSpotlight& spot = *light.spot;
        DlSpotlightData3ds* cone = AddChunkData<DlSpotlightData3ds>(tk, directLight, Tag3ds::DL_SPOTLIGHT);
        // The node of the cone is needed as parent, as with N_DIRECT_LIGHT above.
        ChunkNode3ds* spotChunk = ChildWithTag(directLight, Tag3ds::DL_SPOTLIGHT);
        if (cone == nullptr || spotChunk == nullptr || Stopped3ds(tk)) {
            return;
        }
        cone->spotlightTarg = spot.target;
        cone->hotspotAngle = spot.hotspot;
        cone->falloffAngle = spot.falloff;
        AddFloat(tk, spotChunk, Tag3ds::DL_SPOT_ROLL, spot.roll);
        // An aspect of exactly 1 gets no chunk, and on reading, the field then keeps its initial
        // value.
        if (spot.aspect != 1.0f) {
            AddFloat(tk, spotChunk, Tag3ds::DL_SPOT_ASPECT, spot.aspect);
        }
        // The spotlight switches are compared with 1, while off and attenuate accept any value
        // other than 0. A switch set to 2 would not be written here.
        if (spot.shadowed == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_SHADOWED);
        }
        if (spot.rayTracedShadows == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_RAYSHAD);
        }
        AddFloat(tk, spotChunk, Tag3ds::DL_RAY_BIAS, spot.rayBias);
        // A local shadow takes two chunks: DL_LOCAL_SHADOW as a bare marker and DL_LOCAL_SHADOW2
        // with bias, filter and map size. On reading, only the second sets localShadow.
        if (spot.localShadow == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_LOCAL_SHADOW);
            if (DlLocalShadow2Data3ds* data =
                    AddChunkData<DlLocalShadow2Data3ds>(tk, spotChunk, Tag3ds::DL_LOCAL_SHADOW2)) {
                data->localShadowLowBias = spot.localShadowBias;
                data->localShadowFilter = spot.localShadowFilter;
                data->localShadowMapSize = spot.localShadowMapSize;
            }
        }
        if (spot.rectangular == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_SPOT_RECTANGULAR);
        }
        if (spot.seeCone == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_SEE_CONE);
        }
        if (spot.overshoot == 1) {
            AddChunk(tk, spotChunk, Tag3ds::DL_SPOT_OVERSHOOT);
        }
        if (spot.projector == 1) {
            // Cut to the length at which Ftk3dsReadLight reads the name, so a written name comes
            // back the same.
            if (TextData3ds* data = AddChunkData<TextData3ds>(tk, spotChunk, Tag3ds::DL_SPOT_PROJECTOR)) {
                data->text = Cut(spot.projectorName, 63);
            }
        }
    }
    if (Stopped3ds(tk)) {
        return;
    }
    // The extension goes under N_DIRECT_LIGHT for both kinds of light, also when there is a cone.
    RestoreExtension(tk, directLight, extension);
}

void Ftk3dsCopyOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                               const std::string& name)
{
    Ftk3dsCopyObjectByName(tk, &target, &source, name.c_str());
}

void Ftk3dsCopyOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    // A spotlight that stands between two omni lights takes up an index too, so callers must not
    // number the omni lights alone.
    Ftk3dsCopyObjectByIndex(tk, &target, &source, LightRankTag(false), index);
}

void Ftk3dsCopySpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                               const std::string& name)
{
    Ftk3dsCopyObjectByName(tk, &target, &source, name.c_str());
}

void Ftk3dsCopySpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    // Here only lights with a DL_SPOTLIGHT chunk take up an index.
    Ftk3dsCopyObjectByIndex(tk, &target, &source, LightRankTag(true), index);
}

void Ftk3dsDeleteOmnilightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteObjectByName(tk, &db, name.c_str());
}

void Ftk3dsDeleteOmnilightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    // Ranks are counted as in the copy by index, spotlights included.
    Ftk3dsDeleteObjectByIndex(tk, &db, LightRankTag(false), index);
}

void Ftk3dsDeleteSpotlightByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteObjectByName(tk, &db, name.c_str());
}

void Ftk3dsDeleteSpotlightByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    Ftk3dsDeleteObjectByIndex(tk, &db, LightRankTag(true), index);
}

// ---- Cameras -------------------------------------------------------------------------------------------------

void Ftk3dsInitCamera(Toolkit3ds&, std::unique_ptr<Ftk3dsCamera>& camera)
{
    if (!camera) {
        camera = std::make_unique<Ftk3dsCamera>();
    }
    *camera = Ftk3dsCamera{};
}

void Ftk3dsReleaseCamera(Toolkit3ds&, std::unique_ptr<Ftk3dsCamera>& camera) { camera.reset(); }

uint32_t Ftk3dsCameraCount(Toolkit3ds& tk, Ftk3dsDatabase& db) { return CountOfKind(tk, db, ObjectKind::Camera); }

void Ftk3dsCameraNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    NamesOfKind(tk, db, ObjectKind::Camera, names);
}

void Ftk3dsGetCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index, std::unique_ptr<Ftk3dsCamera>& camera)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* object = NthObjectOfKind(tk, db, ObjectKind::Camera, index);
    // As with meshes, a stopped search returns before it could be reported as a bad index.
    if (Stopped3ds(tk)) {
        return;
    }
    if (object == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    Ftk3dsReadCamera(tk, *object, camera);
}

// A name that belongs to something other than a camera raises ERR_WRONG_OBJECT, while the getters
// for meshes and lights just return in that case. A name that is not found adds no error here. In
// both cases camera keeps its old content.
void GetCameraByName3ds(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                        std::unique_ptr<Ftk3dsCamera>& camera)
{
    if (CheckedRoot(tk, db, kMeshKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, &db, name.c_str(), &object);
    if (object == nullptr || Stopped3ds(tk)) {
        return;
    }
    if (ChildWithTag(object, Tag3ds::N_CAMERA) == nullptr) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    Ftk3dsReadCamera(tk, *object, camera);
}

// Resets the record once the object has proved to be a camera, then fills it from N_CAMERA and the
// chunks below. Parts that are missing leave the defaults of Ftk3dsCamera in place.
void Ftk3dsReadCamera(Toolkit3ds& tk, ChunkNode3ds& object, std::unique_ptr<Ftk3dsCamera>& camera)
{
    ChunkNode3ds* cameraChunk = ChildWithTag(&object, Tag3ds::N_CAMERA);
    if (object.tag != Tag3ds::NAMED_OBJECT || cameraChunk == nullptr) {
        PushError3ds(tk, ERR_WRONG_OBJECT);
        return;
    }
    Ftk3dsInitCamera(tk, camera);
    Ftk3dsCamera& out = *camera;
    out.name = ObjectName(tk, object);
    if (const NCameraData3ds* data = Data<NCameraData3ds>(tk, cameraChunk)) {
        out.position = data->camera;
        out.target = data->target;
        out.roll = data->cameraRoll;
        // The file holds a lens length and the record an angle: 50 mm are read as 48 degrees.
        out.fov = FovFromLens(data->cameraFocalLength);
        Drop(tk, cameraChunk);
    }
    out.showCone = ChildWithTag(cameraChunk, Tag3ds::CAM_SEE_CONE) != nullptr ? 1 : 0;
    // The near and far range are in a chunk of their own, which may be absent; the two fields then
    // keep their defaults.
    if (ChunkNode3ds* ranges = ChildWithTag(cameraChunk, Tag3ds::CAM_RANGES)) {
        if (const CamRangesData3ds* data = Data<CamRangesData3ds>(tk, ranges)) {
            out.nearRange = data->nearPlane;
            out.farRange = data->farPlane;
            Drop(tk, ranges);
        }
    }
}

// Checks the root against kMeshFileOnly, unlike the camera getters, which use kMeshKinds. The
// order is that of the other Put functions: object first, then its camera chunk, then the
// children, and the extension last.
void Ftk3dsPutCamera(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsCamera& camera)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshFileOnly);
    if (root == nullptr) {
        return;
    }
    std::unique_ptr<ChunkNode3ds> extension;
    ChunkNode3ds* object = PrepareNamedObject(tk, db, root, Cut(camera.name, kFtk3dsObjectNameMax), extension);
    if (object == nullptr) {
        return;
    }
    NCameraData3ds* data = AddChunkData<NCameraData3ds>(tk, object, Tag3ds::N_CAMERA);
    // Fetched again by tag because the cone and range chunks need the node as parent, and
    // AddChunkData gave only the record.
    ChunkNode3ds* cameraChunk = ChildWithTag(object, Tag3ds::N_CAMERA);
    if (data == nullptr || cameraChunk == nullptr || Stopped3ds(tk)) {
        return;
    }
    data->camera = camera.position;
    data->target = camera.target;
    data->cameraRoll = camera.roll;
    // The way back from the angle: 48 degrees are stored as 50 mm, and an angle of 0 as the lens
    // for 45 degrees.
    data->cameraFocalLength = LensFromFov(camera.fov);
    if (camera.showCone != 0) {
        AddChunk(tk, cameraChunk, Tag3ds::CAM_SEE_CONE);
    }
    // Written for each camera, whereas the cone chunk above depends on its flag.
    if (CamRangesData3ds* ranges = AddChunkData<CamRangesData3ds>(tk, cameraChunk, Tag3ds::CAM_RANGES)) {
        ranges->nearPlane = camera.nearRange;
        ranges->farPlane = camera.farRange;
    }
    if (Stopped3ds(tk)) {
        return;
    }
    RestoreExtension(tk, cameraChunk, extension);
}

void Ftk3dsCopyCameraByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name)
{
    Ftk3dsCopyObjectByName(tk, &target, &source, name.c_str());
}

void Ftk3dsCopyCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    // The index is a rank among objects that hold an N_CAMERA chunk, and the delete by index below
    // counts the same way.
    Ftk3dsCopyObjectByIndex(tk, &target, &source, Tag3ds::N_CAMERA, index);
}

void Ftk3dsDeleteCameraByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    Ftk3dsDeleteObjectByName(tk, &db, name.c_str());
}

void Ftk3dsDeleteCameraByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    Ftk3dsDeleteObjectByIndex(tk, &db, Tag3ds::N_CAMERA, index);
}

} // namespace Tessarine::fbx
