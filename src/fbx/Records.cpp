#include "fbx/Records.h"

#include "core/system/LogMessage.h"
#include "fbx/FBXFile.h"
#include "fbx/Nodes.h"
#include "importscene/UniqueNames.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/Prefetch.h"
#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxCornerNormal.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshElements.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <initializer_list>
#include <limits>
#include <optional>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tessarine::TessarineFBX
{

namespace
{
constexpr const char* kRecordsLogSource = "FBX\\FBXFile";
// Offsets closer than this to the identity are none.
constexpr double kIdentityTolerance = 1e-12;

void ReadTexturePlacement(const fbx::FbxTexture* texture, ChannelRecord& channel)
{
    fbx::FbxText uvSet;
    channel.uvSet = texture->UVSet.Get(uvSet) && uvSet.GetChars() ? uvSet.GetChars() : "";
    channel.scale[0] = float(texture->GetUVScaling().x);
    channel.scale[1] = float(texture->GetUVScaling().y);
    channel.offset[0] = float(texture->GetUVTranslation().x);
    channel.offset[1] = float(texture->GetUVTranslation().y);
}

// The texture of a colour property into the channel: the first layered
// texture's first texture with a name, else the first file texture. Answers
// 1 for a layered texture, 2 for a file texture, 0 for none.
int ReadPropertyTexture(const fbx::FbxObjectProperty& property, ChannelRecord& channel)
{
    const int32_t layeredCount = fbx::FbxGetSrcLayeredTextureCount(property);
    if (layeredCount > 0) {
        for (int32_t i = 0; i < layeredCount; ++i) {
            fbx::FbxLayeredTexture* layered = fbx::FbxGetSrcLayeredTexture(property, i);
            if (!layered) continue;
            fbx::FbxTexture* texture = fbx::FbxGetSrcTexture(layered->RootProperty(), 0);
            if (!texture) continue;
            const char* name = texture->GetName();
            if (!name || !*name) continue;
            channel.texture = name;
            ReadTexturePlacement(texture, channel);
            return 1;
        }
        return 0;
    }
    const int32_t count = fbx::FbxGetSrcTextureCount(property);
    for (int32_t i = 0; i < count; ++i) {
        fbx::FbxTexture* texture = fbx::FbxGetSrcTexture(property, i);
        if (!texture || !texture->Is(fbx::FbxFileTexture::StaticClassId())) continue;
        const auto* file = static_cast<const fbx::FbxFileTexture*>(texture);
        const char* relative = file->GetRelativeFileName();
        const char* absolute = file->GetFileName();
        channel.texture = (relative && *relative) ? relative : (absolute ? absolute : "");
        ReadTexturePlacement(texture, channel);
        return 2;
    }
    return 0;
}

int ReadChannelKind(const fbx::FbxSurfaceMaterial* material, const char* colourProperty, const char* factorProperty,
                    ChannelRecord& channel, bool textureStandsForColour = false)
{
    channel.colour[0] = channel.colour[1] = channel.colour[2] = 0.0f;
    channel.colour[3] = 1.0f;
    const fbx::FbxObjectProperty colour = material->FindProperty(colourProperty);
    if (!colour.IsValid()) return 0;
    double rgb[3] = {0.0, 0.0, 0.0};
    colour.GetDouble3(rgb);
    if (factorProperty) {
        const fbx::FbxObjectProperty factor = material->FindProperty(factorProperty);
        if (factor.IsValid()) {
            const double f = factor.GetDouble();
            channel.factor = float(f);
            if (f != 1.0) {
                for (double& c : rgb) c *= f;
            }
        }
    }
    for (int i = 0; i < 3; ++i) channel.colour[i] = float(rgb[i]);
    const int kind = ReadPropertyTexture(colour, channel);
    channel.textureStandsForColour = textureStandsForColour && kind != 0;
    return kind;
}

uint8_t ColourByte(double value)
{
    if (!(value > 0.0)) return 0;
    if (value > 1.0) value = 1.0;
    return uint8_t(value * 255.0);
}
} // namespace

void MaterialRecord::ReadChannel(const fbx::FbxSurfaceMaterial* material, const char* colourProperty,
                                 const char* factorProperty, ChannelRecord& channel, bool textureStandsForColour)
{
    if (material) ReadChannelKind(material, colourProperty, factorProperty, channel, textureStandsForColour);
}

bool MaterialRecord::Read(const fbx::FbxSurfaceMaterial* material, bool textureStandsForColour)
{
    sdkMaterial = material;
    if (!material) return false;
    name = material->GetName() ? material->GetName() : "";
    const bool stands = textureStandsForColour;
    ReadChannel(material, "EmissiveColor", "EmissiveFactor", channels[kChannelEmissive], stands);
    ReadChannel(material, "AmbientColor", "AmbientFactor", channels[kChannelAmbient], stands);
    ReadChannel(material, "DiffuseColor", "DiffuseFactor", channels[kChannelDiffuse], stands);
    ReadChannel(material, "SpecularColor", "SpecularFactor", channels[kChannelSpecular], stands);
    ReadChannel(material, "ShininessExponent", nullptr, channels[kChannelShininess]);
    ReadChannel(material, "TransparentColor", "TransparencyFactor", channels[kChannelTransparency], stands);
    // The normal map shares the bump channel: its colour always, its file
    // texture over the bump's, its layered texture only where the bump left
    // none.
    ChannelRecord& bump = channels[kChannelBump];
    ReadChannel(material, "Bump", nullptr, bump);
    ChannelRecord normal;
    const int kind = ReadChannelKind(material, "NormalMap", nullptr, normal);
    std::copy(normal.colour, normal.colour + 4, bump.colour);
    if (kind == 2 || (kind == 1 && bump.texture.empty())) {
        bump.texture = normal.texture;
        bump.uvSet = normal.uvSet;
        std::copy(normal.scale, normal.scale + 2, bump.scale);
        std::copy(normal.offset, normal.offset + 2, bump.offset);
    }
    return true;
}

namespace
{
// The elements of an array read where they lie: when they are of the type
// asked for (a read copies them unchanged) and nothing holds the array. Null
// otherwise: such reads go through GetAt.
template <typename Element>
const Element* ElementsInPlace(const fbx::FbxLayerChannelArray* array, int32_t code)
{
    if (!array || array->IsInUse() || array->GetElementType() != code) return nullptr;
    const fbx::FbxLayerChannelStorage* storage = array->GetStorage();
    if (!storage || storage->GetStride() != sizeof(Element)) return nullptr;
    return reinterpret_cast<const Element*>(storage->Elements());
}
// translation . rotation . scaling of the node's geometric offset; the
// identity without a node.
fbx::FbxAffineMatrix GeometricOffset(const fbx::FbxNode* node)
{
    if (!node) return fbx::FbxAffineMatrix();
    return fbx::FbxAffineMatrix(node->GetGeometricTranslation(0), node->GetGeometricRotation(0),
                                node->GetGeometricScaling(0));
}

// A walk over a source array gives its pages back every this many
// polygons.
constexpr size_t kPagesBackPolygons = 16384;

// See MeshRecord::SetNormalPartOverride; a run of the player takes it from
// TESS_TEST_RECORD_PART (tests only).
std::atomic<size_t> g_normalPartOverride{[] {
    const char* text = std::getenv("TESS_TEST_RECORD_PART");
    return text ? size_t(std::strtoull(text, nullptr, 10)) : size_t(0);
}()};

// Parts of `count` items a large mesh's walks are split into: with `apart`,
// up to four of at least 65,536 items (the override's size in tests); else
// one.
size_t PartsOf(size_t count, bool apart)
{
    const size_t part = g_normalPartOverride.load() ? g_normalPartOverride.load() : size_t(65536);
    return apart ? std::clamp<size_t>(count / part, 1, 4) : 1;
}

// Gives back the arrays of the mesh's elements of these layer types (of
// the texture channels' UV elements with `uv`, else of their texture
// elements) in every layer; the elements stay, empty.
void ClearElementArrays(fbx::FbxMesh& mesh, std::initializer_list<int32_t> types, bool uv = false)
{
    for (int32_t i = 0; i < mesh.GetLayerCount(); ++i) {
        fbx::FbxGeometryLayer* layer = mesh.GetLayer(i);
        if (!layer) continue;
        for (const int32_t type : types)
            if (fbx::FbxLayerChannel* element = layer->ElementOfType(type, uv)) element->ClearArrays();
    }
}

// The value index of every file corner (by its polygon-vertex number) of an
// element mapped to the mesh's edges or to the whole mesh, which the
// library's corner addressing leaves out. By edge, a corner takes the edge
// from it to the polygon's next corner, numbered as the mesh's edge list
// holds them (made from the polygons when the file gave none); mapped to the
// whole mesh, every corner takes value 0. Then through the index array unless
// the element is Direct. -1 where a corner finds no value.
std::vector<int32_t> CornerIndicesOfWholeOrEdges(fbx::FbxMesh& mesh, const fbx::FbxLayerChannel& element,
                                                 const fbx::FbxPolygonVertexSpace& space)
{
    std::vector<int32_t> indices(size_t(std::max(space.vertexCount, 0)), 0);
    if (element.GetMappingMode() == fbx::FbxLayerChannel::eByEdge) {
        if (mesh.EdgeCount() == 0) mesh.BuildEdgeArray();
        const auto key = [](int32_t a, int32_t b) {
            return (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
        };
        std::unordered_map<uint64_t, int32_t> edges;
        edges.reserve(size_t(mesh.EdgeCount()));
        for (int32_t e = 0; e < mesh.EdgeCount(); ++e) {
            int32_t a = -1, b = -1;
            mesh.EdgeVertices(e, a, b);
            if (a >= 0 && b >= 0) edges.emplace(key(a, b), e); // the first of a repeated edge counts
        }
        std::fill(indices.begin(), indices.end(), -1);
        for (int32_t p = 0; p < space.polygonCount; ++p) {
            const fbx::FbxMesh::PolygonRecord& polygon = space.polygons[p];
            if (polygon.size <= 0 || polygon.first < 0 || int64_t(polygon.first) + polygon.size > space.vertexCount)
                continue;
            for (int32_t v = 0; v < polygon.size; ++v) {
                const int32_t a = space.vertices[polygon.first + v];
                const int32_t b = space.vertices[polygon.first + (v + 1 < polygon.size ? v + 1 : 0)];
                const auto found = edges.find(key(a, b));
                if (found != edges.end()) indices[size_t(polygon.first + v)] = found->second;
            }
        }
    }
    if (element.GetReferenceMode() != fbx::FbxLayerChannel::eDirect) {
        const fbx::FbxElementAddress address(&element);
        for (int32_t& index : indices) index = address.index.Contains(index) ? address.index[index] : -1;
    }
    return indices;
}

// The corner normal through the inverse transpose of the geometric offset
// (when there is one), then made unit length: files store normals of any
// length (an exporter that bakes a node's scale into them), and the shading
// expects unit ones. A zero normal stays zero.
inline void WriteUnitNormal(float* out, const fbx::FbxVec4d& n, const fbx::FbxAffineMatrix* normalMatrix)
{
    double v[3] = {n.x, n.y, n.z};
    if (normalMatrix) {
        for (int k = 0; k < 3; ++k)
            v[k] = n.x * normalMatrix->ElementAt(0, k) + n.y * normalMatrix->ElementAt(1, k)
                   + n.z * normalMatrix->ElementAt(2, k);
    }
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double scale = length > 0.0 && std::isfinite(length) ? 1.0 / length : 0.0;
    for (int k = 0; k < 3; ++k) out[k] = float(v[k] * scale);
}

// WriteUnitNormal of `count` normals, untransformed, into 3 * count floats: normals[i] for i in a row, or
// normals[corners[i]] with a corner table; two at a time where the processor has double lanes (the same
// operations, each rounded as the one-at-a-time one rounds it).
void WriteUnitNormals(const fbx::FbxVec4d* normals, const int32_t* corners, size_t count, float* out)
{
    const auto at = [&](size_t i) -> const fbx::FbxVec4d& { return normals[corners ? size_t(corners[i]) : i]; };
    size_t i = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
    for (; i + 2 <= count; i += 2) {
        const double* a = at(i).GetData();
        const double* b = at(i + 1).GetData();
        const __m128d ab0 = _mm_loadu_pd(a), ab1 = _mm_loadu_pd(b);
        const __m128d x = _mm_unpacklo_pd(ab0, ab1);
        const __m128d y = _mm_unpackhi_pd(ab0, ab1);
        const __m128d z = _mm_loadh_pd(_mm_load_sd(a + 2), b + 2);
        const __m128d length =
                _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)));
        // A length that is zero, infinite or not a number scales by zero.
        const __m128d usable = _mm_and_pd(_mm_cmpgt_pd(length, zero), _mm_cmplt_pd(length, infinity));
        const __m128d scale = _mm_and_pd(usable, _mm_div_pd(one, length));
        alignas(16) float fx[4], fy[4], fz[4];
        _mm_store_ps(fx, _mm_cvtpd_ps(_mm_mul_pd(x, scale)));
        _mm_store_ps(fy, _mm_cvtpd_ps(_mm_mul_pd(y, scale)));
        _mm_store_ps(fz, _mm_cvtpd_ps(_mm_mul_pd(z, scale)));
        const float six[6] = {fx[0], fy[0], fz[0], fx[1], fy[1], fz[1]};
        std::memcpy(out + 3 * i, six, sizeof six);
    }
#endif
    for (; i < count; ++i) WriteUnitNormal(out + 3 * i, at(i), nullptr);
}
} // namespace

