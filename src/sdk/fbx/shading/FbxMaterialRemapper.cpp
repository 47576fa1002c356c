/*
 * Moves the texture assignments of geometry between two forms: texture elements on its layers,
 * indexed per polygon, and textures connected to the channel properties of materials. Towards
 * connections, ConvertScene converts each node by building records (a material, its index, a
 * texture and blend mode per channel) for the polygons, merging equal ones and replacing the
 * node's materials with clones wired to the textures. Towards layers, ConvertNodeTree reads the
 * connected textures back and spreads them over layers. Both paths depend on CanConvert accepting
 * the geometry. The tables in mTables are cleared by ConvertScene and then shared by its nodes.
 */
#include "sdk/fbx/shading/FbxMaterialRemapper.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxModule.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxSurfacePhong.h"
#include "sdk/fbx/shading/FbxTexture.h"

namespace Tessarine::fbx {

namespace {

// Stands in wherever no usable blend mode is known: empty channels, out-of-range modes and
// textures connected straight to a material property.
constexpr int32_t kNormalBlend = 5;
// Deeper nesting of layered textures than this is not followed when they are flattened.
constexpr int32_t kMaxLayeredDepth = 64;

// The texture channels of a material, in the order the layer elements number them (the core's material walk).
const char* const* const kChannelNames = FbxTextureChannelNames();
// ChannelPropertyName and ConvertNodeTree index the name table with values below kChannelCount, so
// the two counts have to agree.
static_assert(FbxMaterialRemapper::kChannelCount == FbxTextureChannelCount);

FbxClassHandle ClassOf(FbxClassRow row) { return FbxRegisteredClassId(row); }

// Accepts null and answers false, which lets callers pass the result of a lookup without checking
// it first.
bool IsOfClass(const FbxObject* object, FbxClassRow row) { return object != nullptr && object->Is(ClassOf(row)); }

FbxObjectQuery QueryOf(FbxClassRow row) { return FbxObjectQuery::ObjectType(ClassOf(row)); }

// The cast is made only after the class test, so any other geometry, and null, comes back as
// nullptr. Callers read that as "has no polygons".
FbxMesh* AsMesh(FbxLayerContainer* geometry)
{
    return IsOfClass(geometry, FbxClassRow::Mesh) ? static_cast<FbxMesh*>(geometry) : nullptr;
}

// A missing element, a missing index array and a negative count all read as zero, so loops over
// the entries need no checks of their own.
int32_t IndexCount(const FbxLayerChannel* element)
{
    const FbxLayerChannelArray* index = element ? element->GetIndexArray() : nullptr;
    return index ? std::max(index->GetCount(), 0) : 0;
}

// Entry i of the element's index array; -1 outside it.
int32_t IndexAt(const FbxLayerChannel* element, int32_t i)
{
    // The array also stores -1 for "nothing assigned", so a caller cannot tell that from an index
    // outside the array. GetPolygonMaterial needs the difference and tests the range itself.
    if (i < 0 || i >= IndexCount(element)) return -1;
    return element->GetIndexArray()->GetIntAt(i);
}

void SetIndexAt(FbxLayerChannel* element, int32_t i, int32_t value)
{
    // The array takes the address of the value together with its type tag. Without an element or
    // an index array the call does nothing; the position itself is not checked here.
    if (element != nullptr && element->GetIndexArray() != nullptr)
        element->GetIndexArray()->SetAt(i, &value, kFbxInt32Type);
}

int32_t DirectCount(const FbxLayerChannel* element)
{
    const FbxLayerChannelArray* direct = element ? element->GetDirectArray() : nullptr;
    return direct ? std::max(direct->GetCount(), 0) : 0;
}

FbxObject* DirectObjectAt(const FbxLayerChannel* element, int32_t i)
{
    // Guards the lookup in the same way as IndexAt, with null for a position outside the direct
    // array.
    if (i < 0 || i >= DirectCount(element)) return nullptr;
    return static_cast<FbxObject*>(element->GetDirectArray()->GetReferenceAt(i));
}

// Resizes an index array to n entries, every one set to value.
void FillIndices(FbxLayerChannel* element, int32_t n, int32_t value)
{
    FbxLayerChannelArray* index = element ? element->GetIndexArray() : nullptr;
    if (index == nullptr) return;
    index->Resize(n);
    for (int32_t i = 0; i < n; ++i) index->SetAt(i, &value, kFbxInt32Type);
}

// Keeps the material arrays' node-mirroring hooks quiet while the conversion handles those arrays itself.
class MaterialHookPause {
public:
    // The earlier state is saved rather than assumed to be false, so pauses can nest: an inner one
    // ending leaves the hooks suspended for the outer one. Copying is deleted because a copy would
    // restore the flag a second time.
    MaterialHookPause() : mPrevious(MaterialStorageHooksSuspended()) { MaterialStorageHooksSuspended() = true; }
    ~MaterialHookPause() { MaterialStorageHooksSuspended() = mPrevious; }
    MaterialHookPause(const MaterialHookPause&) = delete;
    MaterialHookPause& operator=(const MaterialHookPause&) = delete;

private:
    bool mPrevious;
};

// Hash steps over a byte sequence (each byte taken as signed), then the finish.
uint32_t HashBytes(uint32_t h, const void* data, size_t size)
{
    // The running hash comes in as h and goes out unfinished, so several fields can be chained
    // through repeated calls before HashFinish.
    const auto* bytes = static_cast<const int8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        // Worked from h = 0: a byte of 1 gives 1 * 1025 = 1025, and the shift by 16 adds nothing.
        // A byte of 0xFF counts as -1 and gives 0xFFFFFBFF, which the xor turns into 0xFFFF0400.
        // Unsigned arithmetic makes the overflow well defined.
        h = (h + static_cast<uint32_t>(static_cast<int32_t>(bytes[i]))) * 1025u;
        h ^= h >> 16;
    }
    return h;
}

// Spreads the last bytes over the whole word. For h = 1025: times 9 is 9225, xor with 9225 >> 11 =
// 4 is 9229, and times 32769 is 302425101.
uint32_t HashFinish(uint32_t h)
{
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}

// Hashes field by field, so padding bytes inside the record never enter, and covers the same
// fields as operator==, which keeps equal records in one bucket. Objects are hashed by address, so
// bucket and walk order can differ from run to run.
uint32_t HashRecord(const FbxMaterialRemapper::MaterialRecord& record)
{
    uint32_t h = HashBytes(0, &record.material, sizeof record.material);
    h = HashBytes(h, &record.materialIndex, sizeof record.materialIndex);
    h = HashBytes(h, record.textures, sizeof record.textures);
    h = HashBytes(h, record.blendModes, sizeof record.blendModes);
    return HashFinish(h);
}

// The texture sources of an object's root property, in order.
void TextureSources(const FbxObject* object, std::vector<FbxObject*>& out)
{
    // The caller's vector is reused, so whatever it held is dropped even when the object has no
    // texture sources.
    out.clear();
    const FbxObjectQuery query = QueryOf(FbxClassRow::Texture);
    const int32_t count = object->RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i)
        if (FbxObject* texture = object->RootProperty().GetSrcObjectMatching(query, i)) out.push_back(texture);
}

