// Skins of the older FBX versions posed at a take's frame and held against
// what their writers exported of the same pose: the bridge's records and
// baked frames, the points moved by their clusters on the CPU (the bind
// matrix, then the link's global matrix at the frame), against the OBJ twin
// the authoring program wrote at that frame. Maya's FBX 6.1 skins of the
// corpus (skipped with a message without it), and our own small files: an
// FBX 6.1 ASCII arm of three "Limb" bones with its clusters and bind pose,
// and an FBX 5 model whose skin is given by "Link" records inside it.
#include "BridgeFixtures.h"

#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

namespace {

using namespace FBXBridgeTest;
using TessTest::LogCapture;
namespace Core = Tessarine::Core;

std::unique_ptr<Bridge::FBXFile> LoadPath(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.empty()) return nullptr;
    auto file = std::make_unique<Bridge::FBXFile>();
    if (!file->LoadFromMemory(std::filesystem::path(path).filename().string(), bytes.data(), int64_t(bytes.size()),
                              false))
        return nullptr;
    return file;
}

using TwinPoint = std::array<float, 3>;

// The node's local matrix at the frame of the take (its first or last frame
// outside the take; its rest matrix when the take gave it none).
Core::Matrix44 LocalAt(const Bridge::FBXBaseNode& node, int32_t take, int32_t frame)
{
    const Bridge::TakeTrack* track = take >= 0 ? node.FindTakeTrack(take) : nullptr;
    if (!track || track->frames.empty()) return node.m_restTransform;
    return track->frames[size_t(std::clamp<int32_t>(frame, 0, int32_t(track->frames.size()) - 1))];
}

Core::Matrix44 GlobalAt(const Bridge::FBXBaseNode& node, int32_t take, int32_t frame)
{
    Core::Matrix44 global = LocalAt(node, take, frame);
    for (const Bridge::FBXBaseNode* up = node.GetParent(); up; up = up->GetParent())
        global = global * LocalAt(*up, take, frame);
    return global;
}

TwinPoint Transformed(const float* p, const Core::Matrix44& m)
{
    TwinPoint out;
    for (int c = 0; c < 3; ++c) out[size_t(c)] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    return out;
}

// Every mesh node's points in world space at the frame: a weighed point by
// its clusters (normalized weights), any other by its node. Given the mesh
// nodes' matrices at bind time, the skinned points also follow their node's
// move since then, as Maya's own exports show them (their OBJ twins say
// "ufbx:transform_skin"); the player, like the FBX format's own samples,
// leaves that move out.
using BindMatrices = std::map<std::string, Core::Matrix44>;
std::vector<TwinPoint> PosedPoints(const Bridge::FBXFile& file, int32_t take, int32_t frame,
                               const BindMatrices& meshBinds = {})
{
    std::vector<TwinPoint> points;
    for (const auto& node : file.GetNodes()) {
        const Bridge::MeshRecord* mesh = node->GetMeshRecord();
        if (!mesh) continue;
        const size_t count = mesh->points.size() / 3;
        std::vector<std::array<double, 3>> sum(count, {0, 0, 0});
        std::vector<double> weight(count, 0.0);
        for (const Bridge::SkinCluster& cluster : mesh->clusters) {
            if (!cluster.link) continue;
            const Core::Matrix44 move = cluster.bindMatrix * GlobalAt(*cluster.link, take, frame);
            for (size_t i = 0; i < cluster.indices.size(); ++i) {
                const size_t p = size_t(cluster.indices[i]);
                const TwinPoint moved = Transformed(&mesh->points[p * 3], move);
                for (int c = 0; c < 3; ++c) sum[p][size_t(c)] += double(cluster.weights[i]) * moved[size_t(c)];
                weight[p] += cluster.weights[i];
            }
        }
        const Core::Matrix44 global = GlobalAt(*node, take, frame);
        // Since the bind; an instance that the bind pose does not hold moves
        // from where the bound node of its mesh was.
        Core::Matrix44 moved;
        auto bind = meshBinds.find(node->GetName());
        for (const auto& other : file.GetNodes())
            if (bind == meshBinds.end() && other->GetMeshRecord() == mesh) bind = meshBinds.find(other->GetName());
        if (bind != meshBinds.end()) moved = Core::MatrixInverse(nullptr, bind->second) * global;
        for (size_t p = 0; p < count; ++p) {
            if (weight[p] > 0.0) {
                const float skinned[3] = {float(sum[p][0] / weight[p]), float(sum[p][1] / weight[p]),
                                          float(sum[p][2] / weight[p])};
                points.push_back(Transformed(skinned, moved));
            } else
                points.push_back(Transformed(&mesh->points[p * 3], global));
        }
    }
    return points;
}

