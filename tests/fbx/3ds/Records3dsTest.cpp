// The 3DS toolkit's scene records: mesh settings, background, materials with their texture maps, meshes, lights
// and cameras, stored into a database, written to a file and read back; the chunks the putters build; records read
// from damaged data (short smoothing and texture-vertex arrays, group faces past the faces, a lens of 0).
#include "Records3dsTestSupport.h"
#include "support/Shell.h"

#include <cmath>
#include <functional>

namespace {

using namespace Records3dsTest;
using TessTest::TempFolder;

// Compares channel by channel with an inclusive limit. The default of 1e-6 leaves room for float
// rounding, yet is far below one byte step (1/255 is about 0.0039), so a colour that is off by a
// single stored byte still fails.
bool SameColor(const Ftk3dsColor& a, const Ftk3dsColor& b, float tolerance = 1e-6f)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// Exact comparison, unlike colours: the tests use coordinates that floats hold exactly, so a
// difference means the value was changed on its way through the file.
bool SamePoint(const Vertex3ds& a, const Vertex3ds& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The 16-bit value stored in the child of the tag below the container (INT_PERCENTAGE, MAT_MAP_TILING, ...).
int ShortBelow(Toolkit3ds& tk, ChunkNode3ds* container, uint32_t tag)
{
    // The value may sit in a signed or an unsigned payload, depending on the tag, so both types
    // are tried in turn. The result -1 stands for neither; the values expected from this helper
    // are all positive, so a chunk that was not found cannot pass as a match.
    ChunkNode3ds* chunk = Child(container, tag);
    if (const ShortValue3ds* data = DataOf<ShortValue3ds>(tk, chunk)) {
        return data->value;
    }
    if (const UShortValue3ds* data = DataOf<UShortValue3ds>(tk, chunk)) {
        return data->value;
    }
    return -1;
}

// Fills both records with values that differ from each other, stores them, and reads them from a
// second database loaded from the file. A field swapped with its neighbour therefore shows up, not
// just a field that was lost.
TEST(Records3dsScene, SettingsAndBackgroundRoundTripThroughAFile)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    Ftk3dsMeshSettings settings;
    settings.masterScale = 2.5f;
    settings.lowShadowBias = 0.25f;
    settings.rayBias = 0.5f;
    settings.shadowMapSize = 1024;
    settings.shadowFilter = 5.0f;
    settings.ambientLight = {0.25f, 0.5f, 0.75f};
    settings.constructionOrigin = {1.0f, 2.0f, 3.0f};
    Ftk3dsPutMeshSettings(tk, *db, settings);
    Ftk3dsBackground background;
    background.bitmapName = "sky.tga";
    background.solid = {0.1f, 0.2f, 0.3f};
    background.gradientMidpoint = 0.25f;
    background.gradientTop = {1.0f, 0.0f, 0.0f};
    background.gradientMiddle = {0.0f, 1.0f, 0.0f};
    background.gradientBottom = {0.0f, 0.0f, 1.0f};
    background.activeKind = kFtk3dsBackgroundGradient;
    // This first store selects the gradient, so that the second one has a different choice to
    // replace. With the same kind both times, a leftover selection chunk could not be told from
    // the right one.
    Ftk3dsPutBackground(tk, *db, background);
    // Storing again replaces rather than adds.
    background.activeKind = kFtk3dsBackgroundBitmap;
    Ftk3dsPutBackground(tk, *db, background);
    // Checked before saving, so that a failed store is reported here with its own error text and
    // not later as a file that does not load.
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "settings.3ds");
    ASSERT_TRUE(loaded);
    std::unique_ptr<Ftk3dsMeshSettings> readSettings;
    // Both getters start from empty pointers and have to create the records themselves; the
    // assertion below proves that before any field is read.
    Ftk3dsGetMeshSettings(tk, *loaded, readSettings);
    std::unique_ptr<Ftk3dsBackground> readBackground;
    Ftk3dsGetBackground(tk, *loaded, readBackground);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ASSERT_TRUE(readSettings && readBackground);
    EXPECT_EQ(readSettings->masterScale, 2.5f);
    EXPECT_EQ(readSettings->lowShadowBias, 0.25f);
    EXPECT_EQ(readSettings->rayBias, 0.5f);
    EXPECT_EQ(readSettings->shadowMapSize, 1024);
    EXPECT_EQ(readSettings->shadowFilter, 5.0f);
    EXPECT_TRUE(SameColor(readSettings->ambientLight, settings.ambientLight));
    EXPECT_TRUE(SamePoint(readSettings->constructionOrigin, settings.constructionOrigin));
    EXPECT_EQ(readBackground->bitmapName, "sky.tga");
    EXPECT_TRUE(SameColor(readBackground->solid, background.solid));
    EXPECT_EQ(readBackground->gradientMidpoint, 0.25f);
    EXPECT_TRUE(SameColor(readBackground->gradientTop, background.gradientTop));
    EXPECT_TRUE(SameColor(readBackground->gradientMiddle, background.gradientMiddle));
    EXPECT_TRUE(SameColor(readBackground->gradientBottom, background.gradientBottom));
    EXPECT_EQ(readBackground->activeKind, kFtk3dsBackgroundBitmap);
    ChunkNode3ds* section = Child(loaded->root.get(), Tag3ds::MDATA);
    // Each comparison adds 0 or 1, so this counts the chunks that select a background kind. If the
    // second store had only added its choice, USE_V_GRADIENT and USE_BIT_MAP would both be there
    // and the count would be 2.
    int useChunks = 0;
    for (const uint32_t tag : ChildTags(section)) {
        useChunks += tag == Tag3ds::USE_BIT_MAP || tag == Tag3ds::USE_SOLID_BGND || tag == Tag3ds::USE_V_GRADIENT;
    }
    EXPECT_EQ(useChunks, 1);
}

