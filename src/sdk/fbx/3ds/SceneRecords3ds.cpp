// Scene settings, background and materials between the chunk database and their records; with the chunk helpers
// the three record files share.

#include "sdk/fbx/3ds/RecordChunks3ds.h"
#include "sdk/fbx/3ds/Records3ds.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::fbx {

namespace records3ds {

// The common entry check of the record functions. The kinds argument is a bit mask with one bit
// per database type: type 2 needs bit 1 << 2 = 4, so a mask of 6 admits types 1 and 2. A database
// without a root and one of a type outside the mask get different errors, and both give null.
ChunkNode3ds* CheckedRoot(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t kinds)
{
    if (!db.root) {
        PushError3ds(tk, ERR_INVALID_DATABASE);
        return nullptr;
    }
    const int32_t kind = Ftk3dsDatabaseType(&db);
    // The range is tested before the shift, because shifting by a negative count or by one beyond
    // the word's width is undefined in C++.
    if (kind <= 0 || kind > 3 || (kinds & (1u << kind)) == 0) {
        PushError3ds(tk, ERR_WRONG_DATABASE);
        return nullptr;
    }
    return db.root.get();
}

// Looks at direct children only and returns the first match in sibling order. A null node gives
// null, so the result of one lookup can be passed into the next without a test in between.
ChunkNode3ds* ChildWithTag(const ChunkNode3ds* node, uint32_t tag)
{
    if (node == nullptr) {
        return nullptr;
    }
    for (ChunkNode3ds* child = node->children.get(); child != nullptr; child = child->next.get()) {
        if (child->tag == tag) {
            return child;
        }
    }
    return nullptr;
}

// Depth-first search that tests the node itself before its children. With several matches the one
// met first in tree order wins, even if a later one is nested less deeply. Use ChildWithTag when
// the chunk must sit directly under its parent.
ChunkNode3ds* FindInTree(ChunkNode3ds* node, uint32_t tag)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (node->tag == tag) {
        return node;
    }
    // Recursion follows the nesting only, which the loader bounds; siblings are walked in the loop.
    for (ChunkNode3ds* child = node->children.get(); child != nullptr; child = child->next.get()) {
        if (ChunkNode3ds* found = FindInTree(child, tag)) {
            return found;
        }
    }
    return nullptr;
}

// The section is looked for directly under the root. Without create, null just means that the
// database has none and nothing is changed; with create, null means that the new chunk could not
// be made.
ChunkNode3ds* MeshSection(Toolkit3ds& tk, ChunkNode3ds* root, bool create)
{
    ChunkNode3ds* section = ChildWithTag(root, Tag3ds::MDATA);
    if (section == nullptr && create) {
        section = AddChunk(tk, root, Tag3ds::MDATA);
    }
    return section;
}

// The tree takes ownership of the new chunk when it is inserted, so the returned pointer is only
// borrowed. InsertChildInOrder3ds chooses the place among the siblings, so the order of AddChunk
// calls need not be the order in the file.
ChunkNode3ds* AddChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag)
{
    std::unique_ptr<ChunkNode3ds> node;
    NewTaggedChunk3ds(tk, &node, tag);
    if (!node || Stopped3ds(tk)) {
        return nullptr;
    }
    return InsertChildInOrder3ds(tk, parent, std::move(node));
}

// Both chunks get the same three components; no conversion is made between the plain and the LIN_
// form. Readers that let the LIN_ chunk override the other therefore get the same colour back.
void AddFloatColorPair(Toolkit3ds& tk, ChunkNode3ds* container, const Ftk3dsColor& color)
{
    for (const uint32_t tag : {uint32_t(Tag3ds::COLOR_F), uint32_t(Tag3ds::LIN_COLOR_F)}) {
        if (ColorF3ds* data = AddChunkData<ColorF3ds>(tk, container, tag)) {
            data->red = color.r;
            data->green = color.g;
            data->blue = color.b;
        }
    }
}

// On false the output is left as it was, so callers can read into a field that holds a default or
// an earlier colour. The components are copied before Drop is called on the chunk.
bool ReadFloatColor(Toolkit3ds& tk, ChunkNode3ds* chunk, Ftk3dsColor& out)
{
    const ColorF3ds* data = Data<ColorF3ds>(tk, chunk);
    if (data == nullptr) {
        return false;
    }
    out = {data->red, data->green, data->blue};
    Drop(tk, chunk);
    return true;
}

// The caller picks the scale: 1/255 turns a byte of 255 into 1.0, while 1/256 turns it into about
// 0.996. As with ReadFloatColor, the output changes only when data was loaded.
bool ReadByteColor(Toolkit3ds& tk, ChunkNode3ds* chunk, float scale, Ftk3dsColor& out)
{
    const Color24Data3ds* data = Data<Color24Data3ds>(tk, chunk);
    if (data == nullptr) {
        return false;
    }
    out = {data->red * scale, data->green * scale, data->blue * scale};
    Drop(tk, chunk);
    return true;
}

void FillByteColor(Color24Data3ds& data, const Ftk3dsColor& color)
{
    // Truncates and clamps: 0.5 becomes 127.5 and is stored as 127, and 1.2 is stored as 255. The
    // negated comparison also sends NaN to 0, which a plain "scaled <= 0" would let through to the
    // cast.
    auto toByte = [](float component) {
        const float scaled = component * 255.0f;
        if (!(scaled > 0.0f)) {
            return uint8_t(0);
        }
        return scaled >= 255.0f ? uint8_t(255) : uint8_t(scaled);
    };
    data.red = toByte(color.r);
    data.green = toByte(color.g);
    data.blue = toByte(color.b);
}

// A chunk without text data gives an empty string, so the caller cannot tell it from a chunk with
// an empty text. The text is cut to the given maximum before it is returned.
std::string ChunkText(Toolkit3ds& tk, ChunkNode3ds* chunk, std::size_t max)
{
    const TextData3ds* data = Data<TextData3ds>(tk, chunk);
    std::string text = data != nullptr ? Cut(data->text, max) : std::string();
    Drop(tk, chunk);
    return text;
}

// Turns a fraction into whole percent, clamped to what 16 bits hold. 0.456 gives 45 without
// rounding and 46 with it. The half is added whatever the sign, so rounding is meant for values
// from zero up. NaN fails the first comparison and gives -32768, which keeps it out of the cast.
int16_t Percent(float fraction, bool round)
{
    const float scaled = fraction * 100.0f + (round ? 0.5f : 0.0f);
    if (!(scaled > -32768.0f)) {
        return -32768;
    }
    return scaled >= 32767.0f ? int16_t(32767) : int16_t(scaled);
}

// Decides by the chunks found anywhere below the object, not by its name. A light is a spotlight
// when its N_DIRECT_LIGHT holds a DL_SPOTLIGHT and an omnilight otherwise, so for an object with a
// light exactly one of the two kinds is true.
bool IsObjectOfKind(Toolkit3ds&, ChunkNode3ds* object, ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Mesh:
        return FindInTree(object, Tag3ds::N_TRI_OBJECT) != nullptr;
    case ObjectKind::Camera:
        return FindInTree(object, Tag3ds::N_CAMERA) != nullptr;
    case ObjectKind::AnyLight:
        return FindInTree(object, Tag3ds::N_DIRECT_LIGHT) != nullptr;
    case ObjectKind::Omnilight:
    case ObjectKind::Spotlight: {
        ChunkNode3ds* light = FindInTree(object, Tag3ds::N_DIRECT_LIGHT);
        if (light == nullptr) {
            return false;
        }
        // The search starts at the light's own chunk, so only a spotlight chunk inside it counts.
        const bool spot = FindInTree(light, Tag3ds::DL_SPOTLIGHT) != nullptr;
        return kind == ObjectKind::Spotlight ? spot : !spot;
    }
    }
    return false;
}

// The object index, brought up to date; null when there is none or the refresh failed.
const NameIndex3ds* ObjectIndex(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    if (!db.root) {
        return nullptr;
    }
    Ftk3dsUpdateObjectList(tk, &db);
    return Stopped3ds(tk) ? nullptr : db.objectIndex.get();
}

// The single filter behind the list, the count and the lookup by rank below. All three must use
// it, or a rank below the count could fail to find its object. The null test has to come before
// the tag is read.
bool IsIndexedObjectOfKind(Toolkit3ds& tk, const NameIndexPair3ds& pair, ObjectKind kind)
{
    return pair.chunk != nullptr && pair.chunk->tag == Tag3ds::NAMED_OBJECT && IsObjectOfKind(tk, pair.chunk, kind);
}

