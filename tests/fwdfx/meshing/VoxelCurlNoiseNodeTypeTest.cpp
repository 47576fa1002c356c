// "Voxel Curl Noise Affector": its properties and what they push into the
// run-time affector (the document's radius default is 1000, a run-time
// node alone has 0), and the affector's envelopes and type id.
#include "fwd/meshing/VoxelCurlNoiseAffectorNode.h"
#include "fwdfx/meshing/FwdVoxelCurlNoiseAffectorNode.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Needs no null test, since unique_ptr does not call its deleter for a null pointer.
struct CurlTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};

// Evaluates at time 0 before reading, so a value just pushed by a property is the one returned.
float CurlEnvelopeValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(VoxelCurlNoiseNodeType, PropertiesDriveTheAffector)
{
    // Made with new and not through the registry, which gives the concrete type and with it
    // GetAffector().
    std::unique_ptr<FwdVoxelCurlNoiseAffectorNode, CurlTypeRelease> type(new FwdVoxelCurlNoiseAffectorNode());
    EXPECT_STREQ(type->GetTypeName(), "Voxel Curl Noise Affector");
    EXPECT_NE(type->FindProperty("Attributes", "Shader"), nullptr);
    type->Activate();
    Fwd::VoxelCurlNoiseAffectorNode& node = type->GetAffector();
    // No shader was chosen in "Shader", and activation alone must not produce an effect.
    EXPECT_EQ(node.GetEffect(), nullptr);
    // The envelope pointers lead into the affector owned by the node type, so the rows are valid
    // only while that node lives.
    const struct {
        const char* property;
        Scenegraph::Envelope* envelope;
        float byDefault, set;
    } rows[] = {{"Fluid Simulation Speed", &node.m_simulationSpeed, 1.0f, 0.25f},
                {"Curl Noise Amount", &node.m_amount, 10.0f, 3.0f},
                {"Noise Size", &node.m_noiseSize, 1.0f, 2.0f},
                {"Radius", &node.m_radius, 1000.0f, 4.5f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.property);
        // The default is compared before the write below replaces it. For the radius it is the
        // 1000 that the property pushed on activation.
        EXPECT_FLOAT_EQ(CurlEnvelopeValue(*r.envelope), r.byDefault);
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(type->FindProperty("Attributes", r.property));
        ASSERT_NE(number, nullptr);
        number->SetChannelValue(r.set, 0);
        type->OnPropertyChanged(number);
        EXPECT_FLOAT_EQ(CurlEnvelopeValue(*r.envelope), r.set);
    }
}

// Uses the affector without a node type around it, so the values are those of its own constructor:
// radius 0 here against 1000 above, amount 10 in both.
TEST(VoxelCurlNoiseNodeType, TheRuntimeAffectorAlone)
{
    Fwd::VoxelCurlNoiseAffectorNode node;
    EXPECT_EQ(node.GetTypeId(), Scenegraph::Node::kTypeId * 677u);
    // The id is a product, and a remainder of 0 shows that the voxel affector's factor is
    // contained in it.
    EXPECT_EQ(node.GetTypeId() % Fwd::MeshingVoxelAffector::kTypeFactor, 0u);
    EXPECT_FLOAT_EQ(node.m_radius.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(node.m_amount.GetValue(), 10.0f);
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    // Guards the indexing below, where count - 4 must not be negative.
    ASSERT_GE(count, 4);
    const char* const last[] = {"Simulation Speed", "Curl Noise Amount", "Noise Size", "Radius"};
    // Only the last four entries are compared, so envelopes added ahead of them do not matter:
    // with a count of 6 the indices are 2 to 5. The order is part of the check.
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(envelopes[count - 4 + i]->GetName(), last[i]);
}

} // namespace
