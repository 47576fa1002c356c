// The point caches of the corpus (fbx-ufbx; the folder setting
// TESS_CORPUS_DIR, skipped when absent) against the OBJ twins Maya and 3ds
// Max wrote of their scenes: at a twin's frame, the cached points of every
// mesh, times its node's global matrix there, are the twin's points (each of
// either side within 1e-4 of the larger box extent plus 1e-4 of one of the
// other's). The library reads caches; nothing here plays them.
//   - The scenes that name their caches (maya_cache_sine_*, Maya's XML
//     descriptions with one .mcx file each beside them; max_cache_box_*, a
//     PC2 file): each vertex-cache deformer's cache, found through the scene,
//     its positions channel read at the frame.
//   - The caches/ sets of the same sine scene, each a description and its
//     data written otherwise (one file or one per frame, .mc and .mcx, floats
//     and doubles, sampled every frame, every other frame, or several times a
//     frame): each channel read at the frame and placed by the node of the
//     scene's mesh that the channel is named after; and the set whose
//     description no XML reader takes, refused with its line.
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/ObjTwinPoints.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

using CachePoint = TessTest::TwinPoint;

std::string CacheCorpus() { return TessTest::CorpusDir() + "/fbx-ufbx/"; }

void ExpectTwinPoints(const std::vector<CachePoint>& ours, const std::string& twin, double relative = 1e-4)
{
    const std::vector<CachePoint> theirs = TessTest::ObjFacePoints(CacheCorpus() + twin);
    ASSERT_FALSE(theirs.empty()) << twin;
    const double tolerance = relative * std::max(TessTest::PointsExtent(ours), TessTest::PointsExtent(theirs)) + 1e-4;
    EXPECT_EQ(ours.size(), theirs.size()) << twin;
    EXPECT_LE(std::max(TessTest::FarthestFromNearest(ours, theirs, 100 * tolerance),
                       TessTest::FarthestFromNearest(theirs, ours, 100 * tolerance)),
              tolerance)
            << twin;
}

struct CacheScene {
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = nullptr;
    explicit CacheScene(const std::string& path)
    {
        FbxImporter* importer = FbxImporter::Create(manager, "");
        scene = FbxScene::Create(manager, "Cached");
        const bool read = importer->OpenFile(path.c_str(), -1, FbxIOSettings::Create(manager, "IOSRoot"))
                          && importer->ImportInto(scene);
        EXPECT_TRUE(read) << path << ": " << importer->GetStatus().GetMessage();
        importer->Destroy();
    }
    ~CacheScene() { manager->Destroy(); }
    CacheScene(const CacheScene&) = delete;
    CacheScene& operator=(const CacheScene&) = delete;

    // The scene's time at the frame, at its frame rate.
    FbxTickTime AtFrame(int frame) const
    {
        const double rate = FbxTickTime::GetFrameRate(scene->GetGlobalSettings()->GetTimeMode());
        FbxTickTime time;
        time.SetSecondsDouble(double(frame) / rate);
        return time;
    }
    // Every vertex-cache deformer of positions, with the node of its mesh.
    std::vector<std::pair<FbxVertexCacheDeformer*, FbxNode*>> PositionCaches() const
    {
        std::vector<std::pair<FbxVertexCacheDeformer*, FbxNode*>> found;
        for (int32_t g = 0; g < scene->GetGeometryCount(); ++g) {
            auto* geometry = dynamic_cast<FbxGeometry*>(scene->GetGeometry(g));
            if (!geometry || geometry->GetNodeCount() < 1) continue;
            for (int32_t d = 0; d < geometry->GetDeformerCount(FbxDeformer::eVertexCache); ++d) {
                auto* deformer = dynamic_cast<FbxVertexCacheDeformer*>(geometry->GetDeformer(d, FbxDeformer::eVertexCache));
                if (deformer && deformer->ChannelType.GetInt() == int(FbxVertexCacheDeformer::ePositions))
                    found.push_back({deformer, geometry->GetNode(0)});
            }
        }
        return found;
    }
};

