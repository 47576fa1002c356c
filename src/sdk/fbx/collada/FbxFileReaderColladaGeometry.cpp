// Geometry of the COLLADA reader: a <geometry> becomes a mesh (from its <vertices> and its <polygons>, <polylist>
// and <triangles>) with its layer elements and per-polygon materials, plus line objects for <lines> and
// <linestrips>.
//
// Every count the file states is checked against the values the file actually holds before anything is sized
// from it, and every index read from a <p> is checked against the array it points into; a file that breaks
// either is corrupted (status 1), and the mesh it would have given is not handed out.

#include "sdk/fbx/collada/FbxFileReaderCollada.h"

#include "sdk/fbx/collada/ColladaText.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace Tessarine::fbx {

namespace {

// The most layers a mesh's <input set> names make. A set is a name: the sets of a kind of value (UVs, colours
// ...) take the layers 0, 1, 2 ... in the order of their numbers, whatever the numbers are; an input naming a set
// beyond the layers is left out, and said once.
constexpr int kColladaMaxInputSet = 64;
// The largest <input offset>: a corner of more values than this is no real primitive.
constexpr int kColladaMaxInputOffset = 4096;

// One <input> of a primitive or of <vertices>.
struct PrimitiveInput {
    FbxText semantic;
    int offset = 0;
    // The layer the input's set takes (SetLayers).
    int set = 0;
    xmlNodePtr input = nullptr;
    // The index array this input's values go to (null: the values are dropped) and the number of entries the
    // values may address.
    FbxLayerChannelArray* indices = nullptr;
    int valueCount = 0;
    // Where this input's values start in the element's direct array.
    int base = 0;
    // Indices read but not yet appended to `indices`.
    std::vector<int> pending;
};

// The primitives and polygon forms the reader leaves out.
const FbxFileReaderCollada::LossWords kTristripsLoss = {
        "<tristrips>", "primitive", "primitives", "of geometry", "of geometries",
        "only <polygons>, <polylist> and <triangles> are"};
const FbxFileReaderCollada::LossWords kTrifansLoss = {
        "<trifans>", "primitive", "primitives", "of geometry", "of geometries",
        "only <polygons>, <polylist> and <triangles> are"};
const FbxFileReaderCollada::LossWords kHolesLoss = {
        "<ph>", "polygon with holes", "polygons with holes", "of geometry", "of geometries",
        "only polygons without holes (<p>) are"};
// Normals that are no numbers are kept as read; the scene draws their corners without a normal. (Points that are
// none are kept too: whoever draws the mesh leaves out the polygons that use them.)
const FbxFileReaderCollada::LossWords kNonFiniteNormalsLoss = {
        "normal", "value", "values", "of mesh", "of meshes",
        "no finite number (INF or NaN) is a direction a corner can be lit by"};
const FbxFileReaderCollada::LossWords kSetLoss = {
        "<input>", "element", "elements", "of geometry", "of geometries",
        "a mesh takes at most 64 sets of a kind of value"};

// How many of the array's vectors, from `base` on, have an x, y or z that is no finite number.
int CountNonFiniteVectors(const FbxLayerChannelArray* direct, int base, int count)
{
    int bad = 0;
    for (int i = 0; direct != nullptr && i < count; ++i) {
        const FbxVec4d v = direct->GetVec4dAt(base + i);
        bad += !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z);
    }
    return bad;
}

// The set an input names; one without a set is in set 0.
FbxText SetName(xmlNodePtr input)
{
    const FbxText set = ColladaDom::GetAttribute(input, "set");
    return set.IsEmpty() ? FbxText("0") : set;
}

