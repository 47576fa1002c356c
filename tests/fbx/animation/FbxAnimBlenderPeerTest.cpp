// Animation read from a whole Blender 3.4 export against two peers. tests/data/blender/fbx_anim_peer.py keys an
// object's location (Bezier), rotation (linear), scale (constant), a shape key's value and a bone with mixed keys,
// exports binary FBX 7.4 baked at every frame and writes, per frame, the values the exporter wrote and every
// object's and bone's world matrix (tests/data/fbx/blender_anim_peer_74.txt).
//
// - Curves: the file's curves, evaluated at each frame, equal the values file. The values are compared in file space:
//   the keyed nodes are children of the static root "Stage", so the exporter's unit scale (x 100) and axis change
//   cancel out of their local transforms; rotations are XYZ Euler degrees and the shape channel's "DeformPercent" is
//   100 x the shape key value (the script prints them so). The exporter writes linear keys at every frame, so
//   where Blender interpolates linearly (Box's rotation, a stretch of the shape value) the curves also equal
//   Blender's values half way between frames.
// - Node global transforms through the classic evaluator, with the exporter's change undone (F = G M, where M is
//   Blender's world matrix and G maps Blender's Z-up metres to the file's Y-up centimetres: (x, y, z) ->
//   100 (x, z, -y)), equal Blender's world matrices.
// - The curves' keys equal those `assimp export -fassjson` reports of the same file (assimp 5.2 turns the Euler
//   keys into quaternions; its key times are frames from the stack's start). assimp and one Python process that
//   condenses its JSON run once per test run.

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr int64_t kAnimPeerFrame = 1924423250; // one frame at 24 fps
constexpr double kAnimPeerPi = 3.14159265358979323846;

std::string AnimPeerData(const std::string& name) { return TessTest::SourceDir() + "/tests/data/fbx/" + name; }

// The values file of the Blender script.
struct AnimPeerBlender {
    int frames = 0;
    // (node, property, channel) -> one value per frame.
    std::map<std::string, std::vector<double>> curves;
    // (node, property, channel) -> first frame, values at first + 0.5, first + 1.5, ... where Blender interpolates
    // linearly.
    std::map<std::string, std::pair<int, std::vector<double>>> halves;
    // (name, frame) -> row-major world matrix (column vectors).
    std::map<std::pair<std::string, int>, std::array<double, 16>> worlds;
};

std::string AnimPeerCurveKey(const std::string& node, const std::string& property, int channel)
{
    return node + "|" + property + "|" + std::to_string(channel);
}

const AnimPeerBlender& AnimPeerBlenderValues()
{
    static const AnimPeerBlender values = [] {
        AnimPeerBlender out;
        std::ifstream file(AnimPeerData("blender_anim_peer_74.txt"));
        for (std::string line; std::getline(file, line);) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "FRAMES") {
                in >> out.frames;
            } else if (tag == "CURVE") {
                std::string node, property;
                int channel = 0;
                in >> node >> property >> channel;
                std::replace(property.begin(), property.end(), '_', ' ');
                auto& list = out.curves[AnimPeerCurveKey(node, property, channel)];
                for (double v; in >> v;) list.push_back(v);
            } else if (tag == "HALF") {
                std::string node, property;
                int channel = 0;
                in >> node >> property >> channel;
                std::replace(property.begin(), property.end(), '_', ' ');
                auto& half = out.halves[AnimPeerCurveKey(node, property, channel)];
                in >> half.first;
                for (double v; in >> v;) half.second.push_back(v);
            } else if (tag == "WORLD") {
                std::string name;
                int frame = 0;
                in >> name >> frame;
                auto& m = out.worlds[{name, frame}];
                for (double& v : m) in >> v;
            }
        }
        return out;
    }();
    return values;
}

// 1e-5, relative above 1: the file holds single-precision values (the exporter computes in single precision too,
// its degrees up to 120 and percentages up to 100 carry a few 1e-7 of their size) and assimp's JSON prints six
// significant digits.
double AnimPeerTolerance(double value) { return 1e-5 * std::max(1.0, std::fabs(value)); }