// The steps share one toolkit, and its error state carries over from call to call. The store that
// must be refused comes last, because the earlier steps expect no error.
TEST(Records3dsScene, GettersLeaveTheRecordAloneWithoutAMeshSectionAndScaleAmbientBytesBy256)
{
    Toolkit3ds tk;
    auto library = NewDatabase(tk, kDatabaseMaterials3ds);
    // The record is filled before the call with a scale of 7 as a marker. A material library has
    // no mesh section, so the getter must return without an error and without touching the marker.
    auto settings = std::make_unique<Ftk3dsMeshSettings>();
    settings->masterScale = 7.0f;
    Ftk3dsGetMeshSettings(tk, *library, settings);
    EXPECT_FALSE(Stopped3ds(tk));
    EXPECT_EQ(settings->masterScale, 7.0f);

    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    ChunkNode3ds* section = Child(db->root.get(), Tag3ds::MDATA);
    ASSERT_NE(section, nullptr);
    // Builds an ambient light that holds nothing but a byte colour, so the getter has no float
    // colour to take the value from.
    ChunkNode3ds* ambient = Ftk3dsAddChild(tk, Tag3ds::AMBIENT_LIGHT, section);
    std::unique_ptr<ChunkNode3ds> bytes;
    auto* color = dynamic_cast<Color24Data3ds*>(NewChunkWithData3ds(tk, &bytes, Tag3ds::COLOR_24));
    ASSERT_NE(color, nullptr);
    color->red = color->green = color->blue = 255;
    // The chunk moves into the tree here and bytes is empty afterwards; the colour is filled in
    // before that, while the test still owns the chunk.
    AppendChild3ds(tk, ambient, std::move(bytes));
    Ftk3dsGetMeshSettings(tk, *db, settings);
    // The same record is passed again, still holding 7. Reading a database with a mesh section
    // starts from defaults, so the old value must give way to 1.
    EXPECT_EQ(settings->masterScale, 1.0f);
    // Ambient bytes are divided by 256, so a full byte gives 0.99609375 and not 1. Material
    // colours are different: the round trip further down expects their bytes divided by 255.
    EXPECT_FLOAT_EQ(settings->ambientLight.r, 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(settings->ambientLight.b, 255.0f / 256.0f);

    // Settings and background go into mesh files and projects only.
    Ftk3dsPutMeshSettings(tk, *library, Ftk3dsMeshSettings{});
    EXPECT_EQ(tk.mLastError, ERR_WRONG_DATABASE);
}

// One edit to a material and the chunk it must lead to. How expected is read depends on the other
// fields: -1 asks for an absent container, a tag of 0 asks for mere presence, and otherwise it is
// the 16-bit value inside the container.
struct MaterialChunkCase {
    const char* what;
    std::function<void(Ftk3dsMaterial&)> edit;
    uint32_t container; // a direct child of MAT_ENTRY
    uint32_t tag;       // the value chunk inside it (0: only the container's presence is checked)
    int expected;       // -1: the container must be absent
};

// Looks at the chunk tree straight after the store, without a file or a getter in between. An
// error that the putter and the getter make in the same way would cancel out in a round trip but
// shows here.
TEST(Records3dsMaterial, PutBuildsTheChunksTheFormatGives)
{
    // The falloff's sign is kept apart from its size: -0.25 gives 25 percent plus the MAT_XPFALLIN
    // flag, and +0.25 gives the same 25 percent with no flag. Two cases are needed for each sign,
    // as a case checks one container.
    const MaterialChunkCase cases[] = {
        {"falloff inwards", [](Ftk3dsMaterial& m) { m.transparencyFalloff = -0.25f; }, Tag3ds::MAT_XPFALL,
         Tag3ds::INT_PERCENTAGE, 25},
        {"falloff inwards flag", [](Ftk3dsMaterial& m) { m.transparencyFalloff = -0.25f; }, Tag3ds::MAT_XPFALLIN, 0,
         1},
        {"falloff outwards", [](Ftk3dsMaterial& m) { m.transparencyFalloff = 0.25f; }, Tag3ds::MAT_XPFALL,
         Tag3ds::INT_PERCENTAGE, 25},
        {"no inwards flag", [](Ftk3dsMaterial& m) { m.transparencyFalloff = 0.25f; }, Tag3ds::MAT_XPFALLIN, 0, -1},
        {"shininess truncated", [](Ftk3dsMaterial& m) { m.shininess = 0.999f; }, Tag3ds::MAT_SHININESS,
         Tag3ds::INT_PERCENTAGE, 99},
        {"map percent rounded",
         [](Ftk3dsMaterial& m) {
             // 0.999 is 99.9 percent, which tells rounding from truncation: a map's percentage
             // becomes 100, while the shininess in the case above becomes 99.
             m.texture.name = "wood.tga";
             m.texture.percent = 0.999f;
         },
         Tag3ds::MAT_TEXMAP, Tag3ds::INT_PERCENTAGE, 100},
        {"tiling bits",
         [](Ftk3dsMaterial& m) {
             // Tiling, mirror and tint kind share one 16-bit word, so they are set together. A
             // field written over another one would change the combined value.
             m.texture.name = "wood.tga";
             m.texture.tiling = 2;
             m.texture.mirror = 1;
             m.texture.tintKind = 4;
         },
         Tag3ds::MAT_TEXMAP, Tag3ds::MAT_MAP_TILING, 0x0213},
        {"bump percent",
         [](Ftk3dsMaterial& m) {
             // A bump map keeps its amount under a tag of its own, MAT_BUMP_PERCENT, and not under
             // the INT_PERCENTAGE used for the texture map.
             m.bump.name = "bump.tga";
             m.bump.percent = 0.5f;
         },
         Tag3ds::MAT_BUMPMAP, Tag3ds::MAT_BUMP_PERCENT, 50},
        {"unnamed map",
         [](Ftk3dsMaterial& m) {
             // A map counts as present only through its name. Even with a percentage of 1 and an
             // SXP block nothing may be written; the block is a sibling of the map chunk in the
             // entry, so the next case checks it separately.
             m.texture.sxpData = {1, 2, 3};
             m.texture.percent = 1.0f;
         },
         Tag3ds::MAT_TEXMAP, 0, -1},
        {"unnamed map's SXP block", [](Ftk3dsMaterial& m) { m.texture.sxpData = {1, 2, 3}; },
         Tag3ds::MAT_SXP_TEXT_DATA, 0, -1},
        {"reflection map for automatic cubic", [](Ftk3dsMaterial& m) { m.autoCubic = 1; }, Tag3ds::MAT_REFLMAP, 0,
         1},
        {"two-sided", [](Ftk3dsMaterial& m) { m.twoSided = 1; }, Tag3ds::MAT_TWO_SIDE, 0, 1},
    };
    for (const MaterialChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new toolkit, database and material for each case, so neither an error nor a chunk left
        // by one case can decide the next.
        Toolkit3ds tk;
        auto db = NewDatabase(tk, kDatabaseMesh3ds);
        Ftk3dsMaterial material;
        material.name = "Stone";
        c.edit(material);
        Ftk3dsPutMaterial(tk, *db, material);
        ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
        ChunkNode3ds* entry = Find(db->root.get(), Tag3ds::MAT_ENTRY);
        ASSERT_NE(entry, nullptr);
        ChunkNode3ds* container = Child(entry, c.container);
        // Absence has to be tested first. The cases that expect no container also have a tag of 0,
        // and the branch below would demand that the container exists.
        if (c.expected < 0) {
            EXPECT_EQ(container, nullptr);
        } else if (c.tag == 0) {
            EXPECT_NE(container, nullptr);
        } else {
            EXPECT_EQ(ShortBelow(tk, container, c.tag), c.expected);
        }
    }
}

// Stores three times under two names: the long name twice and Plain once. Values that pass through
// whole percentages or bytes are compared after that conversion, the others exactly.
TEST(Records3dsMaterial, MaterialsRoundTripThroughAFileWithMapsBlocksAndExtensionData)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    Ftk3dsMaterial material;
    material.name = "AVeryLongMaterialNameIndeed"; // cut to 16 characters
    material.ambient = {0.2f, 0.4f, 0.6f};
    material.diffuse = {1.0f, 0.5f, 0.0f};
    material.specular = {0.8f, 0.8f, 0.8f};
    material.shininess = 0.5f;
    material.shininessStrength = 0.25f;
    material.transparency = 0.75f;
    material.transparencyFalloff = -0.25f;
    material.selfIllumination = 0.1f;
    material.reflectionBlur = 0.2f;
    material.shading = 3;
    material.wireSize = 2.0f;
    material.twoSided = 1;
    material.additive = 1;
    material.soft = 1;
    material.texture.name = "AVeryLongTextureName.tga"; // cut to 12 characters
    material.texture.percent = 0.8f;
    material.texture.tiling = 3;
    material.texture.uScale = 2.0f;
    material.texture.vScale = 3.0f;
    material.texture.uOffset = 0.5f;
    material.texture.rotation = 45.0f;
    material.texture.blur = 0.1f;
    material.texture.tintKind = 2;
    material.texture.tint1 = {1.0f, 0.0f, 0.0f};
    material.texture.tint2 = {0.0f, 0.0f, 1.0f};
    material.texture.sxpData = {9, 8, 7, 6};
    material.texture2.name = "detail.tga";
    material.texture2.percent = 0.3f;
    material.bump.name = "bump.tga";
    material.bump.percent = 0.4f;
    material.autoCubic = 1;
    material.autoCubicFirstFrameOnly = 1;
    material.autoCubicMapSize = 256;
    material.autoCubicNthFrame = 4;
    Ftk3dsPutMaterial(tk, *db, material);
    // Extension data kept with the entry survives storing the material again.
    ChunkNode3ds* entry = Find(db->root.get(), Tag3ds::MAT_ENTRY);
    ASSERT_NE(entry, nullptr);
    // The extension chunk is added by hand, since the material record has no field for it. The
    // second store must carry it over from the old entry; entry is not used after that store.
    Ftk3dsAddChild(tk, Tag3ds::XDATA_SECTION, entry);
    Ftk3dsPutMaterial(tk, *db, material);
    Ftk3dsMaterial other;
    other.name = "Plain";
    Ftk3dsPutMaterial(tk, *db, other);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    // Three stores give two materials, so the second one found the existing entry although the
    // record still holds the long name and the entry only its first 16 characters.
    EXPECT_EQ(Ftk3dsMaterialCount(tk, *db), 2u);

    auto loaded = SaveAndLoad(tk, *db, folder, "materials.3ds");
    ASSERT_TRUE(loaded);
    std::vector<std::string> names;
    Ftk3dsMaterialNames(tk, *loaded, names);
    EXPECT_EQ(names, (std::vector<std::string>{"AVeryLongMateria", "Plain"}));
    std::unique_ptr<Ftk3dsMaterial> read;
    // Rank 0 is the long-named material because materials keep the order in which they were first
    // stored; storing it again did not move it behind Plain, as the name list above confirms.
    Ftk3dsGetMaterialByIndex(tk, *loaded, 0, read);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "AVeryLongMateria");
    // Colours travel as bytes.
    EXPECT_TRUE(SameColor(read->ambient, {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f}));
    // The conversion to bytes truncates: 0.5 * 255 = 127.5 is stored as 127 and comes back as
    // about 0.498, not 0.5.
    EXPECT_TRUE(SameColor(read->diffuse, {1.0f, 127.0f / 255.0f, 0.0f}));
    // These amounts are whole percentages, which survive the conversion; the comparison allows for
    // the rounding of the division on the way back.
    EXPECT_FLOAT_EQ(read->shininess, 0.5f);
    EXPECT_FLOAT_EQ(read->shininessStrength, 0.25f);
    EXPECT_FLOAT_EQ(read->transparency, 0.75f);
    EXPECT_FLOAT_EQ(read->transparencyFalloff, -0.25f);
    EXPECT_FLOAT_EQ(read->selfIllumination, 0.1f);
    EXPECT_FLOAT_EQ(read->reflectionBlur, 0.2f);
    EXPECT_EQ(read->shading, 3);
    EXPECT_EQ(read->wireSize, 2.0f);
    EXPECT_EQ(read->twoSided, 1);
    EXPECT_EQ(read->additive, 1);
    EXPECT_EQ(read->soft, 1);
    // The cut at 12 characters takes no account of the extension, so the .tga is lost with the
    // rest of the name.
    EXPECT_EQ(read->texture.name, "AVeryLongTex");
    EXPECT_FLOAT_EQ(read->texture.percent, 0.8f);
    EXPECT_EQ(read->texture.tiling, 3);
    EXPECT_EQ(read->texture.uScale, 2.0f);
    EXPECT_EQ(read->texture.vScale, 3.0f);
    EXPECT_EQ(read->texture.uOffset, 0.5f);
    EXPECT_EQ(read->texture.rotation, 45.0f);
    // Exact equality although 0.1 has no exact binary form: the blur must come back as the same
    // float, without a detour through a percentage.
    EXPECT_EQ(read->texture.blur, 0.1f);
    EXPECT_EQ(read->texture.tintKind, 2);
    // Tint channels are only 0 or 1 here, which stay exact when converted to bytes and back.
    EXPECT_TRUE(SameColor(read->texture.tint1, {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SameColor(read->texture.tint2, {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(read->texture.sxpData, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(read->texture2.name, "detail.tga");
    EXPECT_FLOAT_EQ(read->texture2.percent, 0.3f);
    EXPECT_EQ(read->bump.name, "bump.tga");
    EXPECT_FLOAT_EQ(read->bump.percent, 0.4f);
    EXPECT_EQ(read->autoCubic, 1);
    EXPECT_EQ(read->autoCubicFirstFrameOnly, 1);
    // Never set above, while the other automatic cubic fields are. It must stay 0, which would
    // fail if the flags were mixed up.
    EXPECT_EQ(read->autoCubicFlatMirror, 0);
    EXPECT_EQ(read->autoCubicMapSize, 256);
    EXPECT_EQ(read->autoCubicNthFrame, 4);
    // The extension chunk has now survived both the second store and the file.
    EXPECT_NE(Find(Find(loaded->root.get(), Tag3ds::MAT_ENTRY), Tag3ds::XDATA_SECTION), nullptr);

    std::unique_ptr<Ftk3dsMaterial> plain;
    Ftk3dsGetMaterialByName(tk, *loaded, "Plain", plain);
    ASSERT_TRUE(plain);
    // An empty name is how a material without a texture map reads back, matching the rule that an
    // unnamed map is not written.
    EXPECT_TRUE(plain->texture.name.empty());
    Ftk3dsDeleteMaterialByName(tk, *loaded, "Plain");
    EXPECT_EQ(Ftk3dsMaterialCount(tk, *loaded), 1u);
}

TEST(Records3dsMaterial, UnknownChunksAreSkippedAndAMissingDiffuseColourIsAnError)
{
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMaterials3ds);
    Ftk3dsMaterial material;
    material.name = "Decal";
    material.shininess = 0.5f;
    Ftk3dsPutMaterial(tk, *db, material);
    ChunkNode3ds* entry = Find(db->root.get(), Tag3ds::MAT_ENTRY);
    ASSERT_NE(entry, nullptr);
    // A decal flag and a supersampling flag: features the records do not carry.
    std::unique_ptr<ChunkNode3ds> decal;
    NewTaggedChunk3ds(tk, &decal, Tag3ds::MAT_DECAL);
    // Puts the decal chunk at the front of the children. The old list is released and hung behind
    // the new chunk first; assigning to entry->children while it still owned the list would
    // destroy all the existing chunks.
    ChunkNode3ds* first = entry->children.release();
    decal->next.reset(first);
    entry->children = std::move(decal);
    // The second unknown chunk is added through the ordinary helper, so the reader meets unknown
    // chunks at more than one place. The shininess check then shows that skipping them did not
    // lose a known value.
    Ftk3dsAddChild(tk, Tag3ds::MAT_SUPERSMP, entry);
    std::unique_ptr<Ftk3dsMaterial> read;
    Ftk3dsGetMaterialByName(tk, *db, "Decal", read);
    EXPECT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->shininess, 0.5f);

    ChunkNode3ds* diffuse = Child(entry, Tag3ds::MAT_DIFFUSE);
    ASSERT_NE(diffuse, nullptr);
    // Both byte forms of the colour are reset while MAT_DIFFUSE itself stays, so the container is
    // found but neither form can supply a colour.
    ResetChunk3ds(tk, Child(diffuse, Tag3ds::COLOR_24));
    ResetChunk3ds(tk, Child(diffuse, Tag3ds::LIN_COLOR_24));
    Ftk3dsGetMaterialByIndex(tk, *db, 0, read);
    EXPECT_EQ(tk.mLastError, ERR_UNFOUND_CHUNK);
}

// The mesh shared by the tests below: 4 vertices and 3 faces, with every optional array filled.
// Those tests rely on its exact contents, such as face 2 being {1, 2, 3} with flags 6, so a change
// here means changing their expected values too.
Ftk3dsMesh SampleMesh()
{
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsMesh> mesh;
    // Initialising first gives defaults to the fields not set below, among them mapMatrix, which
    // the round trip compares. The arrays sized here are then replaced by lists of the same
    // lengths.
    Ftk3dsInitMesh(tk, mesh, 4, 3, kFtk3dsMeshTexVertices | kFtk3dsMeshSmoothing | kFtk3dsMeshVertexFlags);
    mesh->name = "Pyramid";
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh->texVertices = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh->vertexFlags = {1, 2, 3, 4};
    // Three vertex indices followed by the face's flags. The last face has flags of its own (6,
    // not 7), so faces read in the wrong order are noticed.
    mesh->faces = {{0, 1, 2, 7}, {0, 1, 3, 7}, {1, 2, 3, 6}};
    mesh->smoothing = {1, 2, 4};
    // Groups list face indices, not vertices. Each of the three faces is in exactly one group, and
    // Red's faces 0 and 2 are not adjacent, so a group stored as a plain range would not match.
    mesh->materialGroups = {{"Red", {0, 2}}, {"Blue", {1}}};
    // Twelve numbers: an identity 3x3 part and then 5, 6, 7. The last three differ from each other
    // and from the rest, so a changed order or a lost row is visible.
    mesh->localMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
    mesh->hasMappingInfo = 1;
    mesh->mapType = 2;
    mesh->tileX = 3.0f;
    mesh->planarWidth = 4.0f;
    mesh->hasBoxMap = 1;
    mesh->boxMap = {"Front", "Back", "Left", "Right", "Top", "Bottom"};
    mesh->meshColor = 9;
    mesh->hidden = 1;
    mesh->frozen = 1;
    mesh->procedural = 1;
    mesh->procName = "Wave";
    mesh->procData = {1, 2, 3};
    // The explicit move is needed because the mesh belongs to the pointer and is not a local
    // variable; a plain return would copy all the arrays.
    return std::move(*mesh);
}

TEST(Records3dsMesh, MeshesRoundTripThroughAFile)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    // Kept as a const reference copy, so the arrays read back can be compared with it as a whole.
    const Ftk3dsMesh mesh = SampleMesh();
    Ftk3dsPutMesh(tk, *db, mesh);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "mesh.3ds");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Ftk3dsMeshCount(tk, *loaded), 1u);
    std::unique_ptr<Ftk3dsMesh> read;
    Ftk3dsGetMeshByName(tk, *loaded, "Pyramid", read);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Pyramid");
    ASSERT_EQ(read->vertices.size(), 4u);
    EXPECT_TRUE(SamePoint(read->vertices[3], {0, 0, 1}));
    ASSERT_EQ(read->texVertices.size(), 4u);
    EXPECT_EQ(read->texVertices[3].u, 1.0f);
    EXPECT_EQ(read->vertexFlags, mesh.vertexFlags);
    ASSERT_EQ(read->faces.size(), 3u);
    EXPECT_EQ(read->faces[1].c, 3);
    EXPECT_EQ(read->faces[2].flags, 6);
    EXPECT_EQ(read->smoothing, mesh.smoothing);
    ASSERT_EQ(read->materialGroups.size(), 2u);
    EXPECT_EQ(read->materialGroups[0].name, "Red");
    EXPECT_EQ(read->materialGroups[0].faces, (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(read->materialGroups[1].faces, (std::vector<uint16_t>{1}));
    EXPECT_EQ(read->localMatrix, mesh.localMatrix);
    EXPECT_EQ(read->hasMappingInfo, 1);
    EXPECT_EQ(read->mapType, 2);
    EXPECT_EQ(read->tileX, 3.0f);
    EXPECT_EQ(read->planarWidth, 4.0f);
    // SampleMesh leaves this matrix alone, so the comparison covers the value that initialising
    // gave it.
    EXPECT_EQ(read->mapMatrix, mesh.mapMatrix);
    EXPECT_EQ(read->hasBoxMap, 1);
    EXPECT_EQ(read->boxMap, mesh.boxMap);
    EXPECT_EQ(read->meshColor, 9);
    EXPECT_EQ(read->hidden, 1);
    EXPECT_EQ(read->frozen, 1);
    // Left unset between flags that are set; it must read back as 0 and not pick up the state of
    // hidden or frozen.
    EXPECT_EQ(read->matte, 0);
    EXPECT_EQ(read->procedural, 1);
    EXPECT_EQ(read->procName, "Wave");
    EXPECT_EQ(read->procData, mesh.procData);
}

// A damage step and the result expected after reading. The damage is done to the chunk tree in
// memory, which is then saved and loaded, so the bad data also passes through the file writer and
// reader.
struct DamagedMeshCase {
    const char* what;
    std::function<void(Toolkit3ds&, ChunkNode3ds* triObject)> damage;
    std::function<void(const Ftk3dsMesh&)> check;
};

TEST(Records3dsMesh, ReadingKeepsOnlyWhatTheArraysHold)
{
    const DamagedMeshCase cases[] = {
        {"fewer smoothing masks than faces",
         [](Toolkit3ds& tk, ChunkNode3ds* tri) {
             auto* smooth = DataOf<SmoothGroupData3ds>(tk, Find(tri, Tag3ds::SMOOTH_GROUP));
             // A fatal assertion leaves only this lambda. The failure is recorded, but the test
             // goes on to save and read the mesh.
             ASSERT_NE(smooth, nullptr);
             // The list and the count beside it are changed together, so the chunk agrees with
             // itself and disagrees only with the number of faces.
             smooth->groupList = {5};
             smooth->groups = 1;
         },
         [](const Ftk3dsMesh& mesh) {
             // The mask that is there stays with face 0, and faces 1 and 2 get 0, so the array
             // again has one entry for each face.
             EXPECT_EQ(mesh.smoothing, (std::vector<uint32_t>{5, 0, 0}));
             EXPECT_EQ(Ftk3dsMeshSmoothing(mesh, 2), 0u);
         }},
        {"more smoothing masks than faces",
         [](Toolkit3ds& tk, ChunkNode3ds* tri) {
             auto* smooth = DataOf<SmoothGroupData3ds>(tk, Find(tri, Tag3ds::SMOOTH_GROUP));
             ASSERT_NE(smooth, nullptr);
             // Five masks for three faces: the first three are kept and 8 and 16 are dropped.
             smooth->groupList = {1, 2, 4, 8, 16};
             smooth->groups = 5;
         },
         [](const Ftk3dsMesh& mesh) { EXPECT_EQ(mesh.smoothing, (std::vector<uint32_t>{1, 2, 4})); }},
        {"group faces past the faces",
         [](Toolkit3ds& tk, ChunkNode3ds* tri) {
             auto* group = DataOf<MshMatGroupData3ds>(tk, Find(tri, Tag3ds::MSH_MAT_GROUP));
             ASSERT_NE(group, nullptr);
             // With three faces the valid indices are 0 to 2, so 3 is the first one past the end.
             // The valid 0 after the two bad entries shows that these are left out one by one and
             // that reading does not stop at the first.
             group->faceList = {2, 3, 60000, 0};
             group->faces = 4;
         },
         [](const Ftk3dsMesh& mesh) {
             ASSERT_EQ(mesh.materialGroups.size(), 2u);
             EXPECT_EQ(mesh.materialGroups[0].faces, (std::vector<uint16_t>{2, 0}));
         }},
        {"fewer texture vertices than vertices",
         [](Toolkit3ds& tk, ChunkNode3ds* tri) {
             auto* uv = DataOf<TexVertsData3ds>(tk, Find(tri, Tag3ds::TEX_VERTS));
             ASSERT_NE(uv, nullptr);
             uv->textVertList.resize(2);
             uv->numCoords = 2;
         },
         [](const Ftk3dsMesh& mesh) {
             // Unlike smoothing masks, short texture vertices are not padded: the array keeps its
             // two entries, and the accessor returns (0, 0) beyond them. Vertex 3 had (1, 1)
             // before the damage, so the zeros cannot be old data.
             EXPECT_EQ(mesh.texVertices.size(), 2u);
             EXPECT_EQ(Ftk3dsMeshTexVertex(mesh, 1).u, 1.0f);
             EXPECT_EQ(Ftk3dsMeshTexVertex(mesh, 3).u, 0.0f);
             EXPECT_EQ(Ftk3dsMeshTexVertex(mesh, 3).v, 0.0f);
         }},
    };
    for (const DamagedMeshCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Toolkit3ds tk;
        auto db = NewDatabase(tk, kDatabaseMesh3ds);
        Ftk3dsPutMesh(tk, *db, SampleMesh());
        // Has to run after the store, which builds the chunks, and before the save.
        c.damage(tk, Find(db->root.get(), Tag3ds::N_TRI_OBJECT));
        auto loaded = SaveAndLoad(tk, *db, folder, "damaged.3ds");
        ASSERT_TRUE(loaded);
        std::unique_ptr<Ftk3dsMesh> read;
        Ftk3dsGetMeshByIndex(tk, *loaded, 0, read);
        ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
        ASSERT_TRUE(read);
        c.check(*read);
    }
}

// The store applies the same limits as reading: masks are padded and bad group faces dropped. The
// refused mesh comes last because it leaves an error in the toolkit.
TEST(Records3dsMesh, PutWritesWhatTheFormatCanHoldAndRefusesOversizedMeshes)
{
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    Ftk3dsMesh mesh = SampleMesh();
    mesh.smoothing = {1};                        // one mask for three faces
    mesh.materialGroups = {{"Red", {0, 9, 2}}};  // face 9 does not exist
    Ftk3dsPutMesh(tk, *db, mesh);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ChunkNode3ds* tri = Find(db->root.get(), Tag3ds::N_TRI_OBJECT);
    const auto* smooth = DataOf<SmoothGroupData3ds>(tk, Find(tri, Tag3ds::SMOOTH_GROUP));
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->groupList, (std::vector<uint32_t>{1, 0, 0}));
    const auto* group = DataOf<MshMatGroupData3ds>(tk, Find(tri, Tag3ds::MSH_MAT_GROUP));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->faceList, (std::vector<uint16_t>{0, 2}));
    // The count must follow the filtered list; 3, the length that was passed in, would promise an
    // entry that is not there.
    EXPECT_EQ(group->faces, 2);
    // Canonical order of the mesh chunks.
    const std::vector<uint32_t> tags = ChildTags(tri);
    ASSERT_GE(tags.size(), 3u);
    // Only the first position is fixed here: the points lead the other mesh chunks.
    EXPECT_EQ(tags.front(), Tag3ds::POINT_ARRAY);

    // Names longer than the format's ten characters are cut, not refused.
    Ftk3dsMesh named = SampleMesh();
    named.name = "ABCDEFGHIJKLMNOP";
    Ftk3dsPutMesh(tk, *db, named);
    EXPECT_NE(NamedObject(tk, *db, "ABCDEFGHIJ"), nullptr);

    Ftk3dsMesh big;
    big.name = "Big";
    // 65536 is one more than a 16-bit count can hold; written as such a count it would wrap to 0.
    big.vertices.resize(65536);
    big.faces.resize(1);
    Ftk3dsPutMesh(tk, *db, big);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_DATA);
    // A refusal must not leave a started object behind in the database.
    EXPECT_EQ(NamedObject(tk, *db, "Big"), nullptr);
}