// Works on the addresses of the sources in their order, not on the layered texture's own address.
// Two separate layered textures with the same sources therefore land in one bucket, where
// LayeredEqual can compare them.
uint32_t HashLayered(const FbxObject* layered)
{
    std::vector<FbxObject*> sources;
    TextureSources(layered, sources);
    uint32_t h = 0;
    if (!sources.empty()) h = HashBytes(h, sources.data(), sources.size() * sizeof(FbxObject*));
    return HashFinish(h);
}

// A bucketed table with chains, new entries at the head of their chain, walked in bucket then chain order.
template <typename Key, typename Value>
class RemapTable {
public:
    struct Node {
        Node* next;
        Value value;
        Key key;
    };

    using HashFn = uint32_t (*)(const Key&);
    using EqualFn = bool (*)(const Key&, const Key&);

    // At least one bucket is made, since Bucket divides by the number of heads; a mesh with no
    // polygons would otherwise ask for zero. The table never grows, so the count only decides how
    // long the chains get.
    RemapTable(int32_t buckets, HashFn hash, EqualFn equal)
        : mHeads(static_cast<size_t>(buckets > 0 ? buckets : 1), nullptr), mHash(hash), mEqual(equal)
    {
    }
    ~RemapTable() { Clear(); }
    RemapTable(const RemapTable&) = delete;
    RemapTable& operator=(const RemapTable&) = delete;

    // Frees the nodes only. Objects that keys or values point to are left alone.
    void Clear()
    {
        for (Node*& head : mHeads) {
            while (head != nullptr) {
                Node* next = head->next;
                delete head;
                head = next;
            }
        }
    }

    // Returns the stored node, not just its value, because the layered-texture table is used for
    // its key: the first of several equal textures.
    Node* Find(const Key& key) const
    {
        for (Node* node = mHeads[Bucket(key)]; node != nullptr; node = node->next)
            if (mEqual(node->key, key)) return node;
        return nullptr;
    }

    // Null when memory runs out.
    Node* Insert(const Key& key, const Value& value)
    {
        // A reference to the bucket's slot, so assigning it links the new node into the table.
        // Duplicates are not looked for; callers use Find first. If the allocation fails, the
        // chain stays as it was.
        Node*& head = mHeads[Bucket(key)];
        Node* node = new (std::nothrow) Node{head, value, key};
        if (node != nullptr) head = node;
        return node;
    }

    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (Node* head : mHeads)
            for (Node* node = head; node != nullptr; node = node->next) visit(node->key, node->value);
    }

private:
    size_t Bucket(const Key& key) const { return mHash(key) % mHeads.size(); }

    std::vector<Node*> mHeads;
    HashFn mHash;
    EqualFn mEqual;
};

using Record = FbxMaterialRemapper::MaterialRecord;

uint32_t RecordHash(const Record& record) { return HashRecord(record); }
bool RecordEqual(const Record& a, const Record& b) { return a == b; }

uint32_t LayeredHash(FbxObject* const& layered) { return HashLayered(layered); }
bool LayeredEqual(FbxObject* const& a, FbxObject* const& b)
{
    // Identity is tested first as the cheap case. The casts are unchecked, so only objects that
    // passed the LayeredTexture class test may be used as keys.
    return a == b || static_cast<FbxLayeredTexture*>(a)->IsEqual(*static_cast<FbxLayeredTexture*>(b));
}

// Texture and blend mode of one entry of a flattened layered texture.
struct FlatTexture {
    FbxObject* texture;
    int32_t mode;
};

// Appends the layered texture's textures in order, nested layered textures expanded in place. A layered texture
// already being expanded further up (a file can make one its own source) is skipped, as is nesting past the
// depth limit.
void FlattenLayeredTexture(FbxObject* layered, std::vector<FlatTexture>& out, std::vector<FbxObject*>& open)
{
    // The list of open textures is the path from the outermost one down to here, so its size is
    // the nesting depth. With 64 open, the next level adds nothing.
    if (static_cast<int32_t>(open.size()) >= kMaxLayeredDepth) return;
    for (FbxObject* active : open)
        if (active == layered) return;
    open.push_back(layered);
    std::vector<FbxObject*> sources;
    TextureSources(layered, sources);
    auto* typed = static_cast<FbxLayeredTexture*>(layered);
    for (size_t i = 0; i < sources.size(); ++i) {
        // The entries of a nested layered texture carry their own blend modes; the mode the parent
        // holds for the nested one is not read.
        if (IsOfClass(sources[i], FbxClassRow::LayeredTexture)) {
            FlattenLayeredTexture(sources[i], out, open);
            continue;
        }
        // Stays in force when the layered texture has no mode for this position.
        int32_t mode = kNormalBlend;
        int32_t stored = 0;
        if (typed->GetTextureBlendMode(static_cast<int32_t>(i), stored))
            mode = FbxMaterialRemapper::ToElementBlendMode(stored);
        out.push_back({sources[i], mode});
    }
    // Leaving the path again lets the same layered texture appear twice side by side; only a
    // texture nested inside itself is blocked.
    open.pop_back();
}

FbxText UVSetOf(const FbxObject* texture)
{
    // A texture without the property yields a default-constructed text, so callers always get
    // something to compare.
    const FbxObjectProperty property = texture->FindProperty("UVSet");
    return property.IsValid() ? property.GetText() : FbxText();
}

// A kept UV set of the connection-to-layer direction with its used mark.
struct KeptUVSet {
    FbxUVChannel* element;
    // The first layer slot that needs the set receives the element itself; once this is true,
    // later slots receive copies.
    bool used;
};

} // namespace