bool ReadGeometricOffsetBits(const fbx::FbxNode* node, GeometricOffsetBits& bits)
{
    bits.fill(0);
    const fbx::FbxAffineMatrix offset = GeometricOffset(node);
    if (offset.IsIdentity(kIdentityTolerance)) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double value = offset.ElementAt(r, c);
            std::memcpy(&bits[size_t(r * 4 + c)], &value, sizeof value);
        }
    return true;
}

void MeshRecord::SetNormalPartOverride(size_t polygons)
{
    g_normalPartOverride.store(polygons);
}

namespace {

// One MeshRecord::Read: the record it fills, the library's mesh it reads and
// what its steps share.
struct MeshRead {
    MeshRecord& record;
    FBXFile& reader;
    fbx::FbxNode* node;
    fbx::FbxMesh* mesh;
    bool lastRead;

    bool ownCornerNormals = false;
    // The records name an unnamed mesh by its node.
    std::string label{};
    fbx::FbxAffineMatrix geometric{};
    bool applyOffset = false;
    fbx::FbxAffineMatrix normalMatrix{};
    const fbx::FbxVec4d* controlPoints = nullptr;
    std::vector<bool> placeless{};
    int32_t placelessPoints = 0;
    int32_t placelessPolygons = 0;

    // Polygons whose corners all name a control point; the others are left
    // out. keptPolygons[k] is the file's polygon number of kept polygon k:
    // k itself when every polygon is kept in order, with no list made.
    struct KeptPolygons
    {
        ImportedScene::MeshArray<int32_t> list{};
        size_t count = 0;
        bool every = false;
        int32_t operator[](size_t k) const { return every ? int32_t(k) : list[k]; }
        size_t size() const { return count; }
    };
    int32_t filePolygons = 0;
    KeptPolygons keptPolygons{};
    int32_t fileCornerCount = 0;
    // Normals through the mesh's first normal element, found once.
    const fbx::FbxMesh* constMesh = nullptr;
    // Every corner is addressed against the same polygons, through each element's address made once.
    fbx::FbxPolygonVertexSpace space{};
    const fbx::FbxVec4dChannel* normalElement = nullptr;
    const fbx::FbxLayerChannelArray* normalValues = nullptr;
    int32_t normalCount = 0;
    std::optional<fbx::FbxElementAddress> normalAddress{};
    const fbx::FbxVec4d* normalData = nullptr;
    // The normals the triangulation left by the source's corners
    // (FbxMesh::GetNormalsApart): record corner r's file corner f takes
    // value normalsApart->corners[f]. Null for the normals of an element.
    const fbx::FbxMesh::NormalsApart* normalsApart = nullptr;
    // UV elements mapped by edge or to the whole mesh, which the library's
    // corner addressing leaves out: the value index of every file corner,
    // found while the file's edges are still held.
    std::vector<std::pair<const fbx::FbxLayerChannel*, std::vector<int32_t>>> uvCornersOfWholeOrEdges{};
    // The value index of each file corner, for an element mapped by edge or
    // to the whole mesh; empty for the others.
    std::vector<int32_t> normalCorners{};
    // What the normals alone read besides their element (ReleaseNormalSources)
    // is still there.
    bool normalSourcesKept = true;
    // Corners that found no value in the normal element.
    std::atomic<int32_t> unnormalled{0};
    const fbx::FbxAffineMatrix* normalTransform = nullptr;
    // Whether record corner r is file corner r for every kept corner (no
    // polygon left out, the polygons' corners in order).
    bool cornersInOrder = true;
    size_t walkParts = 0;
    std::atomic<bool> quit{false};
    // A last read whose normal element gives every file corner its own
    // value in order reads the element once, front to back (WriteNormals).
    bool giveBackNormals = false;

