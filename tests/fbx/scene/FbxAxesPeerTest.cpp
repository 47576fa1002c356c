// Axis and unit conversion of whole files against assimp (assimp-utils 5.2). One Blender 3.4 scene, exported with
// several forward/up axes, global scales and unit options (tests/data/blender/fbx_axes_units.py), is read through
// the FBX 7 reader, converted to Y-up right-handed or to Z-up right-handed and to metres or centimetres, and every
// node's global transform is compared with assimp's node transforms of the same file, to which the same change of
// frame and unit is applied here.
//
// What assimp 5.2 does with the file's settings (found by reading its JSON against Blender's known values): nothing.
// It keeps the root node at identity and every node's local transform as the file writes it, whatever the
// "UpAxis"/"FrontAxis"/"CoordAxis" and "UnitScaleFactor" of the global settings say. Blender's "Root" at (1, 2, 3)
// metres comes out of the -Z/Y export (Y up) with "UnitScaleFactor" 100 (apply_scale_options "FBX_SCALE_UNITS") at
// (1, 3, -2): Blender's own axis change, in metres, not scaled to assimp's centimetres; out of the Y/Z export
// (Z up) with global scale 100 and "UnitScaleFactor" 1 at (10000, 20000, 30000): still Z up, not turned to the
// Y up of the other file. So assimp's globals are in the file's frame and unit, and the expected globals are
// U x C x G, with C the change from the file's axes to the target (worked out here by hand from Blender's
// forward/up options) and U the file's unit over the target unit: the conversions re-express the top-level nodes
// only, so they multiply every global on the left.
//
// Independently of assimp, the converted scenes of all files must agree with the default export once divided by
// each export's global scale: every export holds the same Blender scene.
//
// assimp runs once for all files and one Python process flattens its JSON; both run once per test run.

#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUnitScale.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// A 4x4 matrix in column-vector form (p' = M p), row-major: assimp's layout.
using AxesPeerMatrix = std::array<double, 16>;
// Global transform by node name.
using AxesPeerGlobals = std::map<std::string, AxesPeerMatrix>;

struct AxesPeerFile {
    const char* name;
    // Blender's axis change seen from the file: the file's frame into Y-up right-handed (front +Z, X +X).
    int change[3][3];
    double fileUnit;    // centimetres per unit the file declares ("UnitScaleFactor")
    double globalScale; // the exporter's global scale: the size of the scene against Blender's
    double targetUnit;  // centimetres per unit to convert to
    int32_t upCode;     // the file's axes as the global settings should read them (interface codes)
    int32_t frontCode;
};

// Forward/up options: -Z/Y keeps Y up (front +Z); Y/Z and X/Z leave Z up and take Z to Y; -Y/X leaves X up.
const AxesPeerFile kAxesPeerFiles[] = {
        {"blender_axes_negz_y_74", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0, 1.0, 100.0, 2, 2},
        {"blender_axes_y_z_74", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 1.0, 100.0, 100.0, 3, -2},
        {"blender_axes_x_z_74", {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, 1.0, 0.01, 1.0, 3, -1},
        {"blender_axes_negy_x_74", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 1.0, 1.0, 100.0, 1, 1},
        {"blender_axes_units_74", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 100.0, 1.0, 1.0, 2, 2},
        {"blender_axes_units_x_74", {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, 100.0, 0.01, 100.0, 3, -1},
};

AxesPeerMatrix AxesPeerMultiply(const AxesPeerMatrix& a, const AxesPeerMatrix& b)
{
    AxesPeerMatrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

// assimp's local transforms composed down the tree, per file, in the file's own frame and unit.
const std::map<std::string, AxesPeerGlobals>& AxesPeerAssimpGlobals()
{
    static const std::map<std::string, AxesPeerGlobals> answers = [] {
        std::map<std::string, AxesPeerGlobals> out;
        static TessTest::TempFolder folder;
        std::string command;
        for (const AxesPeerFile& file : kAxesPeerFiles) {
            const std::string path = TessTest::SourceDir() + "/tests/data/fbx/" + file.name + ".fbx";
            command += "assimp export " + TessTest::ShellQuote(path) + " "
                       + TessTest::ShellQuote(folder.Disk(std::string(file.name) + ".json"))
                       + " -fassjson >/dev/null; ";
        }
        const char* const script = R"py(
import json, sys
folder = sys.argv[1]
for name in sys.argv[2:]:
    print('FILE', name)
    def walk(n, depth):
        for c in n.get('children', []):
            print('NODE', c['name'], depth, *['%.17g' % v for v in c['transformation']])
            walk(c, depth + 1)
    walk(json.load(open(folder + '/' + name + '.json'))['rootnode'], 0)
)py";
        command += "python3 -c " + TessTest::ShellQuote(script) + " " + TessTest::ShellQuote(folder.Disk());
        for (const AxesPeerFile& file : kAxesPeerFiles) command += std::string(" ") + file.name;
        // Depth first, parents before their children: each global is the last shallower node's global times the
        // local.
        std::istringstream lines(TessTest::ShellOutput(command));
        AxesPeerGlobals* globals = nullptr;
        std::vector<AxesPeerMatrix> chain;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string tag, name;
            in >> tag >> name;
            if (tag == "FILE") {
                globals = &out[name];
            } else if (globals && tag == "NODE") {
                size_t depth = 0;
                in >> depth;
                AxesPeerMatrix local{};
                for (double& v : local) in >> v;
                if (depth > chain.size()) continue;
                chain.resize(depth);
                chain.push_back(depth == 0 ? local : AxesPeerMultiply(chain.back(), local));
                (*globals)[name] = chain.back();
            }
        }
        return out;
    }();
    return answers;
}

class AxesPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        importer = FbxImporter::Create(manager, "");
    }
    void TearDown() override { manager->Destroy(); }

    FbxScene* Import(const std::string& name)
    {
        const std::string path = TessTest::SourceDir() + "/tests/data/fbx/" + name + ".fbx";
        FbxScene* scene = FbxScene::Create(manager, name.c_str());
        EXPECT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
        EXPECT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
        return scene;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxImporter* importer = nullptr;
};

