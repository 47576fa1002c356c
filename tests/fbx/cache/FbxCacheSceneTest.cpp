// Caches in scenes: the cached-effect attribute, the vertex-cache deformer's cache, caches and cached effects
// written to FBX files and read back (names relocated beside the FBX file, channel types taken from the cache
// file), and the binding-table entry accessors.
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/geometry/FbxCachedEffect.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingEntryAccessor.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Walks the source objects connected directly to the scene's root property and keeps, in
// connection order, those whose dynamic_cast to T succeeds. A failed cast gives null and is
// skipped, so the result holds no null pointers. An object that hangs only on another object, not
// on the root property, is not found. The pointers are borrowed from the scene.
template <typename T>
std::vector<T*> SceneObjects(FbxScene* scene)
{
    std::vector<T*> found;
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i)
        if (auto* object = dynamic_cast<T*>(scene->RootProperty().GetSrcObject(i))) found.push_back(object);
    return found;
}

// Takes one effect through a chain of states, each check building on what the step before left:
// the defaults, a first cache, a category change alone, a second cache, a copy, a node, and
// finally the type names without the savable flag. Moving a step changes what the later ones must
// expect.
TEST(FbxCacheSceneTest, CachedEffectAttribute)
{
    FbxManager* manager = FbxManager::Create();
    FbxCachedEffect* effect = FbxCachedEffect::Create(manager, "fx");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetCategory(), FbxCachedEffect::eGeneric);
    EXPECT_EQ(effect->GetCache(), nullptr);
    EXPECT_EQ(effect->GetAttributeType(), int32_t(FbxAttributeType::CachedEffect));
    EXPECT_STREQ(effect->GetTypeName(), "CachedEffect");
    FbxStringList flags;
    effect->GetTypeFlags(flags);
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Cached_Effect");

    // Two caches are needed so that a kept connection can be told from a replaced one by comparing
    // pointers.
    FbxCache* first = FbxCache::Create(manager, "first");
    FbxCache* second = FbxCache::Create(manager, "second");
    EXPECT_TRUE(effect->SetCache(first, FbxCachedEffect::eHair));
    EXPECT_EQ(effect->GetCategory(), FbxCachedEffect::eHair);
    EXPECT_TRUE(effect->SetCache(nullptr, FbxCachedEffect::eFluids)); // only the category changes
    EXPECT_EQ(effect->GetCache(), first);
    EXPECT_EQ(effect->GetCategory(), FbxCachedEffect::eFluids);
    // A cache connected by hand and a new one: exactly the new one stays.
    effect->RootProperty().ConnectSrcObject(second);
    EXPECT_TRUE(effect->SetCache(second, FbxCachedEffect::eParticles));
    EXPECT_EQ(effect->GetCache(), second);
    // GetCache gives back one pointer and would hide a leftover connection, so the sources are
    // counted directly. The effect was joined to "first" by SetCache and to "second" by hand; a
    // count of 1 shows that "first" has gone and "second" is not there twice.
    int caches = 0;
    for (int32_t i = 0; i < effect->RootProperty().GetSrcObjectCount(); ++i)
        caches += dynamic_cast<FbxCache*>(effect->RootProperty().GetSrcObject(i)) != nullptr;
    EXPECT_EQ(caches, 1);

    FbxCachedEffect* copy = FbxCachedEffect::Create(manager, "copy");
    copy->Copy(*effect);
    // Copy takes over the category and the link to the cache. Both effects then share the same
    // FbxCache object, since the pointer compared is "second" itself and not a duplicate.
    EXPECT_EQ(copy->GetCache(), second);
    EXPECT_EQ(copy->GetCategory(), FbxCachedEffect::eParticles);

    FbxNode* node = FbxNode::Create(manager, "node");
    node->SetNodeAttribute(effect);
    EXPECT_EQ(node->GetCachedEffect(), effect);
    // Without the flag the attribute names itself "Null".
    effect->SetObjectFlags(FbxObject::FlagSavable, false);
    EXPECT_STREQ(effect->GetTypeName(), "Null");
    // The list is used a second time, so it is emptied first; otherwise entry 0 could still be the
    // "Cached_Effect" of the earlier call.
    flags.Clear();
    effect->GetTypeFlags(flags);
    EXPECT_STREQ(flags.GetStringAt(0), "Null");
    manager->Destroy();
}

