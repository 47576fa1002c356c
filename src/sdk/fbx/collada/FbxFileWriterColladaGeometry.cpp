// Meshes of the COLLADA writer: one "geometry" with one "mesh" per mesh node, its sources (positions and, per
// layer, normals, diffuse UVs and vertex colours), the "vertices" element and one polygon element per material.
//
// Index arrays come from the file or from user code and may be shorter than the polygons or hold indices past
// their values: every index written is checked against the source it addresses, and a bad one is written as 0
// with one warning per element.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include <charconv>
#include <string>

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

namespace Tessarine::fbx {

namespace {

void AppendIndex(std::string& text, int32_t value)
{
    // The longest 32-bit value, "-2147483648", takes 11 characters, so the conversion always fits
    // and its error code needs no check. No terminator is written; the text ends at result.ptr.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.push_back(' ');
    text.append(buffer, result.ptr);
}

FbxText LayerId(const FbxText& base, const char* suffix, int layer)
{
    // Works on a copy, since the suffix is appended in place. Base "Cube", suffix "-Normal" and
    // layer 0 give "Cube-Normal0". Sources and the inputs that refer to them both build their ids
    // here, which keeps the references matching.
    FbxText id = base;
    id += suffix;
    id.AppendInt(layer);
    return id;
}

int32_t DirectCount(const FbxLayerChannel* element)
{
    // A missing element, a missing array and a negative count all answer 0, so callers can compare
    // the result without null checks of their own.
    const FbxLayerChannelArray* direct = element != nullptr ? element->GetDirectArray() : nullptr;
    const int32_t count = direct != nullptr ? direct->GetCount() : 0;
    return count > 0 ? count : 0;
}

// Whether the element's values can be read through the vertices, one per control point: by control point,
// direct, and holding a value for every control point. Any other element (by control point through indices, or
// short) is written in the polygon element, where each polygon vertex gets its own checked index.
bool ByControlPoint(const FbxLayerChannel* element, int32_t controlPoints)
{
    // WriteVerticesElement and WritePolygonElement both decide by this test, with opposite
    // outcomes, so an element is never given an input in both places. With 8 control points, 8
    // direct normals go through the vertices, while 6 go to the polygon element.
    return element != nullptr && element->GetMappingMode() == FbxLayerChannel::eByVertice &&
           element->GetReferenceMode() == FbxLayerChannel::eDirect && DirectCount(element) >= controlPoints;
}

// A layer element's direct array read in place, under a read lock for the lifetime of this object.
class LockedValues {
public:
    // The code names the type of the stored values and is kept, because the unlock has to pass the
    // same one. If there is no array, no value or no lock, the object is simply empty: null data
    // and a count of 0.
    LockedValues(const FbxLayerChannel* element, int32_t code)
        : m_array(element != nullptr ? element->GetDirectArray() : nullptr), m_code(code)
    {
        const int32_t count = m_array != nullptr ? m_array->GetCount() : 0;
        if (count > 0) m_data = m_array->LockData(kFbxLockRead, code);
        m_count = m_data != nullptr ? count : 0;
    }
    // A copy would release the same lock a second time.
    LockedValues(const LockedValues&) = delete;
    LockedValues& operator=(const LockedValues&) = delete;
    ~LockedValues()
    {
        // Data is set only when the lock was obtained, so an empty object has nothing to release,
        // and m_array is known to be non-null here.
        if (m_data != nullptr) m_array->UnlockData(&m_data, m_code);
    }
    template <typename T>
    const T* As() const
    {
        // The cast is unchecked: T must have the layout that the constructor's code stands for,
        // such as FbxVec4d with kFbxDouble4Type.
        return static_cast<const T*>(m_data);
    }
    int32_t Count() const { return m_count; }

private:
    FbxLayerChannelArray* m_array;
    int32_t m_code;
    void* m_data = nullptr;
    int32_t m_count = 0;
};

// One layer element written in the polygon element's index groups: what is read for each polygon vertex and
// how a bad entry is reported.
struct PolygonInput {
    // Borrowed from the mesh's layer; an input lives only as long as one WritePolygonElement call.
    const FbxLayerChannel* element = nullptr;
    const char* kind = nullptr; // "normals", "UVs", "vertex colors"
    int32_t valueCount = 0;     // entries of the element's direct array
    bool supported = true;      // a mapping this writer can follow
    bool reportedBadIndex = false;
};

} // namespace

xmlNodePtr FbxFileWriterCollada::WriteGeometryElement(FbxNode* node)
{
    if (node == nullptr) return nullptr;
    xmlNodePtr geometry = xmlNewNode(nullptr, BAD_CAST "geometry");
    // The controllers refer to this id: they derive the same "-lib" text from the node being
    // written and use it as their source.
    SetAttributeText(geometry, "id", DerivedId(node, "-lib"));
    SetAttributeText(geometry, "name", node->GetNameText() + "Mesh");
    // The mesh is completed before the geometry is linked, so a failure frees a detached element
    // and leaves no half-written geometry in the library.
    xmlNodePtr mesh = WriteMeshElement(node);
    if (mesh == nullptr) {
        xmlFreeNode(geometry);
        return nullptr;
    }
    xmlAddChild(geometry, mesh);
    xmlAddChild(GetLibrary("library_geometries"), geometry);
    return geometry;
}

xmlNodePtr FbxFileWriterCollada::WriteMeshElement(FbxNode* node)
{
    FbxMesh* mesh = node != nullptr ? node->GetMesh() : nullptr;
    if (mesh == nullptr) {
        ReportError((FbxText("Could not get mesh for node ") + (node ? node->GetName() : "")).GetChars());
        return nullptr;
    }
    // The node's id is the prefix of every source id in this mesh, for example "-POSITION",
    // "-VERTEX" or "-Normal0" after it.
    const FbxText base = ObjectId(node);
    xmlNodePtr meshElement = xmlNewNode(nullptr, BAD_CAST "mesh");
    // Everything written so far hangs under the detached mesh element, so freeing that one element
    // is enough on each early exit.
    const auto fail = [&]() -> xmlNodePtr {
        xmlFreeNode(meshElement);
        return nullptr;
    };
    const int32_t clusters = SkinClusterCount(mesh);
    const int32_t shapes = mesh->GetShapeCount();

    // Sources, then the vertices element, then the polygon elements: the COLLADA schema expects a
    // mesh's children in this order, and each call appends at the end.
    if (WritePositionSource(meshElement, mesh, base) == nullptr) return fail();
    WriteLayerSources(meshElement, mesh, base);
    if (WriteVerticesElement(meshElement, mesh, base) == nullptr) return fail();

    // Polygon elements: one per node material (only when layer 0 binds materials); without materials, the whole
    // mesh once, under the material of its first default-material texture when it has one. (A texture's default
    // material stands in for missing materials: writing its polygons beside the materials' would write every
    // polygon twice.)
    const FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    const FbxMaterialChannel* materials = layer0 != nullptr ? layer0->GetMaterials() : nullptr;
    const FbxTextureChannel* textures = layer0 != nullptr ? layer0->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    // Materials on the node count only if layer 0 has a material element; otherwise nothing
    // assigns polygons to them, and the mesh is written once by the other branch.
    const int32_t materialCount = materials != nullptr ? node->GetMaterialCount() : 0;
    if (materialCount > 0) {
        for (int32_t m = 0; m < materialCount; ++m) {
            FbxSurfaceMaterial* material = FbxDeformCast<FbxSurfaceMaterial>(node->GetMaterial(m));
            // Skipping an empty slot does not shift the others: m stays the node's material index,
            // which WritePolygonElement compares with the entries of the material element.
            if (material == nullptr) continue;
            WritePolygonElement(meshElement, mesh, ObjectId(material), m, base, false);
            WriteMaterialElement(material);
        }
    } else {
        FbxText symbol;
        const FbxLayerChannelArray* direct = textures != nullptr ? textures->GetDirectArray() : nullptr;
        const int32_t count = direct != nullptr ? direct->GetCount() : 0;
        // Stops at the first texture that yields a symbol. If none does, the symbol stays empty
        // and the polygon element gets no material attribute.
        for (int32_t t = 0; t < count && symbol.IsEmpty(); ++t) {
            const FbxFileTexture* texture =
                FbxDeformCast<FbxFileTexture>(static_cast<FbxObject*>(direct->GetReferenceAt(t)));
            if (texture != nullptr && texture->ReadMaterialUse() == FbxFileTexture::eDefaultMaterial)
                symbol = DerivedId(texture, "-diffuse-Material");
        }
        WritePolygonElement(meshElement, mesh, symbol, 0, base, false);
    }

    if (!WriteMeshTextures(mesh)) return fail();
    // The controllers take their ids from this node. Without it they would fall back to the first
    // node holding the mesh, so a mesh shared by two nodes would get the first node's ids both
    // times. It is cleared right after, so that later calls don't see a stale node.
    m_meshNode = node;
    // A mesh with both clusters and shapes gets both controllers: the skin names the morph as its
    // source, and the morph names the geometry. A failed skin means the morph is not attempted.
    const bool controllers = (clusters == 0 || WriteSkinController(mesh)) && (shapes == 0 || WriteMorphController(mesh));
    m_meshNode = nullptr;
    if (!controllers) return fail();
    return meshElement;
}

xmlNodePtr FbxFileWriterCollada::WriteGeometryFromMesh(FbxMesh* mesh, const FbxText& geometryId)
{
    if (mesh == nullptr) return nullptr;
    // The sources are named after the id without its ending: "Smile-lib" gives the base "Smile"
    // and the source "Smile-POSITION". This is why WriteMorphController reserves the bare shape
    // name as well as the geometry id. An id without "-lib" is used whole.
    const int cut = geometryId.Find("-lib");
    const FbxText base = cut >= 0 ? geometryId.Left(cut) : geometryId;
    xmlNodePtr geometry = xmlNewNode(nullptr, BAD_CAST "geometry");
    SetAttributeText(geometry, "id", geometryId);
    SetAttributeText(geometry, "name", base + "Mesh");
    xmlNodePtr meshElement = AddEmptyElement(geometry, "mesh");
    if (meshElement == nullptr || WritePositionSource(meshElement, mesh, base) == nullptr) {
        xmlFreeNode(geometry);
        return nullptr;
    }
    WriteLayerSources(meshElement, mesh, base);
    if (WriteVerticesElement(meshElement, mesh, base) == nullptr) {
        xmlFreeNode(geometry);
        return nullptr;
    }
    // The morph targets written this way are temporary meshes that no node holds. Passing true for
    // "all" gets past the node check and the material selection, so every polygon is written,
    // without a material. The caller links the returned geometry or has to free it.
    WritePolygonElement(meshElement, mesh, FbxText(), 0, base, true);
    return geometry;
}

xmlNodePtr FbxFileWriterCollada::WritePositionSource(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base)
{
    if (meshElement == nullptr || mesh == nullptr) return nullptr;
    const FbxVec4d* points = static_cast<const FbxMesh*>(mesh)->GetControlPoints();
    // A mesh without a point array, or with a negative count, is treated as having no points.
    const int32_t count = points != nullptr && mesh->GetControlPointsCount() > 0 ? mesh->GetControlPointsCount() : 0;
    return ColladaDom::AddVector3Source(meshElement, (base + "-POSITION").GetChars(), points, count);
}

bool FbxFileWriterCollada::WriteLayerSources(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base)
{
    if (meshElement == nullptr || mesh == nullptr) return false;
    const int32_t layers = mesh->GetLayerCount();
    // One pass per kind rather than one per layer, so the sources come out grouped: all normals,
    // then all UVs, then all colours. The first source that can't be written ends the work with
    // false.
    for (int32_t i = 0; i < layers; ++i)
        if (mesh->GetLayer(i)->GetNormals() != nullptr && WriteNormalSource(meshElement, mesh, base, i) == nullptr)
            return false;
    for (int32_t i = 0; i < layers; ++i)
        if (mesh->GetLayer(i)->GetUVs(kFbxLayerTextureDiffuse) != nullptr &&
            WriteUVSource(meshElement, mesh, base, i) == nullptr)
            return false;
    for (int32_t i = 0; i < layers; ++i)
        if (mesh->GetLayer(i)->VertexColorElement() != nullptr && WriteColorSource(meshElement, mesh, base, i) == nullptr)
            return false;
    // Polygon groups are not written; they bring a warning for each layer that has them and do not
    // affect the result.
    for (int32_t i = 0; i < layers; ++i)
        if (mesh->GetLayer(i)->PolygonGroupElement() != nullptr)
            ReportWarning(("Polygon groups are not supported (node " + base + ")").GetChars());
    return true;
}

xmlNodePtr FbxFileWriterCollada::WriteNormalSource(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base,
                                                   int layer)
{
    const FbxGeometryLayer* l = mesh != nullptr ? mesh->GetLayer(layer) : nullptr;
    const FbxVec4dChannel* element = l != nullptr ? l->GetNormals() : nullptr;
    if (element == nullptr || element->GetDirectArray() == nullptr) return nullptr;
    // The lock has to last while the source is being written from the array. It is released when
    // this object goes out of scope, after the call in the return statement has finished.
    const LockedValues values(element, kFbxDouble4Type);
    return ColladaDom::AddVector3Source(meshElement, LayerId(base, "-Normal", layer).GetChars(),
                                        values.As<FbxVec4d>(), values.Count());
}

xmlNodePtr FbxFileWriterCollada::WriteUVSource(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base,
                                               int layer)
{
    const FbxGeometryLayer* l = mesh != nullptr ? mesh->GetLayer(layer) : nullptr;
    const FbxUVChannel* element = l != nullptr ? l->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    if (element == nullptr || element->GetDirectArray() == nullptr) return nullptr;
    // UVs are pairs of doubles, so both the lock code and the element type differ from those of
    // normals and colours.
    const LockedValues values(element, kFbxDouble2Type);
    return ColladaDom::AddVector2Source(meshElement, LayerId(base, "-UV", layer).GetChars(), values.As<FbxVec2d>(),
                                        values.Count());
}

xmlNodePtr FbxFileWriterCollada::WriteColorSource(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base,
                                                  int layer)
{
    const FbxGeometryLayer* l = mesh != nullptr ? mesh->GetLayer(layer) : nullptr;
    const FbxColorChannel* element = l != nullptr ? l->VertexColorElement() : nullptr;
    if (element == nullptr || element->GetDirectArray() == nullptr) return nullptr;
    // Colours are locked as four doubles and read as FbxRgbaValue, which must therefore keep
    // exactly that layout.
    const LockedValues values(element, kFbxDouble4Type);
    return ColladaDom::AddColorSource(meshElement, LayerId(base, "-VERTEX_COLOR", layer).GetChars(),
                                      values.As<FbxRgbaValue>(), values.Count());
}

xmlNodePtr FbxFileWriterCollada::WriteVerticesElement(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& base)
{
    if (meshElement == nullptr || mesh == nullptr) return nullptr;
    xmlNodePtr vertices = AddEmptyElement(meshElement, "vertices");
    SetAttributeText(vertices, "id", base + "-VERTEX");
    // Inputs inside "vertices" have no index of their own: the VERTEX index of a polygon corner
    // addresses all of them. Hence no offset or set is passed, and only elements with one value
    // per control point may be listed here.
    ColladaDom::AddInput(vertices, "POSITION", (base + "-POSITION").GetChars(), -1, -1);
    const int32_t layers = mesh->GetLayerCount();
    const int32_t points = mesh->GetControlPointsCount();
    for (int32_t i = 0; i < layers; ++i) {
        const FbxGeometryLayer* layer = mesh->GetLayer(i);
        if (ByControlPoint(layer->GetNormals(), points))
            ColladaDom::AddInput(vertices, "NORMAL", LayerId(base, "-Normal", i).GetChars(), -1, -1);
        if (ByControlPoint(layer->GetUVs(kFbxLayerTextureDiffuse), points))
            ColladaDom::AddInput(vertices, "TEXCOORD", LayerId(base, "-UV", i).GetChars(), -1, -1);
        if (ByControlPoint(layer->VertexColorElement(), points))
            ColladaDom::AddInput(vertices, "COLOR", LayerId(base, "-VERTEX_COLOR", i).GetChars(), -1, -1);
    }
    return vertices;
}

xmlNodePtr FbxFileWriterCollada::WritePolygonElement(xmlNodePtr meshElement, FbxMesh* mesh, const FbxText& symbol,
                                                     int materialIndex, const FbxText& base, bool all)
{
    if (meshElement == nullptr || mesh == nullptr) return nullptr;
    // Without "all", the node is needed to tell how the materials divide the polygons.
    if (!all && mesh->GetNode() == nullptr) return nullptr;

    const int32_t polygonCount = mesh->GetPolygonCount();
    const int32_t controlPointCount = mesh->GetControlPointsCount();
    // "triangles" only holds three vertices a polygon: a mesh the option did not triangulate stays a polylist.
    const bool triangles = Triangulate() && mesh->IsTriangleMesh();
    xmlNodePtr element = AddEmptyElement(meshElement, triangles ? "triangles" : "polylist");

    // Which polygons this material owns. A material element indexed by polygon selects its entries; one that maps
    // all polygons alike selects every polygon or none; entries past the end of a short index array select none.
    std::vector<uint8_t> selected(static_cast<size_t>(polygonCount > 0 ? polygonCount : 0), 1);
    // Every polygon starts out selected, and the selection is narrowed only when the node has at
    // least two materials. With a single material all polygons belong to it, whatever the index
    // array holds.
    const FbxNode* node = mesh->GetNode();
    const int32_t materialLayer = mesh->LayerIndexOfType(0, kFbxLayerMaterial);
    if (!all && materialLayer >= 0 && node != nullptr && node->GetMaterialCount() >= 2) {
        const FbxMaterialChannel* materials = mesh->GetLayer(materialLayer)->GetMaterials();
        const FbxLayerChannelArray* indices = materials != nullptr ? materials->GetIndexArray() : nullptr;
        const int32_t indexCount = indices != nullptr ? indices->GetCount() : 0;
        if (materials != nullptr && materials->GetMappingMode() == FbxLayerChannel::eAllSame) {
            // With one entry for the whole mesh, the first index decides. The material it names
            // gets every polygon; any other still gets its element, with a count of 0.
            const bool mine = indexCount > 0 && indices->GetIntAt(0) == materialIndex;
            std::fill(selected.begin(), selected.end(), mine ? 1 : 0);
        } else {
            // Indices 0, 1, 1 with material 1 select the second and third polygons, so the count
            // below is 2. A missing index array has an indexCount of 0, and the comparison stops
            // before using the pointer.
            for (int32_t p = 0; p < polygonCount; ++p)
                selected[p] = p < indexCount && indices->GetIntAt(p) == materialIndex ? 1 : 0;
        }
    }
    int32_t count = 0;
    for (uint8_t s : selected) count += s;
    SetAttributeText(element, "count", FbxText(static_cast<int>(count)));
    if (!symbol.IsEmpty()) SetAttributeText(element, "material", symbol);

    // Inputs: the vertex, then per layer the elements not already carried by the vertices.
    std::vector<PolygonInput> inputs;
    ColladaDom::AddInput(element, "VERTEX", (base + "-VERTEX").GetChars(), 0, -1);
    // Offsets are handed out in the order in which inputs is filled, and the index loop below
    // walks inputs in that same order; the two must stay in step. Normals and UVs on layer 0 get
    // offsets 1 and 2 after the vertex's 0, so each polygon corner writes three indices.
    int32_t offset = 0;
    const int32_t layers = mesh->GetLayerCount();
    for (int32_t j = 0; j < layers; ++j) {
        const FbxGeometryLayer* layer = mesh->GetLayer(j);
        const FbxLayerChannel* normals = layer->GetNormals();
        const FbxLayerChannel* uvs = layer->GetUVs(kFbxLayerTextureDiffuse);
        const FbxLayerChannel* colors = layer->VertexColorElement();
        // An element without values gets no input: no index could address it.
        if (DirectCount(normals) > 0 && !ByControlPoint(normals, controlPointCount)) {
            ColladaDom::AddInput(element, "NORMAL", LayerId(base, "-Normal", j).GetChars(), ++offset, -1);
            inputs.push_back({normals, "normals", DirectCount(normals)});
        }
        if (DirectCount(uvs) > 0 && !ByControlPoint(uvs, controlPointCount)) {
            // The layer number is passed as the set, which tells the UV sets of several layers
            // apart; normals are given none.
            ColladaDom::AddInput(element, "TEXCOORD", LayerId(base, "-UV", j).GetChars(), ++offset, j);
            inputs.push_back({uvs, "UVs", DirectCount(uvs)});
        }
        if (DirectCount(colors) > 0 && !ByControlPoint(colors, controlPointCount)) {
            ColladaDom::AddInput(element, "COLOR", LayerId(base, "-VERTEX_COLOR", j).GetChars(), ++offset, j);
            inputs.push_back({colors, "vertex colors", DirectCount(colors)});
        }
    }
    for (PolygonInput& input : inputs) {
        const int32_t mapping = input.element->GetMappingMode();
        // An unsupported element keeps its input, because its offset has already been declared.
        // Its indices then fall back to the control point's, or to 0 where that is out of range.
        input.supported = mapping == FbxLayerChannel::eByPolygonVertex || mapping == FbxLayerChannel::eByPolygon ||
                          mapping == FbxLayerChannel::eAllSame || mapping == FbxLayerChannel::eByVertice;
        if (!input.supported)
            ReportWarning((FbxText("layer element type not supported for ") + input.kind + ": " +
                           FbxText(static_cast<int>(mapping)))
                              .GetChars());
    }

    // Only a polylist needs the corner count of each polygon. The loop visits the selected
    // polygons in the same order as the index loop below, so a triangle followed by a quad gives
    // "3 4 ".
    if (!triangles) {
        std::string vcount;
        vcount.reserve(static_cast<size_t>(count) * 3);
        for (int32_t p = 0; p < polygonCount; ++p) {
            if (!selected[p]) continue;
            char buffer[16];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, mesh->PolygonSize(p));
            vcount.append(buffer, result.ptr);
            vcount.push_back(' ');
        }
        AddTextElement(element, "vcount", vcount.c_str());
    }