TEST(Records3dsMesh, InitSizesTheArraysAndAllocChecksItsArguments)
{
    Toolkit3ds tk;
    std::unique_ptr<Ftk3dsMesh> mesh;
    // Only texture vertices are requested, so they get one entry per vertex while flags and
    // smoothing stay empty.
    Ftk3dsInitMesh(tk, mesh, 8, 12, kFtk3dsMeshTexVertices);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices.size(), 8u);
    EXPECT_EQ(mesh->texVertices.size(), 8u);
    EXPECT_TRUE(mesh->vertexFlags.empty());
    EXPECT_TRUE(mesh->smoothing.empty());
    ASSERT_EQ(mesh->faces.size(), 12u);
    // New faces refer to vertices 0, 1 and 2 and not three times to vertex 0. The last of the
    // twelve is checked, so every slot up to the end must have been set up.
    EXPECT_EQ(mesh->faces[11].a, 0);
    EXPECT_EQ(mesh->faces[11].b, 1);
    EXPECT_EQ(mesh->faces[11].c, 2);
    EXPECT_EQ(mesh->mapMatrix[0], 1.0f);
    EXPECT_EQ(mesh->mapMatrix[4], 1.0f);
    // The third diagonal element is 0, so the default mapping matrix is not a full identity: it
    // flattens the third axis.
    EXPECT_EQ(mesh->mapMatrix[8], 0.0f);
    EXPECT_EQ(mesh->iconScale, 1.0f);

    Ftk3dsMeshCounts counts;
    // Only the group count is given. The smoothing array still gets 12 entries, taken from the
    // faces the mesh already has.
    counts.materialGroups = 2;
    Ftk3dsAllocMeshArrays(tk, *mesh, kFtk3dsMeshMaterialGroups | kFtk3dsMeshSmoothing, counts);
    EXPECT_EQ(mesh->materialGroups.size(), 2u);
    EXPECT_EQ(mesh->smoothing.size(), 12u);
    Ftk3dsAllocMaterialGroupFaces(tk, *mesh, 1, 5);
    EXPECT_EQ(mesh->materialGroups[1].faces.size(), 5u);
    // Group indices start at 0, so 2 is the first one past the two groups. That is invalid data,
    // while a face count of 0 for an existing group, tried next, is an invalid argument.
    Ftk3dsAllocMaterialGroupFaces(tk, *mesh, 2, 5);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_DATA);
    Ftk3dsAllocMaterialGroupFaces(tk, *mesh, 0, 0);
    EXPECT_EQ(tk.mLastError, ERR_INVALID_ARG);
    Ftk3dsFreeMeshArrays(tk, *mesh, kFtk3dsMeshAllArrays);
    EXPECT_TRUE(mesh->vertices.empty() && mesh->faces.empty() && mesh->materialGroups.empty());
}

