// "Image Emitter": its properties through a document (the older "Attributes"
// group of video and emission properties included), saved and read back,
// pushed into the run-time emitter, and its answers.
#include "fwd/particles/ParticleGPUImageEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUImageEmitterNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using ImageEmitter = Fwd::ParticleGPUImageEmitterNode;
using TessTest::NumberPrp;

namespace {

// Loads image emitter nodes from document text and checks what arrives in the run-time emitter
// inside them. The single test first reads the defaults of a node without properties, then loads
// one written with the older group layout, saves it, loads the saved text into a newly opened
// document and checks that second node. Load() builds the document around a property string, and
// Evaluated() must run before envelope values are read. The widget questions at the end go to the
// reloaded node.
class ImageEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // Wraps the property groups in an effect element with this node's class id and loads the layer
    // made from it. Callers check the pointer before use.
    FwdParticleGPUImageEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUImageEmitterNode>(
            TessTest::LayerDocument(TessTest::EffectElement(FwdParticleGPUImageEmitterNode::kClassId, properties)));
    }
    // Returns the node's own emitter, not a copy, so the reference is good only as long as the
    // node. The envelopes are evaluated at time 0 first because GetValue() takes no time and
    // reports an evaluated value.
    static ImageEmitter& Evaluated(FwdParticleGPUImageEmitterNode& node)
    {
        ImageEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

TEST_F(ImageEmitterInDocument, DefaultsAndSavedValuesReachTheRuntimeEmitter)
{
    FwdParticleGPUImageEmitterNode* fresh = Load("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetTypeName(), "Image Emitter");
    {
        // The enclosing block ends the life of this reference before Open() is called again, and
        // leaves the name e free for the reloaded emitter.
        const ImageEmitter& e = Evaluated(*fresh);
        EXPECT_EQ(e.m_flipImage, 1u);
        EXPECT_EQ(e.m_useImageAlpha, 1u);
        EXPECT_EQ(e.m_useThickness, 0u);
        EXPECT_FLOAT_EQ(e.m_alphaThreshold.GetValue(), 0.1f);
        EXPECT_FLOAT_EQ(e.m_maxEmissionsPerPixel.GetValue(), 1.0f);
        EXPECT_FLOAT_EQ(e.m_randomness.GetValue(), 0.0f);
        EXPECT_FLOAT_EQ(e.m_maxParticleCount.GetValue(), 30000.0f);
        // Nothing is linked in an empty document, so the emitter must report that it has no image.
        EXPECT_FALSE(e.HasImageSource());
    }
    // "Time Offset" and "Life" under the older group name.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Flip Image", "0") + NumberPrp("Use Thickness", "1") +
        NumberPrp("Pixel Cull/Thickness Mode", "2") + NumberPrp("Limit Emissions Per Pixel", "1") +
        NumberPrp("Max Emissions Per Pixel", "3") + NumberPrp("Alpha Threshold", "0.4") +
        NumberPrp("Time Offset", "2") + NumberPrp("Life", "7") + "</GRP><GRP name=\"Emission\">" +
        NumberPrp("Respawn Enabled", "0") + "</GRP><GRP name=\"Material\">" + NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) +
        "</GRP>";
    Open();
    FwdParticleGPUImageEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    // Taken before the next Open(), while the first node's document is still the current one. From
    // here on only the text is carried over.
    const std::string saved = Save(*loaded);
    Open();
    // Calls LoadNode directly because the saved text already is an element; Load() would wrap it
    // in a second one.
    auto* node = LoadNode<FwdParticleGPUImageEmitterNode>(TessTest::LayerDocument(saved));
    // Prints the saved text on failure, which shows whether saving or reading back went wrong.
    ASSERT_NE(node, nullptr) << saved;
    const ImageEmitter& e = Evaluated(*node);
    EXPECT_EQ(e.m_flipImage, 0u);
    EXPECT_EQ(e.m_useThickness, 1u);
    // The one property "Pixel Cull/Thickness Mode" ends up in the cull mode field, also when
    // thickness is switched on as it is here.
    EXPECT_EQ(e.m_pixelCullMode, 2u);
    EXPECT_EQ(e.m_limitEmissionsPerPixel, 1u);
    EXPECT_EQ(e.m_respawn, 0u);
    // Holds references to the emitter's envelopes, so nothing is copied and a failure can print
    // the envelope's own name. The blue entry expects 0.3, the third component of the colour
    // "0.1,0.2,0.3,0.4".
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_maxEmissionsPerPixel, 3.0f}, {e.m_alphaThreshold, 0.4f}, {e.m_timeOffset, 2.0f},
        {e.m_life, 7.0f},                 {e.m_materialBlue, 0.3f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Flip Image", Request::WIDGET_CHECKBOX},
        {"Attributes", "Pixel Cull/Thickness Mode", Request::WIDGET_DROPDOWN},
        {"Emission", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        ASSERT_NE(request.m_property, nullptr) << w.name;
        // The return value is not looked at here; the widget kind left in the request is what
        // decides.
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
}

} // namespace