    bool reportedBadControlPoint = false;
    std::string p;
    // Only an estimate, of four corners a polygon and six characters an index; longer text makes
    // the string grow.
    p.reserve(static_cast<size_t>(count) * 4 * (1 + inputs.size()) * 6);
    for (int32_t polygon = 0; polygon < polygonCount; ++polygon) {
        if (!selected[polygon]) continue;
        const int32_t size = mesh->PolygonSize(polygon);
        for (int32_t v = 0; v < size; ++v) {
            int32_t cp = mesh->GetPolygonVertex(polygon, v);
            if (cp < 0 || cp >= controlPointCount) {
                if (!reportedBadControlPoint) {
                    ReportWarning(("polygon vertex outside the control points in mesh " + base).GetChars());
                    reportedBadControlPoint = true;
                }
                // The corner is kept with index 0 instead of being dropped: the polygon's size has
                // already been declared, and one missing index would shift all that follow.
                cp = 0;
            }
            AppendIndex(p, cp);
            for (PolygonInput& input : inputs) {
                // Starts as the control point, which is what remains when the mapping is
                // unsupported and no lookup is made. A corner at control point 5 whose UV index is
                // 12 adds " 5 12".
                int32_t index = cp;
                if (input.supported) mesh->ElementValueIndex(input.element, polygon, v, index);
                if (index < 0 || index >= input.valueCount) {
                    if (!input.reportedBadIndex) {
                        ReportWarning((FbxText("index out of range for ") + input.kind + " in mesh " + base).GetChars());
                        input.reportedBadIndex = true;
                    }
                    // Index 0 is always valid here, because elements without values were given no
                    // input above. The flag limits the warning to the first bad index of each
                    // input.
                    index = 0;
                }
                AppendIndex(p, index);
            }
        }
    }
    // The index text goes last, after the inputs and any vcount, as the schema orders them. The
    // returned element already belongs to meshElement, so callers may ignore it and must not free
    // it.
    AddTextElement(element, "p", p.c_str());
    return element;
}

} // namespace Tessarine::fbx