// Stores one light of each kind and a light that a mesh replaces, then checks counts, names and
// fields on the loaded copy. The copy and delete steps come last because they change it.
TEST(Records3dsLight, LightsRoundTripThroughAFileAndReplaceObjectsOfTheirName)
{
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    std::unique_ptr<Ftk3dsLight> omni;
    Ftk3dsInitLight(tk, omni);
    omni->name = "Bulb";
    omni->position = {1, 2, 3};
    omni->color = {0.5f, 0.25f, 1.0f};
    omni->multiplier = 2.0f;
    omni->off = 1;
    omni->attenuate = 1;
    omni->innerRange = 5.0f;
    omni->outerRange = 50.0f;
    omni->excludes = {"Floor", "Wall"};
    Ftk3dsPutOmnilight(tk, *db, *omni);
    std::unique_ptr<Ftk3dsLight> spot;
    // The spotlight initialiser also creates the record behind spot, which the next lines write
    // through. For an omni light that pointer is empty after reading, and this is how the two
    // kinds are told apart.
    Ftk3dsInitSpotlight(tk, spot);
    spot->name = "Spot";
    spot->spot->target = {4, 5, 6};
    spot->spot->hotspot = 30.0f;
    spot->spot->falloff = 40.0f;
    spot->spot->roll = 10.0f;
    spot->spot->aspect = 2.0f;
    spot->spot->localShadow = 1; // without the shadowed flag
    spot->spot->localShadowBias = 0.5f;
    spot->spot->localShadowMapSize = 256;
    spot->spot->rayBias = 3.0f;
    spot->spot->seeCone = 1;
    spot->spot->rectangular = 1;
    spot->spot->projector = 1;
    spot->spot->projectorName = "slide.tga";
    Ftk3dsPutSpotlight(tk, *db, *spot);
    // A mesh stored under an existing light's name replaces the light.
    Ftk3dsMesh mesh = SampleMesh();
    mesh.name = "Doomed";
    Ftk3dsLight doomed;
    doomed.name = "Doomed";
    // The light must go in first: objects share their names across kinds, so the later mesh takes
    // its place. The omni count of 1 after loading shows that only Bulb is left.
    Ftk3dsPutOmnilight(tk, *db, doomed);
    Ftk3dsPutMesh(tk, *db, mesh);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);

    auto loaded = SaveAndLoad(tk, *db, folder, "lights.3ds");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Ftk3dsOmnilightCount(tk, *loaded), 1u);
    EXPECT_EQ(Ftk3dsSpotlightCount(tk, *loaded), 1u);
    EXPECT_EQ(Ftk3dsMeshCount(tk, *loaded), 1u);
    std::vector<std::string> names;
    Ftk3dsMeshNames(tk, *loaded, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Doomed"}));

    std::unique_ptr<Ftk3dsLight> readOmni;
    Ftk3dsGetOmnilightByIndex(tk, *loaded, 0, readOmni);
    ASSERT_TRUE(readOmni);
    EXPECT_EQ(readOmni->name, "Bulb");
    EXPECT_FALSE(readOmni->spot);
    EXPECT_TRUE(SamePoint(readOmni->position, {1, 2, 3}));
    EXPECT_TRUE(SameColor(readOmni->color, omni->color));
    EXPECT_EQ(readOmni->multiplier, 2.0f);
    EXPECT_EQ(readOmni->off, 1);
    EXPECT_EQ(readOmni->attenuate, 1);
    EXPECT_EQ(readOmni->innerRange, 5.0f);
    EXPECT_EQ(readOmni->outerRange, 50.0f);
    EXPECT_EQ(readOmni->excludes, omni->excludes);

    std::unique_ptr<Ftk3dsLight> readSpot;
    Ftk3dsGetSpotlightByName(tk, *loaded, "Spot", readSpot);
    ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
    ASSERT_TRUE(readSpot && readSpot->spot);
    const Ftk3dsSpotlight& s = *readSpot->spot;
    EXPECT_TRUE(SamePoint(s.target, {4, 5, 6}));
    EXPECT_EQ(s.hotspot, 30.0f);
    EXPECT_EQ(s.falloff, 40.0f);
    EXPECT_EQ(s.roll, 10.0f);
    EXPECT_EQ(s.aspect, 2.0f);
    // The flag was never set on the stored light. Asking for a local shadow is enough for the
    // light to read back as shadowed.
    EXPECT_EQ(s.shadowed, 1);
    EXPECT_EQ(s.localShadow, 1);
    EXPECT_EQ(s.localShadowBias, 0.5f);
    EXPECT_EQ(s.localShadowMapSize, 256);
    EXPECT_EQ(s.rayBias, 3.0f);
    EXPECT_EQ(s.seeCone, 1);
    EXPECT_EQ(s.rectangular, 1);
    EXPECT_EQ(s.overshoot, 0);
    EXPECT_EQ(s.projector, 1);
    EXPECT_EQ(s.projectorName, "slide.tga");

    // Asking for an omni light by a spotlight's name gives nothing.
    std::unique_ptr<Ftk3dsLight> none;
    // A light of the other kind is treated as not found and not as an error: the record stays
    // empty, and the last check of this test still expects a clean toolkit. The camera getter
    // below reports an error in the similar case.
    Ftk3dsGetOmnilightByName(tk, *loaded, "Spot", none);
    EXPECT_FALSE(none);

    // Spotlight ranks count spotlights only; omni-light ranks for copy and delete count every light.
    auto other = NewDatabase(tk, kDatabaseMesh3ds);
    // Rank 0 is Spot although Bulb was stored before it, because omni lights are not counted here.
    Ftk3dsCopySpotlightByIndex(tk, *other, *loaded, 0);
    std::vector<std::string> copied;
    Ftk3dsSpotlightNames(tk, *other, copied);
    EXPECT_EQ(copied, (std::vector<std::string>{"Spot"}));
    // Here every light counts: Bulb has rank 0 and Spot rank 1, so this omni-light call deletes
    // the spotlight, as the two counts below confirm.
    Ftk3dsDeleteOmnilightByIndex(tk, *loaded, 1);
    EXPECT_EQ(Ftk3dsSpotlightCount(tk, *loaded), 0u);
    EXPECT_EQ(Ftk3dsOmnilightCount(tk, *loaded), 1u);
    EXPECT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
}