// The mesh nodes' matrices in the file's bind poses, as the library reads
// them beside the bridge.
BindMatrices MeshBindMatrices(const std::string& path)
{
    namespace F = Tessarine::fbx;
    BindMatrices binds;
    F::FbxManager* manager = F::FbxManager::Create();
    manager->SetIOSettings(F::FbxIOSettings::Create(manager, "IOSRoot"));
    F::FbxScene* scene = F::FbxScene::Create(manager, "");
    F::FbxImporter* importer = F::FbxImporter::Create(manager, "");
    if (importer->OpenFile(path.c_str()) && importer->ImportInto(scene)) {
        for (int32_t i = 0; i < scene->GetPoseCount(); ++i) {
            const F::FbxPose* pose = F::FbxPose::Cast(scene->GetPose(i));
            for (int32_t k = 0; pose && pose->IsBindPose() && k < pose->GetCount(); ++k) {
                F::FbxNode* node = pose->GetNode(k);
                if (!node || !node->GetMesh()) continue;
                Core::Matrix44& bind = binds[node->GetName()];
                for (int e = 0; e < 16; ++e) bind.Element(e) = float(pose->GetMatrix(k).GetDataConst()[e]);
            }
        }
    }
    manager->Destroy();
    return binds;
}

std::vector<TwinPoint> ObjPoints(const std::string& path)
{
    std::vector<TwinPoint> points;
    std::istringstream in(ReadBytes(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream fields(line.substr(2));
        TwinPoint p{};
        fields >> p[0] >> p[1] >> p[2];
        points.push_back(p);
    }
    return points;
}

// The farthest any point of one set is from the nearest point of the other,
// both ways (the writers order and split points each their own way).
double FarthestApart(const std::vector<TwinPoint>& a, const std::vector<TwinPoint>& b)
{
    auto oneWay = [](const std::vector<TwinPoint>& from, const std::vector<TwinPoint>& to) {
        double farthest = 0.0;
        for (const TwinPoint& p : from) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const TwinPoint& q : to) {
                const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
                nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
            farthest = std::max(farthest, nearest);
        }
        return farthest;
    };
    if (a.empty() || b.empty()) return std::numeric_limits<double>::infinity();
    return std::max(oneWay(a, b), oneWay(b, a));
}