    // A mesh without normals gets the library's normals by polygon vertex.
    // Without smoothing values those are each corner's own normal: they are
    // made here as the corners are copied, and the library's array of them
    // (four doubles a corner, the largest of a large mesh) is never made.
    void ChooseNormalSource()
    {
        const fbx::FbxGeometryLayer* firstLayer = mesh->GetLayer(0);
        normalsApart = mesh->GetNormalsApart();
        if (normalsApart && (!normalsApart->values || normalsApart->values->GetCount() <= 0)) normalsApart = nullptr;
        ownCornerNormals = !normalsApart && (!firstLayer || !firstLayer->GetNormals());
        for (int32_t i = 0; ownCornerNormals && i < mesh->GetLayerCount(); ++i)
            ownCornerNormals = !mesh->GetLayer(i)->SmoothingElement();
        if (!ownCornerNormals && !normalsApart) mesh->GenerateNormals(false, false, false);
        record.name = mesh->GetName() ? mesh->GetName() : "";
        label = !record.name.empty() || !node || !node->GetName() ? record.name : std::string(node->GetName());
    }

    // The node's geometric offset places the mesh within the node: the
    // points (and normals) are handed over where the offset puts them.
    void TakeGeometricOffset()
    {
        geometric = GeometricOffset(node);
        const bool offset = !geometric.IsIdentity(kIdentityTolerance);
        fbx::FbxAffineMatrix inverse;
        applyOffset = offset && geometric.TryInverse(inverse);
        if (offset && !applyOffset) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label
                << "\": the node's geometric offset is singular; the points stay as stored";
        }
        normalMatrix = inverse.Transposed();
    }

    // Points with a coordinate that is not a finite number in single
    // precision place nothing: their polygons are left out. Each point is
    // its own: parts of them are made beside each other, each listing its
    // placeless points.
    void ReadPoints()
    {
        const int32_t filePoints = std::max(mesh->GetControlPointsCount(), 0);
        controlPoints = static_cast<const fbx::FbxMesh*>(mesh)->GetControlPoints();
        const int32_t pointCount = record.pointCount = controlPoints ? filePoints : 0;
        ImportedScene::MeshArray<float>& points = record.points;
        Platform::Os::ResizeFresh(points, size_t(pointCount) * 3);
        const size_t parts = PartsOf(size_t(pointCount), true);
        std::vector<std::vector<int32_t>> partPlaceless(parts);
        Platform::Os::RunParts(parts, [&](size_t part) {
            const int32_t from = int32_t(size_t(pointCount) * part / parts);
            const int32_t to = int32_t(size_t(pointCount) * (part + 1) / parts);
            for (int32_t i = from; i < to; ++i) {
                const fbx::FbxVec4d p = applyOffset ? geometric.TransformPoint(controlPoints[i]) : controlPoints[i];
                points[3 * i] = float(p.x);
                points[3 * i + 1] = float(p.y);
                points[3 * i + 2] = float(p.z);
                if (!std::isfinite(points[3 * i]) || !std::isfinite(points[3 * i + 1])
                    || !std::isfinite(points[3 * i + 2]))
                    partPlaceless[part].push_back(i);
            }
        });
        for (const std::vector<int32_t>& list : partPlaceless) {
            if (!list.empty() && placeless.empty()) placeless.assign(size_t(pointCount), false);
            for (const int32_t i : list) placeless[size_t(i)] = true;
            placelessPoints += int32_t(list.size());
        }
    }

    // The mesh's polygons and corners, and its normal element when the
    // normals are not each corner's own.
    void LookAtPolygons()
    {
        filePolygons = std::max(mesh->GetPolygonCount(), 0);
        fileCornerCount = std::max(mesh->GetPolygonVertexCount(), 0);
        constMesh = mesh;
        space = constMesh->PolygonVertexSpace();
        if (!ownCornerNormals) FindNormals();
        FindUVCornersOfWholeOrEdges();
        // An element of a value for every file corner in order leaves none
        // without one: those go before the normals are made.
        const bool everyCornerValued =
                normalsApart ? normalCount >= normalsApart->sourceCorners
                                       && normalsApart->corners.GetCount() >= fileCornerCount
                      : normalElement && normalElement->GetMappingMode() == fbx::FbxLayerChannel::eByPolygonVertex
                                && normalElement->GetReferenceMode() == fbx::FbxLayerChannel::eDirect
                                && normalCount >= fileCornerCount;
        if (lastRead && !ownCornerNormals && normalData && everyCornerValued && space.vertexCount >= fileCornerCount
            && space.polygonCount >= filePolygons)
            ReleaseNormalSources();
        normalTransform = applyOffset ? &normalMatrix : nullptr;
    }

    void FindUVCornersOfWholeOrEdges()
    {
        fbx::FbxStringList names;
        mesh->UVSetNames(names);
        for (int32_t s = 0; s < names.GetCount(); ++s) {
            const char* setName = names.GetStringAt(s);
            const fbx::FbxUVChannel* element = constMesh->UVElementByName(setName ? setName : "");
            if (!element || !element->GetDirectArray()) continue;
            const auto mapping = element->GetMappingMode();
            if (mapping != fbx::FbxLayerChannel::eByEdge && mapping != fbx::FbxLayerChannel::eAllSame) continue;
            const bool known = std::any_of(uvCornersOfWholeOrEdges.begin(), uvCornersOfWholeOrEdges.end(),
                                           [&](const auto& entry) { return entry.first == element; });
            if (!known)
                uvCornersOfWholeOrEdges.emplace_back(element, CornerIndicesOfWholeOrEdges(*mesh, *element, space));
        }
    }