// The layer each (kind of value, set) of the primitives takes: the sets of a kind in rising order take layers 0,
// 1, 2 ...; a set that is no number comes after those that are, by its text.
std::map<std::pair<int, FbxText>, int> SetLayers(const ColladaElementList& primitives)
{
    std::map<int, std::vector<FbxText>> setsOfKind;
    for (xmlNodePtr primitive : primitives) {
        for (xmlNodePtr input = ColladaDom::FindChildElement(primitive, "input"); input != nullptr;
             input = ColladaDom::FindChildElement(primitive, "input", input)) {
            int components = 0;
            const int type = ColladaDom::GetLayerElementTypeForSemantic(
                    ColladaDom::GetAttribute(input, "semantic").GetChars(), components);
            if (type == 0) continue;
            std::vector<FbxText>& sets = setsOfKind[type];
            const FbxText set = SetName(input);
            if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
        }
    }
    const auto key = [](const FbxText& set) {
        char* end = nullptr;
        const unsigned long long number = std::strtoull(set.GetChars(), &end, 10);
        const bool isNumber = !set.IsEmpty() && end != nullptr && *end == '\0' && set.GetChars()[0] != '-';
        return std::make_tuple(!isNumber, isNumber ? number : 0ULL, std::string(set.GetChars()));
    };
    std::map<std::pair<int, FbxText>, int> layers;
    for (auto& [type, sets] : setsOfKind) {
        std::sort(sets.begin(), sets.end(), [&](const FbxText& a, const FbxText& b) { return key(a) < key(b); });
        for (size_t i = 0; i < sets.size(); ++i) layers[{type, sets[i]}] = static_cast<int>(i);
    }
    return layers;
}

// Appends the indices to an index array in one step.
bool AppendIndices(FbxLayerChannelArray* indices, std::vector<int>& values)
{
    if (values.empty()) return true;
    const int start = indices->GetCount();
    if (start < 0 || static_cast<size_t>(INT32_MAX - start) < values.size()
        || !indices->Resize(start + static_cast<int>(values.size()))) {
        return false;
    }
    void* locked = indices->LockData(3, kFbxInt32Type);
    if (locked == nullptr) return false;
    std::copy(values.begin(), values.end(), static_cast<int*>(locked) + start);
    indices->UnlockData(&locked, kFbxInt32Type);
    values.clear();
    return true;
}

// A source whose values went into a layer element of the mesh, and where they start.
struct FilledSource {
    xmlNodePtr source = nullptr;
    int base = 0;
    int count = 0;
};

// Appends the other array's entries (same element type) behind this array's.
bool AppendDirectValues(FbxLayerChannelArray* to, const FbxLayerChannelArray* from)
{
    const int start = to->GetCount();
    const int count = from->GetCount();
    if (count == 0) return true;
    if (start > INT32_MAX - count || !to->Resize(start + count)) return false;
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < count; ++i) {
        if (!from->GetAt(i, bytes.data(), 0) || !to->SetAt(start + i, bytes.data(), 0)) return false;
    }
    return true;
}

FbxGeometryLayer* LayerAt(FbxLayerContainer* geometry, int index)
{
    while (geometry->GetLayerCount() <= index) {
        if (geometry->CreateLayer() < 0) return nullptr;
    }
    return geometry->GetLayer(index);
}

// Copies groups of `components` doubles into a locked direct array whose entries are `outComponents` doubles,
// filling the rest of each entry with `fill`.
bool FillDirectArray(FbxLayerChannelArray* direct, int elementCode, const std::vector<double>& values, int count,
                     int components, int outComponents, double fill)
{
    if (direct == nullptr || !direct->Resize(count)) return false;
    if (count == 0) return true;
    void* locked = direct->LockData(2, elementCode);
    if (locked == nullptr) return false;
    double* out = static_cast<double*>(locked);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < outComponents; ++c) {
            out[static_cast<size_t>(i) * outComponents + c] =
                    c < components ? values[static_cast<size_t>(i) * components + c] : fill;
        }
    }
    direct->UnlockData(&locked, elementCode);
    return true;
}

// The line the text node starts on: the line of the element's nearest earlier child element, else of the element's,
// plus the line feeds of the other children between.
long TextLine(xmlNodePtr element, xmlNodePtr text)
{
    long line = xmlGetLineNo(element);
    for (xmlNodePtr child = element->children; child != nullptr && child != text; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            line = xmlGetLineNo(child);
        } else {
            for (const char* c = reinterpret_cast<const char*>(child->content); c != nullptr && *c != '\0'; ++c)
                line += *c == '\n';
        }
    }
    return line;
}

} // namespace