// The file holds a lens length and the record an angle, related by lens = 2400 / fov in both
// directions. A 0 on either side is replaced by the value for 45 degrees.
TEST(Records3dsCamera, FieldOfViewAndLensConvertBothWaysWithoutDividingByZero)
{
    struct Case {
        const char* what;
        float fov;          // stored
        float lens;         // written (checked), or the lens set in the chunk before reading when overwrite
        bool overwrite;
        float readFov;
    };
    // Worked values: 45 degrees gives a lens of about 53.33 and 90 degrees about 26.67. An angle
    // of 0 is written as the 45-degree lens, and a lens of 0 is read as 45 degrees.
    const Case cases[] = {
        {"45 degrees", 45.0f, 2400.0f / 45.0f, false, 45.0f},
        {"90 degrees", 90.0f, 2400.0f / 90.0f, false, 90.0f},
        {"no field of view stored", 0.0f, 2400.0f / 45.0f, false, 45.0f},
        {"lens 0 in the file", 45.0f, 0.0f, true, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Toolkit3ds tk;
        auto db = NewDatabase(tk, kDatabaseMesh3ds);
        std::unique_ptr<Ftk3dsCamera> camera;
        Ftk3dsInitCamera(tk, camera);
        camera->name = "Cam";
        camera->position = {1, 2, 3};
        camera->target = {4, 5, 6};
        camera->roll = 5.0f;
        camera->fov = c.fov;
        camera->showCone = 1;
        camera->nearRange = 2.0f;
        camera->farRange = 200.0f;
        Ftk3dsPutCamera(tk, *db, *camera);
        ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
        auto* data = DataOf<NCameraData3ds>(tk, Find(db->root.get(), Tag3ds::N_CAMERA));
        ASSERT_NE(data, nullptr);
        if (c.overwrite) {
            // Changes the chunk inside the database that is saved next. The putter itself does not
            // produce a lens of 0, so the value has to be planted here to reach the reader.
            data->cameraFocalLength = c.lens;
        } else {
            EXPECT_NEAR(data->cameraFocalLength, c.lens, 1e-3f);
        }
        auto loaded = SaveAndLoad(tk, *db, folder, "camera.3ds");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Ftk3dsCameraCount(tk, *loaded), 1u);
        std::unique_ptr<Ftk3dsCamera> read;
        GetCameraByName3ds(tk, *loaded, "Cam", read);
        ASSERT_FALSE(Stopped3ds(tk)) << Ftk3dsLastErrorText(tk);
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->fov, c.readFov, 1e-3f);
        EXPECT_TRUE(std::isfinite(read->fov));
        EXPECT_TRUE(SamePoint(read->position, {1, 2, 3}));
        EXPECT_TRUE(SamePoint(read->target, {4, 5, 6}));
        EXPECT_EQ(read->roll, 5.0f);
        EXPECT_EQ(read->showCone, 1);
        EXPECT_EQ(read->nearRange, 2.0f);
        EXPECT_EQ(read->farRange, 200.0f);
    }
}

