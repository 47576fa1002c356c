// What the geometry answers the families below it about its nodes: each
// question is answered for its own kind only, and a node of another kind
// leaves the caller's outputs as they were.
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/NodeTrailNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"

#include "core/math/Matrix44.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessarine;

namespace {

namespace Hooks = Fwd::FamilyHooks;

TEST(GeometryFamilyHooksTest, EachQuestionIsAnsweredForItsOwnKindOnly)
{
    Fwd::Primitive3DNode primitive;
    Fwd::TextNode text;
    Fwd::NodeTrailNode trail;
    Fwd::KinectMeshNode kinect;
    Fwd::FacialTrackingGeometryNode face;
    Scenegraph::Node plain;
    // A typeId of 0 marks a row whose type is not compared, as for the node trail and the plain
    // node.
    const struct {
        const char* kind;
        Scenegraph::BaseNode* node;
        bool bounds, trail;
        uint32_t typeId;
    } cases[] = {
        {"primitive", &primitive, true, false, Hooks::Primitive3DNodeTypeId()},
        {"text", &text, true, false, Hooks::TextGeometryNodeTypeId()},
        {"node trail", &trail, false, true, 0},
        {"kinect mesh", &kinect, false, false, Hooks::KinectMeshNodeTypeId()},
        {"face geometry", &face, false, false, Hooks::FacialTrackingGeometryNodeTypeId()},
        {"plain node", &plain, false, false, 0},
    };
    for (const auto& c : cases) {
        if (c.typeId) {
            EXPECT_EQ(c.node->GetTypeId(), c.typeId) << c.kind;
        }

        // 7 is a marker: if a hook refuses the node but still writes to the array, the check below
        // sees it.
        float bounds[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_EQ(Hooks::GeometryNodeBounds(c.node, bounds), c.bounds) << c.kind;
        if (!c.bounds) {
            EXPECT_TRUE(std::all_of(bounds, bounds + 6, [](float v) { return v == 7; })) << c.kind;
        }

        D3D11::StructuredBuffer* points = nullptr;
        // 5 is a marker too. The trail has no points yet, so its answer replaces it with 0, while
        // for the other kinds it must stay 5.
        uint32_t count = 5;
        const Core::Matrix44* world = nullptr;
        EXPECT_EQ(Hooks::NodeTrailPoints(c.node, points, count, world), c.trail) << c.kind;
        // The hook hands out the address of the node's own matrix, not a copy, so the pointer is
        // good only as long as the node lives.
        EXPECT_EQ(world, c.trail ? &c.node->m_worldMatrix : nullptr) << c.kind;
        EXPECT_EQ(count, c.trail ? 0u : 5u) << c.kind;

        // Nothing is built yet: no faces to draw, no landmarks.
        EXPECT_FALSE(Hooks::KinectMeshHasFaces(c.node)) << c.kind;
        // Both other arguments are null, so the call is made only for nodes that are refused by
        // their kind.
        if (c.node != &kinect) {
            EXPECT_EQ(Hooks::BindKinectMeshFaces(c.node, nullptr, nullptr), 0u) << c.kind;
        }
        // Null holds for the face node as well, because it has been given no landmarks.
        EXPECT_EQ(Hooks::FacialTrackingPositions(c.node), nullptr) << c.kind;
    }
    // The bounds of the kinds that have them.
    float bounds[6];
    ASSERT_TRUE(Hooks::GeometryNodeBounds(&primitive, bounds));
    for (int a = 0; a < 3; ++a) {
        // The three minimums come first, then the three maximums, so axis a has its maximum at 3 +
        // a.
        EXPECT_EQ(bounds[a], -1.0f);
        EXPECT_EQ(bounds[3 + a], 1.0f);
    }
    ASSERT_TRUE(Hooks::GeometryNodeBounds(&text, bounds));
    // Compared with the node's own bounds, so the test fixes no numbers for the text's size.
    EXPECT_TRUE(std::equal(bounds, bounds + 6, text.GetBounds()));
}

} // namespace