    void FindNormals()
    {
        normalElement = normalsApart ? nullptr : constMesh->NthNormalElement(0);
        normalValues = normalsApart ? normalsApart->values : normalElement ? normalElement->GetDirectArray() : nullptr;
        normalCount = normalValues ? normalValues->GetCount() : 0;
        normalAddress.reset();
        normalCorners.clear();
        if (normalElement) {
            normalAddress.emplace(normalElement);
            const auto mapping = normalElement->GetMappingMode();
            if (mapping == fbx::FbxLayerChannel::eByEdge || mapping == fbx::FbxLayerChannel::eAllSame)
                normalCorners = CornerIndicesOfWholeOrEdges(*mesh, *normalElement, space);
        }
        normalData = ElementsInPlace<fbx::FbxVec4d>(normalValues, fbx::kFbxDouble4Type);
    }

    // What the normals alone read besides their element: the control points
    // (for normals made from the polygons), the edges and smoothing values
    // (for an element by edge, or for normals made again when the element
    // leaves corners without a value); with the elements nothing here reads.
    void ReleaseNormalSources()
    {
        if (!normalSourcesKept) return;
        normalSourcesKept = false;
        ClearElementArrays(*mesh, {fbx::kFbxLayerBinormal, fbx::kFbxLayerTangent, fbx::kFbxLayerPolygonGroup,
                                   fbx::kFbxLayerSmoothing, fbx::kFbxLayerVertexCrease, fbx::kFbxLayerEdgeCrease,
                                   fbx::kFbxLayerHole, fbx::kFbxLayerUserData, fbx::kFbxLayerVisibility});
        for (int32_t channel = fbx::kFbxLayerFirstChannel; channel <= fbx::kFbxLayerLastChannel; ++channel)
            ClearElementArrays(*mesh, {channel});
        controlPoints = nullptr;
        mesh->SetControlPointCount(0);
        mesh->SetEdgeCount(0);
    }

    // What a polygon is: 0 kept, 1 dropped (a corner names no control
    // point, or none lies within the mesh's corner list; a polygon of no
    // corner, the reader having left out corners naming no control point,
    // is dropped with them), 2 left out for a placeless point.
    int PolygonFate(const fbx::FbxMesh::PolygonRecord& polygon) const
    {
        const int32_t size = std::max(polygon.size, 0);
        const int32_t first = polygon.first;
        bool valid = size > 0 && first >= 0 && int64_t(first) + size <= int64_t(fileCornerCount);
        const int32_t* corners = valid ? space.vertices + first : nullptr;
        for (int32_t v = 0; v < size && valid; ++v) valid = corners[v] >= 0 && corners[v] < record.pointCount;
        if (!valid) return 1;
        bool placed = true;
        for (int32_t v = 0; v < size && placed && placelessPoints > 0; ++v) placed = !placeless[size_t(corners[v])];
        return placed ? 0 : 2;
    }

    int32_t WalkFrom(size_t part) const { return int32_t(size_t(filePolygons) * part / walkParts); }

    // Parts of the file's polygons are walked beside each other. Most
    // meshes keep every polygon, each one's corners following the one's
    // before: then kept polygon k is file polygon k and each part writes its
    // polygons where they stand, in one walk (KeepEveryPolygon). A part that
    // finds otherwise stops, and the polygons are walked again twice
    // (KeepPolygonsApart). False when a quit request stopped the walk.
    bool KeepPolygons()
    {
        walkParts = PartsOf(size_t(filePolygons), true);
        const bool allKept = KeepEveryPolygon();
        if (quit) return false;
        if (!allKept) KeepPolygonsApart();
        return !quit;
    }

    // The one walk of a mesh that keeps every polygon in order; false when
    // some polygon is left out or out of order.
    bool KeepEveryPolygon()
    {
        std::atomic<bool> allKept{filePolygons == 0 || space.polygons[0].first == 0};
        if (!allKept) return false;
        ImportedScene::MeshArray<int32_t>& polygonSizes = record.polygonSizes;
        ImportedScene::MeshArray<int32_t>& cornerIndices = record.cornerIndices;
        Platform::Os::ResizeFresh(polygonSizes, size_t(filePolygons));
        Platform::Os::ResizeFresh(cornerIndices, size_t(fileCornerCount));
        Platform::Os::RunParts(walkParts, [&](size_t part) {
            const int32_t from = WalkFrom(part), to = WalkFrom(part + 1);
            const int32_t firstCorner = from < to ? space.polygons[from].first : 0;
            int32_t r = firstCorner;
            for (int32_t p = from; p < to; ++p) {
                if (Platform::IsQuitRequestedAt(uint64_t(p))) {
                    quit = true;
                    return;
                }
                const fbx::FbxMesh::PolygonRecord& polygon = space.polygons[p];
                if (!allKept.load(std::memory_order_relaxed) || polygon.first != r || PolygonFate(polygon) != 0) {
                    allKept = false;
                    return;
                }
                polygonSizes[size_t(p)] = polygon.size;
                r += polygon.size;
            }
            if (r != (to < filePolygons ? space.polygons[to].first : fileCornerCount)) allKept = false;
            // The part's polygons follow one another: their corners are copied in one piece.
            if (allKept.load(std::memory_order_relaxed) && r > firstCorner)
                std::copy(space.vertices + firstCorner, space.vertices + r,
                          cornerIndices.begin() + ptrdiff_t(firstCorner));
        });
        keptPolygons.every = allKept;
        keptPolygons.count = allKept ? size_t(filePolygons) : 0;
        return allKept;
    }

    // The two walks of a mesh that leaves polygons out or keeps them out of
    // order: the first counts what each part keeps, the second writes it
    // where the parts before it end.
    void KeepPolygonsApart()
    {
        struct WalkPart
        {
            size_t keptPolygons = 0, keptCorners = 0;
            int32_t dropped = 0, placeless = 0;
            bool inOrder = true;
        };
        std::vector<WalkPart> walked(walkParts);
        Platform::Os::RunParts(walkParts, [&](size_t part) {
            WalkPart& counts = walked[part];
            for (int32_t p = WalkFrom(part); p < WalkFrom(part + 1); ++p) {
                // The record of a mesh of millions of polygons takes seconds:
                // a quit request leaves it unmade.
                if (Platform::IsQuitRequestedAt(uint64_t(p))) {
                    quit = true;
                    return;
                }
                const fbx::FbxMesh::PolygonRecord& polygon = space.polygons[p];
                switch (PolygonFate(polygon)) {
                case 0:
                    ++counts.keptPolygons;
                    counts.keptCorners += size_t(polygon.size);
                    break;
                case 1: ++counts.dropped; break;
                default: ++counts.placeless; break;
                }
            }
        });
        if (quit) return;
        size_t keptTotal = 0, cornerTotal = 0;
        for (const WalkPart& counts : walked) {
            keptTotal += counts.keptPolygons;
            cornerTotal += counts.keptCorners;
            record.droppedPolygons += counts.dropped;
            placelessPolygons += counts.placeless;
        }
        ImportedScene::MeshArray<int32_t>& polygonSizes = record.polygonSizes;
        ImportedScene::MeshArray<int32_t>& cornerIndices = record.cornerIndices;
        keptPolygons.every = false;
        keptPolygons.count = keptTotal;
        Platform::Os::ResizeFresh(keptPolygons.list, keptTotal);
        Platform::Os::ResizeFresh(polygonSizes, keptTotal);
        Platform::Os::ResizeFresh(cornerIndices, cornerTotal);
        Platform::Os::RunParts(walkParts, [&](size_t part) {
            size_t k = 0, r = 0;
            for (size_t before = 0; before < part; ++before) {
                k += walked[before].keptPolygons;
                r += walked[before].keptCorners;
            }
            bool inOrder = true;
            for (int32_t p = WalkFrom(part); p < WalkFrom(part + 1); ++p) {
                const fbx::FbxMesh::PolygonRecord& polygon = space.polygons[p];
                if (PolygonFate(polygon) != 0) continue;
                inOrder = inOrder && polygon.first == int32_t(r);
                keptPolygons.list[k] = p;
                polygonSizes[k++] = polygon.size;
                std::copy(space.vertices + polygon.first, space.vertices + polygon.first + polygon.size,
                          cornerIndices.begin() + ptrdiff_t(r));
                r += size_t(polygon.size);
            }
            walked[part].inOrder = inOrder;
        });
        for (const WalkPart& counts : walked) cornersInOrder = cornersInOrder && counts.inOrder;
    }