bool FbxFileReaderCollada::ReadSourceValues(xmlNodePtr source, int components, std::vector<double>& values,
                                             int& count)
{
    values.clear();
    count = 0;
    ColladaSourceReader reader(source);
    if (reader.GetGroupSize() < components) return false;
    switch (reader.ReadDoubles(components, components, values, 0.0)) {
    case ColladaSourceReader::QuickRead::Read:
        count = reader.GetCount();
        return true;
    case ColladaSourceReader::QuickRead::Inconsistent:
        values.clear();
        return false;
    case ColladaSourceReader::QuickRead::Irregular:
        values.clear();
        break;
    }
    // A token that is not one number: read token by token, naming the first that is no number.
    if (!reader.SeekToFirstValue()) return false;
    const int stride = reader.GetStride();
    values.reserve(static_cast<size_t>(reader.GetCount()) * components);
    const char* position = reader.GetPosition();
    for (int i = 0; i < reader.GetCount(); ++i) {
        values.resize(values.size() + components, 0.0);
        for (int c = 0; c < stride; ++c) {
            double value = 0.0;
            const char* end = position;
            ParseXmlDoubleText(position, value, &end);
            if (end == position) {
                PostBadNumber(reader.GetArrayElement(), reader.GetContent(), position,
                              xmlGetLineNo(reader.GetArrayElement()));
                return false;
            }
            position = end;
            const int at = reader.ReadPosition(c);
            if (at >= 0 && at < components) values[values.size() - components + at] = value;
        }
    }
    count = reader.GetCount();
    return true;
}

// The integers of an element's text (a <p>, a <vcount>); false when a token is no integer. The text nodes are read
// where they lie: a <p> of a large mesh holds millions of values, and copying it costs more than parsing it.
bool FbxFileReaderCollada::ReadElementInts(xmlNodePtr element, std::vector<int>& out)
{
    out.clear();
    if (element == nullptr) return true;
    // Every token takes at least two characters but the last: the list is sized once, from the text's length.
    size_t length = 0;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content != nullptr)
            length += std::strlen(reinterpret_cast<const char*>(child->content));
    }
    out.reserve(length / 2 + 1);
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE) continue;
        const char* content = reinterpret_cast<const char*>(child->content);
        for (const char* position = content; position != nullptr;) {
            while (IsColladaSpace(*position)) ++position;
            if (*position == '\0') break;
            // The usual token, up to nine digits and no sign, is read here; any other by ParseIntText.
            int digits = 0;
            const char* end = position;
            for (; end - position < 9 && *end >= '0' && *end <= '9'; ++end) digits = digits * 10 + (*end - '0');
            if (end > position && (*end == '\0' || IsColladaSpace(*end))) {
                out.push_back(digits);
                position = end;
                continue;
            }
            int value = 0;
            end = position;
            if (!ParseIntText(position, value, &end) || end == position || (*end != '\0' && !IsColladaSpace(*end))) {
                PostBadNumber(element, content, position, TextLine(element, child));
                return false;
            }
            out.push_back(value);
            position = end;
        }
    }
    return true;
}

FbxGeometry* FbxFileReaderCollada::AsGeometry(FbxObject* object)
{
    return object != nullptr && object->Is(FbxGeometry::StaticClassId()) ? static_cast<FbxGeometry*>(object)
                                                                          : nullptr;
}

void FbxFileReaderCollada::ForgetGeometryAttempts()
{
    mGeometriesTried.clear();
    mControllersTried.clear();
    mControllerChain.clear();
}

FbxGeometry* FbxFileReaderCollada::BuildGeometry(const char* id, const FbxStringList& symbols)
{
    ColladaIndexEntry* entry = FindIndexEntry(id);
    if (entry == nullptr || !ColladaDom::IsElementNamed(entry->element, "geometry")) return nullptr;
    if (entry->object != nullptr) return AsGeometry(entry->object);
    // A geometry that failed once stays failed: its objects are in the scene already and its errors posted.
    if (!mGeometriesTried.insert(FbxText(id)).second) return nullptr;

    xmlNodePtr element = entry->element;
    FbxGeometry* result = nullptr;
    double factor = 1.0;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (ColladaDom::IsElementNamed(child, "mesh")) {
            result = BuildMeshObjects(child, symbols, entry->objects);
        } else if (ColladaDom::IsElementNamed(child, "asset")) {
            xmlNodePtr unit = ColladaDom::FindChildElement(child, "unit");
            if (unit != nullptr && mFileSettings != nullptr) {
                const FbxFileUnitScale scale = ColladaDom::ReadUnit(unit);
                const double fileUnit = mFileSettings->GetSystemUnit();
                const double ratio = scale.centimetres * scale.multiplier / fileUnit;
                if (std::isfinite(ratio) && ratio > 0.0) factor = ratio;
            }
        } else {
            FbxText name;
            ColladaDom::GetElementName(child, name);
            PostWarning((FbxText("Unrecognized <geometry> element: ") + name).GetChars());
        }
    }
    if (factor != 1.0 && result != nullptr) {
        FbxVec4d* points = result->GetControlPoints();
        for (int i = 0; points != nullptr && i < result->GetControlPointsCount(); ++i) {
            points[i][0] *= factor;
            points[i][1] *= factor;
            points[i][2] *= factor;
        }
    }
    entry = FindIndexEntry(id);
    if (entry != nullptr) entry->object = result;
    return result;
}