// Results follow index order. The chunk pointers still belong to the tree, so they must not be
// kept across changes to the database. An empty result can also mean that the index could not be
// refreshed.
std::vector<NamedChunk> ObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind)
{
    std::vector<NamedChunk> objects;
    if (const NameIndex3ds* index = ObjectIndex(tk, db)) {
        for (const NameIndexPair3ds& pair : index->pairs) {
            if (IsIndexedObjectOfKind(tk, pair, kind)) {
                objects.push_back({pair.name, pair.chunk});
            }
        }
    }
    return objects;
}

// Gives the size ObjectsOfKind would return without building the vector; 0 also stands for an
// unavailable index.
uint32_t CountObjectsOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind)
{
    uint32_t count = 0;
    if (const NameIndex3ds* index = ObjectIndex(tk, db)) {
        for (const NameIndexPair3ds& pair : index->pairs) {
            count += IsIndexedObjectOfKind(tk, pair, kind) ? 1 : 0;
        }
    }
    return count;
}

// The rank counts from zero among objects of the kind, not among all index entries. A rank at or
// beyond the count gives null, and no error is pushed here for that.
ChunkNode3ds* NthObjectOfKind(Toolkit3ds& tk, Ftk3dsDatabase& db, ObjectKind kind, uint32_t rank)
{
    if (const NameIndex3ds* index = ObjectIndex(tk, db)) {
        for (const NameIndexPair3ds& pair : index->pairs) {
            // The decrement runs only when the kind matches, because && stops early. For rank 1
            // over camera, mesh, camera, the first camera lowers the rank to 0, the mesh leaves it
            // alone and the second camera is returned.
            if (IsIndexedObjectOfKind(tk, pair, kind) && rank-- == 0) {
                return pair.chunk;
            }
        }
    }
    return nullptr;
}

// Gives a writer an object chunk that bears the name and is ready to be filled. An object already
// known by that name is emptied and reused, otherwise a new one goes into the mesh section. The
// old XDATA_SECTION, if any, comes back through extension; the caller must hand it to
// RestoreExtension, or that data is lost.
ChunkNode3ds* PrepareNamedObject(Toolkit3ds& tk, Ftk3dsDatabase& db, ChunkNode3ds* root, const std::string& name,
                                 std::unique_ptr<ChunkNode3ds>& extension)
{
    ChunkNode3ds* section = MeshSection(tk, root, true);
    if (section == nullptr || Stopped3ds(tk)) {
        return nullptr;
    }
    ChunkNode3ds* object = nullptr;
    Ftk3dsFindNamedObject(tk, &db, name.c_str(), &object);
    if (Stopped3ds(tk)) {
        return nullptr;
    }
    if (object != nullptr) {
        // The extension data has to be cloned before the reset, since the reset clears the object
        // it hangs from.
        if (ChunkNode3ds* kept = FindInTree(object, Tag3ds::XDATA_SECTION)) {
            CloneChunk3ds(tk, kept, &extension);
        }
        ResetChunk3ds(tk, object);
        // The tag is set again because a reset chunk does not keep the one it had. The chunk
        // itself stays where it was among its siblings.
        object->tag = Tag3ds::NAMED_OBJECT;
    } else {
        object = AddChunk(tk, section, Tag3ds::NAMED_OBJECT);
    }
    if (object == nullptr || Stopped3ds(tk)) {
        return nullptr;
    }
    // The allocation is given only the chunk and no record type, so the cast checks that a text
    // record really came back before the name is written.
    TextData3ds* text = dynamic_cast<TextData3ds*>(AllocChunkData3ds(tk, object));
    if (text == nullptr) {
        PushError3ds(tk, ERR_NO_MEM);
        return nullptr;
    }
    text->text = name;
    // The object list is marked as outdated, so that the next lookup by name or kind takes the new
    // or rewritten object into account.
    Ftk3dsMarkObjectsDirty(&db);
    return object;
}

// Second half of the save made by PrepareNamedObject or Ftk3dsPutMaterial. Ownership moves into
// the tree and the caller's pointer ends up null, so a second call does nothing. An absent
// extension is the normal case for a new object.
void RestoreExtension(Toolkit3ds& tk, ChunkNode3ds* parent, std::unique_ptr<ChunkNode3ds>& extension)
{
    if (extension && parent != nullptr) {
        InsertChildInOrder3ds(tk, parent, std::move(extension));
    }
}

} // namespace records3ds

using namespace records3ds;