// The channel's points at the scene's frame, times the node's global matrix there. A PC2 file is read by its
// sample: its header's start frame and rate place the samples on the time line (the cache's own read by time
// takes the time's frame as the sample's number, whatever the start).
void AddCachedPoints(FbxCache* cache, int32_t channel, const CacheScene& scene, int frame, FbxNode* node,
                     std::vector<CachePoint>& out)
{
    std::vector<double> points;
    if (cache->GetCacheFileFormat() == FbxCache::eMaxPointCacheV2) {
        const double rate = cache->GetSamplingFrameRate();
        ASSERT_GT(rate, 0.0);
        const long sample = std::lround((double(frame) - cache->GetPC2StartFrame()) / rate);
        ASSERT_GE(sample, 0);
        points.resize(size_t(cache->GetPC2ValueCount()));
        FbxErrorState status;
        ASSERT_TRUE(cache->ReadPC2Sample(uint32_t(sample), points.data(), uint32_t(points.size() / 3), &status))
                << "sample " << sample << ": " << status.GetMessage();
    } else {
        float* values = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(cache->Read(&values, &count, scene.AtFrame(frame), channel)) << "channel " << channel;
        points.assign(values, values + count);
    }
    const FbxAffineMatrix global = node->EvaluateGlobalTransform(scene.AtFrame(frame));
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        const FbxVec4d p = global.TransformPoint(FbxVec4d(points[i], points[i + 1], points[i + 2], 1.0));
        out.push_back({p[0], p[1], p[2]});
    }
}

struct CachedScene {
    const char* file;
    std::vector<std::pair<int, const char*>> twins; // frame, OBJ
};

TEST(CorpusCachePeer, ScenesCachesAtTheTwinsFrames)
{
    if (!std::filesystem::is_directory(CacheCorpus()))
        GTEST_SKIP() << "the corpus folder " << CacheCorpus() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    const std::vector<std::pair<int, const char*>> sine = {{12, "maya_cache_sine_12.obj"}, {18, "maya_cache_sine_18.obj"}};
    const CachedScene scenes[] = {
            {"maya_cache_sine_6100_ascii.fbx", sine},
            {"maya_cache_sine_6100_binary.fbx", sine},
            {"maya_cache_sine_7500_ascii.fbx", sine},
            {"maya_cache_sine_7500_binary.fbx", sine},
            {"max_cache_box_7500_binary.fbx", {{44, "max_cache_box_44.obj"}, {48, "max_cache_box_48.obj"}}},
    };
    for (const CachedScene& s : scenes) {
        SCOPED_TRACE(s.file);
        CacheScene scene(CacheCorpus() + s.file);
        const auto caches = scene.PositionCaches();
        ASSERT_FALSE(caches.empty());
        for (const auto& [deformer, node] : caches) {
            FbxErrorState status;
            ASSERT_NE(deformer->GetCache(), nullptr);
            ASSERT_TRUE(deformer->GetCache()->OpenFileForRead(&status)) << status.GetMessage();
        }
        for (const auto& [frame, twin] : s.twins) {
            SCOPED_TRACE(twin);
            std::vector<CachePoint> ours;
            for (const auto& [deformer, node] : caches) {
                FbxCache* cache = deformer->GetCache();
                FbxText name, meaning;
                deformer->ChannelName.Get(name);
                const int32_t channel = std::max(cache->GetChannelIndex(name.GetChars()), 0);
                // A Maya file writes no channel type: its normals' deformer is told by its channel's
                // interpretation (a PC2 file's one channel holds positions).
                if (cache->GetChannelInterpretation(channel, meaning) && std::string(meaning.GetChars()) != "positions")
                    continue;
                AddCachedPoints(cache, channel, scene, frame, node, ours);
            }
            ExpectTwinPoints(ours, twin);
        }
    }
}