struct FbxMaterialRemapper::Tables {
    // Maps a record to the clone made for it, so nodes with equal records share one material.
    RemapTable<Record, FbxObject*> materials{30, &RecordHash, &RecordEqual};
    // Acts as a set: the value is a filler, and the key is the layered texture that all equal ones
    // are replaced by.
    RemapTable<FbxObject*, int32_t> layered{30, &LayeredHash, &LayeredEqual};
};

const char* FbxMaterialRemapper::ChannelPropertyName(int32_t k)
{
    // An index out of range gives null, on which ConnectChannelTexture gives up.
    return k >= 0 && k < kChannelCount ? kChannelNames[k] : nullptr;
}

void FbxMaterialRemapper::MaterialRecord::ClearChannels()
{
    // Cleared channels also get the normal mode, so two records without a texture in a channel
    // agree on its mode too and compare equal.
    for (int32_t k = 0; k < kChannelCount; ++k) {
        textures[k] = nullptr;
        blendModes[k] = kNormalBlend;
    }
}

bool FbxMaterialRemapper::MaterialRecord::operator==(const MaterialRecord& other) const
{
    // The index counts as well as the material, so one material attached at two positions gives
    // two records. Textures compare by address, which is why equal layered textures have to be
    // made one object before records are looked up.
    if (material != other.material || materialIndex != other.materialIndex) return false;
    for (int32_t k = 0; k < kChannelCount; ++k)
        if (textures[k] != other.textures[k] || blendModes[k] != other.blendModes[k]) return false;
    return true;
}

// The tables are allocated without throwing. When that fails mTables stays null, and ConvertScene
// and ConvertNodeToConnections return false.
FbxMaterialRemapper::FbxMaterialRemapper(FbxManager* manager, FbxSurfaceMaterial* defaultMaterial)
    : mManager(manager), mDefaultMaterial(defaultMaterial), mTables(new (std::nothrow) Tables)
{
}

FbxMaterialRemapper::~FbxMaterialRemapper() { delete mTables; }

// Modes 0 to 30 pass unchanged and everything else becomes normal: 30 stays 30, while 31 and -1
// become 5. The numbering is the same on both sides, so the two functions do the same work.
int32_t FbxMaterialRemapper::ToLayeredBlendMode(int32_t mode) { return mode >= 0 && mode <= 30 ? mode : kNormalBlend; }
int32_t FbxMaterialRemapper::ToElementBlendMode(int32_t mode) { return mode >= 0 && mode <= 30 ? mode : kNormalBlend; }

FbxSurfaceMaterial* FbxMaterialRemapper::DefaultMaterial()
{
    // Created on first need and then kept, so all polygons with index -1 share one default
    // material.
    if (mDefaultMaterial == nullptr) mDefaultMaterial = FbxSurfaceMaterial::Create(mManager, "DefaultMaterial");
    return mDefaultMaterial;
}

// ---- checks shared by both directions ----------------------------------------------------------------------

bool FbxMaterialRemapper::HasTextureElements(const FbxLayerContainer* geometry)
{
    if (geometry == nullptr) return false;
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        const FbxGeometryLayer* layer = geometry->GetLayer(i);
        // The null test sits in the loop condition, so a missing layer is skipped without ending
        // the outer search.
        for (int32_t c = kFbxLayerFirstChannel; layer != nullptr && c <= kFbxLayerLastChannel; ++c)
            if (layer->GetTextures(c) != nullptr) return true;
    }
    return false;
}

bool FbxMaterialRemapper::HasByPolygonElements(const FbxLayerContainer* geometry)
{
    if (geometry == nullptr) return false;
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        const FbxGeometryLayer* layer = geometry->GetLayer(i);
        if (layer == nullptr) continue;
        const FbxMaterialChannel* materials = layer->GetMaterials();
        // One by-polygon element, of materials or of textures, is enough: the whole geometry is
        // then handled polygon by polygon.
        if (materials != nullptr && materials->GetMappingMode() == FbxLayerChannel::eByPolygon) return true;
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
            const FbxTextureChannel* textures = layer->GetTextures(c);
            if (textures != nullptr && textures->GetMappingMode() == FbxLayerChannel::eByPolygon) return true;
        }
    }
    return false;
}

// Accepted: a material element on layer 0 only (layer 0 must have one), index-to-direct, by polygon (on a mesh,
// at least one index per polygon) or all same (at least one index), every index either -1 or a material of the
// node; texture elements index-to-direct, by polygon (on a mesh) or all same, every index -1 or a texture of the
// element.
bool FbxMaterialRemapper::CanConvert(FbxNode* node, FbxLayerContainer* geometry)
{
    if (node == nullptr || geometry == nullptr) return false;
    FbxMesh* mesh = AsMesh(geometry);
    const int32_t materialCount = node->GetMaterialCount();
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        // A gap in the layers refuses the geometry, unlike in the other helpers, which step over
        // it.
        if (layer == nullptr) return false;
        const FbxMaterialChannel* materials = layer->GetMaterials();
        if (materials != nullptr) {
            if (i != 0 || materials->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) return false;
            const int32_t count = IndexCount(materials);
            if (materials->GetMappingMode() == FbxLayerChannel::eByPolygon) {
                // Surplus indices are accepted, but too few are not, since a polygon would be left
                // without a material entry.
                if (mesh == nullptr || mesh->GetPolygonCount() > count) return false;
            } else if (materials->GetMappingMode() == FbxLayerChannel::eAllSame) {
                if (count == 0) return false;
            } else {
                return false;
            }
            // Surplus entries past the last polygon are checked as well, so one bad index there
            // also refuses the geometry.
            for (int32_t n = 0; n < count; ++n) {
                const int32_t index = IndexAt(materials, n);
                if (index == -1) continue;
                if (index < 0 || index >= materialCount) return false;
                if (!IsOfClass(node->GetMaterial(index), FbxClassRow::SurfaceMaterial)) return false;
            }
        } else if (i == 0) {
            // Both directions read or rewrite the material element of layer 0, so it cannot be
            // absent.
            return false;
        }
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
            FbxTextureChannel* textures = layer->GetTextures(c);
            if (textures == nullptr) continue;
            if (textures->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) return false;
            if (textures->GetMappingMode() == FbxLayerChannel::eByPolygon) {
                if (mesh == nullptr) return false;
                const int32_t polygons = mesh->GetPolygonCount();
                const int32_t had = IndexCount(textures);
                // This check changes the geometry: a short texture index array is padded with -1,
                // meaning no texture. Three indices on a five-polygon mesh gain entries 3 and 4.
                // The padding stays even if a later test returns false.
                if (had < polygons) {
                    textures->GetIndexArray()->Resize(polygons);
                    for (int32_t n = had; n < polygons; ++n) SetIndexAt(textures, n, -1);
                }
            } else if (textures->GetMappingMode() != FbxLayerChannel::eAllSame) {
                return false;
            }
            // Counted after the padding. An all-same element with no index passes, unlike for
            // materials, and later reads as having no texture.
            const int32_t count = IndexCount(textures);
            const int32_t direct = DirectCount(textures);
            for (int32_t n = 0; n < count; ++n) {
                const int32_t index = IndexAt(textures, n);
                if (index == -1) continue;
                if (index < 0 || index >= direct) return false;
                if (!IsOfClass(DirectObjectAt(textures, index), FbxClassRow::Texture)) return false;
            }
        }
    }
    return true;
}

