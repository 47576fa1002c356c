// The voxel node types: what activation and later changes push into their
// run-time nodes ("Voxel Global Illumination", "Voxel Geometry", "Voxel
// Renderer"), and which requested voxel-GI resolutions are used.
#include "fwd/geometry/VoxelGeometryNode.h"
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwdfx/geometry/FwdVoxelGeometryNode.h"
#include "fwdfx/meshing/FwdVoxelRendererNode.h"
#include "fwdfx/raytrace/FwdVoxelGlobalIlluminationNode.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Node types are created directly and activated, and their run-time nodes are read for the
// defaults. VoxelTypeSet then changes one property at a time and the same run-time fields are read
// again, with VoxelTypeValue evaluating those that are envelopes. The renderer test changes
// nothing and only checks the state after activation. Each type is released through the deleter
// when its test ends.
struct VoxelTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T>
using VoxelTypeHeld = std::unique_ptr<T, VoxelTypeRelease>;

// Looks only in the "Attributes" group. After storing the number it must also call
// OnPropertyChanged, since the tests read the run-time node straight afterwards.
void VoxelTypeSet(FXBase::Node& node, const char* name, float value)
{
    // Null for an unknown name and for a property of another kind alike.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// The envelope has to be evaluated before GetValue, here at time 0.
float VoxelTypeValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(VoxelGlobalIlluminationNodeType, PropertiesReachTheRuntimeNode)
{
    VoxelTypeHeld<FwdVoxelGlobalIlluminationNode> type(new FwdVoxelGlobalIlluminationNode());
    EXPECT_STREQ(type->GetTypeName(), "Voxel Global Illumination");
    type->Activate();
    Fwd::VoxelGlobalIlluminationNode& node = type->GetIlluminationNode();
    EXPECT_EQ(node.m_requestedResolution, 128u);
    // Fails if even one of the three flags starts set. The matching check after the changes needs
    // all three set.
    EXPECT_FALSE(node.m_iterative || node.m_stagger || node.m_ambientOcclusionOnly);
    EXPECT_FLOAT_EQ(VoxelTypeValue(node.m_previousFrameBlend), 0.0f);
    EXPECT_FLOAT_EQ(VoxelTypeValue(node.m_directIlluminationScale), 1.0f);
    // All 32 bits are set, so without links no object bit is masked out.
    EXPECT_EQ(node.AffectingObjectMask(nullptr), 0xFFFFFFFFu); // no "Objects" links

    VoxelTypeSet(*type, "Resolution", 256);
    VoxelTypeSet(*type, "Iterative", 1);
    VoxelTypeSet(*type, "Stagger Updates Over Multiple Frames", 1);
    VoxelTypeSet(*type, "Ambient Occlusion Only", 1);
    VoxelTypeSet(*type, "Indirect Illumination Scale", 2.5f);
    VoxelTypeSet(*type, "Previous Frame Blend", 0.25f);
    EXPECT_EQ(node.m_requestedResolution, 256u);
    EXPECT_TRUE(node.m_iterative && node.m_stagger && node.m_ambientOcclusionOnly);
    EXPECT_FLOAT_EQ(VoxelTypeValue(node.m_indirectIlluminationScale), 2.5f);
    EXPECT_FLOAT_EQ(VoxelTypeValue(node.m_previousFrameBlend), 0.25f);
    // A negative resolution requests none; the node then uses 64.
    VoxelTypeSet(*type, "Resolution", -5);
    // The stored request and the resolution in use are separate: UsableResolution maps the first
    // to the second, and only its result is checked here.
    EXPECT_EQ(Fwd::VoxelGlobalIlluminationNode::UsableResolution(node.m_requestedResolution), 64u);
}

TEST(VoxelGeometryNodeType, WidthAndDepthReachTheGridHeightDoesNot)
{
    VoxelTypeHeld<FwdVoxelGeometryNode> type(new FwdVoxelGeometryNode());
    EXPECT_STREQ(type->GetTypeName(), "Voxel Geometry");
    type->Activate();
    Fwd::VoxelGeometryNode& node = type->GetVoxelGeometryNode();
    EXPECT_EQ(node.m_gridSize, 128);
    EXPECT_EQ(node.m_gridDepth, 128);
    VoxelTypeSet(*type, "Grid Width", 256);
    VoxelTypeSet(*type, "Grid Depth", 64);
    // 1024 differs from both the width and the depth, so it would be noticed if the height reached
    // either field.
    VoxelTypeSet(*type, "Grid Height", 1024);
    EXPECT_EQ(node.m_gridSize, 256);
    EXPECT_EQ(node.m_gridDepth, 64);
    EXPECT_EQ(node.m_shader, nullptr); // no "Shader" resource
}

TEST(VoxelRendererNodeTypes, NamesAndNoEffectWithoutAShader)
{
    VoxelTypeHeld<FwdVoxelRendererNode> renderer(new FwdVoxelRendererNode());
    VoxelTypeHeld<FwdVoxelShadowRendererNode> shadow(new FwdVoxelShadowRendererNode());
    EXPECT_STREQ(renderer->GetTypeName(), "Voxel Renderer");
    EXPECT_STREQ(shadow->GetTypeName(), "Voxel Shadow Renderer");
    renderer->Activate();
    shadow->Activate();
    // Activation has to succeed without a shader and leave the effect null, for both renderers.
    EXPECT_EQ(renderer->GetRendererNode().GetEffect(), nullptr);
    EXPECT_EQ(shadow->GetRendererNode().GetEffect(), nullptr);
    // The property exists even while nothing is assigned to it.
    EXPECT_NE(renderer->FindProperty("Attributes", "Shader"), nullptr);
}

} // namespace
