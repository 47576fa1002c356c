// Layer element records of a geometry: one record per written element (normals, binormals, tangents,
// materials, polygon groups, colours, UV sets, smoothing, user data, visibility, creases, holes and, in FBX 6
// files, texture elements), then one "Layer" record per layer that lists the elements written for it.

#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include <cstring>

#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometryBase.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxTexture.h"

namespace Tessarine::fbx {

namespace {

// Turns the layer elements of a geometry into records of a field file and cross-references them.
// The element writers walk the geometry's layers, flatten the arrays of the elements they accept
// into plain lists, and note in the shared FbxLayerElementTable the typed index under which each
// element was written. Layers then looks elements up in that table to list them per layer, so it
// has to run after the element writers and be given the same table. An element that a writer skips
// stays out of the table, and so out of the Layer records as well.
int32_t CountOf(const FbxLayerChannelArray* array) { return array != nullptr ? array->GetCount() : 0; }

// A null array gives an empty list: CountOf reports 0 for it, so the loop that would dereference
// the pointer never runs.
std::vector<int32_t> ReadInts(const FbxLayerChannelArray* array)
{
    std::vector<int32_t> out(static_cast<size_t>(CountOf(array)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = array->GetIntAt(static_cast<int32_t>(i));
    return out;
}

// The FBX 6 smoothing form: the old version texts write smoothing as bools, by edge.
bool OldSmoothingForm(const char* versionText)
{
    // The whole text has to match, case included. A version text that isn't listed here takes the
    // integer smoothing form.
    static const char* const kOld[] = {"FBX60_MB60", "FBX200508_MB70", "FBX200602_MB75", "FBX200608", "FBX200611"};
    for (const char* text : kOld)
        if (std::strcmp(text, versionText) == 0) return true;
    return false;
}

} // namespace

// Leaves both the record and its block open so that the caller can add the element's data. The
// caller has to finish with FieldWriteBlockEnd and then FieldWriteEnd, or the records that follow
// would end up nested inside this one. The mapping and reference texts are read from the element,
// so this header doesn't suit data that was converted to another mapping.
void FbxGeomRecordWriter::ElementHeader(const char* recordName, int32_t typedIndex, int32_t version,
                                        const FbxLayerChannel& element)
{
    mFile.FieldWriteBegin(recordName);
    mFile.FieldWriteInt(typedIndex);
    mFile.FieldWriteBlockBegin();
    mFile.FieldWriteIntField("Version", version);
    mFile.FieldWriteStringField("Name", element.GetName());
    mFile.FieldWriteStringField("MappingInformationType", FbxMappingToken(element.GetMappingMode()));
    mFile.FieldWriteStringField("ReferenceInformationType", FbxReferenceToken(element.GetReferenceMode()));
}

// Serves any array of integers, not just index arrays: SmoothingElements passes a direct array and
// UserDataElements passes the values of its integer fields.
void FbxGeomRecordWriter::IndexInts(const char* name, const FbxLayerChannelArray* array, bool fbx6Always)
{
    IntList(name, ReadInts(array), fbx6Always);
}

// Reads one double per array item. A null array still reaches DoubleList, as an empty list.
void FbxGeomRecordWriter::DirectDoubles(const char* name, const FbxLayerChannelArray* array, bool fbx6Always)
{
    std::vector<double> values(static_cast<size_t>(CountOf(array)));
    for (size_t i = 0; i < values.size(); ++i) values[i] = array->GetDoubleAt(static_cast<int32_t>(i));
    DoubleList(name, values, fbx6Always);
}

// Has the same signature as DirectDoubles, which lets WriteScalarElements take either one as a
// member pointer. Keep the two signatures alike.
void FbxGeomRecordWriter::DirectBools(const char* name, const FbxLayerChannelArray* array, bool fbx6Always)
{
    std::vector<bool> values(static_cast<size_t>(CountOf(array)));
    for (size_t i = 0; i < values.size(); ++i) values[i] = array->GetBoolAt(static_cast<int32_t>(i));
    BoolList(name, values, fbx6Always);
}

// ---- normals, binormals, tangents ----

void FbxGeomRecordWriter::VectorElements(FbxGeometryBase& geometry, FbxLayerElementTable& table, int32_t type,
                                         const char* data, const char* weights, const char* index)
{
    // The fourth component goes out only in files that aren't FBX 6 and have version 201400 or
    // later. The same flag picks the record version, 102 with the weights list and 101 without it,
    // so version and content have to change together.
    const bool withW = !mFbx6 && mFileVersion >= 201400;
    const int32_t n = geometry.GetLayerCountOfType(type);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, type);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(type) : nullptr;
        if (element == nullptr) continue;
        // The typed index is the position among the layers of this type, not the number of the
        // layer. If layers 0 and 3 hold normals, their elements get 0 and 1.
        table[element] = i;
        ElementHeader(FbxLayerElementFileName(type), i, withW ? 102 : 101, *element);
        const FbxLayerChannelArray* direct = element->GetDirectArray();
        const size_t count = static_cast<size_t>(CountOf(direct));
        // Three doubles per vector in x, y, z order, so vector 2 fills slots 6, 7 and 8. The w
        // values travel in a list of their own, with one slot per vector, and that list stays
        // empty when they aren't written.
        std::vector<double> xyz(count * 3);
        std::vector<double> w(withW ? count : 0);
        for (size_t k = 0; k < count; ++k) {
            const FbxVec4d v = direct->GetVec4dAt(static_cast<int32_t>(k));
            xyz[k * 3] = v.x;
            xyz[k * 3 + 1] = v.y;
            xyz[k * 3 + 2] = v.z;
            if (withW) w[k] = v.w;
        }
        DoubleList(data, xyz, true);
        if (withW) DoubleList(weights, w, false);
        // In direct mode the vectors are already in mapping order. The other modes need the index
        // list to say which vector an item uses.
        if (element->GetReferenceMode() != FbxLayerChannel::eDirect) IndexInts(index, element->GetIndexArray(), false);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

void FbxGeomRecordWriter::NormalElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    VectorElements(geometry, table, kFbxLayerNormal, "Normals", "NormalsW", "NormalsIndex");
}

void FbxGeomRecordWriter::BinormalElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    VectorElements(geometry, table, kFbxLayerBinormal, "Binormals", "BinormalsW", "BinormalsIndex");
}

void FbxGeomRecordWriter::TangentElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    VectorElements(geometry, table, kFbxLayerTangent, "Tangents", "TangentsW", "TangentsIndex");
}

