// "Photon Visualiser" and "Line Renderer" node types: the working defaults
// and what activation and later changes push into the run-time nodes, with
// the capacity clamps compared unsigned (a negative count is the upper
// bound).
#include "fwd/raytrace/LineRenderNode.h"
#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwdfx/raytrace/FwdLineRenderNode.h"
#include "fwdfx/raytrace/FwdPhotonVisualiserNode.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Both tests build a node type directly, without a document, call Activate, and read the fields of
// the run-time node it hands out. They then change single properties through PhotonLineTypeSet and
// read the same fields again. Envelope fields go through PhotonLineTypeValue, while plain integers
// are compared as they are. The nodes are held by a unique_ptr whose deleter calls Release.
struct PhotonLineTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T>
using PhotonLineTypeHeld = std::unique_ptr<T, PhotonLineTypeRelease>;

// Writes channel 0 and then reports the change to the node itself, which is the step the tests
// rely on to carry the value to the run-time side.
void PhotonLineTypeSet(FXBase::Node& node, const char* group, const char* name, float value)
{
    // The cast gives null both for a property that is not there and for one that is not a number,
    // so either case fails the check below.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    // ASSERT leaves only this helper. The calling test goes on, with the failure recorded.
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    node.OnPropertyChanged(number);
}

// Evaluates at time 0 before reading, so the result belongs to that time and not to an earlier
// evaluation.
float PhotonLineTypeValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(PhotonVisualiserNodeType, WorkingDefaultsAndClampedCapacitiesReachTheRuntimeNode)
{
    PhotonLineTypeHeld<FwdPhotonVisualiserNode> type(new FwdPhotonVisualiserNode());
    EXPECT_STREQ(type->GetTypeName(), "Photon Visualiser");
    type->Activate();
    Fwd::PhotonVisualiserNode& node = type->GetPhotonNode();
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_emissionActive), 1.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_emissionRate), 100.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_growRate), 1.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_fadeStartTime), 10.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_fadeDuration), 1.0f);
    EXPECT_EQ(node.m_maxPhotons, 1000u);
    EXPECT_EQ(node.m_maxNumBounces, 4u);
    EXPECT_EQ(node.m_numPathsPerRay, 10u);

    PhotonLineTypeSet(*type, "Attributes", "Pre-Roll Time", 1.5f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_preRollTime), 1.5f);

    // The pointer to member lets one loop check four different fields of the run-time node.
    struct Case {
        const char* property;
        float value;
        uint32_t Fwd::PhotonVisualiserNode::*field;
        uint32_t expected;
    };
    // For "Max Num Photons" 0 is raised to 1 and 100000 cut to 65536. As an unsigned 32-bit number
    // -1 is 4294967295, which is above the bound and so also gives 65536. In the same way 600
    // bounces become 512 and -5 paths become 512, while 300 paths lie below 512 and stay.
    const Case cases[] = {
            {"Max Num Photons", 0, &Fwd::PhotonVisualiserNode::m_maxPhotons, 1},
            {"Max Num Photons", 100000, &Fwd::PhotonVisualiserNode::m_maxPhotons, 65536},
            {"Max Num Photons", -1, &Fwd::PhotonVisualiserNode::m_maxPhotons, 65536},
            {"Max Num Bounces", 600, &Fwd::PhotonVisualiserNode::m_maxNumBounces, 512},
            // Stored as given by the document; the execution takes at most 256.
            {"Num Paths Per Ray", 300, &Fwd::PhotonVisualiserNode::m_numPathsPerRay, 300},
            {"Num Paths Per Ray", -5, &Fwd::PhotonVisualiserNode::m_numPathsPerRay, 512},
            {"Continuous Raycasting", 1, &Fwd::PhotonVisualiserNode::m_continuousRaycasting, 1},
    };
    // All cases run on the same node, so each one overwrites what an earlier case left in its
    // field.
    for (const Case& c : cases) {
        PhotonLineTypeSet(*type, "Attributes", c.property, c.value);
        EXPECT_EQ(node.*c.field, c.expected) << c.property << " " << c.value;
    }
}

TEST(LineRendererNodeType, WorkingDefaultsAndChangesReachTheRuntimeNode)
{
    PhotonLineTypeHeld<FwdLineRenderNode> type(new FwdLineRenderNode());
    EXPECT_STREQ(type->GetTypeName(), "Line Renderer");
    type->Activate();
    Fwd::LineRenderNode& node = type->GetLineNode();
    EXPECT_EQ(node.m_blendMode, 1);
    EXPECT_EQ(node.m_thickLines, 1);
    EXPECT_EQ(node.m_reflections, 0);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_visible), 1.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_thickness), 1.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_reflectionBrightness), 0.4f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_smokeScale), 1.0f);

    // Each new value differs from the one Activate left for the fields checked above, so an
    // unchanged field would fail.
    PhotonLineTypeSet(*type, "Attributes", "Blend Mode", 2);
    PhotonLineTypeSet(*type, "Attributes", "Thick Lines", 0);
    PhotonLineTypeSet(*type, "Attributes", "Depth Bias", 1);
    // This property sits in its own group, which is why the helper takes the group name as well.
    PhotonLineTypeSet(*type, "Smoke Attributes", "Smoke Alpha", 0.25f);
    EXPECT_EQ(node.m_blendMode, 2);
    EXPECT_EQ(node.m_thickLines, 0);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_depthBias), 1.0f);
    EXPECT_FLOAT_EQ(PhotonLineTypeValue(node.m_smokeAlpha), 0.25f);
}

} // namespace
