// "Light Scattering Beam" as a document node: names, category and table
// row, the property defaults reaching the run-time node, stored values
// surviving a load, the technique each setting selects, the bounding
// shape's transform, and its property answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdLightScatteringBeamNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using BeamRequest = FXBase::PropertyRequest;

// Used for the catalogue lookup and as the class id in the document below, so one constant ties
// both to the same type.
constexpr const char* kLightBeamGuid = "4D4D59DE-A5A9-4339-AA37-F6D643A850DB";

class LightBeamNodeType : public TessTest::NodeTypeDocumentTest {};

TEST_F(LightBeamNodeType, DefaultsAndStoredValuesReachTheRuntimeNode)
{
    const NodeTypeRow* row = TessTest::FindNodeTypeRow(kLightBeamGuid);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->m_group, "Post-FX::Generators");
    {
        // This node is built directly and lives only in this block, so it is gone before the
        // document is loaded.
        FwdLightScatteringBeamNode node;
        EXPECT_STREQ(node.GetTypeName(), "Light Scattering Beam");
        EXPECT_EQ(node.GetName(), "Light Scattering Beam");
        EXPECT_EQ(node.GetNodeShape(), 6);
        // The node was never activated, so this call takes the place of loading before the
        // run-time values are compared with the defaults.
        node.ApplyProperties(nullptr);
        Fwd::LightScatteringBeamNode& beam = node.GetBeam();
        EXPECT_FLOAT_EQ(At(beam.m_brightness, 0), 1.0f);
        EXPECT_FLOAT_EQ(At(beam.m_maxBrightness, 0), 10.0f);
        EXPECT_FLOAT_EQ(At(beam.m_coneAngle, 0), 60.0f);
        EXPECT_FLOAT_EQ(At(beam.m_sortBias, 0), 0.0f);
        EXPECT_EQ(beam.m_coneMode, 0);
        EXPECT_EQ(beam.m_depthTest, 0);
        EXPECT_STREQ(beam.TechniqueName(), "ScatterSphere");
        EXPECT_EQ(Ask(node, BeamRequest::REQUEST_WIDGET_KIND, "Attributes", "Mode").m_widgetKind,
                  BeamRequest::WIDGET_DROPDOWN);
        EXPECT_EQ(Ask(node, BeamRequest::REQUEST_LIST_ENTRIES, "Attributes", "Mode").m_listEntries.size(), 2u);
        EXPECT_EQ(Ask(node, BeamRequest::REQUEST_WIDGET_KIND, "Attributes", "Colour").m_widgetKind,
                  BeamRequest::WIDGET_COLOUR);
        for (const char* name : {"Depth Test Enabled", "Use Geometric Bounds", "Dither Enabled"})
            EXPECT_EQ(Ask(node, BeamRequest::REQUEST_WIDGET_KIND, "Attributes", name).m_widgetKind,
                      BeamRequest::WIDGET_CHECKBOX)
                    << name;
    }

    // The numbers differ from the defaults checked above, for example a cone angle of 30 against
    // 60 and a maximum brightness of 3 against 10, so a value that is lost on the way cannot pass
    // unnoticed.
    const std::string groups = TessTest::GroupElement(
            "Attributes", NumberPrp("Mode", "1") + NumberPrp("Brightness", "0.5") + NumberPrp("Max Brightness", "3") +
                                  NumberPrp("Colour", "0.25,0.5,0.75,1", 4) + NumberPrp("Cone Angle", "30") +
                                  NumberPrp("Sort Bias", "2") + NumberPrp("Depth Test Enabled", "1") +
                                  NumberPrp("Dither Enabled", "1"));
    auto* node = LoadNode<FwdLightScatteringBeamNode>(
            TessTest::LayerDocument(TessTest::EffectElement(kLightBeamGuid, groups)));
    ASSERT_NE(node, nullptr);
    Fwd::LightScatteringBeamNode& beam = node->GetBeam();
    EXPECT_EQ(beam.m_coneMode, 1);
    EXPECT_EQ(beam.m_depthTest, 1);
    EXPECT_EQ(beam.m_dither, 1);
    EXPECT_FLOAT_EQ(At(beam.m_brightness, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(beam.m_maxBrightness, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(beam.m_coneAngle, 0), 30.0f);
    EXPECT_FLOAT_EQ(At(beam.m_sortBias, 0), 2.0f);
    // The colour is a plain array here and not a set of envelopes, so it is read by index without
    // a time.
    EXPECT_FLOAT_EQ(beam.m_colour[1], 0.5f);
    EXPECT_FLOAT_EQ(beam.m_colour[2], 0.75f);
}

TEST(LightBeamRuntimeTest, SettingsChooseTheTechniqueAndTheBoundingShape)
{
    // Works on the run-time node alone: the fields are written directly, with no document or
    // properties involved.
    Fwd::LightScatteringBeamNode beam;
    struct Case {
        int cone, depth, bounds;
        const char* technique;
    };
    // The name is built from the shape, then "Geometry", then "Depth". The exception is the cone
    // with geometric bounds, which has one technique whether the depth test is on or off, so eight
    // settings give seven names.
    for (const Case& c : {Case{0, 0, 0, "ScatterSphere"}, Case{0, 1, 0, "ScatterSphereDepth"},
                          Case{1, 0, 0, "ScatterCone"}, Case{1, 1, 0, "ScatterConeDepth"},
                          Case{0, 0, 1, "ScatterSphereGeometry"}, Case{0, 1, 1, "ScatterSphereGeometryDepth"},
                          Case{1, 0, 1, "ScatterConeGeometry"}, Case{1, 1, 1, "ScatterConeGeometry"}}) {
        // One node serves all the cases, so the name must follow the current fields at each call
        // and not be kept from the case before.
        beam.m_coneMode = c.cone;
        beam.m_depthTest = c.depth;
        beam.m_geometricBounds = c.bounds;
        EXPECT_STREQ(beam.TechniqueName(), c.technique) << c.cone << c.depth << c.bounds;
    }
    // Sphere: radius 50. Cone of 90 degrees (t = 1): 50 wide, half height
    // 25, turned half round the y axis.
    beam.m_coneMode = 0;
    // Only the cone mode was reset; the depth test and the geometric bounds are still 1 from the
    // last case.
    Core::Matrix44 g = beam.GeometryTransform();
    EXPECT_FLOAT_EQ(g.m[0][0], 50.0f);
    EXPECT_FLOAT_EQ(g.m[2][2], 50.0f);
    beam.m_coneMode = 1;
    // Half of 90 degrees is 45, whose tangent is 1, so the width is 50 * 1 = 50.
    beam.m_coneAngle.SetValue(90.0f);
    g = beam.GeometryTransform();
    // The half turn about y flips the signs of x and z and leaves y alone: -50, 50 and -25. The
    // two entries that depend on the tangent get a tolerance.
    EXPECT_NEAR(g.m[0][0], -50.0f, 1e-4f);
    EXPECT_NEAR(g.m[1][1], 50.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g.m[2][2], -25.0f);
    // This comparison leaves practically no room around zero. A turn computed with a rounded sine
    // of pi would leave a tiny remainder here and fail, so the half turn has to be exact.
    EXPECT_FLOAT_EQ(g.m[0][2], 0.0f);
}

} // namespace