TEST(Records3dsCamera, AskingForACameraByTheNameOfAnotherKindIsAWrongObject)
{
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    Ftk3dsPutMesh(tk, *db, SampleMesh());
    std::unique_ptr<Ftk3dsCamera> camera;
    // The name exists but belongs to a mesh, so this is a wrong object and no camera record is
    // created.
    GetCameraByName3ds(tk, *db, "Pyramid", camera);
    EXPECT_EQ(tk.mLastError, ERR_WRONG_OBJECT);
    EXPECT_FALSE(camera);

    // A second toolkit keeps the error expected above out of this check. A camera cannot be stored
    // directly in a project, and the wrong kind of database is what gets reported even though this
    // camera has no name.
    Toolkit3ds tk2;
    auto project = NewDatabase(tk2, kDatabaseProject3ds);
    Ftk3dsPutCamera(tk2, *project, Ftk3dsCamera{});
    EXPECT_EQ(tk2.mLastError, ERR_WRONG_DATABASE);
}

// Lets an independent reader judge the file, since a mistake shared by this toolkit's own writer
// and reader would pass every round trip above.
TEST(Records3dsPeer, Lib3dsReadsTheStoredRecords)
{
    // The shell's command lookup gives a nonzero status when the tool is absent; the test is then
    // skipped and does not count as failed.
    if (TessTest::ShellStatus("command -v 3dsdump") != 0) {
        GTEST_SKIP() << "3dsdump (lib3ds) is not installed";
    }
    TempFolder folder;
    Toolkit3ds tk;
    auto db = NewDatabase(tk, kDatabaseMesh3ds);
    Ftk3dsMaterial material;
    material.name = "Brick";
    material.diffuse = {1.0f, 0.0f, 0.0f};
    material.texture.name = "brick.tga";
    material.texture.percent = 0.5f;
    Ftk3dsPutMaterial(tk, *db, material);
    Ftk3dsPutMesh(tk, *db, SampleMesh());
    Ftk3dsCamera camera;
    camera.name = "Eye";
    // 60 degrees is stored as a lens of exactly 40, and 2400 / 40 gives 60 again, so the dump can
    // be matched to the last digit.
    camera.fov = 60.0f;
    camera.position = {1, 2, 3};
    Ftk3dsPutCamera(tk, *db, camera);
    Ftk3dsLight light;
    light.name = "Lamp";
    light.multiplier = 3.0f;
    Ftk3dsPutOmnilight(tk, *db, light);
    ASSERT_FALSE(Stopped3ds(tk)) << ErrorTexts(tk);
    // Only the file left in the folder matters here; the loaded database is dropped once it has
    // proved that the file can be read.
    ASSERT_TRUE(SaveAndLoad(tk, *db, folder, "peer.3ds"));

    const std::string dump = TessTest::ShellOutput("3dsdump -m -t -c -l " + TessTest::ShellQuote(folder.Disk("peer.3ds")));
    // The texts follow the dump's own spacing. The face line is face 2 of SampleMesh: vertices 1,
    // 2, 3, mask 4, flags 6, listed in group Red. It ties four separate arrays together in a
    // single match.
    for (const char* expected : {"name:          Brick", "name:        brick.tga", "Pyramid vertices=4 faces=3",
                                 "1    2    3  smoothing:4  flags:6  material:\"Red\"", "name:       Eye",
                                 "fov:        60.000000", "position:   (1.000000, 2.000000, 3.000000)", "Lamp"}) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    }
}

} // namespace