// ---- materials, polygon groups, colours, UV sets ----

bool FbxGeomRecordWriter::MaterialElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    // An FBX 6 file needs a model for its material records. False is returned before anything is
    // written or entered in the table. True doesn't promise a record, since a geometry without
    // material elements returns it too.
    if (mFbx6 && mModel == nullptr) return false;
    const int32_t n = geometry.GetLayerCountOfType(kFbxLayerMaterial);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kFbxLayerMaterial);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(kFbxLayerMaterial) : nullptr;
        // The record holds an index list and nothing else, so an element in direct mode has
        // nothing to put there. A skipped element still uses up its position: if element 0 is
        // skipped, the next one is written with typed index 1.
        if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eDirect) continue;
        table[element] = i;
        ElementHeader("LayerElementMaterial", i, 101, *element);
        std::vector<int32_t> indices = ReadInts(element->GetIndexArray());
        // All-same mapping takes a single index however many the array holds: {3, 3, 3} becomes
        // {3}. An empty array becomes {0}, so the list has exactly one entry for this mapping.
        if (element->GetMappingMode() == FbxLayerChannel::eAllSame) indices.assign(1, indices.empty() ? 0 : indices[0]);
        IntList("Materials", indices, true);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
    return true;
}

void FbxGeomRecordWriter::PolygonGroupElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    const int32_t n = geometry.GetLayerCountOfType(kFbxLayerPolygonGroup);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kFbxLayerPolygonGroup);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(kFbxLayerPolygonGroup) : nullptr;
        if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eDirect) continue;
        table[element] = i;
        ElementHeader("LayerElementPolygonGroup", i, 101, *element);
        // The group numbers are the values of the index array themselves. No direct list goes with
        // them, which is why direct elements are passed over above.
        IndexInts("PolygonGroup", element->GetIndexArray(), true);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

