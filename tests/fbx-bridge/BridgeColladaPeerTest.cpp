// Skinned points as the authoring program poses them: Blender's tube skinned
// to a chain of four bones, its rig turned and moved off the origin and the
// tube's node one unit up the rig (tests/data/collada/make_blender_skins.py),
// exported as COLLADA and as FBX 7.4, and the points Blender itself evaluates
// at frames 1, 8, 12 and 20 (blender_skinned_tube.txt, world space). Each
// file read through the bridge and skinned as the engine skins (each point
// through its clusters' bind matrices and their bones' world matrices at the
// frame, blended by weight) stands where Blender shows it. (assimp 5.2, and
// Blender's own COLLADA importer, read the bind shape matrix as the mesh's
// whole bind transform, as COLLADA's skinning does: for this file of
// Blender's exporter that leaves the rig's place out, 1.67 off Blender's
// points at every frame, as this reader did.)
#include "BridgeFixtures.h"

#include "support/LogCapture.h"
#include "support/ObjTwinPoints.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

using namespace FBXBridgeTest;
using Tessarine::Core::Matrix44;
using Point = std::array<double, 3>;

std::string TubeData(const std::string& name)
{
    return TessTest::SourceDir() + "/tests/data/collada/" + name;
}

// Blender's frames: frame number -> the points in the mesh's order.
std::map<int, std::vector<Point>> ReadBlenderPoints(const std::string& path)
{
    std::map<int, std::vector<Point>> frames;
    std::ifstream in(path);
    std::string line;
    std::vector<Point>* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (line.rfind("frame ", 0) == 0) {
            std::string word;
            int frame = 0;
            fields >> word >> frame;
            current = &frames[frame];
            continue;
        }
        Point p{};
        if (current && (fields >> p[0] >> p[1] >> p[2])) current->push_back(p);
    }
    return frames;
}

// The frame of the rest transforms, for WorldAt and SkinnedAt.
constexpr size_t kAtRest = size_t(-1);

// The node's world matrix at the take's frame (row vectors: a point goes
// through the node's own matrix first), or at rest.
Matrix44 WorldAt(const Bridge::FBXBaseNode& node, size_t frame)
{
    Matrix44 world;
    for (const Bridge::FBXBaseNode* n = &node; n && n->GetParent(); n = n->GetParent()) {
        const Bridge::TakeTrack* track = n->FindTakeTrack(0);
        const Matrix44 local = track && !track->frames.empty() && frame != kAtRest
                                       ? track->frames[std::min(frame, track->frames.size() - 1)]
                                       : n->m_restTransform;
        world = world * local;
    }
    return world;
}

Point Through(const Matrix44& m, const Point& p)
{
    Point out{};
    for (int k = 0; k < 3; ++k)
        out[size_t(k)] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
    return out;
}

// The mesh's points skinned at the take's frame (or at rest), in the file's world space.
std::vector<Point> SkinnedAt(const Bridge::MeshRecord& mesh, size_t frame)
{
    std::vector<Point> out(size_t(mesh.pointCount), Point{});
    std::vector<double> total(out.size(), 0.0);
    for (const Bridge::SkinCluster& cluster : mesh.clusters) {
        if (!cluster.link) continue;
        const Matrix44 m = cluster.bindMatrix * WorldAt(*cluster.link, frame);
        for (size_t i = 0; i < cluster.indices.size(); ++i) {
            const size_t index = size_t(cluster.indices[i]);
            const float* v = &mesh.points[index * 3];
            const Point moved = Through(m, {v[0], v[1], v[2]});
            for (int k = 0; k < 3; ++k) out[index][size_t(k)] += cluster.weights[i] * moved[size_t(k)];
            total[index] += cluster.weights[i];
        }
    }
    for (size_t i = 0; i < out.size(); ++i)
        for (double& c : out[i]) c = total[i] > 0.0 ? c / total[i] : c;
    return out;
}

struct FileCase
{
    const char* file;
    // Blender's world point (x, y, z) in the file's space: the COLLADA file
    // keeps Blender's Z-up metres, the FBX file's axes are (x, z, -y) in
    // centimetres.
    bool yUpCentimetres;
};

