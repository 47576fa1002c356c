// Caches in scenes: the cached-effect attribute, the vertex-cache deformer's cache, caches and cached effects
// written to FBX files and read back (names relocated beside the FBX file, channel types taken from the cache
// file), and the binding-table entry accessors.
#include "sdk/fbx/cache/FbxCache.h"
#include "sdk/fbx/cache/FbxCachedEffect.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/core/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/io/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxBindingEntryAccessor.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

template <typename T>
std::vector<T*> SceneObjects(FbxScene* scene)
{
    std::vector<T*> found;
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i)
        if (auto* object = dynamic_cast<T*>(scene->RootProperty().GetSrcObject(i))) found.push_back(object);
    return found;
}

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
    int caches = 0;
    for (int32_t i = 0; i < effect->RootProperty().GetSrcObjectCount(); ++i)
        caches += dynamic_cast<FbxCache*>(effect->RootProperty().GetSrcObject(i)) != nullptr;
    EXPECT_EQ(caches, 1);

    FbxCachedEffect* copy = FbxCachedEffect::Create(manager, "copy");
    copy->Copy(*effect);
    EXPECT_EQ(copy->GetCache(), second);
    EXPECT_EQ(copy->GetCategory(), FbxCachedEffect::eParticles);

    FbxNode* node = FbxNode::Create(manager, "node");
    node->SetNodeAttribute(effect);
    EXPECT_EQ(node->GetCachedEffect(), effect);
    // Without the flag the attribute names itself "Null".
    effect->SetObjectFlags(FbxObject::FlagSavable, false);
    EXPECT_STREQ(effect->GetTypeName(), "Null");
    flags.Clear();
    effect->GetTypeFlags(flags);
    EXPECT_STREQ(flags.GetStringAt(0), "Null");
    manager->Destroy();
}

TEST(FbxCacheSceneTest, BindingEntryAccessors)
{
    FbxBindingEntryAccessor none(nullptr, true, true);
    EXPECT_FALSE(none.IsOfType());
    EXPECT_FALSE(none.Stamp());

    FbxBindingEntry entry;
    entry.SetSideType(false, "FbxPropertyEntry");
    FbxBindingEntryAccessor base(&entry, false, true); // the base stamps its own kind
    EXPECT_STREQ(entry.GetSideType(false), "FbxUnknownEntry");
    EXPECT_TRUE(base.IsOfType());
    EXPECT_STREQ(entry.GetSideType(true), "FbxUnknownEntry");

    FbxConstantEntryAccessor constant(&entry, false, true);
    EXPECT_STREQ(entry.GetSideType(false), "FbxConstantEntry");
    EXPECT_TRUE(constant.IsOfType());
    EXPECT_FALSE(base.IsOfType());
    FbxConstantEntryAccessor again(&entry, false, true); // already of the kind: unchanged
    EXPECT_STREQ(entry.GetSideType(false), "FbxConstantEntry");
    FbxOperatorEntryAccessor op(&entry, true, false); // without the flag nothing is written
    EXPECT_STREQ(entry.GetSideType(true), "FbxUnknownEntry");
    EXPECT_TRUE(op.Stamp());
    EXPECT_STREQ(entry.GetSideType(true), "FbxOperatorEntry");
}

// A Maya cache with one channel per interpretation, written through FbxCache.
void WriteInterpretations(FbxManager* manager, const std::string& description,
                          const std::vector<std::pair<std::string, std::string>>& channels)
{
    FbxCache* cache = FbxCache::Create(manager, "writer");
    cache->SetCacheFileName("", description.c_str());
    cache->SetCacheFileFormat(FbxCache::eMayaCache);
    ASSERT_TRUE(cache->OpenFileForWriteMaya(0, 24.0, channels[0].first.c_str(), FbxCache::eMCC,
                                            FbxCache::eFloatVectorArray, channels[0].second.c_str()));
    for (size_t i = 1; i < channels.size(); ++i) {
        int32_t index = -1;
        ASSERT_TRUE(cache->AddChannel(channels[i].first.c_str(), FbxCache::eFloatVectorArray,
                                      channels[i].second.c_str(), index));
    }
    const float values[3] = {1, 2, 3};
    ASSERT_TRUE(cache->BeginWriteAt(FbxCache::FromMayaTicks(250)));
    for (size_t i = 0; i < channels.size(); ++i)
        ASSERT_TRUE(cache->WriteFloats(int32_t(i), FbxCache::FromMayaTicks(250), values, 1));
    ASSERT_TRUE(cache->EndWriteAt());
    cache->CloseFile();
    cache->Destroy();
}