void FbxGeomRecordWriter::ColorElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    const int32_t n = geometry.GetLayerCountOfType(kFbxLayerVertexColor);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kFbxLayerVertexColor);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(kFbxLayerVertexColor) : nullptr;
        // The reverse of the material rule: the record is built on the colour values, so an
        // element that has only indices is skipped.
        if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eIndex) continue;
        table[element] = i;
        ElementHeader("LayerElementColor", i, 101, *element);
        const FbxLayerChannelArray* direct = element->GetDirectArray();
        // Four doubles per colour with alpha last, so colour 2 starts at slot 8. The loop takes
        // its bound from the size of this list, so a null array is never read.
        std::vector<double> rgba(static_cast<size_t>(CountOf(direct)) * 4);
        for (size_t k = 0; k < rgba.size() / 4; ++k) {
            const FbxRgbaValue c = direct->GetColorAt(static_cast<int32_t>(k));
            rgba[k * 4] = c.red;
            rgba[k * 4 + 1] = c.green;
            rgba[k * 4 + 2] = c.blue;
            rgba[k * 4 + 3] = c.alpha;
        }
        DoubleList("Colors", rgba, true);
        if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect)
            IndexInts("ColorIndex", element->GetIndexArray(), true);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

void FbxGeomRecordWriter::UVElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        // Restarts at 0 for each channel and grows only when an element is written, so typed
        // indices have no gaps. If layers 0, 1 and 2 hold UVs for a channel and those of layer 1
        // are index only, layers 0 and 2 get 0 and 1. The other writers number by loop position,
        // where a skipped element leaves a gap.
        int32_t written = 0;
        for (int32_t l = 0; l < geometry.GetLayerCount(); ++l) {
            const FbxGeometryLayer* layer = geometry.GetLayer(l);
            const FbxLayerChannel* element = layer != nullptr ? layer->GetUVs(channel) : nullptr;
            if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eIndex) continue;
            table[element] = written;
            // The false flag selects the UV name of the channel; TextureElements passes true for
            // the same channel. Layers has to pass the same flag, or the Type text of its entry
            // wouldn't match this record name.
            ElementHeader(FbxLayerElementFileName(channel, false), written, 101, *element);
            ++written;
            const FbxLayerChannelArray* direct = element->GetDirectArray();
            std::vector<double> uv(static_cast<size_t>(CountOf(direct)) * 2);
            for (size_t k = 0; k < uv.size() / 2; ++k) {
                const FbxVec2d v = direct->GetVec2dAt(static_cast<int32_t>(k));
                uv[k * 2] = v.x;
                uv[k * 2 + 1] = v.y;
            }
            DoubleList("UV", uv, true);
            if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect)
                IndexInts("UVIndex", element->GetIndexArray(), true);
            mFile.FieldWriteBlockEnd();
            mFile.FieldWriteEnd();
        }
    }
}

// ---- smoothing and user data ----