    // Every kept corner's normal, from the kept polygons [firstKept,
    // endKept) whose corners begin at firstCorner. Each corner is its own:
    // parts of the polygons are made beside each other. With
    // giveBackNormals each part gives the element's pages back behind it,
    // so that the corner normals (the largest array of a large mesh, four
    // doubles a corner) never stand whole beside the record's. Nothing reads
    // them again.
    void WriteNormals(size_t firstKept, size_t endKept, size_t firstCorner, size_t endCorner)
    {
        float* const partOut = record.normals.data() + 3 * firstCorner;
        float* normalOut = partOut;
        const fbx::FbxVec4d* partSource = giveBackNormals && !normalsApart ? normalData + firstCorner : nullptr;
        size_t returned = 0;
        const auto giveBackRead = [&] {
            const size_t read = size_t(normalOut - partOut) / 3 * sizeof(fbx::FbxVec4d);
            returned = Platform::Os::ReturnReadPages(partSource, read, returned);
        };
        const ImportedScene::MeshArray<int32_t>& polygonSizes = record.polygonSizes;
        if (NormalsInCornerOrder(endCorner)) {
            // Record corner r takes the element's value r (or the one its
            // source corner names): two at a time.
            constexpr size_t kPagesBackCorners = 4 * kPagesBackPolygons;
            const int32_t* corners = normalsApart ? normalsApart->corners.GetData() : nullptr;
            ApartPagesBack pagesBack(*this, firstCorner, endCorner);
            for (size_t r = firstCorner; r < endCorner;) {
                const size_t end = std::min(endCorner, r + kPagesBackCorners);
                WriteUnitNormals(corners ? normalData : normalData + r, corners ? corners + r : nullptr, end - r,
                                 normalOut);
                normalOut += 3 * (end - r);
                r = end;
                if (partSource) giveBackRead();
                pagesBack.ReadTo(r);
            }
            return;
        }
        int32_t missed = 0;
        for (size_t k = firstKept; k < endKept; ++k) {
            if (partSource && k > firstKept && (k - firstKept) % kPagesBackPolygons == 0) giveBackRead();
            const int32_t p = keptPolygons[k];
            const int32_t size = polygonSizes[k];
            const int32_t* corners = space.vertices + space.polygons[p].first;
            for (int32_t v = 0; v < size; ++v) {
                fbx::FbxVec4d n;
                int32_t index = -1;
                if (ownCornerNormals) {
                    n = fbx::FbxCornerNormal(controlPoints[corners[v == 0 ? size - 1 : v - 1]],
                                             controlPoints[corners[v]],
                                             controlPoints[corners[v + 1 < size ? v + 1 : 0]], false);
                    n.Normalize();
                } else if (!normalValues
                           || !(normalsApart ? (index = ApartIndex(space.polygons[p].first + v)) >= 0
                                : normalCorners.empty()
                                        ? fbx::FbxResolveValueIndex(*normalAddress, space, p, v, index)
                                        : (index = normalCorners[size_t(space.polygons[p].first + v)]) >= 0)
                           || index < 0 || index >= normalCount) {
                    n = fbx::FbxVec4d();
                    ++missed;
                } else if (normalData)
                    n = normalData[index];
                else if (!normalValues->GetAt(index, &n, fbx::kFbxDouble4Type))
                    n = fbx::FbxVec4d();
                WriteUnitNormal(normalOut, n, normalTransform);
                normalOut += 3;
            }
        }
        if (partSource) giveBackRead();
        unnormalled += missed;
    }

    // Whether the normals of record corners below endCorner are the element's values of the same numbers, read in
    // place and untransformed: an element by polygon vertex, direct, holding a value for each of them, the kept
    // polygons' corners in file order.
    bool NormalsInCornerOrder(size_t endCorner) const
    {
        if (ownCornerNormals || !normalData || normalTransform || !cornersInOrder
            || endCorner > size_t(std::max(space.vertexCount, 0)))
            return false;
        if (normalsApart)
            return endCorner <= size_t(normalsApart->corners.GetCount()) && normalCount >= normalsApart->sourceCorners;
        return normalCorners.empty() && normalAddress && normalAddress->mapping == fbx::FbxLayerChannel::eByPolygonVertex
               && normalAddress->reference == fbx::FbxLayerChannel::eDirect && endCorner <= size_t(normalCount);
    }

    // The value index of file corner f of normals set apart; -1 past the corner table.
    int32_t ApartIndex(int32_t f) const
    {
        return f >= 0 && f < normalsApart->corners.GetCount() ? normalsApart->corners[f] : -1;
    }

    // The pages of normals set apart that the part of record corners
    // [firstCorner, endCorner) alone reads, given back behind its reads
    // (with giveBackNormals): a source polygon's triangles name its corners
    // alone, so that record corner r and those after it read no source
    // corner below corners[r] - (largest - 1), and the parts before this
    // one none at or past corners[firstCorner] + largest.
    struct ApartPagesBack {
        ApartPagesBack(const MeshRead& read, size_t firstCorner, size_t partEnd)
            : on(read.normalsApart && read.giveBackNormals && read.normalsApart->cornersInOrder)
            , corners(on ? read.normalsApart->corners.GetData() : nullptr)
            , cornerCount(on ? size_t(read.normalsApart->corners.GetCount()) : 0)
            , largest(on ? int64_t(read.normalsApart->largestPolygon) : 0)
            , sourceCorners(on ? int64_t(read.normalsApart->sourceCorners) : 0)
            , endCorner(partEnd)
        {
            if (!on) return;
            begin = firstCorner == 0 ? 0 : std::min<int64_t>(int64_t(corners[firstCorner]) + largest, sourceCorners);
            base = read.normalData + begin;
        }
        // Record corners below r are written.
        void ReadTo(size_t r)
        {
            if (!on) return;
            const int64_t below = r == endCorner && r >= cornerCount
                                          ? sourceCorners
                                          : (r < cornerCount ? int64_t(corners[r]) - (largest - 1) : begin);
            if (below > begin)
                returned = Platform::Os::ReturnReadPages(base, size_t(below - begin) * sizeof(fbx::FbxVec4d), returned);
        }
        const bool on;
        const int32_t* const corners;
        const size_t cornerCount;
        const int64_t largest, sourceCorners;
        const size_t endCorner;
        int64_t begin = 0;
        const fbx::FbxVec4d* base = nullptr;
        size_t returned = 0;
    };