struct FileRow {
    const char* name;
    const char* writer;
    const char* version;
    bool fbx7;
};

class FbxCacheFileTest : public ::testing::TestWithParam<FileRow> {};

TEST_P(FbxCacheFileTest, CachesAndEffectsComeBack)
{
    const FileRow& row = GetParam();
    TessTest::TempFolder folder;
    FbxManager* manager = FbxManager::Create();
    std::filesystem::create_directories(folder.Disk("caches"));
    // Channel -> interpretation -> the channel type an FBX 7 read gives (from "position" on).
    struct Channel {
        const char* name;
        const char* interpretation;
        int32_t before;
        int32_t after;
    };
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
    for (const Channel& c : channels) {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string("mesh_") + c.name).c_str());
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
        deformer->SetCache(cache);
        mesh->RootProperty().ConnectSrcObject(deformer);
    }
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
    exporter->SetFileExportVersion(row.version);
    ASSERT_TRUE(exporter->OpenFile(path.c_str(), manager->GetFormatRegistry()->FindWriterByDescription(row.writer)));
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
    exporter->Destroy();

    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    FbxScene* read = FbxScene::Create(manager, "Read");
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    ASSERT_TRUE(importer->ImportInto(read)) << importer->GetStatus().GetMessage();

    std::map<std::string, FbxCache*> caches;
    for (FbxCache* found : SceneObjects<FbxCache>(read)) caches[found->GetName()] = found;
    ASSERT_EQ(caches.count("shapeCache"), 1u);
    FbxText relative, absolute;
    caches["shapeCache"]->GetCacheFileName(relative, absolute);
    EXPECT_STREQ(relative.GetChars(), "caches\\shape.xml");
    // Relocated beside the FBX file (the engine's path form, cleaned).
    EXPECT_NE(std::string(absolute.GetChars()).find("shape.xml"), std::string::npos) << absolute.GetChars();
    EXPECT_EQ(std::string(absolute.GetChars()).find("gone"), std::string::npos) << absolute.GetChars();
    EXPECT_EQ(caches["shapeCache"]->GetCacheFileFormat(), FbxCache::eMayaCache);
    EXPECT_FALSE(caches["shapeCache"]->IsOpen()); // the fix-up closed it again

    for (FbxVertexCacheDeformer* deformer : SceneObjects<FbxVertexCacheDeformer>(read)) {
        FbxText name;
        deformer->ChannelName.Get(name);
        const Channel* channel = nullptr;
        for (const Channel& c : channels)
            if (name.Compare(c.name) == 0) channel = &c;
        ASSERT_NE(channel, nullptr) << name.GetChars();
        int32_t type = -1;
        deformer->ChannelType.Get(type);
        EXPECT_EQ(type, row.fbx7 ? channel->after : channel->before) << channel->interpretation;
        EXPECT_EQ(deformer->GetCache(), caches["shapeCache"]);
    }
    if (row.fbx7) {
        ASSERT_EQ(caches.count("particleCache"), 1u);
        const std::vector<FbxCachedEffect*> effects = SceneObjects<FbxCachedEffect>(read);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->GetCategory(), FbxCachedEffect::eParticles);
        EXPECT_EQ(effects[0]->GetCache(), caches["particleCache"]);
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

} // namespace