FbxObject* FbxMaterialRemapper::GetPolygonMaterial(int32_t polygon, const FbxGeometryLayer* layer, FbxNode* node)
{
    // Only the layer's own element is consulted. Null tells the record builder that this layer has
    // no material for the polygon and that its textures belong to the record below.
    const FbxMaterialChannel* materials = layer ? layer->GetMaterials() : nullptr;
    if (materials == nullptr || node == nullptr) return nullptr;
    switch (materials->GetReferenceMode()) {
    case FbxLayerChannel::eDirect:
        // Direct reference uses the polygon number itself as the position in the node's material
        // list.
        return node->GetMaterial(polygon);
    case FbxLayerChannel::eIndexToDirect: {
        // Tested apart from IndexAt because the outcomes differ: outside the array there is no
        // material, while a stored -1 selects the default material.
        if (polygon < 0 || polygon >= IndexCount(materials)) return nullptr;
        const int32_t index = IndexAt(materials, polygon);
        if (index == -1) return DefaultMaterial();
        return node->GetMaterial(index);
    }
    default:
        return nullptr;
    }
}

int32_t FbxMaterialRemapper::GetPolygonMaterialIndex(int32_t polygon, const FbxGeometryLayer* layer)
{
    const FbxMaterialChannel* materials = layer ? layer->GetMaterials() : nullptr;
    if (materials == nullptr) return -1;
    switch (materials->GetReferenceMode()) {
    case FbxLayerChannel::eDirect:
        return polygon;
    case FbxLayerChannel::eIndexToDirect:
        // Returns -1 both for the default material and for a polygon outside the array.
        return IndexAt(materials, polygon);
    default:
        return -1;
    }
}

void FbxMaterialRemapper::CollectPolygonTextures(int32_t polygon, const FbxGeometryLayer* layer, MaterialRecord& record)
{
    for (int32_t k = 0; k < kChannelCount; ++k) {
        const FbxTextureChannel* textures = layer ? layer->GetTextures(kFbxLayerFirstChannel + k) : nullptr;
        if (textures == nullptr) {
            record.textures[k] = nullptr;
            record.blendModes[k] = kNormalBlend;
            continue;
        }
        // Any other reference mode leaves the channel as the record already had it.
        switch (textures->GetReferenceMode()) {
        case FbxLayerChannel::eIndexToDirect: {
            const int32_t index = IndexAt(textures, polygon);
            if (index >= 0) {
                record.textures[k] = DirectObjectAt(textures, index);
                // The blend mode belongs to the element, so every polygon textured by this layer
                // and channel has the same one.
                record.blendModes[k] = textures->GetBlendMode();
            } else {
                record.textures[k] = nullptr;
                record.blendModes[k] = kNormalBlend;
            }
            break;
        }
        case FbxLayerChannel::eDirect:
            record.textures[k] = DirectObjectAt(textures, polygon);
            record.blendModes[k] = textures->GetBlendMode();
            break;
        default:
            break;
        }
    }
}

void FbxMaterialRemapper::NameUVSets(FbxLayerContainer* geometry)
{
    if (geometry == nullptr) return;
    int32_t counter = 0;
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        for (int32_t c = kFbxLayerFirstChannel; layer != nullptr && c <= kFbxLayerLastChannel; ++c) {
            FbxUVChannel* uvs = layer->GetUVs(c);
            if (uvs == nullptr || uvs->GetName()[0] != '\0') continue;
            // The counter advances only for unnamed sets: with one named and two unnamed sets, the
            // unnamed ones become UVSet0 and UVSet1.
            const std::string name = "UVSet" + std::to_string(counter++);
            uvs->SetName(name.c_str());
        }
    }
    // A second pass, because the names written into the textures here must already be final. These
    // names are what ties a texture to its UV set once the texture elements are gone.
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        for (int32_t c = kFbxLayerFirstChannel; layer != nullptr && c <= kFbxLayerLastChannel; ++c) {
            const FbxTextureChannel* textures = layer->GetTextures(c);
            if (textures == nullptr) continue;
            const FbxUVChannel* uvs = layer->GetUVs(c);
            // A texture channel without UVs of its own uses the diffuse set of the same layer.
            if (uvs == nullptr) uvs = layer->GetUVs(kFbxLayerTextureDiffuse);
            if (uvs == nullptr) continue;
            for (int32_t t = 0; t < DirectCount(textures); ++t) {
                FbxObject* texture = DirectObjectAt(textures, t);
                if (texture == nullptr) continue;
                FbxObjectProperty property = texture->FindProperty("UVSet");
                if (property.IsValid()) property.SetText(uvs->GetName());
            }
        }
    }
}

void FbxMaterialRemapper::ExpandAllSame(FbxLayerContainer* geometry, int32_t polygons)
{
    if (geometry == nullptr) return;
    auto expand = [polygons](FbxLayerChannel* element) {
        // By-polygon elements already have their entries and are left as they are.
        if (element == nullptr || element->GetMappingMode() != FbxLayerChannel::eAllSame) return;
        // Read before the array is refilled. With index [2] and four polygons the result is [2, 2,
        // 2, 2]; an empty array gives -1 throughout.
        const int32_t first = IndexAt(element, 0);
        element->SetMappingMode(FbxLayerChannel::eByPolygon);
        FillIndices(element, polygons, first);
    };
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        if (layer == nullptr) continue;
        expand(layer->GetMaterials());
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) expand(layer->GetTextures(c));
    }
}

