/*
 * Checks axis and unit conversion in two ways: against numbers printed by a numpy script, and on
 * small scenes built in code whose converted values can be worked out by hand. The script's output
 * is grouped by the first word of each line, and the first test reads those rows by column
 * position, so the columns and the order of the unit table must match the script. The scene tests
 * take their manager and scene from a shared fixture, label the scene with preset 0 (Z up), fill
 * it, and convert it to preset 1 (Y up). That change takes (x, y, z) to (x, z, -y), which explains
 * most of the expected numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "animation/FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxAxisConvention.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxUnitScale.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

// The oracle's lines, split into words, by their first word (one run of the script for the whole test run).
const std::map<std::string, std::vector<std::vector<std::string>>>& ConvOracleLines()
{
    // A function-local static is filled on the first call only, so later callers get the same map
    // without starting Python again. If the script prints nothing usable the map is simply empty,
    // which the caller has to test for.
    static const std::map<std::string, std::vector<std::vector<std::string>>> lines = [] {
        std::map<std::string, std::vector<std::vector<std::string>>> byKind;
        std::istringstream text(TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                      + "/tests/tools/fbx_axes.py conversions"));
        std::string line;
        while (std::getline(text, line)) {
            std::istringstream words(line);
            std::vector<std::string> fields;
            std::string word;
            while (words >> word) fields.push_back(word);
            // Blank lines and lone words are dropped. The kind stays at index 0 of the stored row,
            // so a line starting "preset 3" is filed under "preset" with the 3 at index 1; the
            // column numbers in the test count from there.
            if (fields.size() > 1) byKind[fields[0]].push_back(fields);
        }
        return byKind;
    }();
    return lines;
}

// Both helpers throw if a word does not start with a number, which gtest reports as a failed test.
int ConvInt(const std::string& word) { return std::stoi(word); }
double ConvDouble(const std::string& word) { return std::stod(word); }

FbxVec4d ConvRead(const FbxDouble3Property& property)
{
    // Zeroed so that the result is never built from indeterminate values, even if the read writes
    // nothing.
    double v[3] = {0.0, 0.0, 0.0};
    property.Get(v);
    return {v[0], v[1], v[2]};
}

void ConvWrite(FbxDouble3Property& property, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    property.Set(v);
}

void ConvExpectVec(const FbxVec4d& actual, double x, double y, double z, const char* what)
{
    // The tolerance is absolute, and the fourth component is not compared. The label is needed
    // because a failure is reported at these lines and not at the caller's.
    EXPECT_NEAR(actual.x, x, 1e-9) << what;
    EXPECT_NEAR(actual.y, y, 1e-9) << what;
    EXPECT_NEAR(actual.z, z, 1e-9) << what;
}

// Fills the pose class's creation routine into its row.
void ConvInstallPose()
{
    // The installer gets a scratch table with a slot for each registered class, and only the pose
    // slot is copied into the registry. The routines of other classes therefore stay as they are.
    FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
    FbxInstallPoseClassAllocators(rows);
    FbxSetRegisteredClassAllocator(FbxClassRow::Pose, rows[static_cast<int>(FbxClassRow::Pose)]);
}

} // namespace

TEST(ConvAxisOracle, PresetsConversionsCodesAndUnitFactors)
{
    const auto& oracle = ConvOracleLines();
    // Checked before the calls to at(), which would throw on a missing kind and hide the real
    // reason.
    ASSERT_EQ(oracle.count("pair"), 1u) << "the numpy oracle did not run";
    ASSERT_EQ(oracle.at("preset").size(), 7u);
    for (const auto& row : oracle.at("preset")) {
        // Column 1 is the preset index; columns 2 to 7 are the six fields in the order of the
        // array below.
        const FbxAxisConvention preset = FbxAxisConvention::FromPreset(ConvInt(row[1]));
        const int32_t values[6] = {preset.upAxis,    preset.upSign,    preset.frontAxis,
                                   preset.frontSign, preset.coordAxis, preset.coordSign};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], ConvInt(row[2 + i])) << "preset " << row[1];
    }
    // Seven presets as source times seven as target, including each preset paired with itself.
    ASSERT_EQ(oracle.at("pair").size(), 49u);
    for (const auto& row : oracle.at("pair")) {
        // Columns: 1 source, 2 target, 3 to 18 the sixteen matrix elements in storage order, 19 to
        // 21 the sign factors, 22 to 24 the converted point.
        const FbxAxisConvention source = FbxAxisConvention::FromPreset(ConvInt(row[1]));
        const FbxAxisConvention target = FbxAxisConvention::FromPreset(ConvInt(row[2]));
        const std::string pair = row[1] + " -> " + row[2];
        const FbxAffineMatrix matrix = target.GetConversionMatrix(source);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix.GetDataConst()[i], ConvDouble(row[3 + i]), 1e-12) << pair;
        int32_t factors[3];
        target.GetSignFactors(source, factors);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(factors[i], ConvInt(row[19 + i])) << pair;
        // Three different magnitudes, so a swapped axis or a wrong sign shows up in the result.
        const FbxVec4d point(1.0, 2.0, 3.0);
        ConvExpectVec(target.ConvertVector(source, point), ConvDouble(row[22]), ConvDouble(row[23]),
                      ConvDouble(row[24]), pair.c_str());
        // The matrix must send the point to the same place as ConvertVector, so both are held to
        // the same three columns.
        ConvExpectVec(matrix.TransformPoint(point), ConvDouble(row[22]), ConvDouble(row[23]), ConvDouble(row[24]),
                      pair.c_str());
    }
    ASSERT_EQ(oracle.at("vectors").size(), 48u);
    for (const auto& row : oracle.at("vectors")) {
        // Columns 1 to 3 are the up, front and coordinate system codes, 4 to 9 the resulting
        // fields, and 10 the coordinate system read back.
        const FbxAxisConvention made(ConvInt(row[1]), ConvInt(row[2]), ConvInt(row[3]));
        const std::string codes = row[1] + " " + row[2] + " " + row[3];
        const int32_t values[6] = {made.upAxis,    made.upSign,    made.frontAxis,
                                   made.frontSign, made.coordAxis, made.coordSign};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], ConvInt(row[4 + i])) << codes;
        EXPECT_EQ(made.GetCoordSystem(), ConvInt(row[10])) << codes;
        // The getters give codes that make the same convention again.
        int32_t upSign = 0;
        int32_t frontSign = 0;
        // The getters return the code without its sign and write the sign to the argument. Their
        // product is the signed code the constructor takes: 2 and -1 give -2.
        const int32_t up = made.GetUpVector(upSign);
        const int32_t front = made.GetFrontVector(frontSign);
        EXPECT_EQ(FbxAxisConvention(up * upSign, front * frontSign, made.GetCoordSystem()), made) << codes;
    }
    ASSERT_FALSE(oracle.at("unit").empty());
    // The rows name units by their index in this table, so reordering it would pair the script's
    // factors with the wrong units.
    const double units[] = {0.1, 1.0, 10.0, 100.0, 100000.0, 2.54, 30.48, 91.44, 160934.4, 0.0, 0.2};
    for (const auto& row : oracle.at("unit")) {
        const FbxUnitScale source(units[ConvInt(row[1])]);
        const FbxUnitScale target(units[ConvInt(row[2])]);
        const double expected = ConvDouble(row[3]);
        EXPECT_DOUBLE_EQ(source.GetConversionFactorTo(target), expected) << row[1] << " -> " << row[2];
        EXPECT_DOUBLE_EQ(target.GetConversionFactorFrom(source), expected) << row[1] << " -> " << row[2];
        // The static form takes the target's factor first and the source's second.
        EXPECT_DOUBLE_EQ(FbxUnitScale::FactorRatio(target.GetScaleFactor(), source.GetScaleFactor()), expected);
    }
}

TEST(ConvAxis, CodesPresetsAndHelpers)
{
    // Up codes count the axes from 1, and the front code picks the first or second of the two axes
    // left over. With Z up, X and Y remain, so -2 means -Y; with Y up, X and Z remain, so 2 means
    // Z.
    const FbxAxisConvention zUp(3, -2, 0);
    EXPECT_EQ(zUp, FbxAxisConvention::FromPreset(0));
    EXPECT_EQ(zUp, FbxAxisConvention::FromPreset(2));
    int32_t sign = 0;
    EXPECT_EQ(zUp.GetUpVector(sign), 3);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(zUp.GetFrontVector(sign), 2);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(zUp.GetCoordSystem(), 0);
    EXPECT_EQ(FbxAxisConvention(2, 2, 1), FbxAxisConvention::FromPreset(5));
    EXPECT_EQ(FbxAxisConvention(2, 2, 1).GetCoordSystem(), 1);
    // The engine's own convention: Y up, front Z -1, X +1.
    const FbxAxisConvention engine(2, -2, 1);
    EXPECT_EQ(engine.frontAxis, 2);
    EXPECT_EQ(engine.frontSign, -1);
    EXPECT_EQ(engine.coordSign, 1);
    EXPECT_NE(engine, FbxAxisConvention());
    // Presets run from 0 to 6, so 7 is the first index past the end. Any index outside the range
    // falls back to preset 3, which is also the default convention.
    for (int index : {7, -1, INT_MIN})
        EXPECT_EQ(FbxAxisConvention::FromPreset(index), FbxAxisConvention::FromPreset(3)) << index;
    EXPECT_EQ(FbxAxisConvention(), FbxAxisConvention::FromPreset(3));
    // Codes beyond the axes stay on an axis.
    const FbxAxisConvention odd(INT_MIN, 9, 0);
    EXPECT_TRUE(odd.upAxis >= 0 && odd.upAxis <= 2 && odd.frontAxis >= 0 && odd.frontAxis <= 2);
    // The magnitude of INT_MIN is one more than INT_MAX, so plain negation would overflow; the
    // helper stops at INT_MAX.
    EXPECT_EQ(SaturatingAbs(INT_MIN), INT_MAX);
    EXPECT_EQ(SaturatingAbs(-5), 5);
    // The sign is dropped and the code made zero-based: -3 becomes 3, then index 2.
    EXPECT_EQ(AxisCodeToIndex(-3), 2);
}

namespace {

using ConvAxisScene = AnimNodeSupport::AnimNodeEnv;

} // namespace

TEST_F(ConvAxisScene, ZUpSceneToYUpMovesTopLevelNodesCurvesLimitsCamerasAndClusters)
{
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    ASSERT_NE(settings, nullptr);
    // The conversion starts from the convention held in the scene's settings, so the source has to
    // be written before converting.
    settings->WriteAxisConvention(FbxAxisConvention::FromPreset(0));
    const FbxAxisConvention target = FbxAxisConvention::FromPreset(1);
    const FbxAffineMatrix conversion = target.GetConversionMatrix(FbxAxisConvention::FromPreset(0));

    FbxNode* top = FbxNode::Create(manager, "top");
    FbxNode* child = FbxNode::Create(manager, "child");
    FbxNode* cameraNode = FbxNode::Create(manager, "cameraNode");
    scene->GetRootNode()->AddChild(top);
    top->AddChild(child);
    child->AddChild(cameraNode);
    ConvWrite(top->LclTranslation, 1.0, 2.0, 3.0);
    ConvWrite(child->LclTranslation, 4.0, 5.0, 6.0);
    // The pivot is not zero, so the rotation offset has to make up for it. The conversion takes
    // (0, 1, 0) to (0, 0, -1), and subtracting the pivot leaves (0, -1, -1).
    top->AssignPivotRotationPivot(0, FbxVec4d(0.0, 1.0, 0.0));

    // Translation limits along the source Y: min -1 (enabled), max 5 (disabled).
    FbxTransformLimits& limits = top->GetTranslationLimits();
    FbxNodeLimitsHelper(top).SetLimits(FbxNodeLimitsHelper::eTranslation, FbxVec4d(0.0, -1.0, 0.0),
                                       FbxVec4d(0.0, 5.0, 0.0));
    // Only one side is enabled, so the test can see whether the flag travels with its value when
    // negation swaps minimum and maximum.
    limits.SetMinEnabled(1, true);

    // Animated translation: Y and Z curves.
    FbxAnimStack* stack = MakeStack("take", 1);
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(top->LclTranslation);
    ASSERT_NE(curveNode, nullptr);
    // The channel defaults repeat the Y and Z of the node's translation, and must move between
    // channels together with the curves.
    curveNode->SetChannelValue(1, 2.0);
    curveNode->SetChannelValue(2, 3.0);
    FbxAnimCurve* yCurve = MakeCurve({{0, 2.0f}, {1000, 7.0f}});
    FbxAnimCurve* zCurve = MakeCurve({{0, 3.0f}});
    curveNode->ConnectToChannel(yCurve, 1);
    curveNode->ConnectToChannel(zCurve, 2);

    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    cameraNode->SetNodeAttribute(camera);
    const double position[3] = {0.0, 0.0, 10.0};
    FbxObjectProperty(camera->Property(FbxCamera::Position)).SetDouble3(position);

    FbxNode* meshNode = FbxNode::Create(manager, "meshNode");
    top->AddChild(meshNode);
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    meshNode->SetNodeAttribute(mesh);
    // The cluster is tied to the scene only through its skin, the mesh and the mesh's node.
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    ASSERT_TRUE(skin->AddCluster(cluster));
    ASSERT_GE(mesh->AttachDeformer(skin), 0);
    FbxAffineMatrix bind;
    bind.SetTranslationRow(FbxVec4d(0.0, 0.0, 4.0, 1.0));
    cluster->StoreLinkBindMatrix(bind);

    target.ConvertScene(scene);

    EXPECT_EQ(FbxAxisConvention(settings->GetAxisSystem()), target);
    ConvExpectVec(ConvRead(top->LclTranslation), 1.0, 3.0, -2.0, "top translation");
    // A child's translation is relative to its parent, whose pre-rotation already carries the axis
    // change; converting it too would turn it twice.
    ConvExpectVec(ConvRead(child->LclTranslation), 4.0, 5.0, 6.0, "child keeps its translation");
    // The pre-rotation is the conversion's rotation.
    FbxAffineMatrix pre;
    // Compared as matrices because different Euler angles can describe the same rotation.
    pre.SetRotationPartFromEuler(top->PivotPreRotation(0));
    EXPECT_EQ(pre.Compare(conversion, 1e-9), 0);
    // Pre-rotation has an effect only while the node's rotation is active.
    EXPECT_TRUE(top->GetRotationActive());
    // Rotation offset: M(offset) + M(pivot) - pivot.
    ConvExpectVec(top->PivotRotationOffset(0), 0.0, -1.0, -1.0, "rotation offset");

    // Source Y (min -1 on, max 5 off) became target Z, negated: min -5 (off), max 1 (on).
    FbxVec4d minimum;
    FbxVec4d maximum;
    FbxNodeLimitsHelper(top).GetLimits(FbxNodeLimitsHelper::eTranslation, minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum.z, -5.0);
    EXPECT_DOUBLE_EQ(maximum.z, 1.0);
    EXPECT_FALSE(limits.GetMinEnabled(2));
    EXPECT_TRUE(limits.GetMaxEnabled(2));
    // Y now holds what was the Z limit, which was not enabled here, so the flag set on Y earlier
    // must be gone.
    EXPECT_FALSE(limits.GetMinEnabled(1));

    // The Z curve moved to Y as it was; the Y curve moved to Z, negated; the defaults followed.
    EXPECT_EQ(curveNode->GetCurve(1), zCurve);
    EXPECT_EQ(curveNode->GetCurve(2), yCurve);
    EXPECT_FLOAT_EQ(yCurve->KeyGetValue(1), -7.0f);
    EXPECT_FLOAT_EQ(zCurve->KeyGetValue(0), 3.0f);
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(1).GetDouble(), 3.0);
    EXPECT_DOUBLE_EQ(curveNode->GetChannel(2).GetDouble(), -2.0);

    double moved[3] = {0.0, 0.0, 0.0};
    camera->Property(FbxCamera::Position).GetDouble3(moved);
    ConvExpectVec(FbxVec4d(moved[0], moved[1], moved[2]), 0.0, 10.0, 0.0, "camera position");
    FbxAffineMatrix link;
    cluster->GetTransformLinkMatrix(link);
    ConvExpectVec(link.GetTranslation(), 0.0, 4.0, 0.0, "cluster link");

    // Converting again changes nothing.
    target.ConvertScene(scene);
    // A second pass over the values would have given (1, -2, -3).
    ConvExpectVec(ConvRead(top->LclTranslation), 1.0, 3.0, -2.0, "second conversion");
    EXPECT_FLOAT_EQ(yCurve->KeyGetValue(1), -7.0f);
}

TEST_F(ConvAxisScene, PoseEntriesMoveToTheEndConvertedAndRootedConversion)
{
    scene->GetGlobalSettings()->WriteAxisConvention(FbxAxisConvention::FromPreset(0));
    const FbxAxisConvention target = FbxAxisConvention::FromPreset(1);
    FbxNode* a = FbxNode::Create(manager, "A");
    FbxNode* b = FbxNode::Create(manager, "B");
    FbxNode* c = FbxNode::Create(manager, "C");
    for (FbxNode* node : {a, b, c}) scene->GetRootNode()->AddChild(node);
    ConvInstallPose();
    FbxPose* pose = FbxPose::CreateIn(scene, "pose");
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(scene->GetPoseCount(), 1);
    const FbxMatrix4x4 at(FbxVec4d(0.0, 0.0, 1.0), FbxVec4d(), FbxVec4d(1.0, 1.0, 1.0));
    // The last argument marks the matrix as local; the other two entries are global.
    pose->Add(a, at, true);
    pose->Add(b, at, false);
    pose->Add(c, at, false);

    target.ConvertScene(scene);
    ASSERT_EQ(pose->GetCount(), 3);
    // The order a, c, b is what results from going through the global entries from last to first,
    // taking each out and adding it at the end: c goes back to its place, then b moves behind it.
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->GetNode(2), b);
    EXPECT_EQ(pose->GetMatrix(0), at) << "local entries stay";
    const FbxMatrix4x4 expected = target.GetConversionMatrix4x4(FbxAxisConvention::FromPreset(0)).Multiply(at);
    EXPECT_EQ(pose->GetMatrix(1), expected);
    // An entry that was moved must still be marked as global.
    EXPECT_FALSE(pose->IsLocalMatrix(2));

    // A root named "Fbx_Root" takes the conversion as its rotation; its children keep their translations.
    FbxNode* holder = FbxNode::Create(manager, "Fbx_Root");
    FbxNode* other = FbxNode::Create(manager, "Other");
    scene->GetRootNode()->AddChild(holder);
    holder->AddChild(other);
    ConvWrite(other->LclTranslation, 1.0, 2.0, 3.0);
    FbxAxisConvention::FromPreset(0).ConvertSceneWithRoot(scene, other); // not the named root
    // The settings still hold preset 1, which shows that the call with the wrongly named node left
    // the scene's convention alone.
    EXPECT_EQ(FbxAxisConvention(scene->GetGlobalSettings()->GetAxisSystem()), target);
    FbxAxisConvention::FromPreset(0).ConvertSceneWithRoot(scene, holder);
    EXPECT_EQ(FbxAxisConvention(scene->GetGlobalSettings()->GetAxisSystem()), FbxAxisConvention::FromPreset(0));
    FbxAffineMatrix rotation;
    // Here the change sits in the node's own rotation, not in the pre-rotation that ConvertScene
    // uses. The scene was at preset 1 by now, so the expected matrix leads from preset 1 back to
    // preset 0.
    rotation.SetRotationPartFromEuler(ConvRead(holder->LclRotation));
    EXPECT_EQ(rotation.Compare(FbxAxisConvention::FromPreset(0).GetConversionMatrix(target), 1e-9), 0);
    ConvExpectVec(ConvRead(other->LclTranslation), 1.0, 2.0, 3.0, "child of the rooted conversion");
    // A null scene must be accepted by both calls; returning normally is the whole check.
    target.ConvertSceneWithRoot(nullptr, holder);
    target.ConvertScene(nullptr);
}