namespace {

// Copies, for each child of the source section with one of the tags, a deep copy into the target section in
// place of the target's child of that tag.
void CopySectionChildren(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source,
                         std::initializer_list<uint32_t> tags)
{
    // Both databases must be of a mesh kind, and both are checked before anything changes. The
    // target comes first, so its error is the one reported when both fail.
    ChunkNode3ds* targetRoot = CheckedRoot(tk, target, kMeshKinds);
    if (targetRoot == nullptr) {
        return;
    }
    ChunkNode3ds* sourceRoot = CheckedRoot(tk, source, kMeshKinds);
    if (sourceRoot == nullptr) {
        return;
    }
    // A source without a mesh section ends the copy early. This comes before the target's section
    // is created, so the target does not gain an empty one.
    ChunkNode3ds* from = MeshSection(tk, sourceRoot, false);
    if (from == nullptr) {
        return;
    }
    ChunkNode3ds* to = MeshSection(tk, targetRoot, true);
    if (to == nullptr || Stopped3ds(tk)) {
        return;
    }
    for (ChunkNode3ds* child = from->children.get(); child != nullptr; child = child->next.get()) {
        // The loop runs over the source's children, so a tag that the source lacks leaves the
        // target's chunk of that tag alone.
        if (std::find(tags.begin(), tags.end(), child->tag) == tags.end()) {
            continue;
        }
        // The former chunk is reset first so that lookups by tag find the copy. If the source has
        // two children of one tag and the target had none, the second round finds the first copy
        // here and resets it, so the last one stays.
        if (ChunkNode3ds* old = ChildWithTag(to, child->tag)) {
            ResetChunk3ds(tk, old);
        }
        std::unique_ptr<ChunkNode3ds> copy;
        CloneChunk3ds(tk, child, &copy);
        if (!copy || Stopped3ds(tk)) {
            return;
        }
        // The clone is moved into the target, so the two databases share no chunks afterwards.
        InsertChildInOrder3ds(tk, to, std::move(copy));
        if (Stopped3ds(tk)) {
            return;
        }
    }
}

// T names the record type to load, and the field type is deduced from the argument. If no such
// record loads, the field keeps its value, which is how the defaults set by the Init functions
// survive absent chunks.
template <typename T, typename Field>
void ReadSceneValue(Toolkit3ds& tk, ChunkNode3ds* chunk, Field& field)
{
    if (const T* data = Data<T>(tk, chunk)) {
        field = data->value;
        Drop(tk, chunk);
    }
}

// The float colour children of a container in order (COLOR_F or LIN_COLOR_F).
std::vector<Ftk3dsColor> FloatColors(Toolkit3ds& tk, ChunkNode3ds* container, uint32_t tag)
{
    std::vector<Ftk3dsColor> colors;
    for (ChunkNode3ds* child = container->children.get(); child != nullptr; child = child->next.get()) {
        Ftk3dsColor color;
        // A child with the tag but without loadable colour data adds no entry, so the colours
        // after it move up by one position.
        if (child->tag == tag && ReadFloatColor(tk, child, color)) {
            colors.push_back(color);
        }
    }
    return colors;
}

// ---- Texture maps ------------------------------------------------------------------------------------------

struct MapSlot {
    // A pointer to member, so that one table serves both directions: it is applied to a mutable
    // material when reading and to a const one when writing.
    Ftk3dsTextureMap Ftk3dsMaterial::*map;
    uint32_t mapTag;
    uint32_t sxpTag; // 0: the map has no SXP chunk
};

// One row per map, used by Ftk3dsReadMaterial to find the field for a tag and by Ftk3dsPutMaterial
// to write the maps in this order. A map added to the material needs a row here to be read and
// written at all.
const MapSlot kMapSlots[] = {
    {&Ftk3dsMaterial::texture, Tag3ds::MAT_TEXMAP, Tag3ds::MAT_SXP_TEXT_DATA},
    {&Ftk3dsMaterial::textureMask, Tag3ds::MAT_TEXMASK, Tag3ds::MAT_SXP_TEXT_MASKDATA},
    {&Ftk3dsMaterial::texture2, Tag3ds::MAT_TEX2MAP, Tag3ds::MAT_SXP_TEXT2_DATA},
    {&Ftk3dsMaterial::texture2Mask, Tag3ds::MAT_TEX2MASK, Tag3ds::MAT_SXP_TEXT2_MASKDATA},
    {&Ftk3dsMaterial::opacity, Tag3ds::MAT_OPACMAP, Tag3ds::MAT_SXP_OPAC_DATA},
    {&Ftk3dsMaterial::opacityMask, Tag3ds::MAT_OPACMASK, Tag3ds::MAT_SXP_OPAC_MASKDATA},
    {&Ftk3dsMaterial::bump, Tag3ds::MAT_BUMPMAP, Tag3ds::MAT_SXP_BUMP_DATA},
    {&Ftk3dsMaterial::bumpMask, Tag3ds::MAT_BUMPMASK, Tag3ds::MAT_SXP_BUMP_MASKDATA},
    {&Ftk3dsMaterial::specularMap, Tag3ds::MAT_SPECMAP, Tag3ds::MAT_SXP_SPEC_DATA},
    {&Ftk3dsMaterial::specularMask, Tag3ds::MAT_SPECMASK, Tag3ds::MAT_SXP_SPEC_MASKDATA},
    {&Ftk3dsMaterial::shininessMap, Tag3ds::MAT_SHINMAP, Tag3ds::MAT_SXP_SHIN_DATA},
    {&Ftk3dsMaterial::shininessMask, Tag3ds::MAT_SHINMASK, Tag3ds::MAT_SXP_SHIN_MASKDATA},
    {&Ftk3dsMaterial::selfIlluminationMap, Tag3ds::MAT_SELFIMAP, Tag3ds::MAT_SXP_SELFI_DATA},
    {&Ftk3dsMaterial::selfIlluminationMask, Tag3ds::MAT_SELFIMASK, Tag3ds::MAT_SXP_SELFI_MASKDATA},
    {&Ftk3dsMaterial::reflection, Tag3ds::MAT_REFLMAP, 0},
    {&Ftk3dsMaterial::reflectionMask, Tag3ds::MAT_REFLMASK, Tag3ds::MAT_SXP_REFL_MASKDATA},
};

// Tiling flag bits of MAT_MAP_TILING.
constexpr uint16_t kTileDecal = 0x0001;
// The bits are independent in the stored word, but not in the record: tiling and tintKind are each
// put together from two or more of them.
constexpr uint16_t kTileMirror = 0x0002;
constexpr uint16_t kTileNegative = 0x0008;
constexpr uint16_t kTileNoTile = 0x0010;
constexpr uint16_t kTileSummedArea = 0x0020;
constexpr uint16_t kTileAlphaSource = 0x0040;
// Goes with the two tint colours MAT_MAP_COL1 and MAT_MAP_COL2; the RGB tint bit goes with the
// three colours for red, green and blue instead.
constexpr uint16_t kTileTint = 0x0080;
constexpr uint16_t kTileIgnoreAlpha = 0x0100;
constexpr uint16_t kTileRgbTint = 0x0200;

// Inverse of EncodeTiling for the words that function writes. Every field it covers is set, so
// nothing from an earlier decode remains in the map.
void DecodeTiling(uint16_t bits, Ftk3dsTextureMap& map)
{
    // The no-tile bit is tested before the decal bit because the encoder sets both for tiling 2:
    // 0x0011 reads as 2, 0x0001 as 3, and a word with neither bit as 1.
    map.tiling = (bits & kTileNoTile) != 0 ? 2 : (bits & kTileDecal) != 0 ? 3 : 1;
    map.mirror = (bits & kTileMirror) != 0 ? 1 : 0;
    map.negative = (bits & kTileNegative) != 0 ? 1 : 0;
    map.filtering = (bits & kTileSummedArea) != 0 ? 1 : 0;
    map.ignoreAlpha = (bits & kTileIgnoreAlpha) != 0 ? 1 : 0;
    // The two-colour tint wins over the RGB tint when both bits are set. The alpha source bit then
    // adds 1: 0x0080 gives kind 2 and 0x00C0 gives kind 3. Without any tint bit, the alpha source
    // alone gives kind 1.
    if ((bits & kTileTint) != 0) {
        map.tintKind = 2 + ((bits & kTileAlphaSource) != 0 ? 1 : 0);
    } else if ((bits & kTileRgbTint) != 0) {
        map.tintKind = 4;
    } else {
        map.tintKind = (bits & kTileAlphaSource) != 0 ? 1 : 0;
    }
}

// Builds the word from the record's fields. Tiling 3 with mirror set and tint kind 3 gives 0x0001
// | 0x0002 | 0x00C0 = 0x00C3. A tint kind outside 1 to 4 adds no bit and so reads back as 0.
uint16_t EncodeTiling(const Ftk3dsTextureMap& map)
{
    // Tiling 2 needs both bits, and any value other than 2 or 3 is stored as plain tiling with
    // neither.
    uint16_t bits = map.tiling == 2 ? uint16_t(kTileNoTile | kTileDecal) : map.tiling == 3 ? kTileDecal : uint16_t(0);
    if (map.ignoreAlpha != 0) {
        bits |= kTileIgnoreAlpha;
    }
    if (map.filtering == 1) {
        bits |= kTileSummedArea;
    }
    if (map.mirror != 0) {
        bits |= kTileMirror;
    }
    if (map.negative != 0) {
        bits |= kTileNegative;
    }
    switch (map.tintKind) {
    case 1:
        bits |= kTileAlphaSource;
        break;
    case 2:
        bits |= kTileTint;
        break;
    case 3:
        bits |= kTileTint | kTileAlphaSource;
        break;
    case 4:
        bits |= kTileRgbTint;
        break;
    default:
        break;
    }
    return bits;
}

// Like its three siblings below, it returns nothing when the chunk cannot be made. Callers write
// several chunks in a row and test Stopped3ds afterwards, so a failure shows only there.
void AddFloatChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, float value)
{
    if (FloatValue3ds* data = AddChunkData<FloatValue3ds>(tk, parent, tag)) {
        data->value = value;
    }
}

void AddShortChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, int16_t value)
{
    if (ShortValue3ds* data = AddChunkData<ShortValue3ds>(tk, parent, tag)) {
        data->value = value;
    }
}

void AddTextChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, const std::string& text)
{
    if (TextData3ds* data = AddChunkData<TextData3ds>(tk, parent, tag)) {
        data->text = text;
    }
}

void AddByteColorChunk(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, const Ftk3dsColor& color)
{
    if (Color24Data3ds* data = AddChunkData<Color24Data3ds>(tk, parent, tag)) {
        FillByteColor(*data, color);
    }
}

// A percentage container (INT_PERCENTAGE of value × 100 truncated) under the parent.
void AddPercentContainer(Toolkit3ds& tk, ChunkNode3ds* parent, uint32_t tag, float fraction)
{
    if (ChunkNode3ds* container = AddChunk(tk, parent, tag)) {
        AddShortChunk(tk, container, Tag3ds::INT_PERCENTAGE, Percent(fraction, false));
    }
}

// A material colour container: COLOR_24 (divided by 255) else COLOR_F, then LIN_COLOR_24 replacing it. False when
// it holds neither COLOR_24 nor COLOR_F.
bool ReadMaterialColor(Toolkit3ds& tk, ChunkNode3ds* container, Ftk3dsColor& out)
{
    bool found = ReadByteColor(tk, ChildWithTag(container, Tag3ds::COLOR_24), 1.0f / 255.0f, out);
    if (!found) {
        found = ReadFloatColor(tk, ChildWithTag(container, Tag3ds::COLOR_F), out);
    }
    // Read last so that it overrides the colour found before. Its result is not counted: a
    // container with only a LIN_COLOR_24 fills the output and still gives false.
    ReadByteColor(tk, ChildWithTag(container, Tag3ds::LIN_COLOR_24), 1.0f / 255.0f, out);
    return found;
}