void FbxMaterialRemapper::ConnectChannelTexture(FbxObject* material, FbxObject* texture, int32_t k)
{
    if (material == nullptr || texture == nullptr) return;
    const char* name = ChannelPropertyName(k);
    if (name == nullptr) return;
    FbxObjectProperty property = material->FindProperty(name);
    // A material without this channel property gets no connection, but the texture is still placed
    // in the scene below.
    if (property.IsValid()) property.ConnectSrcObject(texture);
    // A texture that already belongs to a scene is not connected to one again.
    if (texture->RootProperty().GetDstObjectCountMatching(QueryOf(FbxClassRow::Scene)) == 0) {
        if (FbxObject* scene = material->GetScene()) scene->RootProperty().ConnectSrcObject(texture);
    }
}

// ---- layer form to connection form -------------------------------------------------------------------------

bool FbxMaterialRemapper::ConvertScene(FbxObject* scene)
{
    if (scene == nullptr || mTables == nullptr) return false;
    // Entries of an earlier run point to objects that may no longer exist, so nothing is carried
    // over.
    mTables->materials.Clear();
    mTables->layered.Clear();
    // Material elements hold the node's connected materials themselves (their arrays mirror the node), so the
    // materials they name are already connected to the nodes.
    bool result = true;
    // Materials in use before the conversion. They are noted ahead of each node's conversion,
    // which takes them off the node.
    std::vector<FbxObject*> seen;
    const FbxObjectQuery nodeQuery = QueryOf(FbxClassRow::Node);
    // The nodes are gathered first, so the walk does not depend on connections that change during
    // the conversion.
    std::vector<FbxNode*> nodes;
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCountMatching(nodeQuery); ++i)
        if (FbxNode* node = FbxNode::Cast(scene->RootProperty().GetSrcObjectMatching(nodeQuery, i)))
            nodes.push_back(node);
    for (FbxNode* node : nodes) {
        if (node->GetGeometry() == nullptr) continue;
        for (int32_t m = 0; m < node->GetMaterialCount(); ++m) {
            FbxObject* material = node->GetMaterial(m);
            bool known = false;
            // Each material is listed once even when nodes share it, so it is destroyed at most
            // once below.
            for (FbxObject* other : seen) known = known || other == material;
            if (material != nullptr && !known) seen.push_back(material);
        }
        // The call stands on the left of the &&, so a node that fails does not keep the remaining
        // ones from being converted.
        result = ConvertNodeToConnections(node) && result;
    }
    // Waits until all nodes are done, because a material may still serve a node that comes later.
    // Those a node still uses, for instance because its conversion was refused, are kept.
    for (FbxObject* material : seen)
        if (material->RootProperty().GetDstObjectCountMatching(nodeQuery) == 0) material->Destroy();
    return result;
}

