// Run-time node type ids. A node is of kind K when its id is a multiple of
// K's, so two unrelated classes that share a prime are taken one for the
// other by every kind test (a node input's accepted kinds, FindNodeOfType,
// IsKindOf before a cast). The render layer once shared the overlay layer's
// prime, the camera focus node the RealFlow particle node's (233) and the
// cylindrical camera the generators' (1823); the focus cast checks the
// class as well.

#include "core/system/NodeInput.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwd/layers/OverlayLayerNode.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/particles/ParticleMaskTexture.h"
#include "fwd/video/LayerPrecompSourceNode.h"
#include "resource/RealflowParticleNode.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/editor/Region2DNode.h"
#include "scenegraph/lights/OverlayLayerNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

using namespace Tessarine;

namespace {

TEST(NodeTypeIdTest, NoLayerNodeIsOfAnotherLayerNodesKind)
{
    // The nodes that give their children a layer or an image of their own;
    // none derives from another.
    const struct {
        const char* name;
        uint32_t id;
    } kinds[] = {
        {"render layer", Fwd::RenderLayerNode::kTypeId},
        {"overlay layer", Scenegraph::OverlayLayerNode::kTypeId},
        {"render to texture", Fwd::RenderToTextureNode::kTypeId},
        {"render to surfaces", Fwd::RenderToSurfacesNode::kTypeId},
        {"layer precomp source", Fwd::LayerPrecompSourceNode::kTypeId},
        {"2D region", Scenegraph::Region2DNode::kTypeId},
    };
    for (size_t a = 0; a < std::size(kinds); ++a) {
        for (size_t b = 0; b < std::size(kinds); ++b) {
            if (a == b) continue;
            EXPECT_NE(kinds[a].id % kinds[b].id, 0u) << "a " << kinds[a].name << " is taken for a " << kinds[b].name;
        }
    }
}

TEST(NodeTypeIdTest, KindTestsTellTheRenderLayerFromTheOverlayLayer)
{
    Fwd::RenderLayerNode renderLayer;
    Fwd::OverlayLayerNode overlay;
    EXPECT_EQ(overlay.GetTypeId(), Scenegraph::OverlayLayerNode::kTypeId);
    EXPECT_FALSE(renderLayer.IsKindOf(Scenegraph::OverlayLayerNode::kTypeId));
    EXPECT_FALSE(overlay.IsKindOf(Fwd::RenderLayerNode::kTypeId));
    EXPECT_TRUE(renderLayer.IsKindOf(Fwd::RenderLayerNode::kTypeId));
    EXPECT_TRUE(overlay.IsKindOf(Scenegraph::OverlayLayerNode::kTypeId));

    // A search by kind finds each below a parent that holds the overlay
    // first.
    Scenegraph::BaseNode parent;
    parent.AddChild(&overlay);
    parent.AddChild(&renderLayer);
    EXPECT_EQ(parent.FindNodeOfType(Fwd::RenderLayerNode::kTypeId), &renderLayer);
    EXPECT_EQ(parent.FindNodeOfType(Scenegraph::OverlayLayerNode::kTypeId), &overlay);
    parent.ClearChildren();

    // An input that takes render layers refuses overlays, and back.
    Core::NodeInput layers("Layers", 10);
    layers.AddAcceptedType(Fwd::RenderLayerNode::kTypeId);
    EXPECT_TRUE(layers.AcceptsType(renderLayer.GetTypeId()));
    EXPECT_FALSE(layers.AcceptsType(overlay.GetTypeId()));
    Core::NodeInput overlays("Overlays", 10);
    overlays.AddAcceptedType(Scenegraph::OverlayLayerNode::kTypeId);
    EXPECT_TRUE(overlays.AcceptsType(overlay.GetTypeId()));
    EXPECT_FALSE(overlays.AcceptsType(renderLayer.GetTypeId()));
}

// A camera takes its focus from a focus child only: a RealFlow particle
// node below it (of the same prime) leaves the distance, range and amount
// it was given.
TEST(NodeTypeIdTest, ACameraTakesNoFocusFromARealflowChild)
{
    Scenegraph::CameraNode camera;
    TessarineResource::RealflowParticleNode particles;
    camera.AddChild(&particles);
    float dof[4] = {};
    Scenegraph::CameraNode::DepthOfFieldWithFocusChildren(camera, 7.0f, 2.0f, 0.5f, dof);
    EXPECT_FLOAT_EQ(dof[0], 7.0f);
    EXPECT_FLOAT_EQ(dof[1], 2.0f);
    EXPECT_FLOAT_EQ(dof[3], 0.5f);
    camera.ClearChildren();
}

// A node of another class whose id has an image kind's factor: the mask
// and the field image affector read it as no image instead of casting it to
// the kind's class (a bake lighting node once answered the render to
// texture's factor, and the player crashed reading it as one).
TEST(NodeTypeIdTest, ANodeOfAnotherClassWithAnImageKindsFactorGivesNoImage)
{
    struct Impostor : Scenegraph::Node {
        uint32_t m_id = 0;
        uint32_t GetTypeId() const override { return m_id; }
    };
    const struct {
        const char* name;
        uint32_t factor;
    } kinds[] = {
        {"render to texture", Fwd::kRenderToTexturePrime},
        {"image plane", Fwd::kImagePlanePrime},
        {"image 2D", Fwd::kImage2DPrime},
        {"field", Fwd::kFieldPrime},
        {"video processing", Fwd::VideoProcessingBaseNode::kPrime},
    };
    for (const auto& kind : kinds) {
        Impostor impostor;
        impostor.m_id = Scenegraph::Node::kTypeId * kind.factor;
        impostor.SetEndTime(1000);
        ASSERT_TRUE(impostor.IsKindOf(kind.factor)) << kind.name;
        D3D11::Texture* texture = nullptr;
        Core::Matrix44 transform;
        EXPECT_FALSE(Fwd::ResolveParticleMask(&impostor, texture, transform)) << kind.name;
        Fwd::FieldImageAffectorNode affector;
        affector.m_imageNode.AddLink(&impostor);
        EXPECT_EQ(affector.GetImageTexture(1.0f), nullptr) << kind.name;
        affector.m_imageNode.ClearLinks();
    }
}

} // namespace
