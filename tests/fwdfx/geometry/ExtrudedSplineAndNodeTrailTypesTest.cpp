// "Extruded Spline" and "Node Trail": made from their class ids with their
// names and group, and saved values pushed into the run-time nodes (segment
// counts and fade switches copied, the radius and fade times bound, "Show
// Spline" pushed as 1 for any value but 0).
#include "fwdfx/geometry/FwdExtrudedSplineGeometryNode.h"
#include "fwdfx/geometry/FwdNodeTrailNode.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::EffectElement;
using TessTest::GroupElement;
using TessTest::LayerDocument;
using TessTest::NumberPrp;

namespace {

constexpr const char* kEstExtrudedClassId = "778CDDAA-9BBE-4B7A-8627-0804F534CB54";
constexpr const char* kEstTrailClassId = "684EDCA8-9812-470B-87A4-7608391F4E8F";

float EstCurrent(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class ExtrudedSplineAndNodeTrailTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(ExtrudedSplineAndNodeTrailTypes, DefaultsAndSavedValuesReachTheRunTimeNodes)
{
    for (const char* classId : {kEstExtrudedClassId, kEstTrailClassId}) {
        Open();
        auto* node = LoadNode<FXBase::Effect>(LayerDocument(EffectElement(classId, "")));
        ASSERT_NE(node, nullptr) << classId;
        EXPECT_EQ(node->GetDescriptor().m_group, "Geometry");
    }
    Open();
    auto* plain = LoadNode<FwdExtrudedSplineGeometryNode>(LayerDocument(EffectElement(kEstExtrudedClassId, "")));
    ASSERT_NE(plain, nullptr);
    Fwd::ExtrudedSplineGeometryNode& d = plain->GetExtrudedSplineNode();
    EXPECT_EQ(d.m_numRadialSegments, 4);
    EXPECT_EQ(d.m_numSplineSegments, 1000);
    EXPECT_EQ(d.m_fadeAlpha, 1);
    EXPECT_EQ(d.m_fadeScale, 1);
    EXPECT_FLOAT_EQ(EstCurrent(d.m_radius), 0.1f);
    EXPECT_FLOAT_EQ(EstCurrent(d.m_fadeFrontDuration), 0.1f);
    // Without a "Generator Shader" resource the node keeps its own.
    EXPECT_EQ(d.m_generatorShader, nullptr);

    Open();
    auto* extruded = LoadNode<FwdExtrudedSplineGeometryNode>(LayerDocument(EffectElement(
        kEstExtrudedClassId,
        GroupElement("Attributes", NumberPrp("Radius", "0.3") + NumberPrp("Num Radial Segments", "-1") +
                                       NumberPrp("Num Spline Segments", "1000000000") +
                                       NumberPrp("Max Visible Age", "2") + NumberPrp("Fade Back Duration", "3") +
                                       NumberPrp("Fade Alpha", "0") + NumberPrp("Draw Triangles", "0")))));
    ASSERT_NE(extruded, nullptr);
    Fwd::ExtrudedSplineGeometryNode& e = extruded->GetExtrudedSplineNode();
    EXPECT_EQ(e.m_numRadialSegments, -1); // held to its range when the tube is made
    EXPECT_EQ(e.m_numSplineSegments, 1000000000);
    EXPECT_EQ(e.m_fadeAlpha, 0);
    EXPECT_EQ(e.m_fadeScale, 1);
    EXPECT_EQ(e.m_drawTriangles, 0);
    EXPECT_FLOAT_EQ(EstCurrent(e.m_radius), 0.3f);
    EXPECT_FLOAT_EQ(EstCurrent(e.m_maxVisibleAge), 2.0f);
    EXPECT_FLOAT_EQ(EstCurrent(e.m_fadeBackDuration), 3.0f);

    for (auto [saved, pushed] : {std::pair{"5", 1}, {"0", 0}, {"1", 1}}) {
        Open();
        auto* trail = LoadNode<FwdNodeTrailNode>(LayerDocument(
            EffectElement(kEstTrailClassId, GroupElement("Visualisation", NumberPrp("Show Spline", saved)))));
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->GetTrailNode().m_showSpline, pushed) << saved;
    }
}

} // namespace