bool FbxMaterialRemapper::ConvertNodeToConnections(FbxNode* node)
{
    if (node == nullptr || node->GetGeometry() == nullptr || mTables == nullptr) return false;
    for (int32_t a = 0; a < node->AttributeCount(); ++a) {
        FbxNodeAttribute* attribute = node->GetNodeAttributeByIndex(a);
        if (attribute == nullptr || attribute->GetAttributeType() == 19) continue;
        if (!IsOfClass(attribute, FbxClassRow::LayerContainer)) continue;
        auto* geometry = static_cast<FbxLayerContainer*>(attribute);

        // 1. Textures without materials: a Phong material for the node, selected by every polygon.
        bool hasMaterialElement = false;
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i)
            if (geometry->GetLayer(i) && geometry->GetLayer(i)->GetMaterials()) hasMaterialElement = true;
        // Has to come before CanConvert, which refuses a geometry whose layer 0 has no material
        // element.
        if (!(hasMaterialElement && node->GetMaterialCount() > 0) && HasTextureElements(geometry)) {
            const std::string name = std::string(node->GetName()) + "Mat";
            FbxObject* scene = node->GetScene();
            FbxSurfacePhong* phong = scene ? FbxSurfacePhong::CreateIn(scene, name.c_str())
                                           : FbxSurfacePhong::Create(mManager, name.c_str());
            FbxGeometryLayer* layer0 = geometry->GetLayer(0);
            if (phong != nullptr && layer0 != nullptr) {
                FbxMaterialChannel* materials = layer0->GetMaterials();
                if (materials == nullptr) {
                    materials = CreateMaterialChannel(geometry, "");
                    if (materials != nullptr) layer0->SetMaterials(materials);
                }
                if (materials != nullptr) {
                    materials->SetMappingMode(FbxLayerChannel::eAllSame);
                    materials->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                    if (!node->RootProperty().IsConnectedSrcObject(phong)) node->AttachMaterial(phong);
                    // A single entry of 0, under all-same mapping, points every polygon at the
                    // node's first material.
                    FillIndices(materials, 1, 0);
                }
            }
        }

        // 2. Only accepted shapes; nothing more to do without textures.
        if (!CanConvert(node, geometry)) return false;
        if (!HasTextureElements(geometry)) return true;

        // 3. One record set per polygon when anything is by polygon, else one for all.
        int32_t polygons = 1;
        if (HasByPolygonElements(geometry)) {
            FbxMesh* mesh = AsMesh(geometry);
            if (mesh == nullptr) return false;
            polygons = mesh->GetPolygonCount();
            // Afterwards materials and textures are all by polygon, so the loop below can use the
            // polygon number as index into any of them.
            ExpandAllSame(geometry, polygons);
        }
        // Done while the texture elements still exist, since they are what shows which UV set a
        // texture uses.
        NameUVSets(geometry);

        // Gathers the distinct records of this geometry, with one bucket per polygon.
        RemapTable<Record, int32_t> perNode(polygons, &RecordHash, &RecordEqual);
        int32_t layeredCounter = 0;
        std::vector<Record> records;
        std::vector<int32_t> recordLayers;
        std::vector<FbxObject*> doomed;
        // Layered textures this conversion made; only those may be destroyed as duplicates (one a file brought
        // may still sit in the texture elements of polygons not reached yet).
        std::unordered_set<FbxObject*> created;
        for (int32_t n = 0; n < polygons; ++n) {
            records.clear();
            recordLayers.clear();
            for (int32_t j = 0; j < geometry->GetLayerCount(); ++j) {
                const FbxGeometryLayer* layer = geometry->GetLayer(j);
                Record r;
                r.material = GetPolygonMaterial(n, layer, node);
                r.materialIndex = GetPolygonMaterialIndex(n, layer);
                CollectPolygonTextures(n, layer, r);
                // A layer with a material starts a record. CanConvert allows a material element on
                // layer 0 only, so a polygon gets at most one record and the higher layers add
                // textures to it.
                if (r.material != nullptr) {
                    records.push_back(r);
                    recordLayers.push_back(j);
                    continue;
                }
                // Textures with no material below them have nothing to be connected to.
                if (records.empty()) continue;
                // A layer without its own material stacks its textures onto the record below it.
                Record& last = records.back();
                for (int32_t k = 0; k < kChannelCount; ++k) {
                    FbxObject* texture = r.textures[k];
                    if (texture == nullptr) continue;
                    FbxObject* below = last.textures[k];
                    // Nothing to blend with yet, so the texture and its mode are taken over
                    // without a layered texture.
                    if (below == nullptr) {
                        last.textures[k] = texture;
                        last.blendModes[k] = r.blendModes[k];
                    } else if (IsOfClass(below, FbxClassRow::LayeredTexture)) {
                        auto* layered = static_cast<FbxLayeredTexture*>(below);
                        layered->RootProperty().ConnectSrcObject(texture);
                        // The texture just connected is the last source, so its mode goes to the
                        // last position: with three sources that is position 2.
                        const int32_t sources =
                                layered->RootProperty().GetSrcObjectCountMatching(QueryOf(FbxClassRow::Texture));
                        layered->SetTextureBlendMode(sources - 1, ToLayeredBlendMode(r.blendModes[k]));
                    } else {
                        // Two plain textures need a layered one to hold both. Textures with modes
                        // 5, 3 and 7 on three layers first become a layered texture with modes 5
                        // and 3; the third layer then takes the branch above and adds mode 7 at
                        // position 2.
                        const std::string name = "NewLayeredTexture" + std::to_string(layeredCounter++);
                        FbxLayeredTexture* layered = FbxLayeredTexture::Create(mManager, name.c_str());
                        if (layered == nullptr) continue;
                        layered->RootProperty().ConnectSrcObject(below);
                        layered->RootProperty().ConnectSrcObject(texture);
                        // The lower texture's mode moves into the layered texture here, before the
                        // record's own mode is reset below.
                        layered->SetTextureBlendMode(0, ToLayeredBlendMode(last.blendModes[k]));
                        layered->SetTextureBlendMode(1, ToLayeredBlendMode(r.blendModes[k]));
                        created.insert(layered);
                        last.textures[k] = layered;
                        // The modes now sit inside the layered texture, so the channel as a whole
                        // counts as normal.
                        last.blendModes[k] = kNormalBlend;
                    }
                }
            }
            // Equal layered textures are shared; the later copies go.
            for (Record& record : records) {
                for (int32_t k = 0; k < kChannelCount; ++k) {
                    FbxObject* texture = record.textures[k];
                    if (!IsOfClass(texture, FbxClassRow::LayeredTexture)) continue;
                    // Finds equal content, not only the same object, and reaches back to earlier
                    // polygons and earlier nodes of the run.
                    auto* found = mTables->layered.Find(texture);
                    if (found == nullptr) {
                        mTables->layered.Insert(texture, 1);
                    } else if (found->key != texture) {
                        record.textures[k] = found->key;
                        record.blendModes[k] = kNormalBlend;
                        const bool ours = created.count(texture) != 0;
                        bool listed = false;
                        // The same texture can sit in several channels, and it must be destroyed
                        // only once.
                        for (FbxObject* other : doomed) listed = listed || other == texture;
                        if (ours && !listed) doomed.push_back(texture);
                    }
                }
            }
            // Destruction waits until every record of the polygon has been redirected, so no
            // record is left pointing to a dead object. The set forgets the address as well, since
            // a later object may be given the same one.
            for (FbxObject* texture : doomed) {
                created.erase(texture);
                texture->Destroy();
            }
            doomed.clear();
            // Follows the sharing of layered textures because records compare textures by address.
            // Before that step, two polygons with the same stack would have counted as different.
            for (size_t r = 0; r < records.size(); ++r) {
                auto* entry = perNode.Find(records[r]);
                if (entry == nullptr) entry = perNode.Insert(records[r], records[r].materialIndex);
                // Without memory for a new entry the polygon keeps the index it had.
                if (entry == nullptr) continue;
                FbxGeometryLayer* layer = geometry->GetLayer(recordLayers[r]);
                SetIndexAt(layer ? layer->GetMaterials() : nullptr, n, entry->value);
            }
        }

        // 7. The node's materials become one material per record, cloned once per remapper run.
        FbxGeometryLayer* layer0 = geometry->GetLayer(0);
        FbxMaterialChannel* materials0 = layer0 ? layer0->GetMaterials() : nullptr;
        if (materials0 != nullptr) {
            // Taken before the list is emptied, since the records still refer to positions in the
            // old list.
            const int32_t former = node->GetMaterialCount();
            node->RemoveAllMaterials();
            std::vector<FbxObject*> slots(static_cast<size_t>(former), nullptr);
            FbxObject* container = node->GetScene();
            perNode.ForEach([&](const Record& record, int32_t value) {
                FbxObject* result = nullptr;
                // A record already met on another node of the run reuses its clone, which keeps
                // shared materials shared.
                if (auto* known = mTables->materials.Find(record)) {
                    result = known->value;
                } else if (record.material != nullptr) {
                    // The original is left untouched, because other nodes may use it with
                    // different textures.
                    FbxObject* clone = record.material->Clone(0, container);
                    if (IsOfClass(clone, FbxClassRow::SurfaceMaterial)) {
                        for (int32_t k = 0; k < kChannelCount; ++k)
                            if (record.textures[k] != nullptr) ConnectChannelTexture(clone, record.textures[k], k);
                        mTables->materials.Insert(record, clone);
                        result = clone;
                    }
                }
                if (value >= 0 && value < former) slots[static_cast<size_t>(value)] = result;
            });
            // Attaches in the former order, so indices stay the same where possible. A material
            // that no record used leaves an empty slot and is not attached again, which moves the
            // later ones down.
            for (int32_t j = 0; j < former; ++j) {
                if (slots[static_cast<size_t>(j)] == nullptr) continue;
                const int32_t o = node->AttachMaterial(slots[static_cast<size_t>(j)]);
                if (o == j) continue;
                // Redirects the polygons to the new position. With former slots 0 and 2 filled,
                // the second one attaches at 1, and entries of 2 become 1.
                for (int32_t n = 0; n < IndexCount(materials0); ++n)
                    if (IndexAt(materials0, n) == j) SetIndexAt(materials0, n, o);
            }
        }

        // 9. No texture element stays, nor a texture on the node.
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
            FbxGeometryLayer* layer = geometry->GetLayer(i);
            for (int32_t c = kFbxLayerFirstChannel; layer != nullptr && c <= kFbxLayerLastChannel; ++c) {
                FbxTextureChannel* textures = layer->GetTextures(c);
                if (textures == nullptr) continue;
                // The layer lets go of the element before the element is released.
                layer->SetTextures(c, nullptr);
                textures->ClearArrays();
                textures->Release();
            }
        }
        node->RootProperty().DisconnectAllSrcObjectMatching(QueryOf(FbxClassRow::Texture));

        // 10. Every UV set moves to the diffuse channel, on a new layer when that slot is taken.
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
            // Starts one past the first channel. The layer count is read again each time round, so
            // layers added here are visited too.
            for (int32_t c = kFbxLayerFirstChannel + 1; c <= kFbxLayerLastChannel; ++c) {
                FbxGeometryLayer* layer = geometry->GetLayer(i);
                FbxUVChannel* uvs = layer ? layer->GetUVs(c) : nullptr;
                if (uvs == nullptr) continue;
                if (layer->GetUVs(kFbxLayerTextureDiffuse) != nullptr) {
                    // With a diffuse set and two further sets on layer 0, two layers are added,
                    // one for each further set.
                    const int32_t added = geometry->CreateLayer();
                    // If no layer can be made, the UV set stays on the channel it had.
                    if (added < 0) continue;
                    geometry->GetLayer(added)->StoreUVElement(uvs, kFbxLayerTextureDiffuse);
                } else {
                    layer->StoreUVElement(uvs, kFbxLayerTextureDiffuse);
                }
                // The old slot is emptied only after the set has its new place.
                layer->StoreUVElement(nullptr, c);
            }
        }

        // 11. Material arrays are filled from the node when read.
        MaterialHookPause pause;
        for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
            FbxGeometryLayer* layer = geometry->GetLayer(i);
            FbxMaterialChannel* materials = layer ? layer->GetMaterials() : nullptr;
            // Only the direct array is emptied. The index array holds the polygons' choices and
            // has to stay.
            if (materials != nullptr && materials->GetDirectArray() != nullptr) materials->GetDirectArray()->Clear();
        }
    }
    return true;
}

