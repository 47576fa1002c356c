// What the geometry's nodes offer the families below it: each interface is
// implemented by its own kinds only (a node of another kind is not one), a
// trail hands over its path, the shapes their bounds, and the face mask the
// video face trackers draw is the facial-tracking geometry wherever the
// geometry is linked in.
#include "fwd/cloners/ShapeBoundsSource.h"
#include "fwd/cloners/TrailPathSource.h"
#include "fwd/deformers/FaceLandmarkSource.h"
#include "fwd/familybase/FaceMaskGeometry.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/fields/KinectMeshSource.h"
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

TEST(GeometrySourcesTest, EachInterfaceIsImplementedByItsOwnKindsOnly)
{
    Fwd::Primitive3DNode primitive;
    Fwd::TextNode text;
    Fwd::NodeTrailNode trail;
    Fwd::KinectMeshNode kinect;
    Fwd::FacialTrackingGeometryNode face;
    Scenegraph::Node plain;
    const struct {
        const char* kind;
        Scenegraph::BaseNode* node;
        bool bounds, trail, kinect, face;
        uint32_t typeId;
    } cases[] = {
            {"primitive", &primitive, true, false, false, false, Fwd::kPrimitive3DNodeTypeId},
            {"text", &text, true, false, false, false, Fwd::kTextGeometryNodeTypeId},
            {"node trail", &trail, false, true, false, false, 0},
            {"kinect mesh", &kinect, false, false, true, false, Fwd::kKinectMeshNodeTypeId},
            {"face geometry", &face, false, false, false, true, Fwd::kFacialTrackingGeometryNodeTypeId},
            {"plain node", &plain, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        if (c.typeId) {
            EXPECT_EQ(c.node->GetTypeId(), c.typeId) << c.kind;
        }
        EXPECT_EQ(dynamic_cast<const Fwd::ShapeBoundsSource*>(c.node) != nullptr, c.bounds) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::KinectMeshSource*>(c.node) != nullptr, c.kinect) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::FaceLandmarkSource*>(c.node) != nullptr, c.face) << c.kind;
        EXPECT_EQ(dynamic_cast<const Fwd::FaceMaskGeometry*>(c.node) != nullptr, c.face) << c.kind;

        auto* path = dynamic_cast<Fwd::TrailPathSource*>(c.node);
        ASSERT_EQ(path != nullptr, c.trail) << c.kind;
        if (path) {
            D3D11::StructuredBuffer* points = nullptr;
            uint32_t count = 5;
            const Core::Matrix44* world = nullptr;
            path->GetTrailPath(points, count, world);
            EXPECT_EQ(world, &c.node->m_worldMatrix) << c.kind;
            EXPECT_EQ(count, 0u) << c.kind;
        }
    }
    // Nothing is built yet: no faces to draw, no landmarks.
    EXPECT_FALSE(static_cast<const Fwd::KinectMeshSource&>(kinect).HasFacesToDraw());
    EXPECT_EQ(static_cast<const Fwd::FaceLandmarkSource&>(face).GetLandmarkPositions(), nullptr);

    // The bounds of the kinds that have them.
    float bounds[6];
    static_cast<const Fwd::ShapeBoundsSource&>(primitive).GetShapeBounds(bounds);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(bounds[a], -1.0f);
        EXPECT_EQ(bounds[3 + a], 1.0f);
    }
    static_cast<const Fwd::ShapeBoundsSource&>(text).GetShapeBounds(bounds);
    EXPECT_TRUE(std::equal(bounds, bounds + 6, text.GetBounds()));
}

TEST(GeometrySourcesTest, TheFaceMaskIsTheFacialTrackingGeometry)
{
    const std::unique_ptr<Fwd::FaceMaskGeometry> mask = Fwd::FaceMaskGeometry::Create();
    ASSERT_NE(mask, nullptr);
    EXPECT_NE(dynamic_cast<Fwd::FacialTrackingGeometryNode*>(mask.get()), nullptr);
}

} // namespace