// Runs several accessors over one entry. The second constructor argument picks the side of the
// entry, the third says whether the constructor stamps the accessor's kind on that side at once.
// Because they share the entry, a stamp by one accessor shows in what the others report.
TEST(FbxCacheSceneTest, BindingEntryAccessors)
{
    // Without an entry the accessor can still be built, even with the stamping flag on, and both
    // calls simply return false.
    FbxBindingEntryAccessor none(nullptr, true, true);
    EXPECT_FALSE(none.IsOfType());
    EXPECT_FALSE(none.Stamp());

    FbxBindingEntry entry;
    // The side starts with a foreign kind so that the stamp is visible: it must turn from
    // "FbxPropertyEntry" into "FbxUnknownEntry".
    entry.SetSideType(false, "FbxPropertyEntry");
    FbxBindingEntryAccessor base(&entry, false, true); // the base stamps its own kind
    EXPECT_STREQ(entry.GetSideType(false), "FbxUnknownEntry");
    EXPECT_TRUE(base.IsOfType());
    // Nothing has been written to this side yet, so "FbxUnknownEntry" is also what an unset side
    // reads as. The check of the operator accessor below relies on that as its untouched state.
    EXPECT_STREQ(entry.GetSideType(true), "FbxUnknownEntry");

    FbxConstantEntryAccessor constant(&entry, false, true);
    EXPECT_STREQ(entry.GetSideType(false), "FbxConstantEntry");
    EXPECT_TRUE(constant.IsOfType());
    // IsOfType looks at what the entry holds now and does not remember the accessor's own stamp:
    // base was of the type a moment ago and is not any more once the constant accessor has stamped
    // the same side.
    EXPECT_FALSE(base.IsOfType());
    FbxConstantEntryAccessor again(&entry, false, true); // already of the kind: unchanged
    EXPECT_STREQ(entry.GetSideType(false), "FbxConstantEntry");
    FbxOperatorEntryAccessor op(&entry, true, false); // without the flag nothing is written
    EXPECT_STREQ(entry.GetSideType(true), "FbxUnknownEntry");
    // Stamp does on demand what the constructor's flag does at once, and returns true when there
    // is an entry to write to.
    EXPECT_TRUE(op.Stamp());
    EXPECT_STREQ(entry.GetSideType(true), "FbxOperatorEntry");
}

// A Maya cache with one channel per interpretation, written through FbxCache.
void WriteInterpretations(FbxManager* manager, const std::string& description,
                          const std::vector<std::pair<std::string, std::string>>& channels)
{
    // The list must hold at least one channel, because channels[0] is read unchecked: the first
    // channel is passed with the open call and the others are added afterwards. The helper returns
    // void, as the ASSERT macros require of a function that uses them.
    FbxCache* cache = FbxCache::Create(manager, "writer");
    cache->SetCacheFileName("", description.c_str());
    cache->SetCacheFileFormat(FbxCache::eMayaCache);
    ASSERT_TRUE(cache->OpenFileForWriteMaya(0, 24.0, channels[0].first.c_str(), FbxCache::eMCC,
                                            FbxCache::eFloatVectorArray, channels[0].second.c_str()));
    for (size_t i = 1; i < channels.size(); ++i) {
        // The index handed back is not kept. The write loop below uses the position in the list
        // instead, which relies on channels being numbered in the order they were added, with the
        // one from the open call as 0.
        int32_t index = -1;
        ASSERT_TRUE(cache->AddChannel(channels[i].first.c_str(), FbxCache::eFloatVectorArray,
                                      channels[i].second.c_str(), index));
    }
    const float values[3] = {1, 2, 3};
    // All channels are written at one time, between BeginWriteAt and EndWriteAt. Maya ticks run at
    // 6000 a second, so 250 of them are one frame at the 24 frames per second given to the open
    // call. The last argument of WriteFloats counts three-float points, hence 1 for the three
    // values.
    ASSERT_TRUE(cache->BeginWriteAt(FbxCache::FromMayaTicks(250)));
    for (size_t i = 0; i < channels.size(); ++i)
        ASSERT_TRUE(cache->WriteFloats(int32_t(i), FbxCache::FromMayaTicks(250), values, 1));
    ASSERT_TRUE(cache->EndWriteAt());
    // Only the file matters from here on. The scene under test refers to it by name, through a
    // cache object of its own.
    cache->CloseFile();
    cache->Destroy();
}