// ---- connection form to layer form -------------------------------------------------------------------------

bool FbxMaterialRemapper::ConvertNodeTree(FbxObject* object)
{
    if (object == nullptr) return false;
    bool result = true;
    const FbxObjectQuery nodeQuery = QueryOf(FbxClassRow::Node);
    // Collected before any conversion, as in ConvertScene, and converted with the same habit of
    // going on after a failure.
    std::vector<FbxNode*> nodes;
    for (int32_t i = 0; i < object->RootProperty().GetSrcObjectCountMatching(nodeQuery); ++i)
        if (FbxNode* node = FbxNode::Cast(object->RootProperty().GetSrcObjectMatching(nodeQuery, i)))
            nodes.push_back(node);
    for (FbxNode* node : nodes)
        if (node->GetGeometry() != nullptr) result = ConvertNodeToLayers(node) && result;

    const FbxObjectQuery materialQuery = QueryOf(FbxClassRow::SurfaceMaterial);
    const FbxObjectQuery textureQuery = QueryOf(FbxClassRow::Texture);
    // Runs after all nodes are converted, since nodes can share a material and read its textures
    // through the very connections removed here.
    for (int32_t i = 0; i < object->RootProperty().GetSrcObjectCountMatching(materialQuery); ++i) {
        FbxObject* material = object->RootProperty().GetSrcObjectMatching(materialQuery, i);
        for (int32_t k = 0; material != nullptr && k < kChannelCount; ++k) {
            FbxObjectProperty property = material->FindProperty(kChannelNames[k]);
            if (property.IsValid()) property.DisconnectAllSrcObjectMatching(textureQuery);
        }
    }
    // The material elements' arrays read the nodes' materials by themselves.
    return result;
}

namespace {

// The first layer that can take the texture for channel c at polygon n: its UV set for c (if any) carries the
// texture's UV set name, and its texture element for c is missing or free at n with the same blend mode. A new
// layer when none can.
FbxGeometryLayer* FindLayerForTexture(FbxLayerContainer* geometry, int32_t c, int32_t n, const FbxText& uvSet,
                                      int32_t mode)
{
    // Layers are tried from the lowest up, so when one polygon has two textures for a channel, the
    // second finds layer 0 taken and goes to a higher one. That keeps the stacking order.
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        if (layer == nullptr) continue;
        const FbxUVChannel* uvs = layer->GetUVs(c);
        // A UV set of another name would map the texture wrongly; a layer with no set for this
        // channel is still open to any.
        if (uvs != nullptr && std::strcmp(uvs->GetName(), uvSet.GetChars()) != 0) continue;
        const FbxTextureChannel* textures = layer->GetTextures(c);
        if (textures == nullptr) return layer;
        // An element has one blend mode for all its polygons, so a free entry is not enough: the
        // mode has to match too.
        if (IndexAt(textures, n) == -1 && textures->GetBlendMode() == mode) return layer;
    }
    const int32_t added = geometry->CreateLayer();
    return added < 0 ? nullptr : geometry->GetLayer(added);
}

void InitTextureElement(FbxTextureChannel* textures, int32_t polygons, int32_t mode)
{
    textures->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // One polygon entry is stored as all same. That covers geometry whose material is all same,
    // for which only one pass is made.
    textures->SetMappingMode(polygons < 2 ? FbxLayerChannel::eAllSame : FbxLayerChannel::eByPolygon);
    // The -1 entries mark every polygon as free, which FindLayerForTexture relies on when it
    // offers the element to later polygons.
    FillIndices(textures, polygons, -1);
    textures->SetBlendMode(mode);
}

} // namespace

