// "Lumarca Geometry", "Ray Test Visualiser" and "Combine Geometry": each
// made from its class id with its names, group and defaults, and saved
// values pushed into the run-time node ("Line Depths" as text, "Num
// Samples" held to 0 .. 4096, "Visible" and the own material).
#include "fwdfx/geometry/FwdCombineGeometryNode.h"
#include "fwdfx/geometry/FwdLumarcaGeometryNode.h"
#include "fwdfx/geometry/FwdRayTestVisualiser.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kLrcLumarcaClassId = "62374262-A58E-4FFB-B2F2-AD95FE710D4B";
constexpr const char* kLrcRayTestClassId = "AB632125-4154-45C2-943D-B01130FF828C";
constexpr const char* kLrcCombineClassId = "7FE431EF-E6A2-4DA6-A738-8EC1A8D25F71";

// No name attribute is written, and the properties have to bring their own GRP elements, since the
// tests set values in several groups.
std::string LrcDocument(const char* classId, const std::string& properties)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
           "<Effect classId=\"" + std::string(classId) + "\" guid=\"NODE\" rect=\"0 0 130 22\">\n"
           "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager>" + properties +
           "</PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
}

// Type comes before channels, so a caller that needs four channels has to spell out the type as
// well. "Line Depths" passes type 0 for its text; the numbers use 1.
std::string LrcPrp(const char* name, const char* value, int type = 1, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"" + std::to_string(type) + "\" numChannels=\"" +
           std::to_string(channels) + "\" value=\"" + value + "\"/>";
}

// Evaluates at time 0 before reading, because GetValue returns the result of an evaluation and
// takes no time itself.
float LrcCurrent(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class LumarcaRayTestCombineTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(LumarcaRayTestCombineTypes, NamesGroupsAndDefaults)
{
    const struct {
        const char* classId;
        const char* name;
        const char* group;
    } cases[] = {
        {kLrcLumarcaClassId, "Lumarca Geometry", "Test"},
        {kLrcRayTestClassId, "Ray Test Visualiser", "Test"},
        {kLrcCombineClassId, "Combine Geometry", "Geometry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Names and groups come from the descriptor, so the shared Effect base is enough for all
        // three types.
        auto* node = LoadNode<FXBase::Effect>(LrcDocument(c.classId, ""));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, c.name);
        EXPECT_EQ(node->GetDescriptor().m_group, c.group);
    }
    // The loop leaves its last document open, so a new one is started for the defaults of the
    // Lumarca type.
    Open();
    auto* lumarca = LoadNode<FwdLumarcaGeometryNode>(LrcDocument(kLrcLumarcaClassId, ""));
    ASSERT_NE(lumarca, nullptr);
    Fwd::LumarcaGeneratorNode& l = lumarca->GetLumarcaNode();
    EXPECT_FLOAT_EQ(l.m_structureSizeX, 16.0f);
    EXPECT_FLOAT_EQ(l.m_structureSizeY, 17.0f);
    EXPECT_FLOAT_EQ(l.m_deepestProjection, 30.0f);
    EXPECT_FLOAT_EQ(l.m_lineThickness, 4.0f);
    // With nothing set the depths are an empty text, not a list of zeros.
    EXPECT_TRUE(l.m_lineDepths.empty());
}

TEST_F(LumarcaRayTestCombineTypes, SavedValuesReachTheRunTimeNodes)
{
    // One load covers three kinds of value: plain floats, a text, and an envelope from the
    // "Rendering" group.
    auto* lumarca = LoadNode<FwdLumarcaGeometryNode>(LrcDocument(
        kLrcLumarcaClassId, "<GRP name=\"Attributes\">" + LrcPrp("Structure Size X", "5") +
                                LrcPrp("Line Depths", "0, 1.5, 0.75", 0) + LrcPrp("Line Thickness", "0.1") +
                                "</GRP><GRP name=\"Rendering\">" + LrcPrp("Visible", "0.5") + "</GRP>"));
    ASSERT_NE(lumarca, nullptr);
    Fwd::LumarcaGeneratorNode& l = lumarca->GetLumarcaNode();
    EXPECT_FLOAT_EQ(l.m_structureSizeX, 5.0f);
    // 0.1 is far below the default of 4 and still has to arrive as written.
    EXPECT_FLOAT_EQ(l.m_lineThickness, 0.1f);
    // The text is pushed character for character, spaces included, so splitting it into numbers is
    // left to a later step.
    EXPECT_EQ(l.m_lineDepths, "0, 1.5, 0.75");
    EXPECT_FLOAT_EQ(LrcCurrent(l.m_visible), 0.5f);

    // "Num Samples" is held to 0 .. 4096 on its way to the run-time node.
    for (const auto& [written, pushed] : {std::pair{"5000", 4096}, {"-3", 0}, {"0", 0}, {"32", 32}}) {
        SCOPED_TRACE(written);
        // The same guids are used for every count, so each pass opens a new document before
        // loading.
        Open();
        auto* rays = LoadNode<FwdRayTestVisualiser>(LrcDocument(
            kLrcRayTestClassId,
            "<GRP name=\"Attributes\">" + LrcPrp("Num Samples", written) + LrcPrp("Roughness", "0.25") + "</GRP>"));
        ASSERT_NE(rays, nullptr);
        // "5000" is cut to 4096 and "-3" is raised to 0, while "0" and "32" are in range and pass
        // unchanged.
        EXPECT_EQ(rays->GetRayNode().m_sampleCount, pushed);
        // The roughness is the same in each pass, which shows that holding the count to its range
        // leaves the other settings alone.
        EXPECT_FLOAT_EQ(LrcCurrent(rays->GetRayNode().m_roughness), 0.25f);
    }

    Open();
    // The values sit in two groups, "Rendering" and "Material", and both have to reach the one
    // run-time node.
    auto* combine = LoadNode<FwdCombineGeometryNode>(LrcDocument(
        kLrcCombineClassId, "<GRP name=\"Rendering\">" + LrcPrp("Visible", "0") + "</GRP><GRP name=\"Material\">" +
                                LrcPrp("Colour", "0,1,0,1", 1, 4) + "</GRP>"));
    ASSERT_NE(combine, nullptr);
    Fwd::CombineGeometryNode& c = combine->GetCombineNode();
    EXPECT_FLOAT_EQ(LrcCurrent(c.m_visible), 0.0f);
    using P = TessarineResource::MaterialParameters;
    // Green is the channel that tells "0,1,0,1" from a black material.
    EXPECT_FLOAT_EQ(LrcCurrent(c.m_material.GetEnvelope(P::kColourG)), 1.0f);
}

} // namespace