// assimp's keys per node: time (frames), then 3 (position, scaling) or 4 (rotation w, x, y, z) values.
struct AnimPeerAssimpKeys {
    std::vector<std::vector<double>> position, rotation, scaling;
};

const std::map<std::string, AnimPeerAssimpKeys>& AnimPeerAssimpAnswer()
{
    static const std::map<std::string, AnimPeerAssimpKeys> answer = [] {
        std::map<std::string, AnimPeerAssimpKeys> out;
        static TessTest::TempFolder folder;
        const char* const script = R"py(
import json, sys
d = json.load(open(sys.argv[1]))
for a in d.get('animations', []):
    for c in a['channels']:
        for tag, keys in (('P', c['positionkeys']), ('R', c['rotationkeys']), ('S', c['scalingkeys'])):
            for k in keys:
                print(tag, c['name'], '%.9g' % k[0], *['%.9g' % v for v in k[1]])
)py";
        const std::string json = folder.Disk("peer.json");
        const std::string command = "assimp export " + TessTest::ShellQuote(AnimPeerData("blender_anim_peer_74.fbx"))
                                    + " " + TessTest::ShellQuote(json) + " -fassjson >/dev/null && python3 -c "
                                    + TessTest::ShellQuote(script) + " " + TessTest::ShellQuote(json);
        std::istringstream lines(TessTest::ShellOutput(command));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string tag, name;
            in >> tag >> name;
            std::vector<double> key;
            for (double v; in >> v;) key.push_back(v);
            AnimPeerAssimpKeys& keys = out[name];
            (tag == "P" ? keys.position : tag == "R" ? keys.rotation : keys.scaling).push_back(key);
        }
        return out;
    }();
    return answer;
}

class AnimPeerBlenderFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
        FbxImporter* importer = FbxImporter::Create(manager, "");
        scene = FbxScene::Create(manager, "peer");
        // The engine form of the path (drive, backslashes), as the engine hands it over.
        const std::string path = "C:" + AnimPeerData("blender_anim_peer_74.fbx");
        std::string engine = path;
        std::replace(engine.begin(), engine.end(), '/', '\\');
        ASSERT_TRUE(importer->OpenFile(engine.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
        ASSERT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
        ASSERT_EQ(scene->GetAnimStackCount(), 1);
        stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(0));
        ASSERT_NE(stack->GetLayer(0), nullptr);
        scene->SelectAnimStack(stack);
        evaluator = static_cast<FbxAnimEvaluator*>(scene->GetAnimationEvaluator());
        if (evaluator == nullptr) {
            evaluator = FbxAnimEvalClassic::CreateIn(scene, "FbxSdkSceneEvaluator");
            scene->AttachEvaluator(evaluator);
        }
    }
    void TearDown() override { manager->Destroy(); }

    FbxNode* Node(const std::string& name) const { return static_cast<FbxNode*>(scene->FindNodeByName(name.c_str())); }
    // The curve of a node's property channel, or of the shape channel's "DeformPercent" when no node has the name.
    FbxAnimCurve* Curve(const std::string& name, const std::string& property, int channel) const
    {
        FbxObject* owner = Node(name);
        if (owner == nullptr) {
            const FbxObjectQuery channels = FbxObjectQuery::ObjectType(FbxBlendShapeChannel::StaticClassId());
            for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCountMatching(channels); ++i) {
                FbxObject* candidate = scene->RootProperty().GetSrcObjectMatching(channels, i);
                if (name == candidate->GetName()) owner = candidate;
            }
        }
        if (owner == nullptr) return nullptr;
        FbxObject* curveNode = owner->FindProperty(property.c_str()).GetCurveNodeInLayer(stack->GetLayer(0), false);
        return curveNode ? static_cast<FbxAnimCurveNode*>(curveNode)->GetCurve(channel) : nullptr;
    }
    // The frame's time: the exporter writes frame f at f frames of 24 fps.
    static FbxTickTime Frame(int frame) { return FbxTickTime(frame * kAnimPeerFrame); }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxAnimStack* stack = nullptr;
    FbxAnimEvaluator* evaluator = nullptr;
};

