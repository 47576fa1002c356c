// The node placed on a point or polygon of an object layer: where it puts
// its local origin and z axis in vertex and polygon mode, the flip, the
// up vector near the vertical, the cases that give the identity, its world
// transform below a parent, and its clone.
#include "RecordingHandler.h"

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/TransformFromVertexNode.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Tessarine;
using namespace Tessarine::TessarineResource;
using Core::Vector3;
using TessTest::RecordingHandler;

namespace {

Vector3 Apply(const Core::Matrix44& m, const Vector3& p)
{
    return Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

void ExpectIdentity(const Core::Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
}

// One layer of id 2 (layer number 3) with retained points and, when asked,
// one triangle over the first three.
class VertexLayer : public ::testing::Test {
protected:
    VertexLayer() : m_handler(new RecordingHandler()), m_object(m_handler->CreateObject())
    {
        ObjectLayer* layer = m_handler->CreateObjectLayer(m_object);
        layer->m_layerId = 2;
        m_object->AddLayer(layer);
        m_layer = layer;
        m_node.m_layerNumber = 3;
        m_node.SetObject(&m_object);
    }
    ~VertexLayer() override
    {
        m_object->Release();
        m_handler->Release();
    }
    void SetPoints(std::initializer_list<Vector3> points)
    {
        m_layer->m_pointSkin.clear();
        for (const Vector3& p : points) {
            PointSkinRecord record;
            record.SetDefaults();
            record.m_position[0] = p.x;
            record.m_position[1] = p.y;
            record.m_position[2] = p.z;
            m_layer->m_pointSkin.push_back(record);
        }
        m_layer->m_numPoints = int32_t(m_layer->m_pointSkin.size());
    }
    void AddTriangle()
    {
        auto data = std::make_unique<LayerPolygonData>();
        data->m_polygons.push_back({3, nullptr, 0});
        data->m_pointIndices = {0, 1, 2};
        m_layer->SetPolygonData(std::move(data));
    }
    Core::Matrix44 Transform(int32_t index) const
    {
        Core::Matrix44 m;
        m_node.ComputeVertexTransform(m, index);
        return m;
    }

    RecordingHandler* m_handler;
    Object* m_object;
    ObjectLayer* m_layer = nullptr;
    TransformFromVertexNode m_node;
};

TEST_F(VertexLayer, VertexModeStandsOnThePointFacingTheTarget)
{
    SetPoints({{1, 2, 3}, {1, 2, 5}, {4, 2, 3}});
    struct Case {
        int32_t target;
        int32_t flip;
        Vector3 zEnd; // where local (0, 0, 1) lands
    };
    const Case cases[] = {
        {1, 0, {1, 2, 4}}, // along +z: no turn
        {2, 0, {2, 2, 3}}, // along +x
        {2, 1, {0, 2, 3}}, // flipped: along -x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target * 10 + c.flip);
        m_node.m_targetVertex = c.target;
        m_node.m_flipDirection = c.flip;
        const Core::Matrix44 m = Transform(0);
        ExpectNear(Apply(m, Vector3(0, 0, 0)), Vector3(1, 2, 3));
        ExpectNear(Apply(m, Vector3(0, 0, 1)), c.zEnd);
        // Up stays up while the direction is not near the vertical.
        EXPECT_GT(Apply(m, Vector3(0, 1, 0)).y - 2.0f, 0.99f);
    }
    // A target that is not a point: the place alone.
    m_node.m_targetVertex = 3;
    Core::Matrix44 place;
    place.SetTranslation(4, 2, 3);
    const Core::Matrix44 m = Transform(2);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(m.m[r][col], place.m[r][col]);
}

TEST_F(VertexLayer, ANearlyVerticalDirectionTurnsAboutTheDepthAxisInstead)
{
    const float y = 0.96f, z = std::sqrt(1.0f - y * y);
    SetPoints({{0, 0, 0}, {0, y, z}});
    m_node.m_targetVertex = 1;
    const Core::Matrix44 m = Transform(0);
    ExpectNear(Apply(m, Vector3(0, 0, 1)), Vector3(0, y, z));
    // x = normalise((0, 0, -1) x direction): along +x.
    ExpectNear(Apply(m, Vector3(1, 0, 0)), Vector3(1, 0, 0));
}

TEST_F(VertexLayer, PolygonModeStandsOnTheCentroidAlongTheNormal)
{
    SetPoints({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    AddTriangle();
    m_node.m_mode = TransformFromVertexNode::kPolygonMode;
    const Core::Matrix44 m = Transform(0);
    ExpectNear(Apply(m, Vector3(0, 0, 0)), Vector3(1, 1, 0));
    ExpectNear(Apply(m, Vector3(0, 0, 2)), Vector3(1, 1, 2));
    m_node.m_flipDirection = 1;
    ExpectNear(Apply(Transform(0), Vector3(0, 0, 2)), Vector3(1, 1, -2));
}

TEST_F(VertexLayer, WhatCannotBeFoundGivesTheIdentity)
{
    SetPoints({{1, 2, 3}, {1, 2, 5}});
    AddTriangle(); // names a third point the layer does not have
    m_node.m_targetVertex = 1;
    ExpectIdentity(Transform(2));  // no such point
    ExpectIdentity(Transform(-1));
    m_node.m_mode = 2;              // no such mode
    ExpectIdentity(Transform(0));
    m_node.m_mode = TransformFromVertexNode::kPolygonMode;
    ExpectIdentity(Transform(0));   // a corner out of range
    ExpectIdentity(Transform(1));   // no such polygon
    m_node.m_mode = TransformFromVertexNode::kVertexMode;
    m_node.m_layerNumber = 1;       // no layer of id 0
    ExpectIdentity(Transform(0));
    m_node.m_layerNumber = 3;
    m_node.SetObject(nullptr);
    ExpectIdentity(Transform(0));
    // A target on the point itself has no direction: the place alone.
    m_node.SetObject(&m_object);
    SetPoints({{1, 2, 3}, {1, 2, 3}});
    const Core::Matrix44 m = Transform(0);
    ExpectNear(Apply(m, Vector3(0, 0, 1)), Vector3(1, 2, 4));
}

TEST_F(VertexLayer, TheWorldTransformIsTheVertexTransformBelowTheParentAndClonesKeepTheSettings)
{
    SetPoints({{1, 0, 0}});
    m_node.m_targetVertex = 5;
    Scenegraph::Node parent;
    parent.m_worldMatrix.SetTranslation(0, 10, 0);
    Scenegraph::RenderContext context;
    m_node.SetWorldTransform(&context, &parent);
    ExpectNear(Apply(m_node.m_worldMatrix, Vector3(0, 0, 0)), Vector3(1, 10, 0));
    m_node.SetWorldTransform(&context, nullptr);
    ExpectNear(Apply(m_node.m_worldMatrix, Vector3(0, 0, 0)), Vector3(1, 0, 0));

    m_node.m_mode = TransformFromVertexNode::kPolygonMode;
    m_node.m_flipDirection = 1;
    std::unique_ptr<Scenegraph::BaseNode> clone(m_node.CreateClone());
    ASSERT_TRUE(clone->IsKindOf(TransformFromVertexNode::kTypeId));
    const auto& copy = static_cast<const TransformFromVertexNode&>(*clone);
    EXPECT_EQ(copy.m_layerNumber, 3);
    EXPECT_EQ(copy.GetObject(), m_object);
    EXPECT_EQ(copy.m_targetVertex, 5);
    EXPECT_EQ(copy.m_mode, TransformFromVertexNode::kPolygonMode);
    EXPECT_EQ(copy.m_flipDirection, 1);
}

} // namespace