// Finds the row by map tag or by SXP tag, depending on the flag. The zero test matters for the SXP
// search, because the reflection row stores 0 for "no SXP chunk" and would otherwise match a chunk
// with tag 0.
const MapSlot* MapSlotOf(uint32_t tag, bool sxp)
{
    for (const MapSlot& slot : kMapSlots) {
        if ((sxp ? slot.sxpTag : slot.mapTag) == tag && tag != 0) {
            return &slot;
        }
    }
    return nullptr;
}

// The entry's material name (MAT_NAME inside), or code 4 for an entry without one.
bool EntryName(Toolkit3ds& tk, ChunkNode3ds* entry, std::string& name)
{
    ChunkNode3ds* nameChunk = FindInTree(entry, Tag3ds::MAT_NAME);
    if (nameChunk == nullptr) {
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return false;
    }
    name = ChunkText(tk, nameChunk, 63);
    return true;
}

// The section that holds the materials: the root of a library, else the mesh section (made when missing).
ChunkNode3ds* MaterialSection(Toolkit3ds& tk, Ftk3dsDatabase& db, ChunkNode3ds* root)
{
    // In a library the material entries hang directly under the root, so no mesh section is
    // involved.
    if (Ftk3dsDatabaseType(&db) == kDatabaseMaterials3ds) {
        return root;
    }
    return MeshSection(tk, root, true);
}

// Puts a deep copy of the entry into the target, in place of the target's material of the same
// name. A null entry is accepted and ignored, so callers can pass on a lookup that found nothing.
// They must have checked the target's root already, since it is used here without a test.
void CopyMaterialEntry(Toolkit3ds& tk, Ftk3dsDatabase& target, ChunkNode3ds* entry)
{
    if (entry == nullptr || Stopped3ds(tk)) {
        return;
    }
    std::string name;
    // The name is read before the target is touched, so an entry without one leaves the target
    // unchanged.
    if (!EntryName(tk, entry, name)) {
        return;
    }
    ChunkNode3ds* section = MaterialSection(tk, target, target.root.get());
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    ChunkNode3ds* old = nullptr;
    Ftk3dsFindMaterial(tk, &target, name.c_str(), &old);
    // The target's former material is reset before the copy goes in; otherwise two entries would
    // share the name and a lookup could return the old one.
    if (old != nullptr) {
        ResetChunk3ds(tk, old);
    }
    std::unique_ptr<ChunkNode3ds> copy;
    CloneChunk3ds(tk, entry, &copy);
    if (!copy || Stopped3ds(tk)) {
        return;
    }
    InsertChildInOrder3ds(tk, section, std::move(copy));
    // The material list has to be marked, as both the reset and the insertion change which entries
    // exist.
    Ftk3dsMarkMaterialsDirty(&target);
}

} // namespace

// ---- Mesh settings -------------------------------------------------------------------------------------------

void Ftk3dsInitMeshSettings(Toolkit3ds&, std::unique_ptr<Ftk3dsMeshSettings>& settings)
{
    // An existing record is reset in place and not replaced, so pointers to it stay valid. Only an
    // empty pointer leads to an allocation.
    if (!settings) {
        settings = std::make_unique<Ftk3dsMeshSettings>();
    }
    *settings = Ftk3dsMeshSettings{};
}

// Without a mesh section the call returns before the record is made, and no error is pushed here.
// A caller that passed an empty pointer still has an empty one then, so it must test it before
// use. Libraries pass the kind check as well.
void Ftk3dsGetMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsMeshSettings>& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kAllKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = MeshSection(tk, root, false);
    if (section == nullptr) {
        return;
    }
    Ftk3dsInitMeshSettings(tk, settings);
    Ftk3dsMeshSettings& out = *settings;
    // Each value is optional: a chunk that is absent leaves the default that
    // Ftk3dsInitMeshSettings has just set.
    ReadSceneValue<FloatValue3ds>(tk, ChildWithTag(section, Tag3ds::MASTER_SCALE), out.masterScale);
    ReadSceneValue<FloatValue3ds>(tk, ChildWithTag(section, Tag3ds::LO_SHADOW_BIAS), out.lowShadowBias);
    ReadSceneValue<FloatValue3ds>(tk, ChildWithTag(section, Tag3ds::RAY_BIAS), out.rayBias);
    ReadSceneValue<ShortValue3ds>(tk, ChildWithTag(section, Tag3ds::SHADOW_MAP_SIZE), out.shadowMapSize);
    ReadSceneValue<FloatValue3ds>(tk, ChildWithTag(section, Tag3ds::SHADOW_FILTER), out.shadowFilter);
    ReadSceneValue<PointValue3ds>(tk, ChildWithTag(section, Tag3ds::O_CONSTS), out.constructionOrigin);
    if (ChunkNode3ds* ambient = ChildWithTag(section, Tag3ds::AMBIENT_LIGHT)) {
        // The ambient light's 24-bit colours scale by 1/256 (the format's own convention for this chunk).
        if (!ReadFloatColor(tk, ChildWithTag(ambient, Tag3ds::COLOR_F), out.ambientLight)) {
            ReadByteColor(tk, ChildWithTag(ambient, Tag3ds::COLOR_24), 1.0f / 256.0f, out.ambientLight);
        }
        // The LIN_ colours are read after the plain ones into the same field, so they win when
        // both are present. Within each pair the float form is preferred and the byte form is only
        // a fallback.
        if (!ReadFloatColor(tk, ChildWithTag(ambient, Tag3ds::LIN_COLOR_F), out.ambientLight)) {
            ReadByteColor(tk, ChildWithTag(ambient, Tag3ds::LIN_COLOR_24), 1.0f / 256.0f, out.ambientLight);
        }
    }
}

// Writes every setting whether or not it differs from the default, each in place of the section's
// former chunk of that tag. Other children of the section are left alone.
void Ftk3dsPutMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMeshSettings& settings)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = MeshSection(tk, root, true);
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    if (LongValue3ds* version = ReplaceChunkData<LongValue3ds>(tk, section, Tag3ds::MESH_VERSION)) {
        // Stored value 3 is the third entry of the version table, so GetMeshRelease3ds reads a
        // database written here as release 2.
        version->value = 3;
    }
    auto putFloat = [&](uint32_t tag, float value) {
        if (FloatValue3ds* data = ReplaceChunkData<FloatValue3ds>(tk, section, tag)) {
            data->value = value;
        }
    };
    putFloat(Tag3ds::MASTER_SCALE, settings.masterScale);
    putFloat(Tag3ds::LO_SHADOW_BIAS, settings.lowShadowBias);
    if (ShortValue3ds* data = ReplaceChunkData<ShortValue3ds>(tk, section, Tag3ds::SHADOW_MAP_SIZE)) {
        data->value = settings.shadowMapSize;
    }
    putFloat(Tag3ds::SHADOW_FILTER, settings.shadowFilter);
    putFloat(Tag3ds::RAY_BIAS, settings.rayBias);
    // The writes above do not report failure one by one; this test stops before the ambient
    // container is touched.
    if (Stopped3ds(tk)) {
        return;
    }
    ChunkNode3ds* ambient = nullptr;
    // The container is replaced as a whole, so that former colour children do not remain beside
    // the pair added next.
    ReplaceOrAddChild3ds(tk, section, Tag3ds::AMBIENT_LIGHT, &ambient);
    if (ambient == nullptr || Stopped3ds(tk)) {
        return;
    }
    AddFloatColorPair(tk, ambient, settings.ambientLight);
    if (PointValue3ds* origin = ReplaceChunkData<PointValue3ds>(tk, section, Tag3ds::O_CONSTS)) {
        origin->value = settings.constructionOrigin;
    }
}

void Ftk3dsCopyMeshSettings(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source)
{
    CopySectionChildren(tk, target, source,
                        {Tag3ds::MASTER_SCALE, Tag3ds::LO_SHADOW_BIAS, Tag3ds::SHADOW_MAP_SIZE, Tag3ds::SHADOW_FILTER,
                         Tag3ds::RAY_BIAS, Tag3ds::O_CONSTS, Tag3ds::MESH_VERSION});
}

// ---- Background ----------------------------------------------------------------------------------------------

void Ftk3dsInitBackground(Toolkit3ds&, std::unique_ptr<Ftk3dsBackground>& background)
{
    // Same rule as for the mesh settings: an existing record is reused and set back to its
    // defaults.
    if (!background) {
        background = std::make_unique<Ftk3dsBackground>();
    }
    *background = Ftk3dsBackground{};
}