TEST_F(AnimPeerBlenderFile, CurvesMatchBlenderAtEveryFrame)
{
    const AnimPeerBlender& blender = AnimPeerBlenderValues();
    ASSERT_EQ(blender.frames, 12);
    ASSERT_EQ(blender.curves.size(), 19u); // Box's and Tip's nine, Dent's one
    for (const auto& [key, values] : blender.curves) {
        SCOPED_TRACE(key);
        const size_t a = key.find('|'), b = key.rfind('|');
        FbxAnimCurve* curve = Curve(key.substr(0, a), key.substr(a + 1, b - a - 1), std::stoi(key.substr(b + 1)));
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(values.size(), size_t(blender.frames));
        ASSERT_EQ(curve->KeyGetCount(), blender.frames);
        for (int frame = 1; frame <= blender.frames; ++frame) {
            const double want = values[size_t(frame - 1)];
            EXPECT_NEAR(curve->Evaluate(Frame(frame)), want, AnimPeerTolerance(want)) << frame;
            // The twelve keys share the file's one attribute: linear, automatic tangents.
            EXPECT_EQ(curve->KeyGetInterpolation(frame - 1), kKFCurveInterpolationLinear) << frame;
            EXPECT_EQ(curve->KeyGetTangentMode(frame - 1), kKFCurveTangentAuto) << frame;
        }
    }
}

TEST_F(AnimPeerBlenderFile, CurvesMatchBlenderBetweenFramesWhereBlenderIsLinear)
{
    const AnimPeerBlender& blender = AnimPeerBlenderValues();
    ASSERT_EQ(blender.halves.size(), 4u); // Box's rotation, Dent
    for (const auto& [key, half] : blender.halves) {
        SCOPED_TRACE(key);
        const size_t a = key.find('|'), b = key.rfind('|');
        FbxAnimCurve* curve = Curve(key.substr(0, a), key.substr(a + 1, b - a - 1), std::stoi(key.substr(b + 1)));
        ASSERT_NE(curve, nullptr);
        for (size_t i = 0; i < half.second.size(); ++i) {
            const FbxTickTime time(Frame(half.first + int(i)).Get() + kAnimPeerFrame / 2);
            EXPECT_NEAR(curve->Evaluate(time), half.second[i], AnimPeerTolerance(half.second[i])) << i;
        }
    }
}

TEST_F(AnimPeerBlenderFile, GlobalTransformsMatchMatrixWorld)
{
    // The file says what G leads to: Y up, Z front, X right, centimetres (Blender leaves "OriginalUpAxis" at -1);
    // Blender's metres reach the centimetres through the root's scaling of 100, not through the unit.
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetAxisSystem(), FbxAxisConventionValues{});
    EXPECT_EQ(settings->ReadOriginalUpAxis(), -1);
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 1.0);
    double stageScaling[3];
    Node("Stage")->LclScaling.Get(stageScaling);
    EXPECT_NEAR(stageScaling[0], 100.0, 1e-4);

    const AnimPeerBlender& blender = AnimPeerBlenderValues();
    ASSERT_EQ(blender.worlds.size(), 5u * size_t(blender.frames));
    for (const auto& [which, world] : blender.worlds) {
        SCOPED_TRACE(which.first + " frame " + std::to_string(which.second));
        FbxNode* node = Node(which.first);
        ASSERT_NE(node, nullptr);
        const FbxAffineMatrix& global = evaluator->GetNodeGlobalTransform(node, Frame(which.second),
                                                                          FbxAnimEvaluator::eSourcePivot, false, true);
        // Ours has row vectors (F transposed). M = G^-1 F: M row 0 = F row 0 / 100, row 1 = -F row 2 / 100,
        // row 2 = F row 1 / 100, row 3 = F row 3.
        double undone[16];
        for (int c = 0; c < 4; ++c) {
            undone[0 * 4 + c] = global.ElementAt(c, 0) * 0.01;
            undone[1 * 4 + c] = -global.ElementAt(c, 2) * 0.01;
            undone[2 * 4 + c] = global.ElementAt(c, 1) * 0.01;
            undone[3 * 4 + c] = global.ElementAt(c, 3);
        }
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(undone[i], world[size_t(i)], 1e-5) << "element " << i;
    }
}

