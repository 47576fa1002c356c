// The cloner node types in a document: what "Cloner" and "Random Cloner"
// push into their run-time nodes (defaults and set values, keyframes on
// the envelopes), their old property names, their editor answers (lists,
// checkboxes, visibility by mode), and the run-time cloner's inputs and
// envelopes in their order.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/cloners/FwdCloner.h"
#include "fwdfx/cloners/FwdRandomCloner.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Cloner = Scenegraph::ClonerNode;
using Request = FXBase::PropertyRequest;

namespace {

// Loads cloner nodes from small document texts, runs a frame and compares the run-time node with
// expected values. Modes and switches are compared as plain members, while counts, sizes and
// deltas are envelopes sampled at a time through At. The editor side is asked through Ask, whose
// answers depend on the mode the document has set. Two checks leave the document out and use
// run-time nodes alone: the order of inputs and envelopes with what a copy takes over, and the
// limits of the random cloner's count.
const char* const kClonerClass = "BD4CF0C6-DC6B-430d-BCA6-919151FADA66";
const char* const kRandomClonerClass = "2E0D7FF2-CF9F-423a-A394-82840697B3D6";

class ClonerNodeTypes : public NodeTypeDocumentTest {};

// Keeps the order of the entries, so comparing the result checks the order as well as the texts.
// The order matters because the index is what the property stores: "Mode" 1 is "3D Grid".
std::vector<std::string> ClonerListTexts(const Request& answer)
{
    std::vector<std::string> texts;
    for (const FXBase::PropertyListEntry& entry : answer.m_listEntries) texts.push_back(entry.m_displayText);
    return texts;
}

TEST_F(ClonerNodeTypes, ClonerDefaultsAndSetValuesReachTheRunTimeCloner)
{
    // One document and what the run-time cloner must then hold. Every integer field is checked for
    // each case, while "values" names just the envelopes worth reading for that case.
    struct Case {
        const char* name;
        std::string properties;
        int32_t mode, spawn, gridType, sizeMode, plane, rotationClones, scaleClones;
        std::vector<std::pair<Cloner::ClonerEnvelope, float>> values;
    } cases[] = {
        {"defaults", "", 0, 0, 0, 0, 0, 1, 1,
         {{Cloner::kNumClones, 5}, {Cloner::kFirstClone, 0}, {Cloner::kCloneScale, 1}, {Cloner::kGridCountX, 3},
          {Cloner::kGridSizeZ, 10}, {Cloner::kGridFill, 1}, {Cloner::kRadius, 1}, {Cloner::kRadialEndAngle, 360},
          {Cloner::kUVCropBottomDelta, 0}}},
        {"a grid",
         GroupElement("Attributes", NumberPrp("Mode", "1") + NumberPrp("Node Spawn Mode", "2")) +
             GroupElement("Grid", NumberPrp("Grid Count Y", "7") + NumberPrp("Grid Type", "2") +
                                      NumberPrp("Grid Size Mode", "1") + NumberPrp("Grid Stagger X", "0.5")),
         1, 2, 2, 1, 0, 1, 1, {{Cloner::kGridCountY, 7}, {Cloner::kGridStaggerX, 0.5f}}},
        {"a ring, old switch names",
         GroupElement("Attributes", NumberPrp("Mode", "2") + NumberPrp("Rotation Affects Clones", "0") +
                                        NumberPrp("Scale Affects Clones", "0")) +
             GroupElement("Radial", NumberPrp("Radial Plane", "1") + NumberPrp("Radius", "4")) +
             GroupElement("UV Clone Deltas", NumberPrp("Crop Left Delta", "0.25")),
         2, 0, 0, 0, 1, 0, 0, {{Cloner::kRadius, 4}, {Cloner::kUVCropLeftDelta, 0.25f}}},
    };
    for (const Case& c : cases) {
        // Each case opens anew, so its node comes from its own document and not from the one
        // loaded before.
        Open();
        auto* node = LoadNode<FwdFX::FwdCloner>(LayerDocument(EffectElement(kClonerClass, c.properties)));
        ASSERT_NE(node, nullptr) << c.name;
        // Run before the run-time fields are read, so that they are compared as a frame leaves
        // them.
        Frame(0);
        Fwd::ClonerNode& n = node->GetClonerNode();
        // Compares addresses: the scene node that the document node hands out must be the very
        // cloner whose fields are checked below.
        EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &n) << c.name;
        EXPECT_EQ(n.m_mode, c.mode) << c.name;
        EXPECT_EQ(n.m_spawnMode, c.spawn) << c.name;
        EXPECT_EQ(n.m_gridType, c.gridType) << c.name;
        EXPECT_EQ(n.m_gridSizeMode, c.sizeMode) << c.name;
        EXPECT_EQ(n.m_radialPlane, c.plane) << c.name;
        EXPECT_EQ(n.m_rotationAffectsClones, c.rotationClones) << c.name;
        EXPECT_EQ(n.m_scaleAffectsClones, c.scaleClones) << c.name;
        // Expected on in all cases. The ring case turns rotation off for the clones, and that must
        // not spill over to the switch for positions.
        EXPECT_EQ(n.m_rotationAffectsPositions, 1) << c.name;
        for (const auto& [which, value] : c.values)
            EXPECT_FLOAT_EQ(At(n.GetClonerEnvelope(which), 0), value) << c.name << " " << n.GetClonerEnvelope(which).GetName();
    }
}