void Ftk3dsReleaseBackground(Toolkit3ds&, std::unique_ptr<Ftk3dsBackground>& background) { background.reset(); }

// As with the mesh settings, a database without a mesh section leaves the caller's pointer as it
// was, possibly empty.
void Ftk3dsGetBackground(Toolkit3ds& tk, Ftk3dsDatabase& db, std::unique_ptr<Ftk3dsBackground>& background)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kAllKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = MeshSection(tk, root, false);
    if (section == nullptr) {
        return;
    }
    Ftk3dsInitBackground(tk, background);
    Ftk3dsBackground& out = *background;
    if (ChunkNode3ds* bitmap = ChildWithTag(section, Tag3ds::BIT_MAP)) {
        out.bitmapName = ChunkText(tk, bitmap, 63);
    }
    if (ChunkNode3ds* solid = ChildWithTag(section, Tag3ds::SOLID_BGND)) {
        // Two reads into one field: the LIN_ colour replaces the plain one when it is there, and
        // if neither loads, the default stays.
        ReadFloatColor(tk, ChildWithTag(solid, Tag3ds::COLOR_F), out.solid);
        ReadFloatColor(tk, ChildWithTag(solid, Tag3ds::LIN_COLOR_F), out.solid);
    }
    if (ChunkNode3ds* gradient = ChildWithTag(section, Tag3ds::V_GRADIENT)) {
        // The gradient chunk carries the midpoint as its own data and the colours as children, so
        // both are read from the same node.
        ReadSceneValue<FloatValue3ds>(tk, gradient, out.gradientMidpoint);
        // The colours have no tags of their own for top, middle and bottom; only their order tells
        // them apart. The plain colours fill the slots first and the LIN_ ones then overwrite them
        // one by one. With three plain colours and one LIN_ colour, only the top is overwritten. A
        // fourth colour is ignored.
        Ftk3dsColor* slots[] = {&out.gradientTop, &out.gradientMiddle, &out.gradientBottom};
        for (const uint32_t tag : {uint32_t(Tag3ds::COLOR_F), uint32_t(Tag3ds::LIN_COLOR_F)}) {
            const std::vector<Ftk3dsColor> colors = FloatColors(tk, gradient, tag);
            for (std::size_t i = 0; i < colors.size() && i < 3; ++i) {
                *slots[i] = colors[i];
            }
        }
    }
    // Several use chunks may be present, so the order of the tests decides: bitmap before solid
    // before gradient.
    if (ChildWithTag(section, Tag3ds::USE_BIT_MAP) != nullptr) {
        out.activeKind = kFtk3dsBackgroundBitmap;
    } else if (ChildWithTag(section, Tag3ds::USE_SOLID_BGND) != nullptr) {
        out.activeKind = kFtk3dsBackgroundSolid;
    } else if (ChildWithTag(section, Tag3ds::USE_V_GRADIENT) != nullptr) {
        out.activeKind = kFtk3dsBackgroundGradient;
    } else {
        out.activeKind = kFtk3dsBackgroundNone;
    }
}

// Stores all three backgrounds, including those not active, so that switching the kind later loses
// nothing. Which one applies is recorded only by the use chunk written at the end.
void Ftk3dsPutBackground(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsBackground& background)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kMeshKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = MeshSection(tk, root, true);
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    if (TextData3ds* bitmap = ReplaceChunkData<TextData3ds>(tk, section, Tag3ds::BIT_MAP)) {
        bitmap->text = background.bitmapName;
    }
    ChunkNode3ds* solid = nullptr;
    ReplaceOrAddChild3ds(tk, section, Tag3ds::SOLID_BGND, &solid);
    if (solid == nullptr || Stopped3ds(tk)) {
        return;
    }
    AddFloatColorPair(tk, solid, background.solid);
    // ReplaceChunkData hands back the record and not its chunk, so the gradient node has to be
    // looked up by tag afterwards to receive its colours.
    FloatValue3ds* midpoint = ReplaceChunkData<FloatValue3ds>(tk, section, Tag3ds::V_GRADIENT);
    if (midpoint == nullptr || Stopped3ds(tk)) {
        return;
    }
    midpoint->value = background.gradientMidpoint;
    ChunkNode3ds* gradient = ChildWithTag(section, Tag3ds::V_GRADIENT);
    // Appended rather than ranked, so that each COLOR_F stays beside its LIN_COLOR_F from top to bottom.
    for (const Ftk3dsColor* color : {&background.gradientTop, &background.gradientMiddle, &background.gradientBottom}) {
        for (const uint32_t tag : {uint32_t(Tag3ds::COLOR_F), uint32_t(Tag3ds::LIN_COLOR_F)}) {
            std::unique_ptr<ChunkNode3ds> node;
            // The chunk is filled while still outside the tree and is attached only once complete;
            // on failure the local pointer frees it.
            ColorF3ds* data = dynamic_cast<ColorF3ds*>(NewChunkWithData3ds(tk, &node, tag));
            if (data == nullptr || Stopped3ds(tk)) {
                return;
            }
            data->red = color->r;
            data->green = color->g;
            data->blue = color->b;
            AppendChild3ds(tk, gradient, std::move(node));
        }
    }
    // One use chunk at most: the former ones are cleared, the active kind's is added.
    ChunkNode3ds* reuse = nullptr;
    for (const uint32_t tag : {uint32_t(Tag3ds::USE_BIT_MAP), uint32_t(Tag3ds::USE_SOLID_BGND),
                               uint32_t(Tag3ds::USE_V_GRADIENT)}) {
        // The loop ends because a reset chunk no longer carries the tag it had. It also removes
        // duplicates of a use chunk, which a single lookup would leave behind.
        while (ChunkNode3ds* use = ChildWithTag(section, tag)) {
            ResetChunk3ds(tk, use);
            // The first chunk cleared is remembered: it is still a child of the section and can
            // take the new tag below.
            if (reuse == nullptr) {
                reuse = use;
            }
        }
    }
    uint32_t useTag = 0;
    switch (background.activeKind) {
    case kFtk3dsBackgroundSolid:
        useTag = Tag3ds::USE_SOLID_BGND;
        break;
    case kFtk3dsBackgroundGradient:
        useTag = Tag3ds::USE_V_GRADIENT;
        break;
    case kFtk3dsBackgroundBitmap:
        useTag = Tag3ds::USE_BIT_MAP;
        break;
    default:
        break;
    }
    if (useTag != 0) {
        // Retagging the cleared chunk keeps its place among the siblings and spares a new node;
        // one is added only when the section had no use chunk before. With no active kind, the
        // section ends up without any.
        if (reuse != nullptr) {
            reuse->tag = useTag;
        } else {
            AddChunk(tk, section, useTag);
        }
    }
}

void Ftk3dsCopyBackground(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source)
{
    CopySectionChildren(tk, target, source,
                        {Tag3ds::BIT_MAP, Tag3ds::USE_BIT_MAP, Tag3ds::SOLID_BGND, Tag3ds::USE_SOLID_BGND,
                         Tag3ds::V_GRADIENT, Tag3ds::USE_V_GRADIENT});
}

// ---- Materials -----------------------------------------------------------------------------------------------

void Ftk3dsInitTextureMap(Toolkit3ds&, Ftk3dsTextureMap& map) { map = Ftk3dsTextureMap{}; }

void Ftk3dsInitMaterial(Toolkit3ds&, std::unique_ptr<Ftk3dsMaterial>& material)
{
    if (!material) {
        material = std::make_unique<Ftk3dsMaterial>();
    }
    *material = Ftk3dsMaterial{};
}

void Ftk3dsReleaseMaterial(Toolkit3ds&, std::unique_ptr<Ftk3dsMaterial>& material) { material.reset(); }

// Brings the material index up to date as a side effect, which Ftk3dsMaterialNames relies on. A
// result of 0 can mean an empty database, a wrong kind or a failed refresh; the toolkit's error
// state tells them apart.
uint32_t Ftk3dsMaterialCount(Toolkit3ds& tk, Ftk3dsDatabase& db)
{
    if (CheckedRoot(tk, db, kAllKinds) == nullptr) {
        return 0;
    }
    Ftk3dsUpdateMaterialList(tk, &db);
    if (Stopped3ds(tk) || !db.materialIndex) {
        return 0;
    }
    return uint32_t(db.materialIndex->pairs.size());
}