TEST_F(AnimPeerBlenderFile, KeysEqualAssimpsReading)
{
    if (TessTest::ShellStatus("assimp version") != 0) GTEST_SKIP() << "assimp-utils is not installed";
    const auto& answer = AnimPeerAssimpAnswer();
    const char* const names[] = {"Stage", "Box", "Rig", "Root", "Tip"};
    ASSERT_EQ(answer.size(), std::size(names));
    FbxTickTime start;
    ASSERT_TRUE(stack->LocalStart.Get(start));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(answer.count(name));
        const AnimPeerAssimpKeys& keys = answer.at(name);
        FbxAnimCurve* t[3];
        FbxAnimCurve* r[3];
        FbxAnimCurve* s[3];
        for (int c = 0; c < 3; ++c) {
            t[c] = Curve(name, "Lcl Translation", c);
            r[c] = Curve(name, "Lcl Rotation", c);
            s[c] = Curve(name, "Lcl Scaling", c);
            ASSERT_TRUE(t[c] && r[c] && s[c]) << c;
            ASSERT_EQ(t[c]->KeyGetCount(), int32_t(keys.position.size()));
            ASSERT_EQ(r[c]->KeyGetCount(), int32_t(keys.rotation.size()));
            ASSERT_EQ(s[c]->KeyGetCount(), int32_t(keys.scaling.size()));
        }
        for (size_t k = 0; k < keys.position.size(); ++k) {
            SCOPED_TRACE("key " + std::to_string(k));
            const int32_t i = int32_t(k);
            const double frames = double(t[0]->KeyGetTime(i).Get() - start.Get()) / double(kAnimPeerFrame);
            EXPECT_NEAR(keys.position[k][0], frames, 1e-6);
            EXPECT_NEAR(keys.rotation[k][0], frames, 1e-6);
            EXPECT_NEAR(keys.scaling[k][0], frames, 1e-6);
            for (int c = 0; c < 3; ++c) {
                const double position = keys.position[k][1 + size_t(c)], scaling = keys.scaling[k][1 + size_t(c)];
                EXPECT_NEAR(t[c]->KeyGetValue(i), position, AnimPeerTolerance(position)) << c;
                EXPECT_NEAR(s[c]->KeyGetValue(i), scaling, AnimPeerTolerance(scaling)) << c;
            }
            // XYZ Euler degrees (rotation order XYZ: X first) as a quaternion w, x, y, z.
            double half[3];
            for (int c = 0; c < 3; ++c) half[c] = double(r[c]->KeyGetValue(i)) * kAnimPeerPi / 360.0;
            const double cx = std::cos(half[0]), sx = std::sin(half[0]);
            const double cy = std::cos(half[1]), sy = std::sin(half[1]);
            const double cz = std::cos(half[2]), sz = std::sin(half[2]);
            const double q[4] = {cz * cy * cx + sz * sy * sx, cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx,
                                 sz * cy * cx - cz * sy * sx};
            const double sign = (q[0] * keys.rotation[k][1] + q[1] * keys.rotation[k][2] + q[2] * keys.rotation[k][3]
                                 + q[3] * keys.rotation[k][4])
                                                < 0.0
                                        ? -1.0
                                        : 1.0;
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(sign * q[c], keys.rotation[k][1 + size_t(c)], 1e-5) << c;
        }
    }
}

} // namespace