// One FBX format the round trip goes through, together with which of the two sets of expectations
// applies to it.
struct FileRow {
    // Serves as the base name of the FBX file and as the suffix of the test's name, so it must be
    // unique among the rows and made of characters that GoogleTest allows in a test name.
    const char* name;
    // The text by which the format registry looks up the writer; it has to match a registered
    // description.
    const char* writer;
    const char* version;
    // True: channel types are expected as taken from the cache file, and the cached effect is
    // checked too. False: the types are expected as they were stored, and nothing is said about
    // the effect.
    bool fbx7;
};

// Holds no state. The test body makes its own folder and manager, so the rows cannot influence one
// another.
class FbxCacheFileTest : public ::testing::TestWithParam<FileRow> {};

// Writes a Maya cache, builds a scene that refers to it, exports the scene in the row's format and
// imports it into a second scene, where the checks are made. The cache file has to be in place
// before the import, since the reader opens it to learn the channel types.
TEST_P(FbxCacheFileTest, CachesAndEffectsComeBack)
{
    const FileRow& row = GetParam();
    TessTest::TempFolder folder;
    FbxManager* manager = FbxManager::Create();
    // The folder carries the name used in the relative cache name, so "caches\shape.xml" leads to
    // the file when taken from the folder of the FBX file.
    std::filesystem::create_directories(folder.Disk("caches"));
    // Channel -> interpretation -> the channel type an FBX 7 read gives (from "position" on).
    struct Channel {
        const char* name;
        const char* interpretation;
        // The type stored on the deformer before the export, and the one expected back when the
        // row is not FBX 7.
        int32_t before;
        int32_t after;
    };
    // In the first five rows the two numbers differ, so an FBX 7 import that left the stored type
    // alone would fail on them; "b", for example, is stored as 0 and must come back as 4. Only "k"
    // has the same number on both sides, 2. The mixed upper and lower case of the interpretations
    // is part of the data.
    const Channel channels[] = {{"b", "Binormals", 0, 4},           {"n", "normals", 0, 1},
                                {"t", "TangentSpace", 0, 3},        {"u", "uvSet", 0, 2},
                                {"p", "positionsAndNormals", 1, 0}, {"k", "Points", 2, 2}};
    std::vector<std::pair<std::string, std::string>> list;
    for (const Channel& c : channels) list.emplace_back(c.name, c.interpretation);
    WriteInterpretations(manager, folder.Disk("caches/shape.xml"), list);

    FbxScene* scene = FbxScene::Create(manager, "Scene");
    // The absolute name is stale: the reader finds the relative name beside the FBX file.
    FbxCache* cache = FbxCache::CreateIn(scene, "shapeCache");
    cache->SetCacheFileName("caches\\shape.xml", "C:\\gone\\caches\\shape.xml");
    cache->SetCacheFileFormat(FbxCache::eMayaCache);
    // Each channel gets a mesh, a node and a deformer of its own, while all the deformers share
    // the one cache object. After the import they must again share one.
    for (const Channel& c : channels) {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string("mesh_") + c.name).c_str());
        // The triangle only gives the deformer a mesh to belong to. The cache holds a single point
        // per channel, and the test never applies it to the three points here.
        mesh->InitControlPoints(3);
        mesh->SetControlPointAt(FbxVec4d(0, 0, 0, 1), 0);
        mesh->SetControlPointAt(FbxVec4d(1, 0, 0, 1), 1);
        mesh->SetControlPointAt(FbxVec4d(0, 1, 0, 1), 2);
        mesh->BeginPolygon();
        for (int32_t i = 0; i < 3; ++i) mesh->AddPolygon(i);
        mesh->EndPolygon();
        FbxNode* node = FbxNode::CreateIn(scene, (std::string("node_") + c.name).c_str());
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        FbxVertexCacheDeformer* deformer =
                FbxVertexCacheDeformer::CreateIn(scene, (std::string("vc_") + c.name).c_str());
        deformer->ChannelName.Set(FbxText(c.name));
        deformer->ChannelType.Set(c.before);
        // Two separate links make the chain: the deformer is given its cache here, and the next
        // statement connects the deformer to its mesh.
        deformer->SetCache(cache);
        mesh->RootProperty().ConnectSrcObject(deformer);
    }
    // Neither of these names leads to a file, as nothing writes p.pc2 into the test folder. The
    // cache object and the effect that uses it must survive the round trip regardless.
    FbxCache* effectCache = FbxCache::CreateIn(scene, "particleCache");
    effectCache->SetCacheFileName("p.pc2", "C:\\elsewhere\\p.pc2");
    effectCache->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
    FbxCachedEffect* effect = FbxCachedEffect::CreateIn(scene, "particles");
    effect->SetCache(effectCache, FbxCachedEffect::eParticles);
    FbxNode* effectNode = FbxNode::CreateIn(scene, "effectNode");
    effectNode->SetNodeAttribute(effect);
    scene->GetRootNode()->AddChild(effectNode);

    const std::string path = folder.Disk(std::string(row.name) + ".fbx");
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    // The version is chosen before the file is opened, and the exporter is destroyed before the
    // importer opens the same path.
    exporter->SetFileExportVersion(row.version);
    ASSERT_TRUE(exporter->OpenFile(path.c_str(), manager->GetFormatRegistry()->FindWriterByDescription(row.writer)));
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
    exporter->Destroy();

    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    // A separate scene receives the import, so whatever SceneObjects finds in it came out of the
    // file and not from the scene that was exported.
    FbxScene* read = FbxScene::Create(manager, "Read");
    // No reader is named: the same -1 is passed for the binary, the ASCII and the 6.0 row, and
    // each file must open with it.
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    ASSERT_TRUE(importer->ImportInto(read)) << importer->GetStatus().GetMessage();

    std::map<std::string, FbxCache*> caches;
    for (FbxCache* found : SceneObjects<FbxCache>(read)) caches[found->GetName()] = found;
    // Checked before the map is indexed, because operator[] on an absent name would insert a null
    // pointer that the following lines would then use.
    ASSERT_EQ(caches.count("shapeCache"), 1u);
    FbxText relative, absolute;
    caches["shapeCache"]->GetCacheFileName(relative, absolute);
    // The relative name comes back exactly as it was stored, backslash included. Only the absolute
    // name is replaced.
    EXPECT_STREQ(relative.GetChars(), "caches\\shape.xml");
    // Relocated beside the FBX file (the engine's path form, cleaned).
    EXPECT_NE(std::string(absolute.GetChars()).find("shape.xml"), std::string::npos) << absolute.GetChars();
    EXPECT_EQ(std::string(absolute.GetChars()).find("gone"), std::string::npos) << absolute.GetChars();
    EXPECT_EQ(caches["shapeCache"]->GetCacheFileFormat(), FbxCache::eMayaCache);
    EXPECT_FALSE(caches["shapeCache"]->IsOpen()); // the fix-up closed it again

    for (FbxVertexCacheDeformer* deformer : SceneObjects<FbxVertexCacheDeformer>(read)) {
        FbxText name;
        deformer->ChannelName.Get(name);
        // Deformers are matched to their rows by the channel name they carry, so the test does not
        // depend on the order in which the import connects them.
        const Channel* channel = nullptr;
        for (const Channel& c : channels)
            if (name.Compare(c.name) == 0) channel = &c;
        ASSERT_NE(channel, nullptr) << name.GetChars();
        int32_t type = -1;
        deformer->ChannelType.Get(type);
        // The cache's interpretation wins in an FBX 7 file and the stored number in the older one:
        // "p" goes out as 1 and is expected as 0 from Binary7500 but as 1 from Binary6100.
        EXPECT_EQ(type, row.fbx7 ? channel->after : channel->before) << channel->interpretation;
        EXPECT_EQ(deformer->GetCache(), caches["shapeCache"]);
    }
    if (row.fbx7) {
        ASSERT_EQ(caches.count("particleCache"), 1u);
        const std::vector<FbxCachedEffect*> effects = SceneObjects<FbxCachedEffect>(read);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->GetCategory(), FbxCachedEffect::eParticles);
        EXPECT_EQ(effects[0]->GetCache(), caches["particleCache"]);
        // The link is followed both ways, from the effect to its node and from that node back to
        // the same effect.
        ASSERT_NE(effects[0]->GetNode(), nullptr);
        EXPECT_EQ(effects[0]->GetNode()->GetCachedEffect(), effects[0]);
    }
    importer->Destroy();
    manager->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Versions, FbxCacheFileTest,
                         ::testing::Values(FileRow{"Binary7500", "FBX binary (*.fbx)", "FBX201600", true},
                                           FileRow{"Ascii7500", "FBX ascii (*.fbx)", "FBX201600", true},
                                           FileRow{"Binary6100", "FBX 6.0 binary (*.fbx)", "FBX201000", false}),
                         [](const ::testing::TestParamInfo<FileRow>& row) { return std::string(row.param.name); });