// The corpus's skinned scenes of FBX 6.1 (both containers) with their FBX 7
// versions, against the OBJ exports their writer made at frames of the first
// take (Maya rounds to 6 decimals): "NAME_{V}.fbx" and "NAME_{V}_KIND.fbx"
// against "NAME[_KIND]_FRAME.obj", each twin's frame with the take's frame
// that shows it: the clips "deform" and "spin" name theirs by the take's
// frame, the wiggle (a take from the scene's frame 1 on) by the scene's.
TEST(FBXBridgeSkinTwins, CorpusSkinsBendAsTheirWritersExportedThemAtEachFrame)
{
    const std::string folder = TessTest::CorpusDir() + "/fbx-ufbx/";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus at " << folder << " (the setting TESS_CORPUS_DIR)";
    struct TwinRow {
        const char* scene; // the file's name, {V} standing for its version and container
        const char* twin;  // the OBJ's name before "_FRAME.obj"
        std::vector<const char*> versions;
        std::vector<std::pair<int, int>> frames; // the twin's, the take's
    };
    const std::vector<const char*> maya = {"6100_ascii", "6100_binary", "7700_ascii", "7700_binary"};
    const std::vector<const char*> game = {"6100_ascii", "6100_binary", "7500_ascii", "7500_binary"};
    const TwinRow rows[] = {
            {"maya_transformed_skin_{V}", "maya_transformed_skin", maya, {{0, 0}, {4, 4}, {8, 8}}},
            {"maya_instanced_skin_{V}", "maya_instanced_skin", maya, {{0, 0}, {4, 4}, {8, 8}}},
            {"maya_game_sausage_{V}_deform", "maya_game_sausage_deform", game, {{8, 8}, {15, 15}}},
            {"maya_game_sausage_{V}_spin", "maya_game_sausage_spin", game, {{7, 7}, {15, 15}}},
            {"maya_game_sausage_{V}_wiggle", "maya_game_sausage_wiggle", game, {{10, 9}, {18, 17}}},
            // The same skin without its bind pose: the clusters' matrices suffice.
            {"synthetic_sausage_wiggle_no_bind_{V}", "maya_game_sausage_wiggle", {"6100_ascii", "7500_ascii"},
             {{10, 9}, {18, 17}}},
    };
    for (const TwinRow& row : rows) {
        for (const char* version : row.versions) {
            std::string name = row.scene;
            name.replace(name.find("{V}"), 3, version);
            name += ".fbx";
            SCOPED_TRACE(name);
            LogCapture log;
            auto file = LoadPath(folder + name);
            ASSERT_NE(file, nullptr) << log.Output();
            ASSERT_FALSE(file->GetTakeNames().empty());
            const BindMatrices binds = MeshBindMatrices(folder + name);
            for (const auto& [frame, takeFrame] : row.frames) {
                const std::string twinName = std::string(row.twin) + "_" + std::to_string(frame) + ".obj";
                const std::string twinText = ReadBytes(folder + twinName);
                const std::vector<TwinPoint> twin = ObjPoints(folder + twinName);
                ASSERT_FALSE(twin.empty()) << twinName;
                const bool mayaMove = twinText.find("ufbx:transform_skin") != std::string::npos;
                const std::vector<TwinPoint> posed = PosedPoints(*file, 0, takeFrame, mayaMove ? binds : BindMatrices{});
                EXPECT_LT(FarthestApart(posed, twin), 1e-3) << twinName;
            }
        }
    }
}

