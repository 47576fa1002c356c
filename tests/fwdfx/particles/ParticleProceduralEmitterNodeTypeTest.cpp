// "Procedural Emitter": its properties through a document, saved and read
// back and pushed into the run-time emitter, its answers, and the block in
// which it stores the generator's compiled effect.
#include "fwd/particles/ParticleGPUProceduralEmitterNode.h"
#include "fwdfx/particles/FwdParticleGPUProceduralEmitterNode.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/NodeGeneratedResource.h"
#include "fxbase/effect/BaseNodeTypes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyResource.h"
#include "scenegraph/RenderContext.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using ProceduralEmitter = Fwd::ParticleGPUProceduralEmitterNode;
using TessTest::NumberPrp;

namespace {

// Tests that need the emitter node inside a document use this fixture. Load() makes the node from
// property text and Evaluated() gives its run-time emitter with envelopes ready to read. The tests
// keep plain pointers to what they get and never delete them.
class ProceduralEmitterInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // An empty string gives a node with its default values. The result can be null when the
    // document does not yield this node type, so callers assert on it before use.
    FwdParticleGPUProceduralEmitterNode* Load(const std::string& properties)
    {
        return LoadNode<FwdParticleGPUProceduralEmitterNode>(TessTest::LayerDocument(
            TessTest::EffectElement(FwdParticleGPUProceduralEmitterNode::kClassId, properties)));
    }
    static ProceduralEmitter& Evaluated(FwdParticleGPUProceduralEmitterNode& node)
    {
        ProceduralEmitter& runtime = node.GetEmitterNode();
        Scenegraph::RenderContext frame;
        // The envelopes are evaluated at time 0 before GetValue() is asked for their numbers.
        // Settings such as m_respawn and m_lighting are plain integers and are compared directly.
        runtime.EvaluateEnvelopes(&frame, 0.0f, false);
        return runtime;
    }
};

