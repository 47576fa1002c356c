// "Realflow Particle Animation": its properties through a document, saved
// and read back, pushed into the run-time particle node, and its answers.
#include "fwd/particles/RealflowParticleNode.h"
#include "fwdfx/particles/FwdRealflowParticleNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using TessTest::NumberPrp;

namespace {

// Drives the node type through document text. The fixture puts a property group into an effect
// element and a layer document, loads that and hands back the typed node. The first test loads,
// saves and loads again before it looks at the run-time node, so a value has to survive reading
// and writing before it is compared. The second loads an element with no stored properties and
// passes requests to DescribeProperty, which leaves its answers in the request object.
class RealflowParticlesInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    FwdRealflowParticleNode* Load(const std::string& properties)
    {
        return LoadNode<FwdRealflowParticleNode>(TessTest::LayerDocument(
            TessTest::EffectElement(FwdRealflowParticleNode::kClassId, properties)));
    }
};

TEST_F(RealflowParticlesInDocument, SavedValuesReadBackAndReachTheRuntimeNode)
{
    // The stored "4" of Scale Factor is one number, whereas the trailing 4 on the colours is a
    // separate argument that goes with their four comma-separated components.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Speed", "2") + NumberPrp("Particle Size", "3") +
        NumberPrp("Particle Alpha", "0.5") + NumberPrp("Scale Factor", "4") + NumberPrp("Animation Start Time", "1.5") +
        NumberPrp("Animation End Time", "6") + NumberPrp("Particle Use Fraction", "3") +
        NumberPrp("Colour Start", "1,0,0,1", 4) + NumberPrp("Colour Mid", "0,1,0,0.5", 4) +
        NumberPrp("Colour End", "0,0,1,0.25", 4) + "</GRP>";
    FwdRealflowParticleNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetTypeName(), "Realflow Particle Animation");
    // The second load is fed this text and not the literal properties above, so a value that is
    // lost or altered in saving shows up in the run-time checks.
    const std::string saved = Save(*loaded);

    Open();
    FwdRealflowParticleNode* node = LoadNode<FwdRealflowParticleNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    Fwd::RealflowParticleNode& runtime = node->GetParticleNode();
    Scenegraph::RenderContext frame;
    // The envelopes are evaluated at time 0 before their GetValue calls; the particle step and the
    // colours are plain members and are compared directly.
    runtime.EvaluateEnvelopes(&frame, 0.0f, false);
    EXPECT_FLOAT_EQ(runtime.m_speed.GetValue(), 2.0f);
    EXPECT_FLOAT_EQ(runtime.m_particleSize.GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(runtime.m_particleAlpha.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(runtime.m_scaleFactor.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(runtime.m_animStartTime.GetValue(), 1.5f);
    EXPECT_FLOAT_EQ(runtime.m_animEndTime.GetValue(), 6.0f);
    // Particle Use Fraction arrives here as a whole step: the stored "3" gives 3, not a third.
    EXPECT_EQ(runtime.m_particleStep, 3);
    // The first index picks the colour (1 is Colour Mid, 2 is Colour End) and the second the
    // component, so [1][1] and [1][3] are the 1 and the 0.5 of "0,1,0,0.5".
    EXPECT_FLOAT_EQ(runtime.m_particleColours[1][1], 1.0f);
    EXPECT_FLOAT_EQ(runtime.m_particleColours[1][3], 0.5f);
    EXPECT_FLOAT_EQ(runtime.m_particleColours[2][2], 1.0f);
    EXPECT_FLOAT_EQ(runtime.m_particleColours[2][3], 0.25f);
    // No resources: no data, and the node's own effect and texture.
    EXPECT_EQ(runtime.m_data, nullptr);
    EXPECT_EQ(runtime.m_activeShader, nullptr);
    EXPECT_EQ(runtime.m_activeTexture, nullptr);
}

TEST_F(RealflowParticlesInDocument, AnswersAboutColoursAndResources)
{
    // With no stored group the properties must still be found by name, as they belong to the node
    // and not to the document text.
    FwdRealflowParticleNode* node = Load("");
    ASSERT_NE(node, nullptr);
    // The lambda returns a value, so it has to use EXPECT_NE: the fatal ASSERT macros compile only
    // in functions that return void.
    auto ask = [&](int32_t code, const char* name) {
        Request request(code, node->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        node->DescribeProperty(request);
        return request;
    };
    for (const char* name : {"Colour Start", "Colour Mid", "Colour End"})
        EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, name).m_widgetKind, Request::WIDGET_COLOUR) << name;
    const struct {
        const char* name;
        const char* type;
    } resources[] = {{"Realflow Animation", "442AF980-738F-4E3D-8601-B47D850A7BBD"},
                     {"Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
                     {"Texture", "D0A4CD06-9DB6-4a28-BF94-810233742698"}};
    for (const auto& r : resources) {
        const Request answer = ask(Request::REQUEST_RESOURCE_TYPES, r.name);
        // Fatal, because the next line reads element 0; an empty list would otherwise be indexed
        // out of range.
        ASSERT_EQ(answer.m_allowedResourceTypes.size(), 1u) << r.name;
        EXPECT_EQ(answer.m_allowedResourceTypes[0], r.type) << r.name;
    }
}

} // namespace