FbxGeometry* FbxFileReaderCollada::BuildMeshObjects(xmlNodePtr meshElement, const FbxStringList& symbols,
                                                   std::vector<FbxObject*>& objects)
{
    xmlNodePtr geometryElement = meshElement->parent;
    const FbxText name = ColladaDom::GetAttribute(geometryElement, "name");
    const FbxText id = ColladaDom::GetAttribute(geometryElement, "id");
    xmlNodePtr vertices = ColladaDom::FindChildElement(meshElement, "vertices");
    const FbxText owner = name.IsEmpty() ? id : name;
    for (const auto& [tag, loss] : {std::pair{"tristrips", &kTristripsLoss}, std::pair{"trifans", &kTrifansLoss}}) {
        ColladaElementList skipped;
        ColladaDom::CollectChildrenNamed(meshElement, tag, skipped);
        NoteLoss(*loss, owner, static_cast<int>(skipped.size()));
    }

    FbxLine* lastLine = nullptr;
    ColladaElementList lines;
    ColladaDom::CollectChildrenNamed(meshElement, "lines", lines);
    if (!lines.empty()) {
        FbxLine* line = FbxLine::CreateIn(mScene, "");
        ColladaDom::SetNameAndColladaId(line, name.GetChars(), id.GetChars());
        if (ReadVertices(vertices, line) && ReadLines(lines, line, false)) {
            objects.push_back(line);
            lastLine = line;
        }
    }
    ColladaElementList strips;
    ColladaDom::CollectChildrenNamed(meshElement, "linestrips", strips);
    if (!strips.empty()) {
        FbxLine* line = FbxLine::CreateIn(mScene, "");
        ColladaDom::SetNameAndColladaId(line, name.GetChars(), id.GetChars());
        if (ReadVertices(vertices, line) && ReadLines(strips, line, true)) {
            objects.push_back(line);
            lastLine = line;
        }
    }

    FbxMesh* mesh = FbxMesh::CreateIn(mScene, "");
    ColladaDom::SetNameAndColladaId(mesh, name.GetChars(), id.GetChars());
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    const bool anyLine = !lines.empty() || !strips.empty();
    if (ReadVertices(vertices, mesh) && ReadPrimitives(meshElement, mesh, symbols)
        && (!anyLine || mesh->GetPolygonCount() > 0)) {
        ColladaDom::PadUVElements(mesh);
        objects.insert(objects.begin(), mesh);
        return mesh;
    }
    return lastLine;
}