// The caches/ sets against the twins, each within what its sampling allows: a frame on a sample reads that
// sample (the rule's tolerance); between samples the reader blends its two neighbours linearly, which parts from
// the sine the twin shows by the sine's bend over the samples' span.
TEST(CorpusCachePeer, EachWayOfWritingTheSineCacheAtTheTwinsFrames)
{
    if (!std::filesystem::is_directory(CacheCorpus()))
        GTEST_SKIP() << "the corpus folder " << CacheCorpus() << " is absent (the CMake setting TESS_CORPUS_DIR)";
    CacheScene scene(CacheCorpus() + "maya_cache_sine_7500_ascii.fbx");
    // The node of each channel's mesh, by the channel's name.
    std::map<std::string, FbxNode*> nodes;
    for (const auto& [deformer, node] : scene.PositionCaches()) {
        FbxText name;
        deformer->ChannelName.Get(name);
        nodes[name.GetChars()] = node;
    }
    ASSERT_EQ(nodes.size(), 2u);
    struct Set {
        const char* name;
        double tolerance; // of the larger box extent
    };
    const Set sets[] = {
            // One .mcx file of floats, a sample a frame (250 ticks).
            {"sine_mxsf_regular", 1e-4},
            // One .mc file of doubles, two samples a frame.
            {"sine_mcsd_oversample", 1e-4},
            // One .mc file a sample, every other frame from frame 1: frames 12 and 18 lie midway between two.
            {"sine_mcmf_undersample", 1e-2},
            // One .mcx file a sample of doubles every 75 ticks from frame 10: frame 12 lies 50 ticks after one.
            {"sine_mxmd_oversample", 2e-4},
    };
    auto read = [&](FbxCache* cache, int frame) {
        std::vector<CachePoint> points;
        for (int32_t channel = 0; channel < cache->GetChannelCount(); ++channel) {
            FbxText name;
            EXPECT_TRUE(cache->GetChannelName(channel, name));
            if (nodes.count(name.GetChars()) != 1) {
                ADD_FAILURE() << "no mesh for channel " << name.GetChars();
                continue;
            }
            AddCachedPoints(cache, channel, scene, frame, nodes[name.GetChars()], points);
        }
        return points;
    };
    auto open = [&](const std::string& set) {
        FbxCache* cache = FbxCache::Create(scene.manager, set.c_str());
        cache->SetCacheFileName("", (CacheCorpus() + "caches/" + set + "/cache.xml").c_str());
        cache->SetCacheFileFormat(FbxCache::eMayaCache);
        FbxErrorState status;
        EXPECT_TRUE(cache->OpenFileForRead(&status)) << set << ": " << status.GetMessage();
        return cache;
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.name);
        FbxCache* cache = open(set.name);
        ASSERT_EQ(cache->GetChannelCount(), 2);
        for (int frame : {12, 18}) {
            SCOPED_TRACE(frame);
            ExpectTwinPoints(read(cache, frame), "maya_cache_sine_" + std::to_string(frame) + ".obj", set.tolerance);
        }
        cache->CloseFile();
    }
    // Between two samples, the blend of the two: the undersampled set at frame 12 is the mean of the regular
    // set's frames 11 and 13 (both sets hold the same sine).
    FbxCache* regular = open("sine_mxsf_regular");
    FbxCache* under = open("sine_mcmf_undersample");
    const std::vector<CachePoint> before = read(regular, 11), after = read(regular, 13), between = read(under, 12);
    ASSERT_EQ(between.size(), before.size());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < between.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(between[i][k], 0.5 * (before[i][k] + after[i][k]), 1e-5) << i;
    // A description no XML reader takes (a '<' and a comment inside attribute values, an undeclared namespace
    // prefix, the character reference &#0;): refused, with its line.
    FbxCache* malformed = FbxCache::Create(scene.manager, "malformed");
    malformed->SetCacheFileName("", (CacheCorpus() + "caches/sine_xml_parse/cache.xml").c_str());
    malformed->SetCacheFileFormat(FbxCache::eMayaCache);
    FbxErrorState status;
    EXPECT_FALSE(malformed->OpenFileForRead(&status));
    EXPECT_NE(std::string(status.GetMessage()).find("cache.xml: at line "), std::string::npos) << status.GetMessage();
}

} // namespace
