// The root node types "Meshing Raymarcher", "Procedural Volume", "Voxel
// Root", "Procedural Volume Generator" and "Procedural Light Propagation":
// made by their class names with their type and node names, the values a
// changed property of an active node pushes into the run-time root (flags
// as 0 or 1, grids in range, the generator's voxels as blocks of 16, the
// light propagation's volume sizes clamped), their list answers, and no
// "Bake Sequence".
#include "fwd/meshing/MeshingLightPropagationNode.h"
#include "fwd/meshing/MeshingRaymarcherNode.h"
#include "fwd/meshing/MeshingVolumeNode.h"
#include "fwd/meshing/MeshingVolumetricGeneratorNode.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/meshing/FwdMeshingVolumetricGeneratorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/Effect.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Deleter for the holder below: a node is given back through Release() and not with delete, so a
// test that leaves early on a failed ASSERT still lets go of its node.
struct RootTypeRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using HeldRootType = std::unique_ptr<FXBase::Effect, RootTypeRelease>;

// Makes a node through the registry and hands ownership to the caller. The cast turns a null or a
// node that is not an FXBase::Effect into an empty holder, so a caller has to test the result
// before using it.
HeldRootType MakeRootType(const char* className)
{
    return HeldRootType(dynamic_cast<FXBase::Effect*>(CreateBuiltNode(className)));
}

// Goes through the five class names and compares two different names: GetTypeName() is that of the
// type, GetName() that of the new node. They differ in one row, where the type "Procedural Volume"
// makes a node called "Volume Root".
TEST(MeshingRootTypes, EachTypeHasItsNamesAndNoBakeAction)
{
    const struct {
        const char* className;
        const char* typeName;
        const char* name;
    } cases[] = {
            {"FwdMeshingRaymarcherNode", "Meshing Raymarcher", "Meshing Raymarcher"},
            {"FwdMeshingVolumeNode", "Procedural Volume", "Volume Root"},
            {"FwdMeshingVoxelNode", "Voxel Root", "Voxel Root"},
            {"FwdMeshingVolumetricGeneratorNode", "Procedural Volume Generator", "Procedural Volume Generator"},
            {"FwdMeshingLightPropagationNode", "Procedural Light Propagation", "Procedural Light Propagation"},
    };
    for (const auto& c : cases) {
        HeldRootType node = MakeRootType(c.className);
        ASSERT_NE(node, nullptr) << c.className;
        // The names are read through FwdBaseNode, while the holder keeps an FXBase::Effect, hence
        // a second checked cast. It gives a plain pointer, and the holder stays the owner.
        auto* type = dynamic_cast<FwdBaseNode*>(node.get());
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetTypeName(), c.typeName);
        EXPECT_EQ(type->GetName(), c.name);
        // The list starts empty, so it is still empty after the call only if the node added no
        // action at all. That covers "Bake Sequence" without naming it.
        std::vector<FXBase::NodeAction> actions;
        node->ListActions(actions);
        EXPECT_TRUE(actions.empty()) << c.className;
    }
}