bool FbxFileReaderCollada::ReadLines(const ColladaElementList& elements, FbxLine* line, bool strips)
{
    const int pointCount = line->GetControlPointsCount();
    std::vector<int> values;
    for (xmlNodePtr element : elements) {
        int vertexOffset = 0;
        int largestOffset = 0;
        for (xmlNodePtr input = ColladaDom::FindChildElement(element, "input"); input != nullptr;
             input = ColladaDom::FindChildElement(element, "input", input)) {
            int offset = 0;
            ColladaDom::ReadIntAttribute(input, "offset", offset);
            if (offset < 0 || offset > kColladaMaxInputOffset) {
                SetCorrupted(input, ("an input offset of " + std::to_string(offset) + ", outside 0 to "
                                     + std::to_string(kColladaMaxInputOffset))
                                            .c_str());
                return false;
            }
            largestOffset = std::max(largestOffset, offset);
            if (ColladaDom::AttributeEquals(input, "semantic", "VERTEX")) vertexOffset = offset;
        }
        const size_t stride = static_cast<size_t>(largestOffset) + 1;
        for (xmlNodePtr p = ColladaDom::FindChildElement(element, "p"); p != nullptr;
             p = ColladaDom::FindChildElement(element, "p", p)) {
            if (!ReadElementInts(p, values) || values.size() % stride != 0) {
                SetCorrupted(p, ("<p> does not hold whole corners of " + std::to_string(stride) + " indices").c_str());
                return false;
            }
            const size_t corners = values.size() / stride;
            if (!strips && corners % 2 != 0) {
                SetCorrupted(p, "<p> of a <lines> holds an odd number of corners");
                return false;
            }
            for (size_t corner = 0; corner < corners; ++corner) {
                const int index = values[corner * stride + vertexOffset];
                if (index < 0 || index >= pointCount) {
                    SetCorrupted(p, ("point index " + std::to_string(index) + " outside the "
                                     + std::to_string(pointCount) + " points")
                                            .c_str());
                    return false;
                }
            }
            if (strips) {
                for (size_t corner = 0; corner < corners; ++corner) {
                    line->AddPointIndex(values[corner * stride + vertexOffset]);
                }
                line->AddEndPointIndex(line->GetIndexArraySize() - 1);
                continue;
            }
            // Segments that share an end point make one polyline; a segment starting elsewhere closes the
            // polyline so far. Each <p> starts afresh.
            int remembered = -1;
            for (size_t corner = 0; corner + 1 < corners; corner += 2) {
                const int start = values[corner * stride + vertexOffset];
                const int end = values[(corner + 1) * stride + vertexOffset];
                if (start != remembered) {
                    line->AddEndPointIndex(line->GetIndexArraySize() - 1);
                    line->AddPointIndex(start);
                }
                line->AddPointIndex(end);
                remembered = end;
            }
        }
    }
    if (!strips) line->AddEndPointIndex(line->GetIndexArraySize() - 1);
    return true;
}

bool FbxFileReaderCollada::ReadVertices(xmlNodePtr vertices, FbxGeometryBase* geometry)
{
    if (vertices == nullptr) {
        SetCorrupted(nullptr, "a mesh without <vertices>");
        return false;
    }
    std::vector<double> values;
    for (xmlNodePtr input = ColladaDom::FindChildElement(vertices, "input"); input != nullptr;
         input = ColladaDom::FindChildElement(vertices, "input", input)) {
        const FbxText semantic = ColladaDom::GetAttribute(input, "semantic");
        xmlNodePtr source = ColladaDom::FindInputSource(vertices, semantic.GetChars(), mSourceIndex);
        if (source == nullptr) {
            // Code 3 with its standard message, then where: the input whose source is not there.
            GetStatus().SetRefusal(FbxErrorState::InvalidParameter,
                                   FbxErrorState::StandardMessage(FbxErrorState::InvalidParameter), Place(input),
                                   "its source is not in the document");
            return false;
        }
        int count = 0;
        if (semantic == "POSITION") {
            if (!ReadSourceValues(source, 3, values, count)) {
                SetCorrupted(source, "the positions do not hold 3 numbers each");
                return false;
            }
            geometry->InitControlPoints(count);
            FbxVec4d* points = geometry->GetControlPoints();
            for (int i = 0; points != nullptr && i < count; ++i) {
                points[i] = FbxVec4d(values[3 * i], values[3 * i + 1], values[3 * i + 2], 1.0);
            }
        } else if (semantic == "NORMAL") {
            FbxLayerChannelArray* direct = nullptr;
            if (!ReadSourceValues(source, 3, values, count) || !geometry->ResetNormalElement(count)
                || !geometry->NormalDirectArray(&direct)
                || !FillDirectArray(direct, kFbxDouble4Type, values, count, 3, 4, 1.0)) {
                SetCorrupted(source, "the normals do not hold 3 numbers each");
                return false;
            }
            NoteLoss(kNonFiniteNormalsLoss, geometry->GetName(), CountNonFiniteVectors(direct, 0, count));
        } else if (semantic == "COLOR") {
            ColladaSourceReader shape(source);
            const int stride = shape.GetGroupSize();
            FbxGeometryLayer* layer = LayerAt(geometry, 0);
            if ((stride != 3 && stride != 4) || layer == nullptr || !ReadSourceValues(source, stride, values, count)) {
                SetCorrupted(source, "the colours do not hold 3 or 4 numbers each");
                return false;
            }
            FbxColorChannel* colors = layer->VertexColorElement();
            if (colors == nullptr) {
                colors = CreateVertexColorChannel(geometry, "");
                layer->StoreVertexColorElement(colors);
            }
            if (colors == nullptr) return false;
            colors->SetMappingMode(FbxLayerChannel::eByVertice);
            colors->SetReferenceMode(FbxLayerChannel::eDirect);
            if (!FillDirectArray(colors->GetDirectArray(), kFbxDouble4Type, values, count, stride, 4, 1.0)) {
                SetCorrupted(source, "the colours cannot be stored");
                return false;
            }
        } else if (semantic == "TEXCOORD") {
            FbxGeometryLayer* layer = LayerAt(geometry, 0);
            if (layer == nullptr || !ReadSourceValues(source, 2, values, count)) {
                SetCorrupted(source, "the texture coordinates do not hold 2 numbers each");
                return false;
            }
            FbxUVChannel* uvs = layer->GetUVs(kFbxLayerTextureDiffuse);
            if (uvs == nullptr) {
                uvs = FbxUVChannel::Create(geometry, "");
                layer->StoreUVElement(uvs, kFbxLayerTextureDiffuse);
            }
            if (uvs == nullptr) return false;
            uvs->SetMappingMode(FbxLayerChannel::eByVertice);
            uvs->SetReferenceMode(FbxLayerChannel::eDirect);
            if (!FillDirectArray(uvs->GetDirectArray(), kFbxDouble2Type, values, count, 2, 2, 0.0)) {
                SetCorrupted(source, "the texture coordinates cannot be stored");
                return false;
            }
        } else {
            PostError((semantic + " not supported in vertices element").GetChars());
        }
    }
    return true;
}