bool FbxMaterialRemapper::ConvertNodeToLayers(FbxNode* node)
{
    if (node == nullptr) return false;
    FbxGeometry* attribute = node->GetGeometry();
    if (attribute == nullptr) return false;
    auto* geometry = static_cast<FbxLayerContainer*>(static_cast<FbxNodeAttribute*>(attribute));
    // Layers and elements can only be examined once the content is there, so this precedes every
    // check.
    if (!geometry->IsContentLoaded()) geometry->LoadContent();

    if (!CanConvert(node, geometry)) return false;
    int32_t materialLayers = 0;
    for (int32_t i = 0; i < geometry->GetLayerCount(); ++i)
        if (geometry->GetLayer(i) && geometry->GetLayer(i)->GetMaterials()) ++materialLayers;
    // CanConvert insists on a material element on layer 0, so none at this point means a geometry
    // without layers, and there is nothing to convert.
    if (materialLayers == 0) return true;
    if (materialLayers > 1) return false;
    // Texture elements mean the geometry already has the layer form; it is left as it is.
    if (HasTextureElements(geometry)) return true;

    // The diffuse UV sets are taken out and placed again next to the textures that use them.
    std::vector<KeptUVSet> kept;
    for (int32_t i = geometry->GetLayerCount() - 1; i >= 0; --i) {
        FbxGeometryLayer* layer = geometry->GetLayer(i);
        FbxUVChannel* uvs = layer ? layer->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
        if (uvs == nullptr) continue;
        // Runs from the last layer down, so when two sets share a name, the one from the higher
        // layer is found first below.
        kept.push_back({uvs, false});
        layer->StoreUVElement(nullptr, kFbxLayerTextureDiffuse);
    }

    FbxMaterialChannel* materials = geometry->GetLayer(0)->GetMaterials();
    FbxMesh* mesh = AsMesh(geometry);
    // Without per-polygon materials every polygon shows the same textures, so a single pass over
    // entry 0 is enough.
    const int32_t polygons =
            mesh != nullptr && materials->GetMappingMode() == FbxLayerChannel::eByPolygon ? mesh->GetPolygonCount() : 1;
    const FbxObjectQuery layeredQuery = QueryOf(FbxClassRow::LayeredTexture);
    const FbxObjectQuery textureQuery = QueryOf(FbxClassRow::Texture);
    std::vector<FlatTexture> list;
    std::vector<FbxObject*> open;
    for (int32_t n = 0; n < polygons; ++n) {
        const int32_t index = IndexAt(materials, n);
        // A polygon with the default material has no connected textures; its entries in the
        // texture elements stay -1.
        if (index == -1) continue;
        FbxObject* material = node->GetMaterial(index);
        if (material == nullptr) continue;
        for (int32_t c = kFbxLayerFirstChannel; c <= kFbxLayerLastChannel; ++c) {
            const FbxObjectProperty property = material->FindProperty(kChannelNames[c - kFbxLayerFirstChannel]);
            if (!property.IsValid()) continue;
            list.clear();
            // Looked for first, because a layered texture also matches the general texture query
            // and would otherwise be stored whole instead of flattened.
            if (FbxObject* layered = property.GetSrcObjectMatching(layeredQuery, 0)) {
                open.clear();
                FlattenLayeredTexture(layered, list, open);
            } else if (FbxObject* texture = property.GetSrcObjectMatching(textureQuery, 0)) {
                list.push_back({texture, kNormalBlend});
            }
            for (const FlatTexture& entry : list) {
                const FbxText uvSet = UVSetOf(entry.texture);
                KeptUVSet* match = nullptr;
                for (KeptUVSet& candidate : kept)
                    if (match == nullptr && std::strcmp(candidate.element->GetName(), uvSet.GetChars()) == 0)
                        match = &candidate;
                // Asked once per entry of the flattened list, so the textures of a stack spread
                // over successive layers.
                FbxGeometryLayer* layer = FindLayerForTexture(geometry, c, n, uvSet, entry.mode);
                if (layer == nullptr) continue;
                // A layer that already has UVs for this channel keeps them: FindLayerForTexture
                // only returned it because their name matches.
                if (match != nullptr && layer->GetUVs(c) == nullptr) {
                    // One element can fill only one slot. The first taker gets the original, and
                    // every later layer or channel that needs the same set gets a copy under the
                    // same name.
                    if (!match->used) {
                        layer->StoreUVElement(match->element, c);
                        match->used = true;
                    } else if (FbxUVChannel* copy = FbxUVChannel::Create(geometry, match->element->GetName())) {
                        copy->CopyFrom(*match->element);
                        layer->StoreUVElement(copy, c);
                    }
                }
                FbxTextureChannel* textures = layer->GetTextures(c);
                if (textures == nullptr) {
                    textures = CreateTextureChannel(geometry, "");
                    if (textures == nullptr) continue;
                    // Gives the new element an entry for every polygon up front, so that entry n
                    // can be written below whichever polygon came first.
                    InitTextureElement(textures, polygons, entry.mode);
                    layer->SetTextures(c, textures);
                }
                FbxLayerChannelArray* direct = textures->GetDirectArray();
                FbxObject* texture = entry.texture;
                // Each texture is listed once per element: if 100 polygons use one texture, the
                // direct array has one entry and the index array repeats its position. The array
                // compares by reference, hence the address of a local pointer.
                int32_t position = direct->FindValue(&texture, kFbxReferenceType);
                if (position < 0) position = direct->Add(&texture, kFbxReferenceType);
                if (position >= 0) SetIndexAt(textures, n, position);
            }
        }
    }

    // UV sets no texture took go back on the diffuse channel.
    for (const KeptUVSet& entry : kept) {
        if (entry.used) continue;
        FbxGeometryLayer* target = nullptr;
        // Takes the lowest layer with a free diffuse slot, so a set nobody used does not add a
        // layer unless all slots are taken.
        for (int32_t i = 0; i < geometry->GetLayerCount() && target == nullptr; ++i)
            if (geometry->GetLayer(i) && geometry->GetLayer(i)->GetUVs(kFbxLayerTextureDiffuse) == nullptr)
                target = geometry->GetLayer(i);
        if (target == nullptr) {
            const int32_t added = geometry->CreateLayer();
            target = added < 0 ? nullptr : geometry->GetLayer(added);
        }
        if (target != nullptr) target->StoreUVElement(entry.element, kFbxLayerTextureDiffuse);
    }

    // The material array lists the node's materials in order.
    MaterialHookPause pause;
    FbxLayerChannelArray* direct = materials->GetDirectArray();
    if (direct == nullptr) return false;
    // Emptied first, so that nothing from the former list remains. Entry m then matches the node's
    // material m, which keeps the existing index array valid.
    direct->Clear();
    const int32_t count = node->GetMaterialCount();
    if (!direct->Resize(count)) return false;
    for (int32_t m = 0; m < count; ++m) {
        FbxObject* material = node->GetMaterial(m);
        // A failure here returns false with the texture elements already built; the conversion is
        // not rolled back.
        if (!direct->SetAt(m, &material, kFbxReferenceType)) return false;
    }
    return true;
}

} // namespace Tessarine::fbx
