/*
 * Checks unit naming and conversion factors, then converts small scenes from centimetres to metres
 * and inspects what was scaled and what was left alone. The rule behind most numbers is that a
 * top-level node takes the factor in its translation and scaling, so nodes below shrink through
 * inheritance and keep their local translation. Values that scaling does not reach, such as light
 * sizes, clip planes, limits and bind matrices, are converted on their own. The scene's system
 * unit serves as the source, so the tests set it before converting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/FbxAnimNodeTestSupport.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxNodeLimitsHelper.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxUnitScale.h"

using namespace Tessarine::fbx;

namespace {

// The array starts at zero, so a Get that writes nothing shows up as a zero vector and not as
// random values.
FbxVec4d UnitRead(const FbxDouble3Property& property)
{
    double v[3] = {0.0, 0.0, 0.0};
    property.Get(v);
    return {v[0], v[1], v[2]};
}

void UnitWrite(FbxDouble3Property& property, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    property.Set(v);
}

// Compares x, y and z only. The tolerance absorbs rounding from factors such as 0.01, which have
// no exact binary form.
void UnitExpectVec(const FbxVec4d& actual, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-9) << what;
    EXPECT_NEAR(actual.y, y, 1e-9) << what;
    EXPECT_NEAR(actual.z, z, 1e-9) << what;
}

// Used with the same arguments before and after a conversion, so a difference in the result comes
// from the scene and not from the way it was evaluated.
FbxAffineMatrix UnitGlobal(FbxNode* node)
{
    return node->EvaluateGlobalTransform(FbxTickTime(FbxTickTime::kInfinite), 0, false, true);
}

// Fills the pose class's creation routine into its row.
void UnitInstallPose()
{
    // The table is local and starts out null. Only its pose entry is handed on, so whatever else
    // the installer may fill in has no effect on the registered classes.
    FbxAllocateCallback rows[FbxRegisteredClassCount] = {};
    FbxInstallPoseClassAllocators(rows);
    FbxSetRegisteredClassAllocator(FbxClassRow::Pose, rows[static_cast<int>(FbxClassRow::Pose)]);
}

} // namespace

TEST(ConvUnit, NamesDescriptionsAndFactors)
{
    struct Row {
        double factor;
        double multiplier;
        const char* abbreviation;
        const char* name;
        const char* description;
    };
    // Names are matched with a tolerance, since 0.1 + 5e-7 still counts as a millimetre. The
    // multiplier takes part as well: factor 1.0 with multiplier 2.0 is a custom unit and not a
    // centimetre.
    const Row rows[] = {
            {0.1, 1.0, "mm", "millimeter", "Millimeters"},
            {0.1 + 5e-7, 1.0, "mm", "millimeter", "Millimeters"},
            {1.0, 1.0, "cm", "centimeter", "Centimeters"},
            {10.0, 1.0, "dm", "decimeter", "Decimeters"},
            {100.0, 1.0, "m", "meter", "Meters"},
            {100000.0, 1.0, "km", "kilometer", "Kilometers"},
            {2.54, 1.0, "in", "inch", "Inches"},
            {30.48, 1.0, "ft", "foot", "Feet"},
            {91.44, 1.0, "yd", "yard", "Yards"},
            {160934.4, 1.0, "mi", "mile", "Miles"},
            {0.2, 1.0, "custom unit", "custom unit", "Custom unit"},
            {1.0, 2.0, "custom unit", "custom unit", "Custom unit"},
    };
    for (const Row& row : rows) {
        const FbxUnitScale unit(row.factor, row.multiplier);
        EXPECT_STREQ(unit.FormatScaleFactor(true).GetChars(), row.abbreviation) << row.factor;
        EXPECT_STREQ(unit.FormatScaleFactor(false).GetChars(), row.name) << row.factor;
        EXPECT_STREQ(unit.GetScaleFactorDescription().GetChars(), row.description) << row.factor;
    }
    EXPECT_NE(FbxUnitScale(1.0, 2.0), FbxUnitScale());
    // Equality is tolerant too: a multiplier off by 1e-7 still compares equal, while 2.0 against
    // 1.0 does not.
    EXPECT_EQ(FbxUnitScale(1.0, 1.0 + 1e-7), FbxUnitScale());
    // The factor is own unit divided by target unit: 1 / 100 = 0.01 from centimetres to metres.
    EXPECT_DOUBLE_EQ(FbxUnitScale().GetConversionFactorTo(FbxUnitScale(100.0)), 0.01);
    // A factor of zero does not give a zero ratio. It is replaced by -2^-52 before the division by
    // 2, and in the next check 1e-20 is raised to +2^-52. FactorRatio takes the divisor first,
    // hence the division by 4.
    EXPECT_DOUBLE_EQ(FbxUnitScale(0.0).GetConversionFactorTo(FbxUnitScale(2.0)), -std::ldexp(1.0, -52) / 2.0);
    EXPECT_DOUBLE_EQ(FbxUnitScale::FactorRatio(4.0, 1e-20), std::ldexp(1.0, -52) / 4.0);
}

namespace {

using ConvUnitScene = AnimNodeSupport::AnimNodeEnv;

} // namespace

// Builds one scene holding each kind of value the conversion must handle, converts it once and
// checks every part, then converts it again to the unit it already has.
TEST_F(ConvUnitScene, CentimetresToMetresScalesTopLevelsAndWhatHangsOffThem)
{
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    settings->WriteSystemUnit(1.0);
    FbxNode* top = FbxNode::Create(manager, "top");
    FbxNode* child = FbxNode::Create(manager, "child");
    FbxNode* leaf = FbxNode::Create(manager, "leaf");
    scene->GetRootNode()->AddChild(top);
    top->AddChild(child);
    child->AddChild(leaf);
    UnitWrite(top->LclTranslation, 100.0, 200.0, 300.0);
    UnitWrite(child->LclTranslation, 10.0, 0.0, 0.0);
    UnitWrite(leaf->LclTranslation, 0.0, 5.0, 0.0);
    // These limits sit on a node below the top level. They are expected to be converted even
    // though the node's own translation is not, so -50 and 50 become -0.5 and 0.5.
    FbxNodeLimitsHelper(child).SetLimits(FbxNodeLimitsHelper::eTranslation, FbxVec4d(-50.0, 0.0, 0.0),
                                         FbxVec4d(50.0, 0.0, 0.0));

    // A pivoted, rotated, scaled top node: its world transform must only change by the unit's scale.
    FbxNode* pivoted = FbxNode::Create(manager, "pivoted");
    FbxNode* below = FbxNode::Create(manager, "below");
    scene->GetRootNode()->AddChild(pivoted);
    pivoted->AddChild(below);
    UnitWrite(pivoted->LclTranslation, 10.0, 20.0, 30.0);
    UnitWrite(pivoted->LclRotation, 0.0, 0.0, 90.0);
    UnitWrite(pivoted->LclScaling, 2.0, 2.0, 2.0);
    pivoted->AssignPivotRotationPivot(0, FbxVec4d(5.0, 0.0, 0.0));
    pivoted->AssignPivotScalingPivot(0, FbxVec4d(1.0, 1.0, 0.0));
    pivoted->AssignPivotRotationOffset(0, FbxVec4d(0.0, 3.0, 0.0));
    UnitWrite(below->LclTranslation, 7.0, 0.0, 1.0);
    // Has to be read before ConvertScene, as it is the reference for the world position compared
    // later.
    const FbxVec4d belowBefore = UnitGlobal(below).GetTranslation();

    FbxAnimStack* stack = MakeStack("take", 1);
    FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(top->LclTranslation);
    // Animated values need the factor in their keys: 300 at the second key must become 3. The
    // curve node's own channel value is checked separately and goes from 100 to 1.
    FbxAnimCurve* xCurve = MakeCurve({{0, 100.0f}, {1000, 300.0f}});
    curveNode->ConnectToChannel(xCurve, 0);

    // A light with quadratic decay, an animated intensity and size properties; a camera's clip planes.
    FbxNode* lightNode = FbxNode::Create(manager, "lightNode");
    child->AddChild(lightNode);
    FbxLight* light = FbxLight::Create(manager, "light");
    lightNode->SetNodeAttribute(light);
    // The decay type decides the power of the factor used for intensity. With type 2 it is 0.01 *
    // 0.01 = 0.0001, so the key of 100 becomes 0.01. It therefore has to be set before the
    // conversion.
    light->DecayType.Set(2);
    FbxAnimCurveNode* intensityNode = stack->GetLayer(0)->CreateCurveNode(light->Intensity);
    ASSERT_NE(intensityNode, nullptr);
    FbxAnimCurve* intensityCurve = MakeCurve({{0, 100.0f}});
    intensityNode->ConnectToChannel(intensityCurve, 0);
    // The size properties are added to the light by name, one as a single number and one as a
    // vector, so both value shapes go through the conversion: 50 becomes 0.5, and the 200 in the
    // axis becomes 2.
    FbxObjectProperty radius =
            FbxObjectProperty::Create(light, FbxDataTypeHandle(FbxDataTypeIndex::Number), "disc_radius");
    radius.SetDouble(50.0);
    FbxObjectProperty axis =
            FbxObjectProperty::Create(light, FbxDataTypeHandle(FbxDataTypeIndex::Vector), "cylinder_axis");
    const double axisValue[3] = {0.0, 200.0, 0.0};
    axis.SetDouble3(axisValue);
    FbxNode* cameraNode = FbxNode::Create(manager, "cameraNode");
    leaf->AddChild(cameraNode);
    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    cameraNode->SetNodeAttribute(camera);
    FbxObjectProperty(camera->Property(FbxCamera::NearPlane)).SetDouble(10.0);
    FbxObjectProperty(camera->Property(FbxCamera::FarPlane)).SetDouble(4000.0);

    // A skinned mesh below the top level.
    FbxNode* meshNode = FbxNode::Create(manager, "meshNode");
    child->AddChild(meshNode);
    FbxMesh* mesh = FbxMesh::Create(manager, "mesh");
    meshNode->SetNodeAttribute(mesh);
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    skin->AddCluster(cluster);
    mesh->AttachDeformer(skin);
    FbxAffineMatrix bind;
    // The bind matrix stores a position outside the node hierarchy, so no node scaling can reach
    // it. Its offset of 100 must itself become 1.
    bind.SetTranslationRow(FbxVec4d(0.0, 100.0, 0.0, 1.0));
    cluster->StoreMeshBindMatrix(bind);

    // A node below the top level that does not inherit scaling.
    FbxNode* rrs = FbxNode::Create(manager, "rrs");
    child->AddChild(rrs);
    rrs->SetTransformInheritType(2);

    FbxUnitScale(100.0).ConvertScene(scene);

    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 100.0);
    // The original unit records what the scene was in before this call, and the system unit what
    // it is in now.
    EXPECT_DOUBLE_EQ(settings->ReadOriginalUnit(), 1.0);
    UnitExpectVec(UnitRead(top->LclTranslation), 1.0, 2.0, 3.0, "top translation");
    UnitExpectVec(UnitRead(top->LclScaling), 0.01, 0.01, 0.01, "top scaling");
    // The parent's scaling of 0.01 already brings this 10 down to 0.1 in the world. Converting the
    // local value as well would apply the factor twice.
    UnitExpectVec(UnitRead(child->LclTranslation), 10.0, 0.0, 0.0, "child keeps its translation");
    UnitExpectVec(UnitRead(leaf->LclTranslation), 0.0, 5.0, 0.0, "leaf keeps its translation");
    // This node does not take over its parent's scaling, so the 0.01 on the top node would not
    // reach it. It gets the factor in its own scaling instead.
    UnitExpectVec(UnitRead(rrs->LclScaling), 0.01, 0.01, 0.01, "non-inheriting node compensated");
    EXPECT_FLOAT_EQ(xCurve->KeyGetValue(1), 3.0f);
    EXPECT_NEAR(curveNode->GetChannel(0).GetDouble(), 1.0, 1e-9);

    const FbxVec4d belowAfter = UnitGlobal(below).GetTranslation();
    // Scaling translation and pivots alone would not pass. In the usual FBX transform chain a
    // scaling pivot contributes pivot * (1 - scale): -1 at scale 2, so -0.01 is wanted. With pivot
    // 0.01 and scale 0.02 the result is +0.0098, and the difference has to be compensated.
    UnitExpectVec(belowAfter, belowBefore.x * 0.01, belowBefore.y * 0.01, belowBefore.z * 0.01, "pivoted world");

    FbxVec4d minimum;
    FbxVec4d maximum;
    FbxNodeLimitsHelper(child).GetLimits(FbxNodeLimitsHelper::eTranslation, minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum.x, -0.5);
    EXPECT_DOUBLE_EQ(maximum.x, 0.5);
    EXPECT_NEAR(intensityCurve->KeyGetValue(0), 0.01, 1e-6) << "quadratic decay: times 0.0001";
    EXPECT_DOUBLE_EQ(radius.GetDouble(), 0.5);
    double axisAfter[3] = {0.0, 0.0, 0.0};
    axis.GetDouble3(axisAfter);
    EXPECT_DOUBLE_EQ(axisAfter[1], 2.0);
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::NearPlane).GetDouble(), 0.1);
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::FarPlane).GetDouble(), 40.0);
    FbxAffineMatrix meshBind;
    cluster->GetTransformMatrix(meshBind);
    UnitExpectVec(meshBind.GetTranslation(), 0.0, 1.0, 0.0, "cluster bind matrix");

    // The same unit again: nothing moves, both factors are written.
    settings->WriteOriginalUnit(7.0);
    FbxUnitScale(100.0).ConvertScene(scene);
    UnitExpectVec(UnitRead(top->LclTranslation), 1.0, 2.0, 3.0, "second conversion");
    EXPECT_DOUBLE_EQ(settings->ReadOriginalUnit(), 100.0);
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 100.0);
}

TEST_F(ConvUnitScene, OptionsPosesMultiplierAndRootedConversion)
{
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    settings->WriteSystemUnit(1.0);
    FbxNode* a = FbxNode::Create(manager, "A");
    FbxNode* b = FbxNode::Create(manager, "B");
    FbxNode* c = FbxNode::Create(manager, "C");
    scene->GetRootNode()->AddChild(a);
    a->AddChild(b);
    scene->GetRootNode()->AddChild(c);
    // Must run before CreateIn, so that the pose class has its creation routine registered.
    UnitInstallPose();
    FbxPose* pose = FbxPose::CreateIn(scene, "pose");
    ASSERT_NE(pose, nullptr);
    const FbxMatrix4x4 at(FbxVec4d(0.0, 100.0, 0.0), FbxVec4d(), FbxVec4d(1.0, 1.0, 1.0));
    pose->Add(a, at, true);  // local, below the root: converted
    pose->Add(b, at, true);  // local, deeper: left alone
    pose->Add(c, at, false); // global: converted

    // A unit with a multiplier scales the top levels' scaling by it too.
    FbxUnitScale(100.0, 2.0).ConvertScene(scene);
    ASSERT_EQ(pose->GetCount(), 3);
    // Conversion changes the order of the entries, so indexes held from before are no longer
    // valid. The result B, C, A fits a walk from last to first that removes each converted entry
    // and adds it again at the end: C returns to its place, then A moves behind it.
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_EQ(pose->GetNode(1), c);
    EXPECT_EQ(pose->GetNode(2), a);
    EXPECT_EQ(pose->GetMatrix(0), at);
    EXPECT_NEAR(pose->GetMatrix(1).ElementAt(3, 1), 1.0, 1e-12);
    // A was added as a local matrix, but after the conversion its entry is no longer marked local.
    EXPECT_FALSE(pose->IsLocalMatrix(2));
    UnitExpectVec(UnitRead(a->LclScaling), 0.02, 0.02, 0.02, "multiplier and factor");

    // Options off: a camera's planes and a light's sizes stay.
    settings->WriteSystemUnit(1.0);
    FbxNode* cameraNode = FbxNode::Create(manager, "cameraNode");
    b->AddChild(cameraNode);
    FbxCamera* camera = FbxCamera::Create(manager, "camera");
    cameraNode->SetNodeAttribute(camera);
    FbxObjectProperty(camera->Property(FbxCamera::NearPlane)).SetDouble(10.0);
    FbxUnitConversionOptions options;
    options.convertCameraClipPlanes = false;
    // The three ConvertChildren calls build on each other. The plane must still be 10 after the
    // call with the option off and after the call with equal units, so that the last one, with
    // default options, can show 10 becoming 0.1.
    FbxUnitScale(100.0).ConvertChildren(a, FbxUnitScale(1.0), &options);
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::NearPlane).GetDouble(), 10.0);
    FbxUnitScale(100.0).ConvertChildren(a, FbxUnitScale(100.0));
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::NearPlane).GetDouble(), 10.0) << "equal units";
    FbxUnitScale(100.0).ConvertChildren(a, FbxUnitScale(1.0));
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::NearPlane).GetDouble(), 0.1);

    // A rooted conversion: the named root takes the factor as its scaling and keeps the original unit.
    settings->WriteSystemUnit(1.0);
    settings->WriteOriginalUnit(3.0);
    FbxNode* holder = FbxNode::Create(manager, "Fbx_Root");
    FbxNode* inside = FbxNode::Create(manager, "inside");
    scene->GetRootNode()->AddChild(holder);
    holder->AddChild(inside);
    UnitWrite(inside->LclTranslation, 100.0, 0.0, 0.0);
    // This node lies below the holder and has another name, so the call is refused. The system
    // unit must stay at 1, since the accepted call that follows takes its source unit from it.
    FbxUnitScale(100.0).ConvertSceneWithRoot(scene, inside);
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 1.0) << "not the named root";
    FbxUnitScale(100.0).ConvertSceneWithRoot(scene, holder);
    UnitExpectVec(UnitRead(holder->LclScaling), 0.01, 0.01, 0.01, "rooted scaling");
    // Stays at 100 because the holder's scaling of 0.01 already places it at 1 in the holder's
    // parent space.
    UnitExpectVec(UnitRead(inside->LclTranslation), 100.0, 0.0, 0.0, "below the rooted node");
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit(), 100.0);
    EXPECT_DOUBLE_EQ(settings->ReadOriginalUnit(), 3.0);
    // No expectation follows these two calls: a null scene or a null root has to be tolerated, and
    // the test passes by returning from them.
    FbxUnitScale(100.0).ConvertScene(nullptr);
    FbxUnitScale(100.0).ConvertSceneWithRoot(scene, nullptr);
}