// Our own arm in the FBX 6.1 ASCII layout ("Limb" bones, clusters, a bind
// pose and no rest pose), the same with its skin in "Link" fields inside its
// geometry record, and in the older FBX 5 layout (its skin given by "Link"
// records naming the bones): each stands upright at frame 0 and bends
// at frame 10 as the rig says (Bone1 turned -30 degrees about Z, Bone2 90
// degrees more); the first point of each ring, from the foot up, and the
// clean log of each.
TEST(FBXBridgeSkinTwins, OlderLayoutsBindTheirClustersToTheirBones)
{
    const float c30 = std::cos(float(M_PI) / 6), s30 = 0.5f, c60 = 0.5f, s60 = std::sin(float(M_PI) / 3);
    // Bone2 stands at R(-30) (0, 1), Bone3 one unit further along R(60) (0, 1).
    const TwinPoint bone2 = {s30, c30, 0}, bone3 = {s30 - s60, c30 + c60, 0};
    auto turned = [](const TwinPoint& p, float c, float s, const TwinPoint& at) {
        return TwinPoint{at[0] + c * p[0] - s * p[1], at[1] + s * p[0] + c * p[1], p[2]};
    };
    auto mean = [](const TwinPoint& a, const TwinPoint& b) {
        return TwinPoint{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    };
    // The rings' first points (-0.25, y, -0.25): ring 0 by Bone1, ring 1 by Bone1 and Bone2, ring 2 by Bone2 and
    // Bone3, ring 3 by Bone3; each bone moves the point from its bind place (0, bone y, 0).
    const TwinPoint expected[4] = {
            turned({-0.25f, 0, -0.25f}, c30, -s30, {0, 0, 0}),
            mean(turned({-0.25f, 1, -0.25f}, c30, -s30, {0, 0, 0}), turned({-0.25f, 0, -0.25f}, c60, s60, bone2)),
            mean(turned({-0.25f, 1, -0.25f}, c60, s60, bone2), turned({-0.25f, 0, -0.25f}, c60, s60, bone3)),
            turned({-0.25f, 1, -0.25f}, c60, s60, bone3)};
    for (const char* name : {"legacy/arm_limbs_6100_ascii.fbx", "legacy/arm_embedded_links_6100_ascii.fbx",
                             "legacy/arm_links_5000_ascii.fbx"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        auto file = LoadPath(FixturePath(name));
        ASSERT_NE(file, nullptr) << log.Output();
        const Bridge::FBXBaseNode* tube = NodeNamed(*file, "Tube");
        ASSERT_NE(tube, nullptr);
        ASSERT_NE(tube->GetMeshRecord(), nullptr);
        std::vector<std::string> links;
        for (const Bridge::SkinCluster& cluster : tube->GetMeshRecord()->clusters)
            links.push_back(cluster.link ? cluster.link->GetName() : "-");
        EXPECT_EQ(links, (std::vector<std::string>{"Bone1", "Bone2", "Bone3"}));
        const std::vector<TwinPoint> rest = PosedPoints(*file, 0, 0);
        const std::vector<TwinPoint> bent = PosedPoints(*file, 0, 10);
        ASSERT_EQ(bent.size(), 16u);
        for (int ring = 0; ring < 4; ++ring) {
            SCOPED_TRACE("ring " + std::to_string(ring));
            const TwinPoint& at = rest[size_t(ring * 4)];
            EXPECT_NEAR(at[0], -0.25f, 1e-5f);
            EXPECT_NEAR(at[1], float(ring), 1e-5f);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(bent[size_t(ring * 4)][size_t(c)], expected[ring][size_t(c)], 1e-4f);
        }
        EXPECT_FALSE(log.Contains("skin clusters left out")) << log.Output();
        EXPECT_FALSE(log.Contains("blend shape")) << log.Output();
    }
}

// An FBX 5 "Link" naming a model the file lacks: that cluster is left out,
// said once with the name, and the other clusters still bind.
TEST(FBXBridgeSkinTwins, AnFbx5LinkToAMissingModelIsNamedOnce)
{
    std::string bytes = ReadBytes(FixturePath("legacy/arm_links_5000_ascii.fbx"));
    const std::string link = "Link: \"Model::Bone3\"";
    ASSERT_NE(bytes.find(link), std::string::npos);
    bytes.replace(bytes.find(link), link.size(), "Link: \"Model::Ghost\"");
    LogCapture log;
    Bridge::FBXFile file;
    ASSERT_TRUE(file.LoadFromMemory("ghost.fbx", bytes.data(), int64_t(bytes.size()), false)) << log.Output();
    const Bridge::FBXBaseNode* tube = NodeNamed(file, "Tube");
    ASSERT_NE(tube, nullptr);
    ASSERT_EQ(tube->GetMeshRecord()->clusters.size(), 2u);
    int said = 0;
    for (const auto& record : log.Records())
        said += record.message.find("skin clusters left out") != std::string::npos;
    EXPECT_EQ(said, 1) << log.Output();
    EXPECT_TRUE(log.Contains("ghost.fbx: Mesh \"Tube\": 1 skin clusters left out: their bones are none of the "
                             "imported nodes (\"Ghost\")"))
            << log.Output();
}

// 3ds Max 7's FBX 5 files of the corpus: the cube whose two shapes are keyed
// says that its blend shape is left out; the plain cube says nothing of one.
TEST(FBXBridgeSkinTwins, OnlyAnFbx5FileWithShapesSaysItsBlendShapeIsLeftOut)
{
    const std::string folder = TessTest::CorpusDir() + "/fbx-ufbx/";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus at " << folder << " (the setting TESS_CORPUS_DIR)";
    for (const auto& [name, shaped] : {std::pair{"max7_blend_cube_5000_binary.fbx", true},
                                      std::pair{"max7_cube_5000_binary.fbx", false}}) {
        SCOPED_TRACE(name);
        LogCapture log;
        ASSERT_NE(LoadPath(folder + name), nullptr) << log.Output();
        EXPECT_EQ(log.Contains("1 blend shape deformers of 1 meshes left out"), shaped) << log.Output();
        EXPECT_EQ(log.Contains("blend shape"), shaped) << log.Output();
    }
}

} // namespace