// ---- Quads whose vertex caches name PC2 and Maya caches, as a played project meets them ----
// tests/tools/make_fbx_cache_fixtures.py runs WritesThem with TESS_FBX_CACHE_FIXTURE_DIR set: the caches go to
// its "caches" folder, the FBX files beside it; the other tests read what was checked in (tests/data/fbx).
// Each cache holds 5 samples of a unit quad in the XY plane growing by a quarter per sample.

constexpr int kQuadSamples = 5;

// The single source of the quad's positions: the cache writers, the rest mesh and the read-back
// check all call it. For sample 2, point 1, component 0 it gives 0.5 x (1 + 0.25 x 2) = 0.75.
// Component 2 is answered before the table is touched, which has only two columns. The results are
// all multiples of 1/8, so they are exact as float and as double.
double QuadValue(int sample, int point, int component)
{
    const double corner[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    return component == 2 ? 0.0 : corner[point][component] * (1.0 + 0.25 * sample);
}

void WriteQuadCaches(FbxManager* manager, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    FbxErrorState status;
    std::vector<double> values(12);
    std::vector<float> floats(12);
    // Fills both buffers from one computation, the doubles for the PC2 writer and the floats for
    // the Maya writer. Index i stands for point i / 3 and component i % 3, so 7 is the y of point
    // 2.
    auto fill = [&](int s) {
        for (int i = 0; i < 12; ++i) floats[size_t(i)] = float(values[size_t(i)] = QuadValue(s, i / 3, i % 3));
    };
    FbxCache* pc2 = FbxCache::Create(manager, "pc2");
    pc2->SetCacheFileName("", (folder + "/wave.pc2").c_str());
    pc2->SetCacheFileFormat(FbxCache::eMaxPointCacheV2);
    // The sample and point counts are announced when the file is opened. The samples must then
    // follow in order from 0, and none may come after the announced number.
    ASSERT_TRUE(pc2->OpenFileForWritePC2(0.0, 24.0, kQuadSamples, 4, &status)) << status.GetMessage();
    for (int s = 0; s < kQuadSamples; ++s) {
        fill(s);
        ASSERT_TRUE(pc2->WritePC2Sample(uint32_t(s), values.data(), &status)) << status.GetMessage();
    }
    // The PC2 file appears under its name only when it is closed, and the byte comparison in
    // WritesThem needs it there.
    pc2->CloseFile();
    // The same samples at frames 1 to 5 (250 Maya ticks each) in one "mcc" file and in one "mcx" file per frame.
    const struct {
        const char* name;
        int32_t distribution;
        int32_t format;
    } mayas[] = {{"wave_mcc", FbxCache::eMCOneFile, FbxCache::eMCC},
                 {"wave_mcx", FbxCache::eMCOneFilePerFrame, FbxCache::eMCX}};
    for (const auto& maya : mayas) {
        FbxCache* cache = FbxCache::Create(manager, maya.name);
        cache->SetCacheFileName("", (folder + "/" + maya.name + ".xml").c_str());
        cache->SetCacheFileFormat(FbxCache::eMayaCache);
        // The interpretation "positions" is put in the cache file here. It is what later turns the
        // deformers stored as "UserDefined" into "Positions".
        ASSERT_TRUE(cache->OpenFileForWriteMaya(maya.distribution, 24.0, "wave", maya.format,
                                                FbxCache::eFloatVectorArray, "positions", &status))
                << status.GetMessage();
        for (int s = 0; s < kQuadSamples; ++s) {
            fill(s);
            // Maya samples start at frame 1, so sample 0 lies at tick 250 and sample 4 at tick
            // 1250, whereas the PC2 file holds sample s at frame s. Readers have to allow for that
            // shift. The 4 counts points, not floats.
            ASSERT_TRUE(cache->WriteFloats(0, FbxCache::FromMayaTicks(250 * (s + 1)), floats.data(), 4, &status))
                    << status.GetMessage();
        }
        cache->CloseFile();
    }
}

// A quad node at x with one vertex cache per (cache, channel, stored type).
struct QuadCache {
    // Borrowed, and may be shared: several deformers or an effect can point to the same cache
    // object.
    FbxCache* cache;
    const char* channel;
    // The type saved with the deformer, which is not necessarily the one an import gives back.
    int32_t storedType;
};

// Builds mesh and node under one name, places the node at x and hangs the deformers on the mesh in
// the order of the list. An empty list would give a plain quad.
void AddCachedQuad(FbxScene* scene, const char* name, double x, const std::vector<QuadCache>& caches)
{
    FbxMesh* mesh = FbxMesh::CreateIn(scene, name);
    mesh->InitControlPoints(4);
    // The rest shape is the quad of sample 0, so a quad that stays undeformed looks the same as
    // the first sample.
    for (int p = 0; p < 4; ++p) mesh->SetControlPointAt(FbxVec4d(QuadValue(0, p, 0), QuadValue(0, p, 1), 0, 1), p);
    mesh->BeginPolygon();
    for (int32_t p : {0, 3, 2, 1}) mesh->AddPolygon(p); // facing -Z, towards the player's camera
    mesh->EndPolygon();
    FbxNode* node = FbxNode::CreateIn(scene, name);
    node->SetNodeAttribute(mesh);
    const double position[3] = {x, 0, 0};
    node->LclTranslation.Set(position);
    scene->GetRootNode()->AddChild(node);
    int index = 0;
    for (const QuadCache& c : caches) {
        // The running number keeps the names apart when a quad has several caches: "quad_lost"
        // gets "quad_lost_cache0" and "quad_lost_cache1".
        const std::string deformerName = std::string(name) + "_cache" + std::to_string(index++);
        FbxVertexCacheDeformer* deformer = FbxVertexCacheDeformer::CreateIn(scene, deformerName.c_str());
        deformer->ChannelName.Set(FbxText(c.channel));
        deformer->ChannelType.Set(c.storedType);
        deformer->SetCache(c.cache);
        mesh->RootProperty().ConnectSrcObject(deformer);
    }
}

// A cache object named the way a file made on another machine names it: the relative name with "\", an
// absolute name that is not there.
FbxCache* NamedCache(FbxScene* scene, const char* file, int32_t format)
{
    // Nothing is opened or checked here, which is why a name without a file, such as
    // "missing.pc2", can be passed as well. For "wave.pc2" the object is called "wave.pc2Cache"
    // and its relative name is "caches\wave.pc2".
    FbxCache* cache = FbxCache::CreateIn(scene, (std::string(file) + "Cache").c_str());
    cache->SetCacheFileName((std::string("caches\\") + file).c_str(),
                            (std::string("C:\\shows\\rain\\caches\\") + file).c_str());
    cache->SetCacheFileFormat(format);
    return cache;
}

void ExportScene(FbxManager* manager, FbxScene* scene, const std::string& path)
{
    // Version and writer are set here for both fixture scenes, so the two files are in the same
    // format.
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    exporter->SetFileExportVersion("FBX201400");
    ASSERT_TRUE(exporter->OpenFile(path.c_str(),
                                   manager->GetFormatRegistry()->FindWriterByDescription("FBX binary (*.fbx)")));
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
    exporter->Destroy();
}

// cached_quads.fbx: quads at x = -1.5, 0 and 1.5 whose vertex caches name wave.pc2 (channel type "Positions"),
// wave_mcc.xml and wave_mcx.xml (stored as "UserDefined": the cache's "positions" makes them "Positions"), and a
// cached effect "drops" naming wave_mcx.xml. missing_caches.fbx: one quad whose caches name missing.pc2 (not
// there) and broken.pc2 (the script cuts wave.pc2 after two of its five samples).
void WriteQuadScenes(FbxManager* manager, const std::string& folder)
{
    FbxScene* quads = FbxScene::Create(manager, "Quads");
    FbxCache* pc2 = NamedCache(quads, "wave.pc2", FbxCache::eMaxPointCacheV2);
    FbxCache* mcc = NamedCache(quads, "wave_mcc.xml", FbxCache::eMayaCache);
    // Used twice below, by the deformer of "quad_mcx" and by the effect "drops", so one cache
    // object has two users in the file.
    FbxCache* mcx = NamedCache(quads, "wave_mcx.xml", FbxCache::eMayaCache);
    // The type is stored as "Positions" from the start, since a PC2 cache answers no question
    // about its channel's type. The name "wave" does no harm: a PC2 cache has one nameless channel
    // and any name leads to it.
    AddCachedQuad(quads, "quad_pc2", -1.5, {{pc2, "wave", FbxVertexCacheDeformer::ePositions}});
    AddCachedQuad(quads, "quad_mcc", 0.0, {{mcc, "wave", FbxVertexCacheDeformer::eUserDefined}});
    AddCachedQuad(quads, "quad_mcx", 1.5, {{mcx, "wave", FbxVertexCacheDeformer::eUserDefined}});
    FbxCachedEffect* effect = FbxCachedEffect::CreateIn(quads, "drops");
    effect->SetCache(mcx, FbxCachedEffect::eParticles);
    FbxNode* effectNode = FbxNode::CreateIn(quads, "drops");
    effectNode->SetNodeAttribute(effect);
    quads->GetRootNode()->AddChild(effectNode);
    ExportScene(manager, quads, folder + "/cached_quads.fbx");

    FbxScene* lost = FbxScene::Create(manager, "Lost");
    AddCachedQuad(
            lost, "quad_lost", 0.0,
            {{NamedCache(lost, "missing.pc2", FbxCache::eMaxPointCacheV2), "", FbxVertexCacheDeformer::ePositions},
             {NamedCache(lost, "broken.pc2", FbxCache::eMaxPointCacheV2), "", FbxVertexCacheDeformer::ePositions}});
    ExportScene(manager, lost, folder + "/missing_caches.fbx");
}

// Without the variable the files go to a folder of their own and the caches must be the checked-in bytes (the
// FBX files carry the time they were written).
TEST(FbxCacheQuadFixtures, WritesThem)
{
    const char* fixtureDir = std::getenv("TESS_FBX_CACHE_FIXTURE_DIR");
    // A variable that is set but empty counts as not set. The pointer is tested before the first
    // character is read.
    const bool fixtures = fixtureDir != nullptr && *fixtureDir;
    TessTest::TempFolder folder;
    const std::string out = fixtures ? std::string(fixtureDir) : folder.Disk();
    FbxManager* manager = FbxManager::Create();
    WriteQuadCaches(manager, out + "/caches");
    WriteQuadScenes(manager, out);
    manager->Destroy();
    // With the variable set the files just written are the new reference, so there is nothing to
    // compare them with.
    if (fixtures) return;
    const std::string data = TessTest::SourceDir() + "/tests/data/fbx/caches/";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Of the five per-frame files only the first and the last are compared.
    for (const char* name :
         {"wave.pc2", "wave_mcc.xml", "wave_mcc.mc", "wave_mcx.xml", "wave_mcxFrame1.mcx", "wave_mcxFrame5.mcx"}) {
        const std::string written = bytes(folder.Disk(std::string("caches/") + name));
        // The helper returns an empty string for a file that cannot be opened, so two absent files
        // would compare as equal. This check rules that out.
        EXPECT_FALSE(written.empty()) << name;
        EXPECT_EQ(written, bytes(data + name)) << name;
    }
}

// The checked-in files read back: the caches found beside the FBX file, the Maya channels made "Positions" by
// their interpretation, every sample of each deformer's channel as written.
TEST(FbxCacheQuadFixtures, CachesAreFoundTypedAndRead)
{
    FbxManager* manager = FbxManager::Create();
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* scene = FbxScene::Create(manager, "Read");
    const std::string path = TessTest::SourceDir() + "/tests/data/fbx/cached_quads.fbx";
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, FbxIOSettings::Create(manager, "IOSRoot")));
    ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
    const std::vector<FbxVertexCacheDeformer*> deformers = SceneObjects<FbxVertexCacheDeformer>(scene);
    ASSERT_EQ(deformers.size(), 3u);
    for (FbxVertexCacheDeformer* deformer : deformers) {
        SCOPED_TRACE(deformer->GetName());
        // For the two Maya quads this shows the conversion, as they were stored as "UserDefined".
        // The PC2 quad was stored as "Positions" and must have stayed so.
        EXPECT_EQ(deformer->ChannelType.GetInt(), int(FbxVertexCacheDeformer::ePositions));
        FbxCache* cache = deformer->GetCache();
        ASSERT_NE(cache, nullptr);
        FbxErrorState status;
        // The test opens the cache itself, and has to do so before asking for a channel: a closed
        // cache answers -1 for any name.
        ASSERT_TRUE(cache->OpenFileForRead(&status)) << status.GetMessage();
        const bool pc2 = cache->GetCacheFileFormat() == FbxCache::eMaxPointCacheV2;
        const int32_t channel = cache->GetChannelIndex("wave");
        ASSERT_EQ(channel, 0);
        for (int s = 0; s < kQuadSamples; ++s) {
            // The same sample sits at different times in the two kinds of cache. Sample 4 is read
            // at frame 4 from the PC2 file and at tick 1250, frame 5, from the Maya files.
            FbxTickTime time(0);
            if (pc2) time.SetFrame(s);
            else time = FbxCache::FromMayaTicks(250 * (s + 1));
            // Read hands out the cache's own buffer, which the next read fills again. It is
            // therefore neither freed nor kept beyond this pass of the loop.
            float* values = nullptr;
            uint32_t count = 0;
            ASSERT_TRUE(cache->Read(&values, &count, time, channel)) << s;
            // The count is in floats, 4 points x 3, unlike the point count given to WriteFloats.
            ASSERT_EQ(count, 12u);
            for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(values[i], float(QuadValue(s, i / 3, i % 3))) << s;
        }
        cache->CloseFile();
    }
    const std::vector<FbxCachedEffect*> effects = SceneObjects<FbxCachedEffect>(scene);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetCategory(), FbxCachedEffect::eParticles);
    ASSERT_NE(effects[0]->GetCache(), nullptr);
    FbxText relative, absolute;
    effects[0]->GetCache()->GetCacheFileName(relative, absolute);
    EXPECT_STREQ(relative.GetChars(), "caches\\wave_mcx.xml");
    importer->Destroy();
    manager->Destroy();
}

} // namespace