// Values go from text to node, back to text and into a second node before they are compared, so a
// loss in either the reader or the writer shows. The saved numbers differ from the defaults
// checked first (Life 7 against 5, Lighting 0 against 1, samples 3 against 4), so a dropped
// property cannot pass by falling back to its default.
TEST_F(ProceduralEmitterInDocument, DefaultsAndSavedValuesReachTheRuntimeEmitter)
{
    FwdParticleGPUProceduralEmitterNode* fresh = Load("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetTypeName(), "Procedural Emitter");
    {
        // The inner block limits this reference to the fresh node. Another document is opened
        // further down, and nothing taken from the first node is used after that.
        const ProceduralEmitter& e = Evaluated(*fresh);
        const struct {
            const Scenegraph::Envelope& envelope;
            float value;
        } defaults[] = {
            {e.m_randomness, 0.0f},       {e.m_life, 5.0f},          {e.m_lifeRandomness, 0.9f},
            {e.m_emissionRate, 1.0f},     {e.m_shadowOpacity, 1.0f}, {e.m_maxParticleCount, 30000.0f},
            {e.m_fadeOutTime, 0.9f},      {e.m_density, 20.0f},
        };
        for (const auto& v : defaults) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
        EXPECT_EQ(e.m_respawn, 1u);
        EXPECT_EQ(e.m_lighting, 1u);
        EXPECT_EQ(e.m_perPixelLighting, 0u);
        EXPECT_EQ(e.m_perPixelLightingSamples, 4u);
    }
    // "Colour" is one property with four comma-separated channels. Its third channel, 0.3, is the
    // one compared below through m_materialBlue, which shows that the channels are split in order.
    const std::string properties =
        "<GRP name=\"Attributes\">" + NumberPrp("Life", "7") + NumberPrp("Randomness", "0.25") +
        NumberPrp("Respawn Enabled", "0") + NumberPrp("Lighting", "0") + NumberPrp("Per Pixel Lighting", "1") +
        NumberPrp("Per Pixel Lighting Samples", "3") + NumberPrp("Shadow Opacity", "0.5") +
        "</GRP><GRP name=\"Material\">" + NumberPrp("Colour", "0.1,0.2,0.3,0.4", 4) + "</GRP>";
    Open();
    FwdParticleGPUProceduralEmitterNode* loaded = Load(properties);
    ASSERT_NE(loaded, nullptr);
    const std::string saved = Save(*loaded);
    // The saved text is read into a newly opened document, so the values compared below come from
    // that text and not from the node that wrote it.
    Open();
    auto* node = LoadNode<FwdParticleGPUProceduralEmitterNode>(TessTest::LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    const ProceduralEmitter& e = Evaluated(*node);
    EXPECT_EQ(e.m_respawn, 0u);
    EXPECT_EQ(e.m_lighting, 0u);
    EXPECT_EQ(e.m_perPixelLighting, 1u);
    EXPECT_EQ(e.m_perPixelLightingSamples, 3u);
    const struct {
        const Scenegraph::Envelope& envelope;
        float value;
    } envelopes[] = {
        {e.m_life, 7.0f}, {e.m_randomness, 0.25f}, {e.m_shadowOpacity, 0.5f}, {e.m_materialBlue, 0.3f},
    };
    for (const auto& v : envelopes) EXPECT_FLOAT_EQ(v.envelope.GetValue(), v.value) << v.envelope.GetName();
    const struct {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {
        {"Attributes", "Respawn Enabled", Request::WIDGET_CHECKBOX},
        {"Attributes", "Lighting", Request::WIDGET_CHECKBOX},
        {"Attributes", "Per Pixel Lighting", Request::WIDGET_CHECKBOX},
        {"Material", "Colour", Request::WIDGET_COLOUR},
    };
    for (const auto& w : widgets) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(w.group, w.name));
        // The request carries whatever FindProperty() returned. A wrong group or name therefore
        // stops here, before DescribeProperty() is given a request without a property.
        ASSERT_NE(request.m_property, nullptr) << w.name;
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.name;
    }
    EXPECT_NE(node->FindProperty("Internal", "Baked Shader"), nullptr);
    // The emitter's inputs: the root, the box, then the base's.
    Scenegraph::NodeInputList inputs;
    node->GetEmitterNode().GetNodeInputs(inputs);
    // Two entries are the least that the index checks below need. The exact count is left open
    // because the base adds inputs of its own after these.
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_EQ(inputs[0], &node->GetEmitterNode().m_proceduralRoot);
    EXPECT_EQ(inputs[1], &node->GetEmitterNode().m_boundingBox);
}

// A "Baked Shader" that names a resource with a block hands its text to
// the generator (without a device the bytes make no effect); one that
// names no resource changes nothing.
TEST_F(ProceduralEmitterInDocument, ABakedShaderResourceIsHandedToTheGenerator)
{
    FwdParticleGPUProceduralEmitterNode* node = Load("");
    ASSERT_NE(node, nullptr);
    // The cast gives null both for a missing property and for one of another type, so the single
    // assert below covers the two cases.
    auto* property = dynamic_cast<FXBase::PropertyResource*>(node->FindProperty("Internal", "Baked Shader"));
    ASSERT_NE(property, nullptr);
    // The reference is taken once and read after both property changes, so the two checks look at
    // the same generator.
    const Fwd::ProceduralShaderGenerator& generator = node->GetEmitterNode().GetGenerator().GetGenerator();
    // No resource has been created for the number 77, so this is the case of a property that names
    // nothing. It runs before the real resource exists, and the generator's text must stay as it
    // was.
    property->SetValue(77);
    node->OnPropertyChanged(property);
    EXPECT_EQ(generator.GetShaderText(), "");

    // The node-generated resource importer is the base plug-in's.
    auto* base = new FXBase::Factory();
    // The importer has to be registered and its factory added to the engine before
    // CreateNodeGeneratedResource() is called below, or no resource could be made from the block.
    FXBase::RegisterBasePlugin(base);
    m_engine->Get().GetFactoryManager()->AddFactory(base);
    const uint8_t bytes[3] = {1, 2, 3};
    const std::vector<uint8_t> block = FwdParticleGPUProceduralEmitterNode::MakeBakedShaderBlock("stored text", bytes, 3);
    // The block is copied out of the vector into an array from new[], because the resource is
    // given a raw buffer that must not depend on the vector's lifetime.
    auto* data = new uint8_t[block.size()];
    std::memcpy(data, block.data(), block.size());
    const int32_t id = FXBase::CreateNodeGeneratedResource("Procedural", "baked", "", data, uint32_t(block.size()), "");
    // An id of 0 means that no resource was made, so the buffer is still the test's to free. After
    // a success the test leaves it alone. The delete comes before the assert because a failed
    // ASSERT returns at once.
    if (id == 0) delete[] data;
    ASSERT_NE(id, 0);
    property->SetValue(id);
    node->OnPropertyChanged(property);
    EXPECT_EQ(generator.GetShaderText(), "stored text");
}

// The block: L + 1, B, the text with its zero, the bytes; a block whose
// sizes do not add up is refused whole.
TEST(ProceduralBakedShaderBlockTest, RoundTripsAndRefusesBrokenBlocks)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> block = FwdParticleGPUProceduralEmitterNode::MakeBakedShaderBlock("abc", bytes, 5);
    // Nine bytes are fixed: four for each of the two sizes and one for the text's closing zero.
    // With "abc" and five bytes the block is 17 long: sizes in 0 to 7, text in 8 to 10, its zero
    // in 11, the bytes in 12 to 16.
    ASSERT_EQ(block.size(), 3u + 5u + 9u);
    // The stored text length counts the closing zero, so "abc" gives 4. Finding it in byte 0 also
    // shows that the low byte comes first.
    EXPECT_EQ(block[0], 4u);
    EXPECT_EQ(block[4], 5u);
    const char* text = nullptr;
    const uint8_t* read = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(FwdParticleGPUProceduralEmitterNode::ReadBakedShaderBlock(block.data(), uint32_t(block.size()), text,
                                                                          read, count));
    EXPECT_STREQ(text, "abc");
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(std::memcmp(read, bytes, 5), 0);

    // Every row breaks one rule of the 17-byte block. Eight bytes hold the sizes but no text, and
    // 16 bytes are one short of what the sizes ask for. Setting byte 7 to 0x80 changes the top
    // byte of the count and makes it 0x80000005, which would be negative as a signed number. Byte
    // 11 is the text's closing zero.
    const struct {
        const char* what;
        size_t size;        // bytes of the block offered
        int patchAt;        // byte changed first (-1 none)
        uint8_t patchValue;
    } broken[] = {
        {"short", 8, -1, 0},
        {"truncated bytes", block.size() - 1, -1, 0},
        {"zero text length", block.size(), 0, 0},
        {"text length past the end", block.size(), 0, 200},
        {"byte count past the end", block.size(), 7, 0x80},
        {"text not terminated", block.size(), 11, 'x'},
    };
    for (const auto& b : broken) {
        std::vector<uint8_t> copy = block;
        if (b.patchAt >= 0) copy[size_t(b.patchAt)] = b.patchValue;
        // The text pointer is cleared for each case, so the check after the call proves that a
        // refused block leaves it untouched. It would otherwise still hold the result of an
        // earlier read.
        text = nullptr;
        EXPECT_FALSE(FwdParticleGPUProceduralEmitterNode::ReadBakedShaderBlock(copy.data(), uint32_t(b.size), text,
                                                                               read, count))
            << b.what;
        EXPECT_EQ(text, nullptr) << b.what;
    }
}

} // namespace