    // work(firstKept, endKept, firstCorner) over parts of the kept polygons:
    // with `apart`, up to four parts of at least 65,536 polygons beside
    // each other; else one. Reads through a lock (an array not held in
    // place) stay on this thread.
    template <class Work>
    void InKeptParts(bool apart, const Work& work) const
    {
        const size_t kept = keptPolygons.size();
        const size_t parts = PartsOf(kept, apart);
        std::vector<size_t> partCorner(parts + 1, 0);
        partCorner[parts] = record.cornerIndices.size();
        for (size_t k = 0, next = 1, corner = 0; k < kept && next < parts; ++k) {
            corner += size_t(record.polygonSizes[k]);
            if (k + 1 == kept * next / parts) partCorner[next++] = corner;
        }
        Platform::Os::RunParts(parts, [&](size_t part) {
            work(kept * part / parts, kept * (part + 1) / parts, partCorner[part], partCorner[part + 1]);
        });
    }

    void WriteAllNormals()
    {
        InKeptParts(ownCornerNormals || !normalValues || normalData,
                    [this](size_t firstKept, size_t endKept, size_t firstCorner, size_t endCorner) {
                        WriteNormals(firstKept, endKept, firstCorner, endCorner);
                    });
    }

    // The kept corners' normals, made again from the polygons when the
    // normal element leaves corners without a value.
    void ReadNormals()
    {
        giveBackNormals = !normalSourcesKept && cornersInOrder && normalData;
        Platform::Os::ResizeFresh(record.normals, record.cornerIndices.size() * 3);
        WriteAllNormals();
        // A normal element that leaves corners without a value (a mapping or
        // an index array that does not fit the mesh) would draw them black:
        // it is left out whole, and the normals are made as for a mesh
        // without any.
        if (const int32_t missed = unnormalled.load(); missed > 0 && !ownCornerNormals) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": its normals give " << missed << " of "
                << record.cornerIndices.size()
                << " corners no value (their mapping or indices do not fit the mesh); they are left out and the "
                   "normals made from the polygons";
            bool smoothed = false;
            for (int32_t i = 0; !smoothed && i < mesh->GetLayerCount(); ++i)
                smoothed = mesh->GetLayer(i)->SmoothingElement();
            // Normals set apart go: those made now are the mesh's own.
            normalsApart = nullptr;
            mesh->DropNormalsApartValues();
            if (smoothed && mesh->GenerateNormals(true, false, false)) {
                FindNormals();
            } else {
                ownCornerNormals = true;
            }
            unnormalled = 0;
            WriteAllNormals();
        }
        // The normals are final: their element goes (the corner normals are
        // the largest array of a large mesh) with what only they read. UVs,
        // colours and materials are read through the polygons and corners,
        // which stay to the end.
        if (lastRead) {
            normalAddress.reset();
            normalCorners = std::vector<int32_t>();
            ClearElementArrays(*mesh, {fbx::kFbxLayerNormal});
            normalsApart = nullptr;
            normalValues = nullptr;
            normalData = nullptr;
            mesh->DropNormalsApartValues();
            ReleaseNormalSources();
        }
    }

    // The record's counts, and the polygons and points left out.
    void CountPolygons()
    {
        record.cornerOwnNormals = ownCornerNormals;
        record.polygonCount = int32_t(keptPolygons.size());
        record.cornerCount = int32_t(record.cornerIndices.size());
        if (record.droppedPolygons > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << record.droppedPolygons
                << " polygons dropped: a corner names no control point";
        }
        if (placelessPoints > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << placelessPoints << " of " << record.pointCount
                << " control points are not finite numbers; " << placelessPolygons << " polygons using them dropped";
        }
    }

    // Texture-coordinate sets: (u, 1 - v), (0, 0) where the set maps nothing.
    void ReadUVSets()
    {
        fbx::FbxStringList setNames;
        mesh->UVSetNames(setNames);
        for (int32_t s = 0; s < setNames.GetCount(); ++s) ReadUVSet(setNames, s);
    }

    // Set s of the names.
    void ReadUVSet(const fbx::FbxStringList& setNames, int32_t s)
    {
        const ImportedScene::MeshArray<int32_t>& polygonSizes = record.polygonSizes;
        UVSet set;
        const char* setName = setNames.GetStringAt(s);
        set.name = setName ? setName : "";
        Platform::Os::ResizeFresh(set.uvs, size_t(record.cornerCount) * 2);
        // The set's element, found once; unmapped corners are (0, 0).
        const fbx::FbxUVChannel* element = constMesh->UVElementByName(set.name.c_str());
        const fbx::FbxLayerChannelArray* values = element ? element->GetDirectArray() : nullptr;
        const int32_t valueCount = values ? values->GetCount() : 0;
        std::optional<fbx::FbxElementAddress> address;
        if (values) address.emplace(element);
        const auto* uvData = ElementsInPlace<fbx::FbxVec2d>(values, fbx::kFbxDouble2Type);
        // An index array the triangulation left by the file's corners
        // (FbxMesh::NormalsApart::uvIndices): file corner f takes its entry
        // corners[f], as the normals set apart do.
        const fbx::FbxMesh::NormalsApart* apart = element ? mesh->GetNormalsApart() : nullptr;
        const fbx::FbxLayerChannelArray* apartArray = apart ? apart->UVIndicesOf(element) : nullptr;
        const int32_t* apartInPlace = ElementsInPlace<int32_t>(apartArray, fbx::kFbxMeshIntCode);
        const int32_t apartCount = apartArray ? apartArray->GetCount() : 0;
        const int32_t* apartCorners = apartArray ? apart->corners.GetData() : nullptr;
        const int64_t apartCorners64 = apartArray ? int64_t(apart->corners.GetCount()) : 0;
        // The value index of file corner f through the indices set apart;
        // false past the corner table (as past a carried index array).
        const auto apartIndex = [&](int64_t f, int32_t& index) {
            index = -1;
            if (f < 0 || f >= apartCorners64 || f >= int64_t(std::max(space.vertexCount, 0))) return false;
            const int32_t c = apartCorners[f];
            if (c < 0 || c >= apartCount) return true;
            if (apartInPlace)
                index = apartInPlace[c];
            else if (!apartArray->GetAt(c, &index, fbx::kFbxMeshIntCode))
                index = -1;
            return true;
        };
        const std::vector<int32_t>* wholeOrEdges = nullptr;
        for (const auto& [uvElement, corners] : uvCornersOfWholeOrEdges)
            if (uvElement == element) wholeOrEdges = &corners;
        // Corners the set's mapping or index array gives no value; an index
        // array's own -1 (a corner left unmapped on purpose) is not counted
        // where the library addresses the corners.
        std::atomic<int32_t> unaddressed{0};
        // The value indices of a run of corners first (-1: unmapped), then
        // their values: an indexed set scatters its reads over the whole
        // array, so those a few corners ahead are fetched while one is read.
        // Each corner is its own: parts of the polygons are made beside
        // each other.
        constexpr size_t kAhead = 16;
        // Record corner r is file corner r and takes the value the set gives
        // file corner r: by polygon vertex, directly or through the index
        // array's entry r, read in a row.
        const auto inCornerOrder = [&](size_t endCorner) {
            return uvData && !wholeOrEdges && cornersInOrder && address
                   && address->mapping == fbx::FbxLayerChannel::eByPolygonVertex
                   && endCorner <= size_t(std::max(space.vertexCount, 0))
                   && (address->reference == fbx::FbxLayerChannel::eDirect || address->index.Valid() || apartArray);
        };
        const auto writeUVsInOrder = [&](size_t firstCorner, size_t endCorner) {
            const bool direct = address->reference == fbx::FbxLayerChannel::eDirect;
            const int32_t* indices = direct ? nullptr : address->index.Data();
            const size_t indexCount = direct ? 0 : size_t(address->index.Count());
            int32_t missed = 0;
            const auto writeAll = [&](const auto& indexOf) {
                for (size_t r = firstCorner; r < endCorner; ++r) {
                    if (!direct && r + kAhead < endCorner) {
                        const int32_t ahead = indexOf(r + kAhead);
                        if (ahead >= 0 && ahead < valueCount) Platform::Prefetch(uvData + ahead);
                    }
                    int32_t index = indexOf(r);
                    if (index >= valueCount) {
                        ++missed;
                        index = -1;
                    }
                    const fbx::FbxVec2d uv = index >= 0 ? uvData[index] : fbx::FbxVec2d();
                    set.uvs[2 * r] = index >= 0 ? float(uv.x) : 0.0f;
                    set.uvs[2 * r + 1] = index >= 0 ? float(1.0 - uv.y) : 0.0f;
                }
            };
            // Indices set apart for every source corner, read in place: the
            // table names source corners alone.
            if (apartInPlace && apartCount >= apart->sourceCorners && int64_t(endCorner) <= apartCorners64) {
                writeAll([&](size_t r) { return apartInPlace[apartCorners[r]]; });
            } else if (apartArray) {
                writeAll([&](size_t r) {
                    int32_t index = -1;
                    return apartIndex(int64_t(r), index) ? index : std::numeric_limits<int32_t>::max();
                });
            } else {
                // Past the index array a corner is not addressed: counted, (0, 0).
                writeAll([&](size_t r) {
                    return direct ? int32_t(r) : (r < indexCount ? indices[r] : std::numeric_limits<int32_t>::max());
                });
            }
            unaddressed += missed;
        };
        const auto writeUVs = [&](size_t firstKept, size_t endKept, size_t firstCorner, size_t endCorner) {
            if (inCornerOrder(endCorner)) return writeUVsInOrder(firstCorner, endCorner);
            constexpr size_t kRun = 4096;
            std::vector<int32_t> runIndices(kRun);
            size_t runFirst = firstCorner, runCount = 0;
            const auto writeRun = [&] {
                for (size_t i = 0; i < runCount; ++i) {
                    const int32_t index = runIndices[i];
                    if (uvData && i + kAhead < runCount && runIndices[i + kAhead] >= 0)
                        Platform::Prefetch(uvData + runIndices[i + kAhead]);
                    // The set was sized without zeroing: an unmapped corner
                    // is written (0, 0) here.
                    const size_t r = runFirst + i;
                    fbx::FbxVec2d uv;
                    bool mapped = index >= 0;
                    if (mapped && uvData)
                        uv = uvData[index];
                    else if (mapped)
                        mapped = values->GetAt(index, &uv, fbx::kFbxDouble2Type);
                    set.uvs[2 * r] = mapped ? float(uv.x) : 0.0f;
                    set.uvs[2 * r + 1] = mapped ? float(1.0 - uv.y) : 0.0f;
                }
                runFirst += runCount;
                runCount = 0;
            };
            int32_t missed = 0;
            for (size_t k = firstKept; k < endKept; ++k) {
                for (int32_t v = 0; v < polygonSizes[k]; ++v) {
                    int32_t index = -1;
                    const bool addressed =
                            wholeOrEdges
                                    ? (index = (*wholeOrEdges)[size_t(space.polygons[keptPolygons[k]].first + v)]) >= 0
                            : apartArray ? apartIndex(int64_t(space.polygons[keptPolygons[k]].first) + v, index)
                                         : fbx::FbxResolveValueIndex(*address, space, keptPolygons[k], v, index);
                    if (!addressed || index >= valueCount) {
                        ++missed;
                        index = -1;
                    }
                    runIndices[runCount++] = index;
                    if (runCount == kRun) writeRun();
                }
            }
            writeRun();
            unaddressed += missed;
        };
        if (values)
            InKeptParts(uvData != nullptr, writeUVs);
        else
            std::fill(set.uvs.begin(), set.uvs.end(), 0.0f);
        if (const int32_t missed = unaddressed.load(); missed > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": its UV set \"" << set.name << "\" gives " << missed
                << " of " << record.cornerCount
                << " corners no value (its mapping or indices do not fit the mesh); those corners take the UV (0, 0)";
        }
        record.uvSets.push_back(std::move(set));
        // The set's values go once no later set names the same element.
        bool readLater = false;
        for (int32_t later = s + 1; lastRead && element && !readLater && later < setNames.GetCount(); ++later) {
            const char* laterName = setNames.GetStringAt(later);
            readLater = constMesh->UVElementByName(laterName ? laterName : "") == element;
        }
        if (lastRead && element && !readLater) {
            address.reset();
            mesh->UVElementByName(record.uvSets.back().name.c_str())->ClearArrays();
        }
    }

    // Vertex colours, packed 0xAARRGGBB; an index outside the element's
    // arrays leaves the corner white.
    void ReadColourSets()
    {
        const ImportedScene::MeshArray<int32_t>& polygonSizes = record.polygonSizes;
        const ImportedScene::MeshArray<int32_t>& cornerIndices = record.cornerIndices;
        int32_t skippedColours = 0;
        const int32_t colourElements = mesh->VertexColorElementCount();
        for (int32_t e = 0; e < colourElements; ++e) {
            const fbx::FbxColorChannel* element = static_cast<const fbx::FbxMesh*>(mesh)->NthVertexColorElement(e);
            if (!element) continue;
            const fbx::FbxLayerChannelArray* direct = element->GetDirectArray();
            const fbx::FbxLayerChannelArray* indexArray = element->GetIndexArray();
            const int32_t directCount = direct ? direct->GetCount() : 0;
            const int32_t indexCount = indexArray ? indexArray->GetCount() : 0;
            const bool indexed = element->GetReferenceMode() != fbx::FbxLayerChannel::eDirect;
            std::vector<uint32_t> colours(size_t(record.cornerCount), 0xFFFFFFFFu);
            size_t r = 0;
            for (size_t k = 0; k < keptPolygons.size(); ++k) {
                for (int32_t v = 0; v < polygonSizes[k]; ++v, ++r) {
                    int32_t index = space.polygons[keptPolygons[k]].first + v;
                    switch (element->GetMappingMode()) {
                    case fbx::FbxLayerChannel::eByVertice: index = cornerIndices[r]; break;
                    case fbx::FbxLayerChannel::eByPolygon: index = keptPolygons[k]; break;
                    case fbx::FbxLayerChannel::eAllSame: index = 0; break;
                    default: break;
                    }
                    if (indexed) {
                        int32_t looked = -1;
                        if (index >= 0 && index < indexCount) indexArray->GetAt(index, &looked, fbx::kFbxInt32Type);
                        index = (index >= 0 && index < indexCount) ? looked : -1;
                    }
                    if (index < 0 || index >= directCount) {
                        ++skippedColours;
                        continue;
                    }
                    fbx::FbxRgbaValue colour;
                    direct->GetAt(index, &colour, fbx::kFbxDouble4Type);
                    colours[r] = (uint32_t(ColourByte(colour.alpha)) << 24) | (uint32_t(ColourByte(colour.red)) << 16)
                                 | (uint32_t(ColourByte(colour.green)) << 8) | uint32_t(ColourByte(colour.blue));
                }
            }
            record.colourSets.push_back(std::move(colours));
        }
        if (lastRead) ClearElementArrays(*mesh, {fbx::kFbxLayerVertexColor});
        if (skippedColours > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << skippedColours
                << " vertex colours skipped: index outside the colours";
        }
    }

    // Polygon materials: the node's materials by position.
    void ReadPolygonMaterials()
    {
        std::vector<MaterialRecord*> nodeMaterials;
        if (node) {
            for (int32_t i = 0; i < node->GetMaterialCount(); ++i) {
                fbx::FbxObject* object = node->GetMaterial(i);
                const bool surface = object && object->Is(fbx::FbxSurfaceMaterial::StaticClassId());
                nodeMaterials.push_back(
                    surface ? reader.FindMaterial(static_cast<const fbx::FbxSurfaceMaterial*>(object)) : nullptr);
            }
        }
        if (nodeMaterials.empty()) return;
        std::vector<MaterialRecord*>& polygonMaterials = record.polygonMaterials;
        polygonMaterials.assign(size_t(record.polygonCount), nullptr);
        int32_t skippedMaterials = 0;
        const fbx::FbxMaterialChannel* element =
            static_cast<const fbx::FbxMesh*>(mesh)->MaterialElementCount() > 0
                ? static_cast<const fbx::FbxMesh*>(mesh)->NthMaterialElement(0)
                : nullptr;
        if (element && element->GetMappingMode() == fbx::FbxLayerChannel::eByPolygon && element->GetIndexArray()) {
            const fbx::FbxLayerChannelArray* indices = element->GetIndexArray();
            const int32_t indexCount = indices->GetCount();
            const int32_t* indexData = ElementsInPlace<int32_t>(indices, fbx::kFbxInt32Type);
            for (size_t k = 0; k < keptPolygons.size(); ++k) {
                if (keptPolygons[k] >= indexCount) continue;
                int32_t position = -1;
                if (indexData)
                    position = indexData[keptPolygons[k]];
                else
                    indices->GetAt(keptPolygons[k], &position, fbx::kFbxInt32Type);
                if (position >= 0 && position < int32_t(nodeMaterials.size()))
                    polygonMaterials[k] = nodeMaterials[size_t(position)];
                else
                    ++skippedMaterials;
            }
        }
        for (MaterialRecord*& material : polygonMaterials)
            if (!material) material = nodeMaterials[0];
        if (skippedMaterials > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << skippedMaterials
                << " polygon material indices name no material of the node; the first material is used";
        }
    }

    // Skin clusters with at least one influence on an existing control point.
    void ReadSkinClusters()
    {
        const int32_t pointCount = record.pointCount;
        int32_t skippedInfluences = 0;
        int32_t unboundClusters = 0;
        std::vector<std::string> unlinkedNames; // of clusters whose bone is none of the imported nodes
        const int32_t skins = mesh->GetDeformerCount(fbx::FbxDeformer::eSkin);
        for (int32_t d = 0; d < skins; ++d) {
            auto* skin = fbx::FbxDeformCast<fbx::FbxSkin>(mesh->GetDeformer(d, fbx::FbxDeformer::eSkin));
            if (!skin) continue;
            for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
                const fbx::FbxCluster* cluster = static_cast<const fbx::FbxSkin*>(skin)->GetCluster(c);
                if (!cluster) continue;
                const int32_t count =
                    std::min(cluster->GetControlPointIndicesCount(), cluster->GetControlPointWeightsCount());
                const int32_t* indices = cluster->GetControlPointIndices();
                const double* weights = cluster->GetControlPointWeights();
                if (count <= 0 || !indices || !weights) continue;
                SkinCluster clusterRecord;
                for (int32_t i = 0; i < count; ++i) {
                    if (indices[i] < 0 || indices[i] >= pointCount) {
                        ++skippedInfluences;
                        continue;
                    }
                    clusterRecord.indices.push_back(indices[i]);
                    clusterRecord.weights.push_back(float(weights[i]));
                }
                clusterRecord.influenceCount = int32_t(clusterRecord.indices.size());
                if (clusterRecord.influenceCount == 0) continue;
                clusterRecord.link = reader.FindNode(cluster->GetLink());
                if (!clusterRecord.link) {
                    // No bone to follow: the points stay where the mesh has them.
                    const char* bone = cluster->GetLinkName().GetChars();
                    unlinkedNames.push_back(bone && *bone ? bone : cluster->GetName() ? cluster->GetName() : "");
                    continue;
                }
                if (!ReadBindMatrix(*cluster, clusterRecord)) {
                    // A bind matrix that is not a number would take every point
                    // it weighs out of the frame: the points stay where the mesh
                    // has them, unskinned by this bone.
                    ++unboundClusters;
                    continue;
                }
                record.clusters.push_back(std::move(clusterRecord));
            }
        }
        ReportSkippedSkins(skippedInfluences, unlinkedNames, unboundClusters);
    }

    // The cluster's bind matrix (its link's bind inverted, times the mesh's);
    // false when it is not finite.
    static bool ReadBindMatrix(const fbx::FbxCluster& cluster, SkinCluster& clusterRecord)
    {
        fbx::FbxAffineMatrix linkBind, meshBind;
        cluster.GetTransformLinkMatrix(linkBind);
        cluster.GetTransformMatrix(meshBind);
        const fbx::FbxAffineMatrix bind = linkBind.Inverse().Multiply(meshBind);
        const double* data = bind.GetDataConst();
        bool finite = true;
        for (int i = 0; i < 16; ++i) {
            clusterRecord.bindMatrix.Element(i) = float(data[i]);
            finite = finite && std::isfinite(clusterRecord.bindMatrix.Element(i));
        }
        return finite;
    }

    void ReportSkippedSkins(int32_t skippedInfluences, const std::vector<std::string>& unlinkedNames,
                            int32_t unboundClusters) const
    {
        if (skippedInfluences > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << skippedInfluences
                << " skin influences skipped: control point outside the mesh";
        }
        if (!unlinkedNames.empty()) {
            std::string names;
            for (size_t i = 0; i < unlinkedNames.size() && i < 8; ++i)
                names += (i ? ", \"" : "\"") + unlinkedNames[i] + "\"";
            if (unlinkedNames.size() > 8) names += ", ...";
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << unlinkedNames.size()
                << " skin clusters left out: their bones are none of the imported nodes (" << names << ")";
        }
        if (unboundClusters > 0) {
            TESS_LOG(Core::LogLevel::Warning, kRecordsLogSource, "")
                << reader.FileTag() << "Mesh \"" << label << "\": " << unboundClusters
                << " skin clusters left out: their bind matrices are not finite";
        }
    }
};

} // namespace

bool MeshRecord::Read(FBXFile& reader, fbx::FbxNode* node, fbx::FbxMesh* mesh, bool lastRead)
{
    sdkMesh = mesh;
    if (!mesh) return false;
    MeshRead read{.record = *this, .reader = reader, .node = node, .mesh = mesh, .lastRead = lastRead};
    read.ChooseNormalSource();
    read.TakeGeometricOffset();
    read.ReadPoints();
    read.LookAtPolygons();
    if (!read.KeepPolygons()) return false;
    read.ReadNormals();
    read.CountPolygons();
    read.ReadUVSets();
    read.ReadColourSets();
    read.ReadPolygonMaterials();
    // The rest reads the skins' own arrays: the mesh's polygons and corners
    // go.
    if (lastRead) mesh->ResetContent();
    read.ReadSkinClusters();
    return true;
}

void MakeMaterialNamesUnique(std::vector<std::unique_ptr<MaterialRecord>>& materials)
{
    // Suffixes count from 0; a candidate is free when no earlier record
    // carries it.
    ImportedScene::UniqueNameSet taken(0);
    for (const auto& material : materials) {
        if (material) material->name = taken.MakeUnique(material->name);
    }
}

} // namespace Tessarine::TessarineFBX