void FbxGeomRecordWriter::SmoothingElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    // The version text matters in FBX 6 files only. Files of other versions take the integer form
    // whatever the text says.
    const bool oldForm = mFbx6 && OldSmoothingForm(mVersionText.GetChars());
    const int32_t n = geometry.GetLayerCountOfType(kFbxLayerSmoothing);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kFbxLayerSmoothing);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(kFbxLayerSmoothing) : nullptr;
        if (element == nullptr) continue;
        // Only direct values by polygon or by edge are written. Other smoothing elements are
        // dropped before they reach the table, so no Layer record refers to them.
        const int32_t mapping = element->GetMappingMode();
        if ((mapping != FbxLayerChannel::eByPolygon && mapping != FbxLayerChannel::eByEdge)
            || element->GetReferenceMode() != FbxLayerChannel::eDirect)
            continue;
        table[element] = i;
        if (!oldForm) {
            ElementHeader("LayerElementSmoothing", i, 102, *element);
            // Integers are written as they are, so a value such as 4 survives in this form,
            // whereas the old form below keeps only whether it is zero.
            IndexInts("Smoothing", element->GetDirectArray(), true);
            mFile.FieldWriteBlockEnd();
            mFile.FieldWriteEnd();
            continue;
        }
        // Older FBX 6 readers take smoothing by edge: a by-polygon element is converted on a scratch copy of the
        // mesh, so that the caller's mesh keeps its element and its edges.
        std::vector<int32_t> values = ReadInts(element->GetDirectArray());
        // Changes only together with values, so that the mapping text always describes the list
        // beside it. If the geometry isn't a mesh or a step of the conversion fails, both stay as
        // they were and the element goes out by polygon.
        int32_t writtenMapping = mapping;
        auto* mesh = FbxDeformCast<FbxMesh>(&geometry);
        if (mapping == FbxLayerChannel::eByPolygon && mesh != nullptr) {
            FbxMesh* scratch = FbxMesh::Create(mesh->GetManager(), "");
            if (scratch != nullptr) {
                scratch->Copy(*mesh);
                FbxMeshConversion conversion(mesh->GetManager());
                if (conversion.ComputeEdgeSmoothingFromPolygonSmoothing(scratch, i)) {
                    const FbxGeometryLayer* converted = scratch->GetLayerOfType(i, kFbxLayerSmoothing);
                    const FbxLayerChannel* edges =
                            converted != nullptr ? converted->ElementOfType(kFbxLayerSmoothing) : nullptr;
                    if (edges != nullptr) {
                        // The values are copied out here because edges belongs to the scratch
                        // mesh, which is destroyed a few lines further on.
                        values = ReadInts(edges->GetDirectArray());
                        writtenMapping = FbxLayerChannel::eByEdge;
                    }
                }
                // Sits outside the conversion test so that the scratch mesh is also released when
                // the conversion fails.
                scratch->Destroy();
            }
        }
        // The fields are written one by one instead of through ElementHeader, which would report
        // the element's own mapping even after the values were converted to edges.
        mFile.FieldWriteBegin("LayerElementSmoothing");
        mFile.FieldWriteInt(i);
        mFile.FieldWriteBlockBegin();
        mFile.FieldWriteIntField("Version", 101);
        mFile.FieldWriteStringField("Name", element->GetName());
        mFile.FieldWriteStringField("MappingInformationType", FbxMappingToken(writtenMapping));
        mFile.FieldWriteStringField("ReferenceInformationType", FbxReferenceToken(element->GetReferenceMode()));
        std::vector<bool> flags(values.size());
        // Any non-zero value counts as smooth: {0, 4, 1} is written as false, true, true.
        for (size_t k = 0; k < values.size(); ++k) flags[k] = values[k] != 0;
        BoolList("Smoothing", flags, true);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

void FbxGeomRecordWriter::UserDataElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    const int32_t n = geometry.GetLayerCountOfType(kFbxLayerUserData);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kFbxLayerUserData);
        const FbxUserDataChannel* element = layer != nullptr ? layer->UserDataElement() : nullptr;
        if (element == nullptr) continue;
        table[element] = i;
        ElementHeader("LayerElementUserData", i, 101, *element);
        mFile.FieldWriteIntField("UserDataId", element->GetId());
        // Each field gets a nested block with its type and name ahead of its values. The index
        // list after the loop is written once and applies to the element as a whole.
        for (int32_t c = 0; c < element->GetFieldCount(); ++c) {
            const FbxValueType type = element->GetFieldType(c);
            const char* typeName = type.GetName();
            const char* name = element->GetFieldName(c);
            mFile.FieldWriteBegin("UserDataArray");
            mFile.FieldWriteBlockBegin();
            // A missing type name or field name is written as empty text, so that each block has
            // both fields in the same order.
            mFile.FieldWriteStringField("UserDataType", typeName != nullptr ? typeName : "");
            mFile.FieldWriteStringField("UserDataName", name != nullptr ? name : "");
            const FbxLayerChannelArray* values = element->GetFieldArray(c);
            const int32_t count = CountOf(values);
            switch (type.GetType()) {
            case kFbxBoolType:
                DirectBools("UserData", values, true);
                break;
            case kFbxInt32Type:
                IndexInts("UserData", values, true);
                break;
            case kFbxFloatType: {
                // For a null array count is 0, so the list is empty and values isn't dereferenced.
                std::vector<float> floats(static_cast<size_t>(count));
                for (int32_t k = 0; k < count; ++k) floats[static_cast<size_t>(k)] = values->GetFloatAt(k);
                FloatList("UserData", floats, true);
                break;
            }
            case kFbxDoubleType:
                DirectDoubles("UserData", values, true);
                break;
            default:
                // A field type without a case of its own keeps its type and name but loses its
                // values. FBX 6 files still get an empty UserData field for it, other files get
                // none.
                if (mFbx6) {
                    mFile.FieldWriteBegin("UserData");
                    mFile.FieldWriteEnd();
                }
                break;
            }
            mFile.FieldWriteBlockEnd();
            mFile.FieldWriteEnd();
        }
        if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect)
            IndexInts("UserDataIndex", element->GetIndexArray(), true);
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