// Every node's evaluated global transform, turned into column-vector form.
void AxesPeerSceneGlobals(FbxNode* node, AxesPeerGlobals& out)
{
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        FbxNode* child = node->GetChild(i);
        const FbxAffineMatrix& global =
                child->EvaluateGlobalTransform(FbxTickTime(FbxTickTime::kInfinite), 0, false, true);
        AxesPeerMatrix& m = out[child->GetName()];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r * 4 + c] = global.ElementAt(c, r);
        AxesPeerSceneGlobals(child, out);
    }
}

void AxesPeerExpectNear(const AxesPeerMatrix& actual, const AxesPeerMatrix& expected, const std::string& what)
{
    double magnitude = 1.0;
    for (double v : expected) magnitude = std::max(magnitude, std::fabs(v));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4 * magnitude) << what << " element " << i;
}

} // namespace

TEST_F(AxesPeer, ConvertedGlobalsEqualAssimpsInTheTargetFrameAndUnit)
{
    if (TessTest::ShellStatus("assimp version >/dev/null 2>&1") != 0) GTEST_SKIP() << "assimp-utils is not installed";
    const auto& answers = AxesPeerAssimpGlobals();
    // Two targets: Y-up right-handed (axes first, then units) and Z-up right-handed, front -Y (units first); the
    // second is Y-up's frame turned by "toTarget".
    struct Target {
        int32_t preset;
        int toTarget[3][3];
        bool unitsFirst;
    } const targets[] = {{1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false}, {0, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, true}};
    for (const Target& t : targets) {
        SCOPED_TRACE("preset " + std::to_string(t.preset));
        const FbxAxisConvention target = FbxAxisConvention::FromPreset(t.preset);
        AxesPeerGlobals reference;
        for (const AxesPeerFile& file : kAxesPeerFiles) {
            SCOPED_TRACE(file.name);
            ASSERT_TRUE(answers.count(file.name));
            const AxesPeerGlobals& assimp = answers.at(file.name);
            ASSERT_EQ(assimp.size(), 4u);

            FbxScene* scene = Import(file.name);
            FbxGlobalSettings* globalSettings = scene->GetGlobalSettings();
            int32_t sign = 0;
            const FbxAxisConvention source(globalSettings->GetAxisSystem());
            EXPECT_EQ(source.GetUpVector(sign) * sign, file.upCode);
            EXPECT_EQ(source.GetFrontVector(sign) * sign, file.frontCode);
            EXPECT_EQ(source.GetCoordSystem(), 0);
            EXPECT_DOUBLE_EQ(globalSettings->GetSystemUnit(), file.fileUnit);

            if (t.unitsFirst) FbxUnitScale(file.targetUnit).ConvertScene(scene);
            target.ConvertScene(scene);
            if (!t.unitsFirst) FbxUnitScale(file.targetUnit).ConvertScene(scene);
            EXPECT_EQ(FbxAxisConvention(globalSettings->GetAxisSystem()), target);
            EXPECT_DOUBLE_EQ(globalSettings->GetSystemUnit(), file.targetUnit);

            AxesPeerGlobals converted;
            AxesPeerSceneGlobals(scene->GetRootNode(), converted);
            ASSERT_EQ(converted.size(), assimp.size());

            // U x C: the axis change (the file's frame to Y-up, then to the target) scaled by the unit factor.
            const double factor = file.fileUnit / file.targetUnit;
            AxesPeerMatrix change{};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < 3; ++k) change[r * 4 + c] += factor * t.toTarget[r][k] * file.change[k][c];
            change[15] = 1.0;
            for (const auto& [name, global] : assimp) {
                ASSERT_TRUE(converted.count(name)) << name;
                AxesPeerExpectNear(converted[name], AxesPeerMultiply(change, global), name);
            }

            // The same scene in every file: in metres and at Blender's size, all equal the first export.
            const double toBlender = file.targetUnit / 100.0 / file.globalScale;
            for (auto& [name, m] : converted) {
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c) m[r * 4 + c] *= toBlender;
                if (&file == &kAxesPeerFiles[0]) reference[name] = m;
                else AxesPeerExpectNear(m, reference[name], name + " against the default export");
            }
        }
    }
}