TEST_F(ClonerNodeTypes, ClonerCountsFollowTheirKeyframes)
{
    // The count is keyed from 2 at document time 0 to 12 at 100.
    auto* node = LoadNode<FwdFX::FwdCloner>(
        LayerDocument(EffectElement(kClonerClass, GroupElement("Attributes", KeyedPrp("Num Clones", 2, 12)))));
    ASSERT_NE(node, nullptr);
    Fwd::ClonerNode& n = node->GetClonerNode();
    for (double time : {0.0, 50.0, 100.0}) {
        Frame(time);
        // At takes seconds, and 100 document time units make one second. Time 50 is read at 0.5
        // and must give 2 + 50 * 0.1 = 7, halfway between the keys.
        EXPECT_FLOAT_EQ(At(n.GetClonerEnvelope(Cloner::kNumClones), float(time * 0.01)), float(2 + time * 0.1)) << time;
    }
}

TEST_F(ClonerNodeTypes, ClonerAnswersShowWhatTheModeUses)
{
    // For each mode, which kinds of property must show. "iterativeOnly" belongs to mode 0 alone,
    // and "notGrid" to modes 0 and 2, since the grid has counts of its own in place of "Num
    // Clones".
    struct Case {
        const char* mode;
        bool grid, radial, iterativeOnly, notGrid;
    } cases[] = {{"0", false, false, true, true}, {"1", true, false, false, false}, {"2", false, true, false, true}};
    for (const Case& c : cases) {
        Open();
        auto* node = LoadNode<FwdFX::FwdCloner>(
            LayerDocument(EffectElement(kClonerClass, GroupElement("Attributes", NumberPrp("Mode", c.mode)))));
        ASSERT_NE(node, nullptr);
        Frame(0);
        EXPECT_EQ(Ask(*node, Request::REQUEST_VISIBLE, "Grid", "Grid Fill").m_visible, c.grid) << c.mode;
        EXPECT_EQ(Ask(*node, Request::REQUEST_VISIBLE, "Radial", "Radius").m_visible, c.radial) << c.mode;
        EXPECT_EQ(Ask(*node, Request::REQUEST_VISIBLE, "Attributes", "Scale Affects Positions").m_visible,
                  c.iterativeOnly)
            << c.mode;
        EXPECT_EQ(Ask(*node, Request::REQUEST_VISIBLE, "Attributes", "Num Clones").m_visible, c.notGrid) << c.mode;
        // Serves as the control: a property that no mode hides.
        EXPECT_TRUE(Ask(*node, Request::REQUEST_VISIBLE, "Attributes", "Clone Scale").m_visible) << c.mode;
    }
    // A fresh node with default properties. No frame is run, as the lists, widget kinds and
    // resource types asked for below are answered without one.
    auto* node = LoadNode<FwdFX::FwdCloner>(LayerDocument(EffectElement(kClonerClass, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ClonerListTexts(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Mode")),
              (std::vector<std::string>{"Iterative Cloning", "3D Grid", "Radial"}));
    EXPECT_EQ(ClonerListTexts(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Node Spawn Mode")),
              (std::vector<std::string>{"All", "Iterate", "Random"}));
    EXPECT_EQ(ClonerListTexts(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Grid", "Grid Type")),
              (std::vector<std::string>{"Cubic", "Spherical", "Cylindrical"}));
    EXPECT_EQ(ClonerListTexts(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Radial", "Radial Plane")),
              (std::vector<std::string>{"XY", "ZY", "XZ"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Scale Affects Clone Scale").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    // Compares the whole list, so a second allowed type would fail as well as a different one.
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
}

TEST_F(ClonerNodeTypes, RunTimeClonerListsEffectorsAndItsEnvelopesInOrder)
{
    // Made without a document node, so what follows depends on the run-time class alone.
    Fwd::ClonerNode cloner;
    Scenegraph::NodeInputList inputs;
    cloner.GetNodeInputs(inputs);
    // A lower bound, not an exact count: it protects the read of index 0 and leaves room for
    // further inputs after "Effectors".
    ASSERT_GE(inputs.GetCount(), 1u);
    EXPECT_STREQ(inputs[0]->GetName(), "Effectors");
    EXPECT_EQ(inputs[0]->GetMaxLinks(), 1000);
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = cloner.GetEnvelopes(envelopes);
    // Nine envelopes stand before the cloner's own 24, which therefore take the indexes 9 to 32.
    // The three names checked are the first, the eleventh and the last of them, so an envelope
    // inserted between them shifts a name and fails.
    ASSERT_EQ(count, 9 + 24);
    EXPECT_STREQ(envelopes[9]->GetName(), "Num Clones");
    EXPECT_STREQ(envelopes[9 + 10]->GetName(), "UV Crop Bottom Delta");
    EXPECT_STREQ(envelopes[9 + 23]->GetName(), "Radial End Angle");
    EXPECT_TRUE(cloner.IsKindOf(Cloner::kTypeId));
    EXPECT_EQ(cloner.GetTypeId() % 1447u, 0u);

    // A copy shares the count tracks and takes the modes; the rest stays.
    cloner.m_mode = Cloner::kModeGrid;
    cloner.m_spawnMode = Cloner::kSpawnRandom;
    cloner.m_radialPlane = Cloner::kPlaneXZ;
    // Gives the count envelope its keyframes before the copy is made, because the last check
    // compares the tracks of source and copy.
    cloner.GetClonerEnvelope(Cloner::kNumClones).CreateKeyframes();
    // CreateClone hands over a new node, which the unique_ptr owns. Locals are destroyed in
    // reverse order, so the copy, which shares a track with the source, goes first.
    std::unique_ptr<Scenegraph::BaseNode> copy(cloner.CreateClone());
    auto* typed = dynamic_cast<Fwd::ClonerNode*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_mode, Cloner::kModeGrid);
    EXPECT_EQ(typed->m_spawnMode, Cloner::kSpawnRandom);
    // The source was set to kPlaneXZ, so finding kPlaneXY shows that the plane is not taken over
    // and keeps the value of a new node.
    EXPECT_EQ(typed->m_radialPlane, Cloner::kPlaneXY);
    // Compares pointers, not keys: the copy must use the same track object as the source.
    EXPECT_EQ(typed->GetClonerEnvelope(Cloner::kNumClones).GetTrack(),
              cloner.GetClonerEnvelope(Cloner::kNumClones).GetTrack());
}

TEST_F(ClonerNodeTypes, RandomClonerDefaultsAndValuesReachTheRunTimeNode)
{
    // One set of properties and the expected run-time values. The "set" row moves each of them
    // away from its default, so a value that is not pushed cannot pass by chance.
    struct Case {
        const char* name;
        std::string properties;
        int32_t spawn, rotate, scale;
        float numClones, spreadX, heading, randomness;
    } cases[] = {
        {"defaults", "", 1, 1, 1, 50, 10, 180, 0.2f},
        {"set", NumberPrp("Num Clones", "7") + NumberPrp("Node Spawn Mode", "0") + NumberPrp("Rotate Clones", "0") +
                    NumberPrp("Scale Clones", "0") + NumberPrp("Spread X", "3") + NumberPrp("Spread Heading", "45") +
                    NumberPrp("Scale Randomness", "1"),
         0, 0, 0, 7, 3, 45, 1},
    };
    for (const Case& c : cases) {
        Open();
        // Unlike the cloner's grid and radial values, all properties of this type sit in the one
        // "Attributes" group.
        auto* node = LoadNode<FwdFX::FwdRandomCloner>(
            LayerDocument(EffectElement(kRandomClonerClass, GroupElement("Attributes", c.properties))));
        ASSERT_NE(node, nullptr) << c.name;
        Frame(0);
        Fwd::RandomClonerNode& n = node->GetClonerNode();
        // The default here is 1, "Iterate", whereas the plain cloner starts at 0, "All".
        EXPECT_EQ(n.m_spawnMode, c.spawn) << c.name;
        EXPECT_EQ(n.m_rotateClones, c.rotate) << c.name;
        EXPECT_EQ(n.m_scaleClones, c.scale) << c.name;
        EXPECT_FLOAT_EQ(At(n.m_numClones, 0), c.numClones) << c.name;
        EXPECT_FLOAT_EQ(At(n.m_spreadX, 0), c.spreadX) << c.name;
        EXPECT_FLOAT_EQ(At(n.m_spreadHeading, 0), c.heading) << c.name;
        EXPECT_FLOAT_EQ(At(n.m_scaleRandomness, 0), c.randomness) << c.name;
        EXPECT_EQ(n.m_seed, Fwd::RandomClonerNode::kSeed) << "one fixed seed";
        EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Rotate Clones").m_widgetKind,
                  Request::WIDGET_CHECKBOX);
        EXPECT_EQ(ClonerListTexts(Ask(*node, Request::REQUEST_LIST_ENTRIES, "Attributes", "Node Spawn Mode")),
                  (std::vector<std::string>{"All", "Iterate", "Random"}));
    }
    // Counts: NaN and negatives give none, a billion is cut.
    Fwd::RandomClonerNode n;
    // The fraction is dropped, not rounded: 20.7 gives 20. Converting NaN to an integer is
    // undefined in C++, so it has to be caught before the cast. 1e9 would fit the integer type,
    // and it is the cap of 262144 that cuts it.
    for (const auto& [value, expected] : std::vector<std::pair<float, int64_t>>{
             {std::nanf(""), 0}, {-3.0f, 0}, {20.7f, 20}, {1e9f, 262144}}) {
        n.m_numClones.SetValue(value);
        EXPECT_EQ(n.GetCloneCount(), expected) << value;
    }
}

} // namespace