// ---- visibility, creases, holes ----

namespace {

// Holds what differs between the element kinds that share WriteScalarElements. fbx6Version is used
// for FBX 6 files only; in other files the record version is 101 for each kind.
struct ScalarKind {
    int32_t type;
    const char* record;
    const char* data;
    bool isBool;
    int32_t fbx6Version;
};

} // namespace

// Common loop for elements whose data is one direct list. The member pointers are formed inside
// the writer's own methods, so this free function can call through them whatever their access. The
// data pointer has to suit the values of the element: DirectBools for visibility and holes,
// DirectDoubles for creases.
static void WriteScalarElements(FbxGeomRecordWriter& writer, FbxGeometryBase& geometry, FbxLayerElementTable& table,
                                const ScalarKind& kind, bool fbx6,
                                void (FbxGeomRecordWriter::*header)(const char*, int32_t, int32_t,
                                                                    const FbxLayerChannel&),
                                void (FbxGeomRecordWriter::*data)(const char*, const FbxLayerChannelArray*, bool),
                                FbxFieldFile& file)
{
    const int32_t n = geometry.GetLayerCountOfType(kind.type);
    for (int32_t i = 0; i < n; ++i) {
        const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, kind.type);
        const FbxLayerChannel* element = layer != nullptr ? layer->ElementOfType(kind.type) : nullptr;
        if (element == nullptr) continue;
        table[element] = i;
        (writer.*header)(kind.record, i, fbx6 ? kind.fbx6Version : 101, *element);
        (writer.*data)(kind.data, element->GetDirectArray(), true);
        // Closes what the header call opened, the block first and then the record.
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
}

void FbxGeomRecordWriter::VisibilityElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    // Visibility has record version 101 in FBX 6 files as in the others, while creases and holes
    // use 100 in FBX 6 files.
    WriteScalarElements(*this, geometry, table,
                        {kFbxLayerVisibility, "LayerElementVisibility", "Visibility", true, 101}, mFbx6,
                        &FbxGeomRecordWriter::ElementHeader, &FbxGeomRecordWriter::DirectBools, mFile);
}

void FbxGeomRecordWriter::EdgeCreaseElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    WriteScalarElements(*this, geometry, table,
                        {kFbxLayerEdgeCrease, "LayerElementEdgeCrease", "EdgeCrease", false, 100}, mFbx6,
                        &FbxGeomRecordWriter::ElementHeader, &FbxGeomRecordWriter::DirectDoubles, mFile);
}

void FbxGeomRecordWriter::VertexCreaseElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    WriteScalarElements(*this, geometry, table,
                        {kFbxLayerVertexCrease, "LayerElementVertexCrease", "VertexCrease", false, 100}, mFbx6,
                        &FbxGeomRecordWriter::ElementHeader, &FbxGeomRecordWriter::DirectDoubles, mFile);
}

void FbxGeomRecordWriter::HoleElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    WriteScalarElements(*this, geometry, table, {kFbxLayerHole, "LayerElementHole", "Hole", true, 100}, mFbx6,
                        &FbxGeomRecordWriter::ElementHeader, &FbxGeomRecordWriter::DirectBools, mFile);
}

// ---- FBX 6 texture elements ----