// Runs the same path for each row: write the property, tell the node, then read the field of the
// run-time root. The rows cover plain copies, flags, clamped ranges, the division into blocks,
// colours and envelopes.
TEST(MeshingRootTypes, AChangedPropertyReachesTheRunTimeRoot)
{
    using Read = std::function<float(Scenegraph::BaseNode*)>;
    // The five readers use static_cast, which checks nothing at run time. A row's class name and
    // the reader in its lambda must therefore belong together; a wrong pair would read a field of
    // an unrelated object.
    auto volume = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingVolumeNode*>(n); };
    auto marcher = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingRaymarcherNode*>(n); };
    auto generator = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingVolumetricGeneratorNode*>(n); };
    auto voxel = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingVoxelNode*>(n); };
    auto propagation = [](Scenegraph::BaseNode* n) { return static_cast<Fwd::MeshingLightPropagationNode*>(n); };
    // One row is one property write and one read. The readers return float so that integer fields,
    // colour channels and envelopes fit one signature and one comparison.
    const struct {
        const char* className;
        const char* group;
        const char* property;
        // Written to all channels of the property, also where the run-time field is an integer or
        // a flag.
        float value;
        Read read;
        // The value after the node's conversion. Examples: a raymarcher depth of 100000 is held at
        // 256; a flag of 2 or 3 becomes 1; a sort key bias of -7 passes unchanged. For the
        // generator 79 gives 79 / 16 = 4 with the remainder dropped, 80 gives 5 and 4096 gives
        // 256. The shadow map size is held to 64 at -5 and to 1024 at 4096, and 0 slices become 32
        // while 100 stays 100.
        float expected;
    } cases[] = {
            {"FwdMeshingRaymarcherNode", "Attributes", "Grid Width", 64,
             [&](auto* n) { return float(marcher(n)->m_gridWidth); }, 64},
            {"FwdMeshingRaymarcherNode", "Attributes", "Grid Depth", 100000,
             [&](auto* n) { return float(marcher(n)->m_gridDepth); }, 256},
            {"FwdMeshingVolumeNode", "Attributes", "Render Shadows", 2,
             [&](auto* n) { return float(volume(n)->m_renderShadows); }, 1},
            {"FwdMeshingVolumeNode", "Attributes", "Sort Key Bias", -7,
             [&](auto* n) { return float(volume(n)->m_sortKeyBias); }, -7},
            {"FwdMeshingVolumeNode", "Lighting", "Hemisphere Colour 1", 0.25f,
             [&](auto* n) { return volume(n)->m_hemisphereColour1[2]; }, 0.25f},
            {"FwdMeshingVolumeNode", "Field Generation", "Grid Height", 40,
             [&](auto* n) { return float(volume(n)->m_gridHeight); }, 40},
            {"FwdMeshingVoxelNode", "Attributes", "Render Shadows", 2,
             [&](auto* n) { return float(voxel(n)->m_renderShadows); }, 1},
            {"FwdMeshingVoxelNode", "Attributes", "Half Size Render", 3,
             [&](auto* n) { return float(voxel(n)->m_halfSizeRender); }, 1},
            {"FwdMeshingVoxelNode", "Attributes", "Apply Baked Shadows", 1,
             [&](auto* n) { return float(voxel(n)->m_applyBakedShadows); }, 1},
            {"FwdMeshingVoxelNode", "Lighting", "Ambient Occlusion Amount", 0.25f,
             [&](auto* n) {
                 // This field is an envelope and not a plain number, so it is evaluated at time 0
                 // before its current value is read.
                 voxel(n)->m_ambientOcclusionAmount.Evaluate(0.0f);
                 return voxel(n)->m_ambientOcclusionAmount.GetValue();
             },
             0.25f},
            {"FwdMeshingVolumetricGeneratorNode", "Attributes", "Grid Width", 79,
             [&](auto* n) { return float(generator(n)->m_gridWidth); }, 4},
            {"FwdMeshingVolumetricGeneratorNode", "Attributes", "Grid Height", 80,
             [&](auto* n) { return float(generator(n)->m_gridHeight); }, 5},
            {"FwdMeshingVolumetricGeneratorNode", "Attributes", "Grid Depth", 4096,
             [&](auto* n) { return float(generator(n)->m_gridDepth); }, 256},
            {"FwdMeshingVolumetricGeneratorNode", "Attributes", "Shadow Tint Colour", 0.75f,
             [&](auto* n) { return generator(n)->m_shadowTintColour[0]; }, 0.75f},
            {"FwdMeshingLightPropagationNode", "Attributes", "Shadow Map Size", 4096,
             [&](auto* n) { return float(propagation(n)->m_shadowResolution); }, 1024},
            {"FwdMeshingLightPropagationNode", "Attributes", "Shadow Map Size", -5,
             [&](auto* n) { return float(propagation(n)->m_shadowResolution); }, 64},
            {"FwdMeshingLightPropagationNode", "Attributes", "Shadow Map Slices", 0,
             [&](auto* n) { return float(propagation(n)->m_shadowDepth); }, 32},
            {"FwdMeshingLightPropagationNode", "Attributes", "Shadow Map Slices", 100,
             [&](auto* n) { return float(propagation(n)->m_shadowDepth); }, 100},
            {"FwdMeshingLightPropagationNode", "Attributes", "Subsurface Blend", 0.25f,
             [&](auto* n) {
                 // Evaluated first for the same reason as the voxel root's occlusion amount:
                 // GetValue() takes no time of its own.
                 propagation(n)->m_subsurfaceBlend.Evaluate(0.0f);
                 return propagation(n)->m_subsurfaceBlend.GetValue();
             },
             0.25f},
            {"FwdMeshingLightPropagationNode", "Attributes", "Colour", 0.5f,
             [&](auto* n) { return propagation(n)->m_colour[1]; }, 0.5f},
    };
    // A new node for each row keeps rows apart; the four shadow map rows, for instance, write the
    // same two properties with different values.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " / " + c.property);
        HeldRootType node = MakeRootType(c.className);
        ASSERT_NE(node, nullptr);
        // Activation comes before the write, because the test is about what a change does to a
        // node that is already running.
        ASSERT_TRUE(node->Activate());
        // Null if the group or name is not registered, or if the property is not a number.
        // Stopping here keeps a misspelt row from crashing the loop below.
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty(c.group, c.property));
        ASSERT_NE(number, nullptr);
        // Colours have several channels and their rows look at different ones (index 2 for the
        // hemisphere, 0 for the shadow tint, 1 for the light propagation), so all get the same
        // value.
        for (int32_t channel = 0; channel < number->GetNumChannels(); ++channel)
            number->SetChannelValue(c.value, channel);
        // The notification is sent by hand after the last channel is written, so the node sees the
        // complete value when it copies it to the run-time root.
        node->OnPropertyChanged(number);
        EXPECT_FLOAT_EQ(c.read(node->GetRuntimeNode()), c.expected);
    }
}