void Ftk3dsMaterialNames(Toolkit3ds& tk, Ftk3dsDatabase& db, std::vector<std::string>& names)
{
    names.clear();
    // A count above zero also proves that the index exists and is current, so it is used below
    // without a further test. The list was cleared before, so the caller gets an empty one on
    // failure.
    if (Ftk3dsMaterialCount(tk, db) == 0) {
        return;
    }
    for (const NameIndexPair3ds& pair : db.materialIndex->pairs) {
        names.push_back(pair.name);
    }
}

// The whole-number form comes first and is divided by 100, so 45 gives 0.45; the float form is
// already a fraction and is returned as it is. The value is not clamped. A container with neither
// form gives 0, not the caller's default.
float Ftk3dsReadPercentage(Toolkit3ds& tk, ChunkNode3ds& container)
{
    if (ChunkNode3ds* whole = ChildWithTag(&container, Tag3ds::INT_PERCENTAGE)) {
        int16_t value = 0;
        ReadSceneValue<ShortValue3ds>(tk, whole, value);
        return value / 100.0f;
    }
    if (ChunkNode3ds* fraction = ChildWithTag(&container, Tag3ds::FLOAT_PERCENTAGE)) {
        float value = 0.0f;
        ReadSceneValue<FloatValue3ds>(tk, fraction, value);
        return value;
    }
    return 0.0f;
}

// Fills only the fields for which a chunk exists, so the map should hold its defaults on entry.
// Unknown children are skipped. Where two chunks set the same field, such as the two percentage
// forms, the later one in the file wins.
void Ftk3dsReadTextureMap(Toolkit3ds& tk, ChunkNode3ds& mapChunk, Ftk3dsTextureMap& map)
{
    for (ChunkNode3ds* child = mapChunk.children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        switch (child->tag) {
        case Tag3ds::INT_PERCENTAGE: {
            int16_t value = 0;
            ReadSceneValue<ShortValue3ds>(tk, child, value);
            map.percent = value / 100.0f;
            break;
        }
        case Tag3ds::FLOAT_PERCENTAGE:
            ReadSceneValue<FloatValue3ds>(tk, child, map.percent);
            break;
        case Tag3ds::MAT_MAPNAME:
            map.name = ChunkText(tk, child, kFtk3dsMapNameMax);
            break;
        case Tag3ds::MAT_MAP_TILING: {
            // Starting from 0 means that a tiling chunk without data decodes as plain tiling with
            // no flags and no tint.
            uint16_t bits = 0;
            ReadSceneValue<UShortValue3ds>(tk, child, bits);
            DecodeTiling(bits, map);
            break;
        }
        case Tag3ds::MAT_MAP_TEXBLUR:
            ReadSceneValue<FloatValue3ds>(tk, child, map.blur);
            break;
        case Tag3ds::MAT_MAP_USCALE:
            ReadSceneValue<FloatValue3ds>(tk, child, map.uScale);
            break;
        case Tag3ds::MAT_MAP_VSCALE:
            ReadSceneValue<FloatValue3ds>(tk, child, map.vScale);
            break;
        case Tag3ds::MAT_MAP_UOFFSET:
            ReadSceneValue<FloatValue3ds>(tk, child, map.uOffset);
            break;
        case Tag3ds::MAT_MAP_VOFFSET:
            ReadSceneValue<FloatValue3ds>(tk, child, map.vOffset);
            break;
        case Tag3ds::MAT_MAP_ANG:
            ReadSceneValue<FloatValue3ds>(tk, child, map.rotation);
            break;
        case Tag3ds::MAT_MAP_COL1:
            ReadByteColor(tk, child, 1.0f / 255.0f, map.tint1);
            break;
        case Tag3ds::MAT_MAP_COL2:
            ReadByteColor(tk, child, 1.0f / 255.0f, map.tint2);
            break;
        case Tag3ds::MAT_MAP_RCOL:
            ReadByteColor(tk, child, 1.0f / 255.0f, map.redTint);
            break;
        case Tag3ds::MAT_MAP_GCOL:
            ReadByteColor(tk, child, 1.0f / 255.0f, map.greenTint);
            break;
        case Tag3ds::MAT_MAP_BCOL:
            ReadByteColor(tk, child, 1.0f / 255.0f, map.blueTint);
            break;
        default:
            break;
        }
    }
}

// Counterpart of Ftk3dsReadTextureMap. A map counts as present only through its name: with an
// empty one nothing is written, whatever the other fields hold.
void Ftk3dsWriteTextureMap(Toolkit3ds& tk, ChunkNode3ds& mapChunk, const Ftk3dsTextureMap& map)
{
    if (map.name.empty()) {
        return;
    }
    ChunkNode3ds* parent = &mapChunk;
    // The strength is rounded here, so 0.456 is stored as 46. Several other percentages of a
    // material are truncated instead.
    AddShortChunk(tk, parent, Tag3ds::INT_PERCENTAGE, Percent(map.percent, true));
    AddTextChunk(tk, parent, Tag3ds::MAT_MAPNAME, Cut(map.name, kFtk3dsMapNameMax));
    if (UShortValue3ds* tiling = AddChunkData<UShortValue3ds>(tk, parent, Tag3ds::MAT_MAP_TILING)) {
        tiling->value = EncodeTiling(map);
    }
    // Scale and offset are each written as a pair as soon as one of the two differs from the
    // neutral value: a U scale of 2 with a V scale of 1 stores both chunks.
    if (map.uScale != 1.0f || map.vScale != 1.0f) {
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_USCALE, map.uScale);
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_VSCALE, map.vScale);
    }
    if (map.uOffset != 0.0f || map.vOffset != 0.0f) {
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_UOFFSET, map.uOffset);
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_VOFFSET, map.vOffset);
    }
    if (map.rotation != 0.0f) {
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_ANG, map.rotation);
    }
    if (map.blur != 0.0f) {
        AddFloatChunk(tk, parent, Tag3ds::MAT_MAP_TEXBLUR, map.blur);
    }
    // Only the colours that the tint kind uses are stored, matching the bits that EncodeTiling has
    // set. Tint colours held under another kind are not kept.
    if (map.tintKind == 2 || map.tintKind == 3) {
        AddByteColorChunk(tk, parent, Tag3ds::MAT_MAP_COL1, map.tint1);
        AddByteColorChunk(tk, parent, Tag3ds::MAT_MAP_COL2, map.tint2);
    } else if (map.tintKind == 4) {
        AddByteColorChunk(tk, parent, Tag3ds::MAT_MAP_RCOL, map.redTint);
        AddByteColorChunk(tk, parent, Tag3ds::MAT_MAP_GCOL, map.greenTint);
        AddByteColorChunk(tk, parent, Tag3ds::MAT_MAP_BCOL, map.blueTint);
    }
}