void FbxGeomRecordWriter::TextureElements(FbxGeometryBase& geometry, FbxLayerElementTable& table)
{
    // Texture ids are positions among the textures of the model. Without a model there is nothing
    // to count against, so no texture element is written or entered in the table.
    if (mModel == nullptr) return;
    // Read once for all channels. The textures connected to the model must not change before the
    // loops end, or ids already written would point at other textures.
    const int32_t textureCount = FbxDeformSrcCount(*mModel, FbxTexture::StaticClassId());
    for (int32_t channel = kFbxLayerFirstChannel; channel <= kFbxLayerLastChannel; ++channel) {
        const int32_t n = geometry.GetLayerCountOfType(channel);
        for (int32_t i = 0; i < n; ++i) {
            const FbxGeometryLayer* layer = geometry.GetLayerOfType(i, channel);
            const FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
            if (element == nullptr || element->GetReferenceMode() == FbxLayerChannel::eDirect) continue;
            table[element] = i;
            ElementHeader(FbxLayerElementFileName(channel, true), i, 101, *element);
            const char* blend = BlendModeName(element->GetBlendMode());
            mFile.FieldWriteStringField("BlendMode", blend != nullptr ? blend : "");
            mFile.FieldWriteDoubleField("TextureAlpha", element->GetAlpha());
            std::vector<int32_t> ids = ReadInts(element->GetIndexArray());
            // Translates positions in the element's own texture list into positions among the
            // model's textures. With element textures {A, B} and model textures {B, C, A}, the ids
            // {0, 1, -1} become {2, 0, -1}. In index mode there is no translation and the ids go
            // out unchanged.
            if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect) {
                const FbxLayerChannelArray* direct = element->GetDirectArray();
                // One flag for the whole element, so that several indices out of range lead to a
                // single warning.
                bool outside = false;
                for (int32_t& id : ids) {
                    if (id == -1) continue;
                    if (id < 0 || id >= CountOf(direct)) {
                        // An index past the element's textures names no texture.
                        outside = true;
                        id = -1;
                        continue;
                    }
                    const auto* texture = static_cast<const FbxObject*>(direct->GetReferenceAt(id));
                    // Textures are matched by object identity. A null reference skips the search
                    // and a texture that isn't connected to the model isn't found; both end as -1,
                    // without the warning.
                    int32_t position = -1;
                    for (int32_t t = 0; texture != nullptr && t < textureCount; ++t) {
                        if (FbxDeformSrcAt(*mModel, FbxTexture::StaticClassId(), t) == texture) {
                            position = t;
                            break;
                        }
                    }
                    id = position;
                }
                if (outside)
                    Warn("Texture element %s of %s: texture index outside its %d textures written as -1",
                         element->GetName(), geometry.GetName(), CountOf(direct));
            }
            IntList("TextureId", ids, true);
            mFile.FieldWriteBlockEnd();
            mFile.FieldWriteEnd();
        }
    }
}

// ---- "Layer" records ----

void FbxGeomRecordWriter::Layers(FbxGeometryBase& geometry, const FbxLayerElementTable& table)
{
    // The types that a Layer record can list, apart from textures and UVs, which are reached
    // through their channels. The list serves both the test for content and the writing of
    // entries, so a type added here takes part in both.
    static const int32_t kTypes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13};
    int32_t written = 0;
    for (int32_t l = 0; l < geometry.GetLayerCount(); ++l) {
        const FbxGeometryLayer* layer = geometry.GetLayer(l);
        if (layer == nullptr) continue;
        // The test looks at the layer and not at the table. A layer whose elements were all
        // skipped therefore still gets a record, holding its version and no entries.
        bool holds = false;
        for (int32_t type : kTypes) holds = holds || layer->ElementOfType(type) != nullptr;
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel && !holds; ++c)
            holds = layer->GetTextures(c) != nullptr || layer->GetUVs(c) != nullptr;
        if (!holds) continue;

        mFile.FieldWriteBegin("Layer");
        // Counts the records written, not the layers: if layer 1 of three is empty, layers 0 and 2
        // are written as 0 and 1.
        mFile.FieldWriteInt(written++);
        mFile.FieldWriteBlockBegin();
        mFile.FieldWriteIntField("Version", 100);
        // Only elements written above are listed: an entry for a skipped element would make a reader bind the
        // element of the same type and typed index from another layer.
        auto entry = [&](const FbxLayerChannel* element, const char* typeName) {
            if (element == nullptr || typeName == nullptr) return;
            // The key is the address of the element, so the geometry passed here has to be the one
            // that the element writers saw, not a copy of it.
            const auto found = table.find(element);
            if (found == table.end()) return;
            mFile.FieldWriteBegin("LayerElement");
            mFile.FieldWriteBlockBegin();
            mFile.FieldWriteStringField("Type", typeName);
            // This is the number from the element's own record. Together with the type text it
            // tells a reader which record to bind.
            mFile.FieldWriteIntField("TypedIndex", found->second);
            mFile.FieldWriteBlockEnd();
            mFile.FieldWriteEnd();
        };
        for (int32_t type : kTypes) entry(layer->ElementOfType(type), FbxLayerElementFileName(type));
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
            entry(layer->GetTextures(c), FbxLayerElementFileName(c, true));
            entry(layer->GetUVs(c), FbxLayerElementFileName(c, false));
        }
        mFile.FieldWriteBlockEnd();
        mFile.FieldWriteEnd();
    }
}

} // namespace Tessarine::fbx