TEST(FBXBridgeColladaPeer, ASkinnedTubeUnderPlacedNodesStandsAndBendsAsBlenderShowsIt)
{
    const std::map<int, std::vector<Point>> blender = ReadBlenderPoints(TubeData("blender_skinned_tube.txt"));
    ASSERT_EQ(blender.size(), 4u);
    for (const FileCase& c : {FileCase{"blender_skinned_tube.dae", false}, FileCase{"blender_skinned_tube_74.fbx", true}}) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadBytes(TubeData(c.file));
        ASSERT_FALSE(bytes.empty());
        Bridge::FBXFile file;
        ASSERT_TRUE(file.LoadFromMemory(c.file, bytes.data(), int64_t(bytes.size()), false));
        const Bridge::FBXBaseNode* tube = NodeNamed(file, "Tube");
        ASSERT_TRUE(tube && tube->GetMeshRecord());
        const Bridge::MeshRecord& mesh = *tube->GetMeshRecord();
        ASSERT_EQ(mesh.clusters.size(), 4u);
        // Both takes start at Blender's frame 1 and bake Blender's frames.
        ASSERT_NEAR(file.GetFrameRate(), 30.0, 1e-9);
        for (const auto& [frame, want] : blender) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const std::vector<Point> got = SkinnedAt(mesh, size_t(frame - 1));
            ASSERT_EQ(got.size(), want.size());
            double worst = 0.0;
            for (size_t i = 0; i < got.size(); ++i) {
                const Point& w = want[i];
                const Point expected =
                        c.yUpCentimetres ? Point{100.0 * w[0], 100.0 * w[2], -100.0 * w[1]} : w;
                const double scale = c.yUpCentimetres ? 100.0 : 1.0;
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(got[i][size_t(k)] - expected[size_t(k)]) / scale);
            }
            // Blender's six decimals and the take's float matrices.
            EXPECT_LT(worst, 1e-4) << "largest distance from Blender's points, in metres";
        }
    }
}


// Blender's "Base" (scaled unevenly) > "Arm" (turned) > "Hand" (turned about
// X across half a turn), every node keyed at 24 frames a second and exported
// as sampled "transform" matrices (tests/data/collada/blender_matrix_keys.dae),
// and Blender's world matrices of the three at nine frames of the take the
// bridge bakes at 30 a second (blender_matrix_keys.txt: take frame, name, 16
// numbers row by row, translation in the last column): most frames fall
// between two keys. Each node's world matrix is Blender's: the parent's
// uneven scale shears its turned children as a matrix product does, and
// between two keys the hand turns the short way across the end of the
// angles' range. The same parent with a child parented as users parent it
// (blender_skewed_keys.dae) keeps skewed matrices relative to it, which no
// node transform holds: the log says so, naming the node and how far off.
TEST(FBXBridgeColladaPeer, NodesKeyedByWholeMatricesStandAsBlenderEvaluatesThem)
{
    TessTest::LogCapture log;
    const std::string bytes = ReadBytes(TubeData("blender_matrix_keys.dae"));
    ASSERT_FALSE(bytes.empty());
    Bridge::FBXFile file;
    ASSERT_TRUE(file.LoadFromMemory("blender_matrix_keys.dae", bytes.data(), int64_t(bytes.size()), false));
    ASSERT_NEAR(file.GetFrameRate(), 30.0, 1e-9);
    std::ifstream in(TubeData("blender_matrix_keys.txt"));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int frame = 0;
        std::string name;
        double want[16];
        if (!(fields >> frame >> name)) continue;
        for (double& v : want) fields >> v;
        ASSERT_TRUE(fields) << line;
        ++rows;
        SCOPED_TRACE(name + " at take frame " + std::to_string(frame));
        const Bridge::FBXBaseNode* node = NodeNamed(file, name);
        ASSERT_TRUE(node);
        const Matrix44 got = WorldAt(*node, size_t(frame));
        double worst = 0.0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got.m[c][r] - want[r * 4 + c]));
        // Blender's six decimals and the take's float matrices.
        EXPECT_LT(worst, 1e-4) << "largest difference from Blender's world matrix";
    }
    EXPECT_EQ(rows, 27);
    EXPECT_FALSE(log.Contains("is skewed")) << log.Output();

    const std::string skewed = ReadBytes(TubeData("blender_skewed_keys.dae"));
    Bridge::FBXFile skewedFile;
    ASSERT_TRUE(skewedFile.LoadFromMemory("blender_skewed_keys.dae", skewed.data(), int64_t(skewed.size()), false));
    EXPECT_TRUE(log.Contains("The transform of node \"Tilt\" is skewed (its axes up to 61.9 degrees off square")) << log.Output();
    EXPECT_FALSE(log.Contains("The transform of node \"Base\" is skewed")) << log.Output();
}