// Asks for the editor widget of one property per row. The nodes are not activated here: the answer
// has to come from the type and its property alone.
TEST(MeshingRootTypes, ListAnswersOfTheRootProperties)
{
    const struct {
        const char* className;
        const char* group;
        const char* property;
        // The widget kind expected in the answer. "Grid Width" is a number and yet wants a
        // dropdown.
        int32_t widget;
    } cases[] = {
            {"FwdMeshingRaymarcherNode", "Attributes", "Grid Width", FXBase::PropertyRequest::WIDGET_DROPDOWN},
            {"FwdMeshingVolumeNode", "Attributes", "Render To Screen", FXBase::PropertyRequest::WIDGET_CHECKBOX},
            {"FwdMeshingVolumeNode", "Attributes", "Colour", FXBase::PropertyRequest::WIDGET_COLOUR},
            {"FwdMeshingVolumetricGeneratorNode", "Attributes", "Shadow Tint Colour",
             FXBase::PropertyRequest::WIDGET_COLOUR},
            {"FwdMeshingLightPropagationNode", "Attributes", "Colour", FXBase::PropertyRequest::WIDGET_COLOUR},
    };
    for (const auto& c : cases) {
        HeldRootType node = MakeRootType(c.className);
        ASSERT_NE(node, nullptr);
        FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_WIDGET_KIND,
                                        node->FindProperty(c.group, c.property));
        // The lookup result went straight into the request, so this is where a wrong group or
        // property name shows up, before the node is asked about it.
        ASSERT_NE(request.m_property, nullptr) << c.property;
        // The answer is written into the request itself, which is why it is a named object and is
        // read again on the next line.
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, c.widget) << c.property;
    }
}

} // namespace
