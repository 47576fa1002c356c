// FBX 6 object templates and legacy channel transfer: a small ASCII FBX 6 file read whole (class templates from the
// definitions, legacy take channels with their extrapolation), the template map's rules property by property, its
// ownership of the templates, and the move of legacy channel curves into curve nodes.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxReaderDefinitions.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// The lookup's pointer is dereferenced at once, so pass only names the manager knows, such as
// double or Compound.
const FbxValueType& TemplatesType(const char* name) { return *FbxManager::GetDataTypeFromName(name); }

std::vector<double> TemplatesDouble3(const FbxObjectProperty& property)
{
    double v[3] = {0, 0, 0};
    property.GetDouble3(v);
    return {v[0], v[1], v[2]};
}

class Reader6Templates : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }

    // A node made the way the reader makes its templates: not registered with the manager, owned by the map.
    FbxNode* TemplateNode(const char* name = "FbxNode_TemplateObject")
    {
        FbxNode* node = FbxNode::Create(manager, name);
        // Create puts the node into the manager's list; taking it out again leaves the template
        // map as the one that destroys it.
        manager->UnregisterObject(node);
        return node;
    }
    // Compares addresses and never follows the pointer, so it may be asked about an object already
    // destroyed. It sees registered objects only: a node from TemplateNode is absent from the
    // list, so the ownership test makes its templates with FbxNode::Create instead.
    bool IsLive(const FbxObject* object) const
    {
        for (int i = 0; i < manager->ObjectCount(); ++i)
            if (manager->ObjectAt(i) == object) return true;
        return false;
    }

    FbxManager* manager = nullptr;
};

// ---- A whole FBX 6 read ----

const char* const kTemplatesFile = R"(; FBX 6.1.0 project file
FBXHeaderExtension:  {
    FBXHeaderVersion: 1003
    FBXVersion: 6100
}
Definitions:  {
    Version: 100
    Count: 2
    ObjectType: "Model" {
        Count: 2
        PropertyTemplate: "FbxNode" {
            Properties60:  {
                Property: "Lcl Scaling", "Lcl Scaling", "A+",2,3,4
                Property: "TemplateOnly", "double", "U",7.5
            }
        }
        PropertyTemplate: "FbxNode" {
            Properties60:  {
                Property: "Lcl Scaling", "Lcl Scaling", "A+",8,8,8
            }
        }
    }
}
Objects:  {
    Model: "Model::Own", "Null" {
        Version: 232
        Properties60:  {
            Property: "Lcl Scaling", "Lcl Scaling", "A+",5,6,7
        }
    }
    Model: "Model::Plain", "Null" {
        Version: 232
    }
}
Connections:  {
    Connect: "OO", "Model::Own", "Model::Scene"
    Connect: "OO", "Model::Plain", "Model::Scene"
}
Takes:  {
    Current: "Walk"
    Take: "Walk" {
        LocalTime: 0,46186158000
        ReferenceTime: 0,46186158000
        Model: "Model::Plain" {
            Version: 11
            Channel: "Transform" {
                Channel: "T" {
                    Channel: "X" {
                        Default: 1
                        KeyVer: 4005
                        KeyCount: 2
                        Key: 0,1,L,46186158000,5,L
                        Pre-Extrapolation:  {
                            Type: "R"
                            Repetition: 2
                        }
                        Post-Extrapolation:  {
                            Type: "M"
                            Repetition: 3
                        }
                    }
                    Channel: "Y" {
                        Default: 2
                    }
                    Channel: "Z" {
                        Default: 3
                    }
                }
            }
        }
    }
}
)";