// Walks the entry's children once and sorts each into the record by its tag, so the chunks may
// come in any order. The record is reset first, unless the tag is wrong, in which case it stays
// untouched. After an error partway through, the record holds what was read until then.
void Ftk3dsReadMaterial(Toolkit3ds& tk, ChunkNode3ds& entry, std::unique_ptr<Ftk3dsMaterial>& material)
{
    if (entry.tag != Tag3ds::MAT_ENTRY) {
        PushError3ds(tk, ERR_INVALID_CHUNK);
        return;
    }
    Ftk3dsInitMaterial(tk, material);
    Ftk3dsMaterial& out = *material;
    // Only noted during the walk, because the falloff's direction and its amount are separate
    // chunks and either may come first.
    bool falloffInwards = false;
    for (ChunkNode3ds* child = entry.children.get(); child != nullptr && !Stopped3ds(tk);
         child = child->next.get()) {
        switch (child->tag) {
        case Tag3ds::MAT_NAME:
            out.name = ChunkText(tk, child, kFtk3dsMaterialNameMax);
            break;
        case Tag3ds::MAT_AMBIENT:
            ReadMaterialColor(tk, child, out.ambient);
            break;
        case Tag3ds::MAT_DIFFUSE:
        case Tag3ds::MAT_SPECULAR:
            // Diffuse and specular must hold a COLOR_24 or COLOR_F, otherwise reading ends with an
            // error. The ambient colour above is optional in this respect and keeps its default.
            if (!ReadMaterialColor(tk, child, child->tag == Tag3ds::MAT_DIFFUSE ? out.diffuse : out.specular)) {
                // The chunk's tag, position and length are noted before the error is pushed, so
                // that the report can point to the chunk concerned.
                NoteChunk3ds(tk, child->tag, child->position, child->length);
                tk.mErrorWhy = "the material colour holds no colour chunk";
                PushError3ds(tk, ERR_UNFOUND_CHUNK);
                return;
            }
            break;
        case Tag3ds::MAT_SHININESS:
            out.shininess = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_SHIN2PCT:
            out.shininessStrength = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_TRANSPARENCY:
            out.transparency = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_XPFALL:
            out.transparencyFalloff = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_REFBLUR:
            out.reflectionBlur = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_SELF_ILPCT:
            out.selfIllumination = Ftk3dsReadPercentage(tk, *child);
            break;
        case Tag3ds::MAT_SHADING: {
            int16_t shading = 0;
            ReadSceneValue<ShortValue3ds>(tk, child, shading);
            out.shading = shading;
            break;
        }
        case Tag3ds::MAT_WIRESIZE:
            ReadSceneValue<FloatValue3ds>(tk, child, out.wireSize);
            break;
        // This and the similar cases below are flags: the chunk's presence is the whole
        // information, and no data is read.
        case Tag3ds::MAT_SELF_ILLUM:
            out.selfIlluminated = 1;
            break;
        case Tag3ds::MAT_TWO_SIDE:
            out.twoSided = 1;
            break;
        case Tag3ds::MAT_ADDITIVE:
            out.additive = 1;
            break;
        case Tag3ds::MAT_FACEMAP:
            out.faceMap = 1;
            break;
        case Tag3ds::MAT_PHONGSOFT:
            out.soft = 1;
            break;
        case Tag3ds::MAT_WIREABS:
            out.wireInUnits = 1;
            break;
        case Tag3ds::MAT_USE_XPFALL:
            out.useTransparencyFalloff = 1;
            break;
        case Tag3ds::MAT_USE_REFBLUR:
            out.useReflectionBlur = 1;
            break;
        case Tag3ds::MAT_WIRE:
            // Wire frame rendering is shading 0; the flag is kept too so that the material stores back the same.
            out.shading = 0;
            out.wire = 1;
            break;
        case Tag3ds::MAT_XPFALLIN:
            falloffInwards = true;
            break;
        case Tag3ds::MAT_ACUBIC:
            if (const MatAcubicData3ds* cubic = Data<MatAcubicData3ds>(tk, child)) {
                out.autoCubic = 1;
                // Both bits of the mask must be set, not just one, because bit 0x01 is shared by
                // the two options. Flags of 0x19 give both options, 0x09 only the first, and 0x01
                // neither.
                out.autoCubicFirstFrameOnly = (cubic->flags & 0x09) == 0x09 ? 1 : 0;
                out.autoCubicFlatMirror = (cubic->flags & 0x11) == 0x11 ? 1 : 0;
                out.autoCubicMapSize = int32_t(cubic->mapSize);
                out.autoCubicNthFrame = int32_t(cubic->frameInterval);
                Drop(tk, child);
            }
            break;
        // Listed so that the tag is recognised and ignored; no field of the record receives it.
        case Tag3ds::MAT_SHIN3PCT:
            break;
        default:
            // The map tags are resolved through the table and not by cases of their own. A tag is
            // tried as a map first and then as the SXP data of one.
            if (const MapSlot* slot = MapSlotOf(child->tag, false)) {
                Ftk3dsTextureMap& map = out.*(slot->map);
                Ftk3dsReadTextureMap(tk, *child, map);
                if (child->tag == Tag3ds::MAT_BUMPMAP) {
                    // Read after the map's general chunks, so the bump percentage replaces the
                    // strength that INT_PERCENTAGE gave.
                    if (ChunkNode3ds* bumpPercent = ChildWithTag(child, Tag3ds::MAT_BUMP_PERCENT)) {
                        int16_t value = 0;
                        ReadSceneValue<ShortValue3ds>(tk, bumpPercent, value);
                        map.percent = value / 100.0f;
                    }
                }
            } else if (const MapSlot* sxp = MapSlotOf(child->tag, true)) {
                // SXP data is kept as an uninterpreted block in the map it belongs to. It is a
                // sibling of the map's chunk, so it can arrive before or after the map itself;
                // neither read disturbs the other's fields.
                if (const OpaqueData3ds* block = Data<OpaqueData3ds>(tk, child)) {
                    (out.*(sxp->map)).sxpData = block->data;
                    Drop(tk, child);
                }
            }
            // Extension data (0x80xx) and chunks of features the records do not carry (decal, supersampling)
            // are skipped: they do not make the rest of the material unreadable.
            break;
        }
    }
    if (falloffInwards) {
        // The sign carries the direction: an amount of 0.25 with the inward flag becomes -0.25.
        // Taking the absolute value first keeps an amount that is already negative from turning
        // positive.
        out.transparencyFalloff = -std::fabs(out.transparencyFalloff);
    }
}