bool FbxFileReaderCollada::ReadPrimitives(xmlNodePtr meshElement, FbxMesh* mesh,
                                          const FbxStringList& symbols)
{
    ColladaElementList primitives;
    ColladaDom::CollectChildrenInSet(meshElement, {"polygons", "polylist", "triangles"}, primitives);
    if (primitives.empty()) return true;

    // The counts only say whether there is anything to read; the <p> contents decide how much is read.
    int64_t total = 0;
    for (xmlNodePtr primitive : primitives) {
        int count = 0;
        if (ColladaDom::ReadIntAttribute(primitive, "count", count) && count > 0) total += count;
    }
    if (total == 0) return false;

    // With several primitive elements only the semantics all of them carry are imported.
    std::set<FbxText> imported;
    for (size_t i = 0; i < primitives.size(); ++i) {
        std::set<FbxText> semantics;
        for (xmlNodePtr input = ColladaDom::FindChildElement(primitives[i], "input"); input != nullptr;
             input = ColladaDom::FindChildElement(primitives[i], "input", input)) {
            semantics.insert(ColladaDom::GetAttribute(input, "semantic"));
        }
        if (i == 0) {
            imported = std::move(semantics);
        } else {
            std::set<FbxText> both;
            std::set_intersection(imported.begin(), imported.end(), semantics.begin(), semantics.end(),
                                  std::inserter(both, both.begin()));
            imported = std::move(both);
        }
    }

    const FbxText owner = mesh->GetName();
    FbxGeometryLayer* layer0 = LayerAt(mesh, 0);
    if (layer0 == nullptr) return false;
    FbxMaterialChannel* materials = nullptr;
    const int symbolCount = symbols.GetCount();
    const bool allSame = primitives.size() < 2 || symbolCount == 1;
    if (symbolCount > 0 && layer0->GetMaterials() == nullptr) {
        materials = CreateMaterialChannel(mesh, "");
        layer0->SetMaterials(materials);
        if (materials != nullptr) {
            materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            if (allSame) {
                materials->SetMappingMode(FbxLayerChannel::eAllSame);
                const int zero = 0;
                materials->GetIndexArray()->Add(&zero, kFbxInt32Type);
            } else {
                materials->SetMappingMode(FbxLayerChannel::eByPolygon);
            }
        }
    }

    const int pointCount = mesh->GetControlPointsCount();
    const std::map<std::pair<int, FbxText>, int> setLayers = SetLayers(primitives);
    std::vector<int> values;
    std::vector<int> vcount;
    std::map<FbxLayerChannel*, std::vector<FilledSource>> filledFrom;
    for (xmlNodePtr primitive : primitives) {
        int materialIndex = -1;
        if (symbolCount > 1) {
            // A symbol's reference is the node's material index: two symbols bound to one material share it.
            const int symbol = symbols.FindString(ColladaDom::GetAttribute(primitive, "material").GetChars());
            if (symbol >= 0) materialIndex = static_cast<int>(symbols.GetReferenceAt(symbol));
        }
        if (materials != nullptr && allSame && materialIndex >= 0 && primitives.size() == 1) {
            materials->GetIndexArray()->SetAt(0, &materialIndex, kFbxInt32Type);
        }

        std::vector<PrimitiveInput> inputs;
        int vertexOffset = -1;
        int largestOffset = 0;
        for (xmlNodePtr input = ColladaDom::FindChildElement(primitive, "input"); input != nullptr;
             input = ColladaDom::FindChildElement(primitive, "input", input)) {
            PrimitiveInput entry;
            entry.input = input;
            entry.semantic = ColladaDom::GetAttribute(input, "semantic");
            ColladaDom::ReadIntAttribute(input, "offset", entry.offset);
            if (entry.offset < 0 || entry.offset > kColladaMaxInputOffset) {
                SetCorrupted(input, ("an input offset of " + std::to_string(entry.offset) + ", outside 0 to "
                                     + std::to_string(kColladaMaxInputOffset))
                                            .c_str());
                return false;
            }
            largestOffset = std::max(largestOffset, entry.offset);
            if (entry.semantic == "VERTEX") {
                vertexOffset = entry.offset;
                continue;
            }
            if (imported.count(entry.semantic) == 0) continue;
            int components = 0;
            const int type = ColladaDom::GetLayerElementTypeForSemantic(entry.semantic.GetChars(), components);
            const FbxText fragment = ColladaDom::GetSourceFragment(input);
            xmlNodePtr source = ColladaDom::FindChildByAttribute(meshElement, "id", fragment.GetChars());
            if (source == nullptr || !ColladaDom::IsElementNamed(source, "source")) {
                PostError((FbxText("source \"") + fragment + "\" not found as <" + "source" + "> for <input>")
                                  .GetChars());
                return false;
            }
            if (type == 0) continue;
            const auto layerOfSet = setLayers.find({type, SetName(input)});
            entry.set = layerOfSet != setLayers.end() ? layerOfSet->second : 0;
            if (entry.set >= kColladaMaxInputSet) {
                NoteLoss(kSetLoss, owner);
                continue;
            }
            FbxGeometryLayer* layer = LayerAt(mesh, entry.set);
            if (layer == nullptr) return false;
            FbxLayerChannel* element = layer->ElementOfType(type);
            if (element == nullptr) element = layer->CreateElementOfType(type);
            if (element == nullptr) return false;
            // The first source of an element fills it; a later primitive naming the same source reuses those
            // values, one naming another source appends its values behind them.
            auto [filled, first] = filledFrom.emplace(element, std::vector<FilledSource>());
            const auto same = std::find_if(filled->second.begin(), filled->second.end(),
                                           [&](const FilledSource& f) { return f.source == source; });
            if (same != filled->second.end()) {
                entry.base = same->base;
                entry.valueCount = same->count;
                entry.indices = element->GetIndexArray();
            } else {
                FbxLayerChannel* target = first ? element : CreateLayerChannelOfType(nullptr, type, false, "");
                if (target == nullptr) return false;
                FbxLayerChannelArray* read = nullptr;
                if (type == kFbxLayerUV) {
                    read = ColladaDom::ReadUVElementFromSource(target, source, components);
                } else if (type == kFbxLayerVertexColor) {
                    read = ColladaDom::ReadColorElementFromSource(target, source, components);
                } else {
                    read = ColladaDom::ReadVectorElementFromSource(target, source, components);
                }
                const int count = read != nullptr ? target->GetDirectArray()->GetCount() : 0;
                if (read != nullptr && !first) {
                    entry.base = element->GetDirectArray()->GetCount();
                    if (!AppendDirectValues(element->GetDirectArray(), target->GetDirectArray())) read = nullptr;
                }
                if (target != element) target->Release();
                if (read == nullptr) {
                    SetCorrupted(entry.input, "the values of its source cannot be read");
                    return false;
                }
                entry.indices = element->GetIndexArray();
                entry.valueCount = count;
                filled->second.push_back(FilledSource{source, entry.base, count});
                if (type == kFbxLayerNormal) {
                    NoteLoss(kNonFiniteNormalsLoss, owner,
                             CountNonFiniteVectors(element->GetDirectArray(), entry.base, count));
                }
            }
            inputs.push_back(entry);
        }
        if (vertexOffset < 0) {
            PostError("No vertices defined in mesh ");
            return false;
        }
        const size_t stride = static_cast<size_t>(largestOffset) + 1;

        // One corner: its control point and the values of the imported inputs, every index checked first.
        auto checkCorner = [&](size_t at) {
            const int point = values[at + vertexOffset];
            if (point < 0 || point >= pointCount) return false;
            for (const PrimitiveInput& input : inputs) {
                const int value = values[at + input.offset];
                if (value < 0 || value >= input.valueCount) return false;
            }
            return true;
        };
        auto addCorner = [&](size_t at) {
            mesh->AddPolygon(values[at + vertexOffset]);
            for (PrimitiveInput& input : inputs) input.pending.push_back(input.base + values[at + input.offset]);
        };
        // Reads the <p>, checks that it holds whole corners with valid indices; answers the corner count.
        auto readCorners = [&](xmlNodePtr p, size_t& corners) {
            if (!ReadElementInts(p, values) || values.size() % stride != 0) return false;
            corners = values.size() / stride;
            for (size_t corner = 0; corner < corners; ++corner) {
                if (!checkCorner(corner * stride)) return false;
            }
            return true;
        };
        const int polygonMaterial = materials != nullptr && !allSame ? materialIndex : -1;

        const bool triangles = ColladaDom::IsElementNamed(primitive, "triangles");
        const bool polylist = ColladaDom::IsElementNamed(primitive, "polylist");
        if (!triangles && !polylist) {
            ColladaElementList holes;
            ColladaDom::CollectChildrenNamed(primitive, "ph", holes);
            NoteLoss(kHolesLoss, mesh->GetName(), static_cast<int>(holes.size()));
        }
        if (polylist) {
            if (!ReadElementInts(ColladaDom::FindChildElement(primitive, "vcount"), vcount)) {
                SetCorrupted(primitive, "<vcount> does not hold integers");
                return false;
            }
        }
        for (xmlNodePtr p = ColladaDom::FindChildElement(primitive, "p"); p != nullptr;
             p = ColladaDom::FindChildElement(primitive, "p", p)) {
            size_t corners = 0;
            if (!readCorners(p, corners)) {
                SetCorrupted(p, ("<p> does not hold whole corners of " + std::to_string(stride)
                                 + " indices inside their sources")
                                        .c_str());
                return false;
            }
            if (triangles) {
                if (corners % 3 != 0) {
                    SetCorrupted(
                            p, ("<p> of <triangles> holds " + std::to_string(corners) + " corners, not a multiple of 3")
                                       .c_str());
                    return false;
                }
                for (size_t corner = 0; corner < corners; corner += 3) {
                    mesh->BeginPolygon(polygonMaterial, -1, -1, false);
                    for (size_t k = 0; k < 3; ++k) addCorner((corner + k) * stride);
                    mesh->EndPolygon();
                }
            } else if (polylist) {
                // The <vcount> entries must add up to the corners the <p> holds.
                size_t needed = 0;
                for (int n : vcount) {
                    if (n < 0) {
                        SetCorrupted(primitive, ("a <vcount> entry of " + std::to_string(n)).c_str());
                        return false;
                    }
                    needed += static_cast<size_t>(n);
                }
                if (needed != corners) {
                    SetCorrupted(primitive, ("<vcount> adds up to " + std::to_string(needed) + " corners, <p> holds "
                                             + std::to_string(corners))
                                                    .c_str());
                    return false;
                }
                size_t corner = 0;
                for (int n : vcount) {
                    mesh->BeginPolygon(polygonMaterial, -1, -1, false);
                    for (int k = 0; k < n; ++k, ++corner) addCorner(corner * stride);
                    mesh->EndPolygon();
                }
                break; // one <p> per <polylist>
            } else {
                if (corners == 0) continue;
                mesh->BeginPolygon(polygonMaterial, -1, -1, false);
                for (size_t corner = 0; corner < corners; ++corner) addCorner(corner * stride);
                mesh->EndPolygon();
            }
        }
        for (PrimitiveInput& input : inputs) {
            if (!AppendIndices(input.indices, input.pending)) return false;
        }
    }
    return true;
}

} // namespace Tessarine::fbx