// Reads the file above from disk into a scene and checks two paths: the Model template of the
// definitions fills in node properties, and the take's nested Channel records become a curve node
// on the base layer.
TEST_F(Reader6Templates, FileTemplatesAndLegacyChannelsReachTheScene)
{
    TessTest::TempFolder temp;
    temp.Write("t6.fbx", kTemplatesFile);
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    importer->SetIOSettings(settings);
    FbxErrorState status;
    FbxFileReader6 reader(*manager, importer, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(temp.Engine("t6.fbx").c_str())) << status.GetMessage();
    ASSERT_TRUE(reader.GetReadOptions(true));
    FbxScene* scene = FbxScene::Create(manager, "T6");
    ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();
    auto* own = static_cast<FbxNode*>(scene->FindNodeByName("Own"));
    auto* plain = static_cast<FbxNode*>(scene->FindNodeByName("Plain"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(plain, nullptr);

    // The first template of the class wins; a value the record sets stays; the template's own property is added.
    EXPECT_EQ(TemplatesDouble3(own->LclScaling), (std::vector<double>{5, 6, 7}));
    // Plain has no Properties60 block, so it shows the template's 2,3,4 in place of the class
    // default 1,1,1. A result of 8,8,8 would mean that the second PropertyTemplate for FbxNode had
    // replaced the first.
    EXPECT_EQ(TemplatesDouble3(plain->LclScaling), (std::vector<double>{2, 3, 4}));
    // TemplateOnly stands only in the first template, and neither record mentions it. Own gets it
    // as well: setting Lcl Scaling itself does not keep the rest of the template away.
    for (FbxNode* node : {own, plain}) {
        SCOPED_TRACE(node->GetName());
        ASSERT_TRUE(node->FindProperty("TemplateOnly").IsValid());
        EXPECT_EQ(node->FindProperty("TemplateOnly").GetDouble(), 7.5);
    }

    // The legacy X channel lands in the base layer's curve with its keys and its extrapolation: the curve shares
    // the kernel the keys were read into and must still take the kernel's extrapolation.
    FbxAnimStack* walk = nullptr;
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        auto* stack = static_cast<FbxAnimStack*>(scene->GetAnimStack(i));
        if (std::string(stack->GetName()) == "Walk") walk = stack;
    }
    ASSERT_NE(walk, nullptr);
    ASSERT_GT(walk->GetLayerCount(), 0);
    auto* curveNode =
            static_cast<FbxAnimCurveNode*>(plain->LclTranslation.GetCurveNodeInLayer(walk->GetLayer(0), false));
    ASSERT_NE(curveNode, nullptr);
    FbxAnimCurve* x = curveNode->GetCurve(0);
    ASSERT_NE(x, nullptr);
    // The Key field holds time, value and interpolation for each key: 0,1,L and 46186158000,5,L
    // give two keys, with 5 at index 1.
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_EQ(x->KeyGetValue(1), 5.0f);
    // Type R with Repetition 2 and type M with Repetition 3 differ in both mode and count, so a
    // swap of the two sides would show.
    EXPECT_EQ(x->GetBeforeExtrapolationMode(), kKFCurveExtrapolationRepetition);
    EXPECT_EQ(x->GetBeforeExtrapolationCount(), 2);
    EXPECT_EQ(x->GetAfterExtrapolationMode(), kKFCurveExtrapolationMirror);
    EXPECT_EQ(x->GetAfterExtrapolationCount(), 3);
    // Y has a default and no keys, so it gets a channel value but no curve.
    EXPECT_EQ(curveNode->GetCurve(1), nullptr);
    // The fallback -1 differs from the expected 1, 2 and 3, so a missing channel cannot pass.
    EXPECT_EQ(curveNode->GetChannelValue(0, -1.0f), 1.0f);
    EXPECT_EQ(curveNode->GetChannelValue(1, -1.0f), 2.0f);
    EXPECT_EQ(curveNode->GetChannelValue(2, -1.0f), 3.0f);
    EXPECT_TRUE(reader.CloseFile());
}

// ---- Template application, property by property ----

constexpr uint32_t kLowFlag = 1u << 5;
// Bit 25 lies above the limit of 22 up to which flags are carried over, bit 5 below it.
constexpr uint32_t kHighFlag = 1u << 25;

// Runs each rule on a new template and object: shape the template, hand it to a map, shape the
// object, apply the template, then check the object.
TEST_F(Reader6Templates, ApplyTemplateValueAndFlagRules)
{
    struct Case {
        const char* name;
        // Prepares the template, then the object; then checks the object after the application.
        std::function<void(FbxNode&)> shapeTemplate;
        std::function<void(FbxNode&)> shapeObject;
        std::function<void(FbxNode&)> check;
    };
    const double two[3] = {2, 2, 2};
    const double nine[3] = {9, 9, 9};
    const std::vector<Case> cases = {
            {"own template value replaces a class default", [&](FbxNode& t) { t.LclScaling.SetDouble3(two); },
             [](FbxNode&) {},
             [](FbxNode& o) {
                 EXPECT_EQ(TemplatesDouble3(o.LclScaling), (std::vector<double>{2, 2, 2}));
             }},
            {"a value the object set stays", [&](FbxNode& t) { t.LclScaling.SetDouble3(two); },
             [&](FbxNode& o) { o.LclScaling.SetDouble3(nine); },
             [](FbxNode& o) {
                 EXPECT_EQ(TemplatesDouble3(o.LclScaling), (std::vector<double>{9, 9, 9}));
             }},
            {"a flag-only template property copies the flag, not its value",
             [](FbxNode& t) { t.LclScaling.ModifyFlag(kLowFlag, true); }, [](FbxNode&) {},
             [](FbxNode& o) {
                 EXPECT_TRUE(o.LclScaling.IsFlagOverridden(kLowFlag));
                 EXPECT_TRUE(o.LclScaling.GetFlag(kLowFlag));
                 // The flag arrives without the value: the object's scaling still counts as
                 // inherited and stays at the class default 1,1,1, even though the template holds
                 // a flag of its own on the same property.
                 EXPECT_TRUE(o.LclScaling.IsValueInherited());
                 EXPECT_EQ(TemplatesDouble3(o.LclScaling), (std::vector<double>{1, 1, 1}));
             }},
            {"a flag the object holds keeps the object's state",
             [](FbxNode& t) { t.LclRotation.ModifyFlag(kLowFlag, true); },
             [](FbxNode& o) {
                 // The object holds the bit itself, in its class default state (off).
                 o.LclRotation.SetFlagInheritType(kLowFlag, 0);
                 // Checks the setup: without a flag of its own on the object, the template's bit
                 // would be free to apply and the case would test something else. A failing ASSERT
                 // in a lambda leaves only the lambda, not the test.
                 ASSERT_TRUE(o.LclRotation.IsFlagOverridden(kLowFlag));
             },
             [](FbxNode& o) { EXPECT_FALSE(o.LclRotation.GetFlag(kLowFlag)); }},
            {"flag bits above 22 never reach the object",
             [](FbxNode& t) {
                 t.LclRotation.ModifyFlag(kHighFlag, true);
                 ASSERT_TRUE(t.LclRotation.IsFlagOverridden(kHighFlag));
             },
             [](FbxNode&) {}, [](FbxNode& o) { EXPECT_FALSE(o.LclRotation.IsFlagOverridden(kHighFlag)); }},
            {"a template-only property with an own flag is made with the template's value",
             [](FbxNode& t) {
                 // Extra exists on the template alone, so the application must make the property
                 // on the object as well as give it the value 3.25.
                 FbxObjectProperty p = FbxObjectProperty::Create(&t, TemplatesType("double"), "Extra");
                 p.SetDouble(3.25);
                 p.ModifyFlag(kLowFlag, true);
             },
             [](FbxNode&) {},
             [](FbxNode& o) {
                 FbxObjectProperty p = o.FindProperty("Extra");
                 ASSERT_TRUE(p.IsValid());
                 EXPECT_EQ(p.GetDouble(), 3.25);
             }},
            {"nested template-only properties are made parent first in one walk",
             [](FbxNode& t) {
                 FbxObjectProperty group = FbxObjectProperty::Create(&t, TemplatesType("Compound"), "Group");
                 group.ModifyFlag(kLowFlag, true);
                 // Leaf hangs under Group, so the object needs Group before Leaf can be made. A
                 // walk in the other order would have no parent to put it in.
                 FbxObjectProperty leaf = FbxObjectProperty::CreateChild(group, TemplatesType("double"), "Leaf");
                 leaf.SetDouble(4.5);
             },
             [](FbxNode&) {},
             [](FbxNode& o) {
                 // The path names each level with a bar between, so this finds Leaf only if it was
                 // made under Group and not at the root.
                 FbxObjectProperty leaf = o.RootProperty().FindChildByPath("Group|Leaf");
                 ASSERT_TRUE(leaf.IsValid());
                 EXPECT_EQ(leaf.GetDouble(), 4.5);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FbxObjectTemplateMap templates;
        FbxNode* model = TemplateNode();
        c.shapeTemplate(*model);
        ASSERT_TRUE(templates.Add(FbxNode::StaticClassId(), model));
        FbxNode* object = FbxNode::Create(manager, "Object");
        c.shapeObject(*object);
        // True means that a template for the class was found, not that a value changed: the case
        // where the object keeps its 9,9,9 returns true as well.
        EXPECT_TRUE(templates.ApplyTemplate(object));
        c.check(*object);
        EXPECT_FALSE(templates.ApplyTemplate(nullptr));
    }
}

TEST_F(Reader6Templates, MapOwnsItsTemplates)
{
    // A null class: the offered template is destroyed and refused.
    {
        FbxObjectTemplateMap templates;
        // Made with Create and left registered, unlike the templates of the test above, so that
        // IsLive can follow it.
        FbxNode* orphan = FbxNode::Create(manager, "Orphan");
        // Add takes over the template even when it refuses it, so a caller must not use or destroy
        // the node after this false result.
        EXPECT_FALSE(templates.Add(FbxClassHandle(), orphan));
        EXPECT_FALSE(IsLive(orphan));
        EXPECT_EQ(templates.Count(), 0);
    }
    // A second template of a class: the first stays, the second is destroyed rather than left in the manager.
    FbxNode* first = FbxNode::Create(manager, "First");
    FbxNode* second = FbxNode::Create(manager, "Second");
    FbxObject* kept = nullptr;
    {
        FbxObjectTemplateMap templates;
        EXPECT_TRUE(templates.Add(FbxNode::StaticClassId(), first));
        EXPECT_TRUE(templates.Add(FbxNode::StaticClassId(), second));
        // Offering the stored template again must not count as a duplicate to destroy, since that
        // would leave the map with a dangling pointer. Add returns true in all three calls, also
        // for the second template, so true does not mean stored.
        EXPECT_TRUE(templates.Add(FbxNode::StaticClassId(), first));
        kept = templates.Find(FbxNode::StaticClassId());
        EXPECT_EQ(kept, first);
        EXPECT_FALSE(IsLive(second));
        EXPECT_TRUE(IsLive(first));
        // Without a template of its class the object is untouched.
        FbxNode* object = FbxNode::Create(manager, "Object");
        FbxObjectTemplateMap none;
        EXPECT_FALSE(none.ApplyTemplate(object));
        none.Clear();
        EXPECT_EQ(none.Count(), 0);
        // Clear and the destructor destroy the templates.
        templates.Destruct();
        EXPECT_EQ(templates.Count(), 0);
        EXPECT_FALSE(IsLive(first));
        // The map can be filled again after Destruct. Third is then left in it, so the map's
        // destructor at the end of the block has to remove it.
        EXPECT_TRUE(templates.Add(FbxNode::StaticClassId(), FbxNode::Create(manager, "Third")));
    }
    for (int i = 0; i < manager->ObjectCount(); ++i) EXPECT_STRNE(manager->ObjectAt(i)->GetName(), "Third");
}

// ---- Legacy channel transfer ----

KFCurve* TransferKernel(float defaultValue, std::initializer_list<float> keys)
{
    KFCurve* kernel = KFCurveCreate();
    // The default value is kept apart from the keys and becomes the channel's value in the
    // transfer: TransferKernel(2, {}) has no keys and still brings 2.
    kernel->SetDefaultValue(defaultValue);
    int64_t time = 0;
    for (float value : keys) {
        kernel->KeyAppendFast(time, value);
        time += 46186158;
    }
    return kernel;
}

TEST_F(Reader6Templates, TransferMovesLegacyChannelsIntoCurveNodes)
{
    struct Case {
        const char* name;
        uint32_t count;
        // The legacy node's own curve, then one entry per child (null: a child without curve).
        KFCurve* own;
        // A child's position is its channel: child 0 feeds channel 0, so a null entry holds a
        // place and is not skipped.
        std::vector<KFCurve*> children;
        // The curve node's channel 0 already holds a curve with one key of this value (no curve when 0).
        float existing;
        bool warpInTable;
        // Channel values and key counts of channels 0..2 of the curve node after the transfer (-1: no curve).
        std::vector<double> values;
        std::vector<int> keys;
        // Counts the channels handled, with a curve or not: two children, one of them null, still
        // give 2.
        size_t taken;
        bool warpConnected;
        // Child 0 holds the existing curve's own kernel, with extrapolation set on the kernel only.
        bool shareExisting = false;
    };
    // With count 1 the node's own curve is used, so the first case gives 4 and two keys and
    // ignores the child's 7. Otherwise the smaller of count and child number is moved: count 3
    // with two children handles channels 0 and 1 and leaves channel 2 at 0. A legacy curve without
    // keys makes no new curve (-1) but empties one that exists (0 keys, where there was one).
    const std::vector<Case> cases = {
            {"count 1 takes the node's own curve despite children",
             1,
             TransferKernel(4, {4, 6}),
             {TransferKernel(7, {7})},
             0,
             false,
             {4, 0, 0},
             {2, -1, -1},
             1,
             false},
            {"a count above the child count moves every child",
             3,
             nullptr,
             {TransferKernel(1, {1, 2}), TransferKernel(2, {})},
             0,
             true,
             {1, 2, 0},
             {2, -1, -1},
             2,
             true},
            {"no children and a count other than 1: only the time warp",
             3,
             TransferKernel(5, {5}),
             {},
             0,
             true,
             {0, 0, 0},
             {-1, -1, -1},
             0,
             true},
            {"a child without curve leaves the channel's value and keys alone",
             2,
             nullptr,
             {nullptr, TransferKernel(3, {3})},
             8,
             true,
             {8, 3, 0},
             {1, 1, -1},
             2,
             true},
            {"a keyless legacy curve gives an existing curve its empty key list",
             2,
             nullptr,
             {TransferKernel(6, {}), TransferKernel(0, {})},
             8,
             false,
             {6, 0, 0},
             {0, -1, -1},
             2,
             false},
            {"a curve sharing the legacy kernel keeps its keys and takes the kernel's extrapolation",
             2,
             nullptr,
             {nullptr, nullptr},
             8,
             false,
             {8, 0, 0},
             {1, -1, -1},
             2,
             false,
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FbxScene* scene = FbxScene::Create(manager, "S");
        FbxNode* node = FbxNode::CreateIn(scene, "N");
        FbxAnimCurveNode* target = FbxAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->GetChannelsCount(), 3u);
        // Zeroed so that a channel the transfer does not touch has a known value, the 0 in the
        // expected lists.
        for (uint32_t i = 0; i < 3; ++i) target->SetChannelValue(static_cast<int32_t>(i), 0.0);
        if (c.existing != 0) {
            target->SetChannelValue(0, c.existing);
            FbxAnimCurve* curve = target->CreateCurve(target->GetName(), 0);
            ASSERT_NE(curve, nullptr);
            curve->GetKFCurve()->KeyAppendFast(0, c.existing);
        }

        FbxChannelNode* legacy = FbxChannelNode::Create("T");
        legacy->SetCurve(c.own);
        const char* names[] = {"X", "Y", "Z"};
        for (size_t i = 0; i < c.children.size(); ++i) {
            FbxChannelNode* child = FbxChannelNode::Create(names[i]);
            child->SetCurve(c.children[i]);
            legacy->AddChild(child);
        }
        FbxAnimCurve* shared = c.shareExisting ? target->GetCurve(0) : nullptr;
        if (shared != nullptr) {
            // Set on the kernel and not through the curve, so the transfer still has to bring the
            // curve's own extrapolation in line. Child 0 is then given the same kernel, making
            // source and target one.
            KFCurve* kernel = shared->GetKFCurve();
            kernel->SetPreExtrapolation(kKFCurveExtrapolationRepetition);
            kernel->SetPreExtrapolationCount(2);
            kernel->SetPostExtrapolation(kKFCurveExtrapolationMirror);
            kernel->SetPostExtrapolationCount(3);
            legacy->GetChild(0)->SetCurve(kernel);
        }
        FbxChannelNode* warp = FbxChannelNode::Create("Warp", "TimeWarp");
        legacy->SetTimeWarp(warp);
        FbxTimeWarpTable table;
        if (c.warpInTable) table.Add(12, warp);
        // The warp curve is reached in two steps: the table ties the legacy warp node to 12, and
        // the set holds the curve for 12. With the warp missing from the table, nothing leads to
        // the curve.
        FbxTakeTimeWarpSet set;
        FbxAnimCurve* warpCurve = FbxAnimCurve::CreateIn(scene, "WarpCurve");
        set.curves[12] = warpCurve;

        std::vector<KFCurve*> taken;
        TransferLegacyChannels(&taken, FbxChannelNodeRef(legacy), c.count, target, &set, &table);
        EXPECT_EQ(taken.size(), c.taken);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(target->GetChannelValue(i, -99.0), c.values[static_cast<size_t>(i)]);
            FbxAnimCurve* curve = target->GetCurve(i);
            // -1 stands for no curve, which differs from a curve with 0 keys; the keyless case
            // needs both.
            EXPECT_EQ(curve ? curve->KeyGetCount() : -1, c.keys[static_cast<size_t>(i)]);
        }
        // The time warp is connected to the curve node's root property, not to a channel, so that
        // property's sources are searched.
        bool connected = false;
        for (int i = 0; i < target->RootProperty().GetSrcObjectCount(); ++i)
            connected |= target->RootProperty().GetSrcObject(i) == warpCurve;
        EXPECT_EQ(connected, c.warpConnected);

        if (shared != nullptr) {
            // These are the values put on the kernel before the call: the transfer must read them
            // from it although both sides share it, and the key count above shows that the keys
            // survive.
            EXPECT_EQ(shared->GetBeforeExtrapolationMode(), kKFCurveExtrapolationRepetition);
            EXPECT_EQ(shared->GetBeforeExtrapolationCount(), 2);
            EXPECT_EQ(shared->GetAfterExtrapolationMode(), kKFCurveExtrapolationMirror);
            EXPECT_EQ(shared->GetAfterExtrapolationCount(), 3);
            // The kernel stays the curve's: the legacy tree lets go of it before it is destroyed.
            legacy->GetChild(0)->SetCurve(nullptr);
        }

        // A null set or table connects nothing and still moves the channels.
        FbxAnimCurveNode* other = FbxAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
        // The list of taken curves is optional too, so it is null here. The table alone gives no
        // curve to connect.
        TransferLegacyCurves(nullptr, FbxChannelNodeRef(legacy), c.count, other, nullptr, &table);
        for (int i = 0; i < other->RootProperty().GetSrcObjectCount(); ++i)
            EXPECT_NE(other->RootProperty().GetSrcObject(i), warpCurve);
        // The warp was set on the legacy node but not added as a child, so it is destroyed on its
        // own, after the node that points to it.
        FbxChannelNode::Destroy(legacy);
        FbxChannelNode::Destroy(warp);
    }
}

} // namespace
