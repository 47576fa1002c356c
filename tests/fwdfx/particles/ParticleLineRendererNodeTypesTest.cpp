// The line connection, trail and geometry connection renderer node types in
// a document: what each pushes into its embedded renderer (envelopes and
// plain values), the older group and property names documents use, the
// editor's lists, and values out of range that load
// and are bounded where the renderer uses them.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPULineConnectionRenderNode.h"
#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"
#include "fwd/particles/ParticleGPUTrailRenderNode.h"
#include "fwdfx/particles/FwdParticleGPULineConnectionRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUMeshWrapRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUTrailRenderNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>

using namespace TessTest;
using namespace Tessarine;

namespace {

// Loads three kinds of line-drawing renderer nodes from document text, runs a frame and reads the
// renderer embedded in each. Every test follows the same path: a property string inside an effect
// element, LoadNode, Frame(0), then the getter for the run-time renderer. Envelopes are read
// through LineValue(), while switches and counts are compared as plain fields. Counts outside the
// usable range must stay unchanged in the field and be limited only by the functions that use
// them.
const char* const kLineConnectionClass = "56534798-46CC-4539-A168-100C4CDFF3B0";
const char* const kTrailClass = "A5FB0B08-6B4B-49BB-B348-834D699258FD";
const char* const kMeshWrapClass = "78272F87-BE6C-4A96-AE58-20804008EE5E";

class ParticleLineRendererNodeTypes : public NodeTypeDocumentTest {
protected:
    // Reads an envelope at time 0, the time of the frame each test runs.
    static float LineValue(Scenegraph::Envelope& envelope) { return At(envelope, 0.0f); }
};

TEST_F(ParticleLineRendererNodeTypes, LineConnectionRendererPushesItsSettings)
{
    // Only the Y difference limit is given, so that the other axes can show their default.
    const std::string properties = GroupElement(
            "Attributes", NumberPrp("Distance Threshold", "0.4") + NumberPrp("Min Distance Threshold", "0.1")
                                  + NumberPrp("Particle Use Amount", "0.5") + NumberPrp("Line Thickness", "3")
                                  + NumberPrp("Depth Of Field Amount", "0.2")
                                  + NumberPrp("Line Connection Lifetime", "2") + NumberPrp("Max Y Difference", "0.3")
                                  + NumberPrp("Use Thick Lines", "1") + NumberPrp("Use Locality Grid", "0")
                                  + NumberPrp("Cast Shadows", "1") + NumberPrp("Blend Mode", "2")
                                  + NumberPrp("Max Lines Per Particle", "40"));
    auto* node = LoadNode<FwdFX::FwdParticleGPULineConnectionRenderNode>(
            LayerDocument(EffectElement(kLineConnectionClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Line Connection Renderer");
    Frame(0);
    Fwd::ParticleGPULineConnectionRenderNode& r = node->GetLineConnectionRenderer();
    // The renderer inspected below must be the same object that the node puts in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &r);
    EXPECT_FLOAT_EQ(LineValue(r.m_distanceThreshold), 0.4f);
    EXPECT_FLOAT_EQ(LineValue(r.m_minDistanceThreshold), 0.1f);
    EXPECT_FLOAT_EQ(LineValue(r.m_particleUseAmount), 0.5f);
    EXPECT_FLOAT_EQ(LineValue(r.m_lineThickness), 3.0f);
    EXPECT_FLOAT_EQ(LineValue(r.m_dofAmount), 0.2f);
    EXPECT_FLOAT_EQ(LineValue(r.m_lineConnectionLifetime), 2.0f);
    // Index 1 is the Y axis: the document's "Max Y Difference" of 0.3 lands here, while index 0
    // keeps the default of 1000.
    EXPECT_FLOAT_EQ(LineValue(r.m_maxDifference[1]), 0.3f);
    EXPECT_FLOAT_EQ(LineValue(r.m_maxDifference[0]), 1000.0f) << "the document default";
    EXPECT_EQ(r.m_useThickLines, 1);
    EXPECT_EQ(r.m_useLocalityGrid, 0);
    EXPECT_EQ(r.m_castShadows, 1);
    EXPECT_EQ(r.m_blendMode, 2);
    // Stored as given, used clamped: 16 lines, a list of 16 a slot.
    EXPECT_EQ(r.m_maxLinesPerParticle, 40u);
    // The document asks for 40 lines, and the getter answers 16. Code that sizes or fills buffers
    // has to go through the getters, as the raw field still says 40.
    EXPECT_EQ(r.GetLinesPerParticle(), 16u);
    EXPECT_EQ(r.GetLineBlockSize(), 16u);
    // Asked with shadows switched on and blend mode 2, as loaded above: passes -7 and 1 are
    // accepted and pass 0 is refused.
    EXPECT_TRUE(r.WantsRenderPass(-7));
    EXPECT_TRUE(r.WantsRenderPass(1));
    EXPECT_FALSE(r.WantsRenderPass(0));
}

TEST_F(ParticleLineRendererNodeTypes, TrailRendererReadsOlderGroupsAndBoundsItsCounts)
{
    // An older document: everything under "Attributes", "Primitive Type"
    // called "Thick Lines"; counts out of range.
    const std::string properties = GroupElement(
            "Attributes", NumberPrp("Thick Lines", "4") + NumberPrp("Line Thickness", "5")
                                  + NumberPrp("Trail Decay", "0.25") + NumberPrp("Trail Fade Mode", "2")
                                  + NumberPrp("Num Trail Vertices", "-3") + NumberPrp("Num Radial Segments", "100000")
                                  + NumberPrp("Sort Particles", "1") + NumberPrp("Luminance", "2"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUTrailRenderNode>(LayerDocument(EffectElement(kTrailClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Trail Renderer");
    Frame(0);
    Fwd::ParticleGPUTrailRenderNode& r = node->GetTrailRenderer();
    // The value 4 was written as "Thick Lines", so a correct primitive type shows that the older
    // property name is still understood. Renaming without keeping the old name would lose this
    // setting in existing documents.
    EXPECT_EQ(r.m_primitiveType, Fwd::ParticleGPUTrailRenderNode::kExtruded);
    EXPECT_FLOAT_EQ(LineValue(r.m_lineThickness), 5.0f);
    EXPECT_FLOAT_EQ(LineValue(r.m_trailDecay), 0.25f);
    EXPECT_FLOAT_EQ(LineValue(r.m_luminance), 2.0f);
    EXPECT_EQ(r.m_fadeMode, 2);
    EXPECT_EQ(r.m_sort, 1);
    // The negative count has to survive loading unchanged; limiting it is left to RingLength()
    // below.
    EXPECT_EQ(r.m_trailVertices, -3);
    // With -3 vertices requested the ring still has 4 entries. The result is unsigned, so a plain
    // conversion of -3 would have given a huge length instead.
    EXPECT_EQ(Fwd::ParticleGPUTrailRenderNode::RingLength(64, r.m_trailVertices), 4u);
    // The 100000 radial segments are limited to 64, and at 6 indices for each of them a trail
    // segment takes 384 indices rather than 600000.
    EXPECT_EQ(Fwd::ParticleGPUTrailRenderNode::IndicesPerSegment(r.m_primitiveType, r.m_radialSegments), 6u * 64u);
    // Defaults of the current groups.
    EXPECT_FLOAT_EQ(LineValue(r.m_trailFadeRange), 0.2f);
    // The primitive list offers no points.
    const FXBase::PropertyRequest list =
            Ask(*node, FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, "Rendering", "Primitive Type");
    // Four entries, none with the value 2. An entry's position therefore cannot stand in for its
    // value: the entry at position 2 must carry some other number.
    EXPECT_EQ(list.m_listEntries.size(), 4u);
    for (const auto& entry : list.m_listEntries) EXPECT_NE(entry.m_value, 2) << entry.m_text;
}

TEST_F(ParticleLineRendererNodeTypes, GeometryConnectionRendererPushesItsSettings)
{
    // Both groups use names from older documents. The zeros for triangles and particle colours are
    // written out so that switching off is tested, not just switching on.
    const std::string properties =
            GroupElement("Attributes",
                         NumberPrp("Distance Threshold", "2.5") + NumberPrp("Min Distance Threshold", "0.5")
                                 + NumberPrp("Connection Lifetime", "3") + NumberPrp("Particle Use Amount", "0.25")
                                 + NumberPrp("Draw Triangles", "0") + NumberPrp("Use Particle Colours", "0"))
            + GroupElement("Lines", NumberPrp("Draw Lines", "1") + NumberPrp("Thick Lines", "1"));
    auto* node =
            LoadNode<FwdFX::FwdParticleGPUMeshWrapRenderNode>(LayerDocument(EffectElement(kMeshWrapClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Geometry Connection Renderer");
    Frame(0);
    Fwd::ParticleGPUMeshWrapRenderNode& r = node->GetMeshWrapRenderer();
    // The renderer must answer to both kind ids, so code that looks for either one will find it.
    EXPECT_TRUE(r.IsKindOf(2089));
    EXPECT_TRUE(r.IsKindOf(409));
    EXPECT_FLOAT_EQ(LineValue(r.m_distanceThreshold), 2.5f);
    EXPECT_FLOAT_EQ(LineValue(r.m_minDistanceThreshold), 0.5f);
    EXPECT_FLOAT_EQ(LineValue(r.m_connectionLifetime), 3.0f);
    EXPECT_FLOAT_EQ(LineValue(r.m_particleUseAmount), 0.25f);
    EXPECT_EQ(r.m_drawTriangles, 0);
    EXPECT_EQ(r.m_useParticleColours, 0);
    // Line visibility is an envelope, so the switch value 1 arrives as 1.0 and is read at a time,
    // unlike the plain integer switches above.
    EXPECT_FLOAT_EQ(LineValue(r.m_lineMaterial.m_visible), 1.0f) << "\"Draw Lines\" is \"Lines Visible\"";
    // "Thick Lines" in the "Lines" group sets the expanded flag of the line material, whereas in
    // the trail renderer the same name chooses the primitive type.
    EXPECT_EQ(r.m_lineMaterial.m_expanded, 1);
}

} // namespace