// Blender 2.80's Collada/box_nested_animation.dae (assimp-testmodels) and
// Blender 3.4's export of its rig made again from what it holds
// (tests/data/collada/blender_box_on_bone.dae, make_blender_box_on_bone.py):
// the armature at (1, -1, 0), the cube below it, its bind shape matrix the
// cube's offset from the rig. Blender 3.4 writes the 2.80 file's bind shape
// matrix, inverse bind matrix and node matrices for a cube standing at
// (0, 0, 1), whose main diagonal is the bone, from corner (1, -1, 0) to
// corner (-1, 1, 2): the two files share one bind. Read through the bridge,
// the 3.4 export stands where Blender's OBJ of it stands at frames 1 and 10,
// and the 2.80 file at rest is that cube. (assimp and Blender's importer
// read the bind shape matrix alone as the cube's place: the rig's place left
// out, the cube stands at (-1, 1, 1), off its bone, as they leave the 3.4
// tube above off its chain.)
TEST(FBXBridgeColladaPeer, AnOlderBlenderFileSharesTheBindBlender34WritesForItsRig)
{
    // Blender's OBJ is Y up, -Z forward: the file's (x, y, z) is the OBJ's (x, -z, y).
    const auto blenderPoints = [](const std::string& name) {
        std::vector<Point> points;
        for (const TessTest::TwinPoint& p : TessTest::ObjFacePoints(TubeData(name)))
            points.push_back({p[0], -p[2], p[1]});
        return points;
    };
    const auto load = [](const std::string& path, Bridge::FBXFile& file) {
        const std::string bytes = ReadBytes(path);
        return !bytes.empty() && file.LoadFromMemory(path.substr(path.rfind('/') + 1), bytes.data(),
                                                     int64_t(bytes.size()), false);
    };
    const auto cube = [](const Bridge::FBXFile& file) -> const Bridge::MeshRecord* {
        const Bridge::FBXBaseNode* node = NodeNamed(file, "Cube");
        return node && node->GetMeshRecord() && node->GetMeshRecord()->clusters.size() == 1 ? node->GetMeshRecord()
                                                                                           : nullptr;
    };
    const auto farthest = [](const std::vector<Point>& a, const std::vector<Point>& b) {
        return std::max(TessTest::FarthestFromNearest(a, b, 0.5), TessTest::FarthestFromNearest(b, a, 0.5));
    };

    Bridge::FBXFile remade;
    ASSERT_TRUE(load(TubeData("blender_box_on_bone.dae"), remade));
    const Bridge::MeshRecord* remadeCube = cube(remade);
    ASSERT_TRUE(remadeCube);
    // The take starts at Blender's frame 1.
    for (const auto& [frame, twin] : {std::pair<size_t, const char*>{0, "blender_box_on_bone_1.obj"},
                                      std::pair<size_t, const char*>{9, "blender_box_on_bone_10.obj"}}) {
        SCOPED_TRACE(twin);
        const std::vector<Point> want = blenderPoints(twin);
        ASSERT_EQ(want.size(), 8u);
        EXPECT_LT(farthest(SkinnedAt(*remadeCube, frame), want), 1e-4);
    }

    const std::string older = "/usr/share/assimp/models/Collada/box_nested_animation.dae";
    if (!std::filesystem::exists(older)) GTEST_SKIP() << "assimp-testmodels is not installed";
    Bridge::FBXFile file;
    ASSERT_TRUE(load(older, file));
    const Bridge::MeshRecord* olderCube = cube(file);
    ASSERT_TRUE(olderCube);
    const auto near = [](const Matrix44& a, const Matrix44& b) {
        double worst = 0.0;
        for (int i = 0; i < 16; ++i) worst = std::max(worst, std::abs(double(a.Element(i)) - b.Element(i)));
        return worst;
    };
    EXPECT_LT(near(olderCube->clusters[0].bindMatrix, remadeCube->clusters[0].bindMatrix), 1e-5);
    for (const char* name : {"Bone", "Cube"}) {
        const Bridge::FBXBaseNode* a = NodeNamed(file, name);
        const Bridge::FBXBaseNode* b = NodeNamed(remade, name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_LT(near(WorldAt(*a, kAtRest), WorldAt(*b, kAtRest)), 1e-5) << name;
    }
    EXPECT_LT(farthest(SkinnedAt(*olderCube, kAtRest), blenderPoints("blender_box_on_bone_1.obj")), 1e-4);
}

} // namespace