void Ftk3dsGetMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index,
                              std::unique_ptr<Ftk3dsMaterial>& material)
{
    if (CheckedRoot(tk, db, kAllKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* entry = Ftk3dsMaterialByIndex(tk, &db, index);
    if (Stopped3ds(tk)) {
        return;
    }
    // An index without an entry is reported as a bad argument, unlike the lookup by name, which
    // stays silent about an unknown name.
    if (entry == nullptr) {
        PushError3ds(tk, ERR_INVALID_ARG);
        return;
    }
    Ftk3dsReadMaterial(tk, *entry, material);
}

void Ftk3dsGetMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name,
                             std::unique_ptr<Ftk3dsMaterial>& material)
{
    if (CheckedRoot(tk, db, kAllKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* entry = nullptr;
    Ftk3dsFindMaterial(tk, &db, name.c_str(), &entry);
    // An unknown name leaves the material as it was, possibly still empty, and no error is pushed
    // here. Callers have to tell this from success themselves, for instance by passing in an empty
    // pointer.
    if (entry != nullptr && !Stopped3ds(tk)) {
        Ftk3dsReadMaterial(tk, *entry, material);
    }
}

// Stores the material under its name, overwriting an existing entry or adding one. The entry is
// rebuilt from the record alone, so chunks the record does not carry are lost, apart from the
// XDATA_SECTION, which is saved and put back. A failure partway leaves the entry incomplete, as
// nothing is rolled back.
void Ftk3dsPutMaterial(Toolkit3ds& tk, Ftk3dsDatabase& db, const Ftk3dsMaterial& material)
{
    ChunkNode3ds* root = CheckedRoot(tk, db, kAllKinds);
    if (root == nullptr) {
        return;
    }
    ChunkNode3ds* section = MaterialSection(tk, db, root);
    if (section == nullptr || Stopped3ds(tk)) {
        return;
    }
    // The name is cut before the lookup, not just before writing. Otherwise an overlong name would
    // miss the entry stored under its shortened form, and a second one would be added.
    const std::string name = Cut(material.name, kFtk3dsMaterialNameMax);
    std::unique_ptr<ChunkNode3ds> extension;
    ChunkNode3ds* entry = nullptr;
    Ftk3dsFindMaterial(tk, &db, name.c_str(), &entry);
    if (Stopped3ds(tk)) {
        return;
    }
    if (entry != nullptr) {
        // Cloned before the reset clears the entry; the copy returns to the tree at the end of the
        // function.
        if (ChunkNode3ds* kept = FindInTree(entry, Tag3ds::XDATA_SECTION)) {
            CloneChunk3ds(tk, kept, &extension);
        }
        ResetChunk3ds(tk, entry);
        entry->tag = Tag3ds::MAT_ENTRY;
    } else {
        entry = AddChunk(tk, section, Tag3ds::MAT_ENTRY);
    }
    // Marked before the failure test, because an existing entry may have been reset by then and
    // the list is outdated either way.
    Ftk3dsMarkMaterialsDirty(&db);
    if (entry == nullptr || Stopped3ds(tk)) {
        return;
    }

    AddTextChunk(tk, entry, Tag3ds::MAT_NAME, name);
    // Each colour goes into its container twice, as COLOR_24 and LIN_COLOR_24 with equal bytes, so
    // ReadMaterialColor gets the same result whichever it ends up with.
    for (const auto& [tag, color] : {std::pair<uint32_t, const Ftk3dsColor*>{Tag3ds::MAT_AMBIENT, &material.ambient},
                                     {Tag3ds::MAT_DIFFUSE, &material.diffuse},
                                     {Tag3ds::MAT_SPECULAR, &material.specular}}) {
        if (ChunkNode3ds* container = AddChunk(tk, entry, tag)) {
            AddByteColorChunk(tk, container, Tag3ds::COLOR_24, *color);
            AddByteColorChunk(tk, container, Tag3ds::LIN_COLOR_24, *color);
        }
    }
    AddPercentContainer(tk, entry, Tag3ds::MAT_SHININESS, material.shininess);
    AddPercentContainer(tk, entry, Tag3ds::MAT_SHIN2PCT, material.shininessStrength);
    AddPercentContainer(tk, entry, Tag3ds::MAT_TRANSPARENCY, material.transparency);
    if (ChunkNode3ds* falloff = AddChunk(tk, entry, Tag3ds::MAT_XPFALL)) {
        const float f = material.transparencyFalloff;
        // The stored amount has no sign, so the half is added away from zero before the sign is
        // dropped: -0.456 gives -45.6 - 0.5 = -46.1 and is stored as 46, just like 0.456. Zero
        // takes the negative branch and gives 0.5, which truncates to 0.
        const float scaled = std::fabs(f * 100.0f + (f > 0.0f ? 0.5f : -0.5f));
        AddShortChunk(tk, falloff, Tag3ds::INT_PERCENTAGE, scaled >= 32767.0f ? int16_t(32767) : int16_t(scaled));
    }
    // The presence of this chunk records the lost sign; Ftk3dsReadMaterial turns it back into a
    // negative falloff.
    if (material.transparencyFalloff < 0.0f) {
        AddChunk(tk, entry, Tag3ds::MAT_XPFALLIN);
    }
    AddPercentContainer(tk, entry, Tag3ds::MAT_REFBLUR, material.reflectionBlur);
    AddShortChunk(tk, entry, Tag3ds::MAT_SHADING, int16_t(material.shading));
    AddPercentContainer(tk, entry, Tag3ds::MAT_SELF_ILPCT, material.selfIllumination);
    if (material.twoSided != 0) {
        AddChunk(tk, entry, Tag3ds::MAT_TWO_SIDE);
    }
    AddFloatChunk(tk, entry, Tag3ds::MAT_WIRESIZE, material.wireSize);
    // The flags share one loop since each is stored as an empty chunk; a cleared flag is expressed
    // by leaving its chunk out.
    for (const auto& [flag, tag] : {std::pair<uint8_t, uint32_t>{material.useReflectionBlur, Tag3ds::MAT_USE_REFBLUR},
                                    {material.useTransparencyFalloff, Tag3ds::MAT_USE_XPFALL},
                                    {material.selfIlluminated, Tag3ds::MAT_SELF_ILLUM},
                                    {material.additive, Tag3ds::MAT_ADDITIVE},
                                    {material.wire, Tag3ds::MAT_WIRE},
                                    {material.wireInUnits, Tag3ds::MAT_WIREABS},
                                    {material.faceMap, Tag3ds::MAT_FACEMAP},
                                    {material.soft, Tag3ds::MAT_PHONGSOFT}}) {
        if (flag != 0) {
            AddChunk(tk, entry, tag);
        }
    }
    // Ends the run of writes whose results were not tested one by one, before the maps are
    // started.
    if (Stopped3ds(tk)) {
        return;
    }

    for (const MapSlot& slot : kMapSlots) {
        const Ftk3dsTextureMap& map = material.*(slot.map);
        if (slot.mapTag == Tag3ds::MAT_REFLMAP) {
            // The reflection map holds only its strength and name; automatic cubic reflections need it too.
            if (!map.name.empty() || material.autoCubic != 0) {
                if (ChunkNode3ds* chunk = AddChunk(tk, entry, slot.mapTag)) {
                    AddShortChunk(tk, chunk, Tag3ds::INT_PERCENTAGE, Percent(map.percent, false));
                    AddTextChunk(tk, chunk, Tag3ds::MAT_MAPNAME, Cut(map.name, kFtk3dsMapNameMax));
                }
            }
            continue;
        }
        // A map without a name is left out entirely, along with any SXP data it holds.
        if (map.name.empty()) {
            continue;
        }
        ChunkNode3ds* chunk = AddChunk(tk, entry, slot.mapTag);
        if (chunk == nullptr || Stopped3ds(tk)) {
            return;
        }
        Ftk3dsWriteTextureMap(tk, *chunk, map);
        if (slot.mapTag == Tag3ds::MAT_BUMPMAP) {
            // The bump strength is stored a second time here, truncated. Ftk3dsReadMaterial lets
            // this value win over the INT_PERCENTAGE written by Ftk3dsWriteTextureMap.
            AddShortChunk(tk, chunk, Tag3ds::MAT_BUMP_PERCENT, Percent(map.percent, false));
        }
        if (slot.sxpTag != 0 && !map.sxpData.empty()) {
            // The block goes under the material entry and not under the map's chunk, because the
            // reader looks for it among the entry's children.
            if (OpaqueData3ds* block = AddChunkData<OpaqueData3ds>(tk, entry, slot.sxpTag)) {
                block->data = map.sxpData;
                // The size is kept next to the data and has to be set along with it whenever the
                // block changes.
                block->size = uint32_t(map.sxpData.size());
            }
        }
    }
    if (material.autoCubic != 0) {
        if (MatAcubicData3ds* cubic = AddChunkData<MatAcubicData3ds>(tk, entry, Tag3ds::MAT_ACUBIC)) {
            // Bit 0x0001 is set in every case. First frame only gives 0x0009, the flat mirror
            // 0x0011 and both together 0x0019, which the reader's two masks take apart again.
            int16_t flags = material.autoCubicFirstFrameOnly != 0 ? 0x0009 : 0x0001;
            if (material.autoCubicFlatMirror != 0) {
                flags |= 0x0011;
            }
            cubic->flags = flags;
            cubic->mapSize = uint32_t(material.autoCubicMapSize);
            cubic->frameInterval = uint32_t(material.autoCubicNthFrame);
        }
    }
    // Put back after the entry has been rebuilt; this does nothing when there was no extension to
    // keep.
    RestoreExtension(tk, entry, extension);
}

void Ftk3dsCopyMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, const std::string& name)
{
    // Both databases are checked before the lookup, so a wrong target is reported even when the
    // source does not have the material.
    if (CheckedRoot(tk, target, kAllKinds) == nullptr || CheckedRoot(tk, source, kAllKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* entry = nullptr;
    Ftk3dsFindMaterial(tk, &source, name.c_str(), &entry);
    // The entry is null for an unknown name, and the copy then does nothing.
    CopyMaterialEntry(tk, target, entry);
}

void Ftk3dsCopyMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& target, Ftk3dsDatabase& source, uint32_t index)
{
    if (CheckedRoot(tk, target, kAllKinds) == nullptr || CheckedRoot(tk, source, kAllKinds) == nullptr) {
        return;
    }
    // The index is a position in the source's material list. The target's entry is found by the
    // material's name and not by this position.
    CopyMaterialEntry(tk, target, Ftk3dsMaterialByIndex(tk, &source, index));
}

// Deleting means resetting the entry: it no longer counts as a material, and marking the list
// makes later lookups notice. An unknown name changes nothing, and no error is pushed here for it.
void Ftk3dsDeleteMaterialByName(Toolkit3ds& tk, Ftk3dsDatabase& db, const std::string& name)
{
    if (CheckedRoot(tk, db, kAllKinds) == nullptr) {
        return;
    }
    ChunkNode3ds* entry = nullptr;
    Ftk3dsFindMaterial(tk, &db, name.c_str(), &entry);
    if (entry != nullptr) {
        ResetChunk3ds(tk, entry);
        Ftk3dsMarkMaterialsDirty(&db);
    }
}

void Ftk3dsDeleteMaterialByIndex(Toolkit3ds& tk, Ftk3dsDatabase& db, uint32_t index)
{
    if (CheckedRoot(tk, db, kAllKinds) == nullptr) {
        return;
    }
    // An index without an entry is passed over here, whereas Ftk3dsGetMaterialByIndex reports it.
    // After a deletion the positions may shift, so a caller removing several should not reuse
    // indices taken earlier.
    if (ChunkNode3ds* entry = Ftk3dsMaterialByIndex(tk, &db, index)) {
        ResetChunk3ds(tk, entry);
        Ftk3dsMarkMaterialsDirty(&db);
    }
}

} // namespace Tessarine::fbx
