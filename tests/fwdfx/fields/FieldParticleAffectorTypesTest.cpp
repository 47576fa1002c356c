// The six "Fields::Affectors" types over the GPU particle affectors, loaded
// from documents: their names, catalogue rows and colour, the embedded
// particle affector that the field root calls, the values and envelopes
// each pushes (keyed values act, the older "Velocity Scale" name of the
// vortex and points amounts loads), the primitive's "Use Colours" kept in
// the document only, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/fields/FwdFieldParticleAffectorNodes.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Builds small documents in memory, loads one node from each and compares the settings written
// there with what the run-time affector holds. Property helpers make the text, `Attributes` wraps
// it in its group, and `Load` turns class id and text into a typed node. A test then runs `Frame`
// and reads the affector from `GetAffector`: envelopes through `At` at a chosen time, modes as
// plain integers. Settings left out of a document are checked too, which pins the defaults. Where
// a test loads again, `Open` comes first and the earlier node is no longer used.
const char* const kVortexClass = "B3A1ACDD-720D-4A84-BD85-72B02A9A187F";
const char* const kTurbulenceClass = "EFB38CE1-6281-4639-90E4-8AAC108C41DA";
const char* const kPrimitiveClass = "53A20F1D-37FD-4A67-BA35-AF1B4D10B0AB";
const char* const kFieldClass = "EE499574-0CB5-41A2-BFB0-D23DC88CF036";
const char* const kCurlNoiseClass = "61B8D23A-BB6C-4BD7-8DBB-9CDA2CAF083F";
const char* const kPointsClass = "47FD8735-0009-4FD5-A92F-5FBC7ABA961A";

std::string Attributes(const std::string& properties) { return GroupElement("Attributes", properties); }

class FieldParticleAffectorTypes : public NodeTypeDocumentTest {
protected:
    // `T` is the class the caller expects back, so the tests check the result for null before
    // using it. An empty `properties` string is allowed and leaves the node with its defaults, as
    // the loop over the types does.
    template <class T>
    T* Load(const char* classId, const std::string& properties)
    {
        return LoadNode<T>(LayerDocument(EffectElement(classId, properties)));
    }
    // Keeps the display texts in the order the node lists them, so a comparison with a literal
    // vector fails on a changed order as well as on a changed word. An empty list gives an empty
    // vector.
    static std::vector<std::string> Choices(FXBase::Node& node, const char* group, const char* name)
    {
        std::vector<std::string> texts;
        for (const FXBase::PropertyListEntry& entry :
             Ask(node, Request::REQUEST_LIST_ENTRIES, group, name).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
};

TEST_F(FieldParticleAffectorTypes, EachTypeIsAParticleAffectorUnderItsNameAndRow)
{
    // The type name and the catalogue name have separate columns because they are not always
    // equal: the last entry is "Point Affector" as a type but "Points Affector" in its row. Its
    // description also lacks the "Field ... Node" form of the others.
    const struct {
        const char* classId;
        const char* className;
        const char* typeName;
        const char* rowName;
        const char* rowDescription;
    } types[] = {
            {kVortexClass, "FwdFieldVortexAffectorNode", "Vortex Affector", "Vortex Affector",
             "Field Vortex Affector Node"},
            {kTurbulenceClass, "FwdFieldTurbulenceAffectorNode", "Turbulence Affector", "Turbulence Affector",
             "Field Turbulence Affector Node"},
            {kPrimitiveClass, "FwdFieldPrimitiveAffectorNode", "Primitive Affector", "Primitive Affector",
             "Field Primitive Affector Node"},
            {kFieldClass, "FwdFieldFieldAffectorNode", "Field Affector", "Field Affector", "Field Field Affector Node"},
            {kCurlNoiseClass, "FwdFieldCurlNoiseAffectorNode", "Curl Noise Affector", "Curl Noise Affector",
             "Field Curl Noise Affector Node"},
            {kPointsClass, "FwdFieldPointAffectorNode", "Point Affector", "Points Affector", "Point Affector"},
    };
    // Two nodes are examined per entry: one made by class name, which shows the state before any
    // document is read, and one loaded by class id. Both keys must lead to the same type name.
    for (const auto& t : types) {
        // As made: named after the type, in the affectors' colour.
        FXBase::Node* made = FwdFX::CreateBuiltNode(t.className);
        ASSERT_NE(made, nullptr) << t.className;
        EXPECT_EQ(made->GetName(), t.typeName);
        EXPECT_EQ(made->GetColour(), 0x508AFF) << t.typeName;
        made->Release();

        Open();
        // Loaded through the common base class, because the loop has no single concrete type to
        // name; the type name below tells which one came back.
        auto* node = Load<FwdFX::FwdBaseNode>(t.classId, "");
        ASSERT_NE(node, nullptr) << t.typeName;
        EXPECT_STREQ(node->GetTypeName(), t.typeName);
        const FwdFX::NodeTypeRow* row = TessTest::FindNodeTypeRow(t.classId);
        ASSERT_NE(row, nullptr) << t.typeName;
        EXPECT_STREQ(row->m_name, t.rowName);
        EXPECT_STREQ(row->m_description, t.rowDescription);
        EXPECT_STREQ(row->m_group, "Fields::Affectors");
        // The kind is asked of the run-time node behind the editor node, since that is what has to
        // count as a particle affector. `IsKindOf` suits the loop because one base id covers all
        // six entries.
        Scenegraph::BaseNode* scene = FXBase::SceneNodeOf(node->GetSceneNode());
        ASSERT_NE(scene, nullptr) << t.typeName;
        EXPECT_TRUE(scene->IsKindOf(Fwd::ParticleGPUAffectorNode::kTypeId)) << t.typeName;
        // The whole vector is compared, so a second allowed resource type would fail here just as
        // a missing one would.
        EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
                  (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}))
                << t.typeName;
    }
}

TEST_F(FieldParticleAffectorTypes, VortexAndPointsTakeTheOlderAmountNameAndRangesDefaultWide)
{
    // The amount has two different keys, 1 at time 0 and 3 at time 1. Reading both ends proves
    // that the keys arrive in the envelope; a value copied once would read the same at both times.
    // The other settings are constants, so one read at time 0 is enough for them.
    auto* vortex = Load<FwdFX::FwdFieldVortexAffectorNode>(
            kVortexClass,
            Attributes(KeyedPrp("Velocity Scale", 1.0f, 3.0f) + NumberPrp("Spread Angle", "30")
                       + NumberPrp("Vortex Angle Scale", "2") + NumberPrp("Outward Velocity Amount / Blend", "0.25")
                       + NumberPrp("Randomness", "0.5")));
    ASSERT_NE(vortex, nullptr);
    Frame(0);
    Fwd::ParticleGPUVortexAffectorNode& v = vortex->GetAffector();
    EXPECT_FLOAT_EQ(At(v.m_velocityAmount, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(v.m_velocityAmount, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(v.m_spreadAngle, 0), 30.0f);
    EXPECT_FLOAT_EQ(At(v.m_vortexAngleScale, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(v.m_outwardVelocityBlend, 0), 0.25f);
    // "Radius" is absent from the document, so 1000 is the default and not a loaded value.
    EXPECT_FLOAT_EQ(At(v.m_radius, 0), 1000.0f);
    EXPECT_FLOAT_EQ(At(v.m_randomness, 0), 0.5f);
    // The document names no shader resource, and the affector must then hold null.
    EXPECT_EQ(v.m_currentShader, nullptr);

    Open();
    auto* points = Load<FwdFX::FwdFieldPointAffectorNode>(
            kPointsClass, Attributes(NumberPrp("Velocity Scale", "4") + NumberPrp("Point Falloff Power", "3")));
    ASSERT_NE(points, nullptr);
    Frame(0);
    Fwd::ParticleGPUPointAffectorNode& p = points->GetAffector();
    EXPECT_FLOAT_EQ(At(p.m_velocityAmount, 0), 4.0f);
    // Only the falloff power is written in the document, so the distance of 0.5 comes from the
    // defaults, as does the radius below.
    EXPECT_FLOAT_EQ(At(p.m_pointFalloffDistance, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(p.m_pointFalloffPower, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(p.m_radius, 0), 1000.0f);
}

TEST_F(FieldParticleAffectorTypes, TurbulencePushesItsModesAndDescribesThem)
{
    auto* node = Load<FwdFX::FwdFieldTurbulenceAffectorNode>(
            kTurbulenceClass, Attributes(NumberPrp("Velocity Scale", "2") + NumberPrp("Inner Radius", "0.5")
                                         + NumberPrp("Noise Scale", "4") + NumberPrp("Noise Threshold", "0.1")
                                         + NumberPrp("Falloff Shape", "2")));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::ParticleGPUTurbulenceAffectorNode& t = node->GetAffector();
    EXPECT_FLOAT_EQ(At(t.m_velocityAmount, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(t.m_radius, 0), 1000.0f);
    EXPECT_FLOAT_EQ(At(t.m_innerRadius, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(t.m_noiseScale, 0), 4.0f);
    // 0.1 has no exact binary form, so the text-to-float result is compared with the small
    // tolerance of `EXPECT_FLOAT_EQ`.
    EXPECT_FLOAT_EQ(At(t.m_noiseThreshold, 0), 0.1f);
    EXPECT_EQ(t.m_velocityMode, 3); // the document's default: turbulent
    EXPECT_EQ(t.m_falloffShape, 2);
    // The stored mode is a position in this list counted from 0: the default 3 is "Turbulent", and
    // the falloff shape 2 loaded above is "Plane". Moving an entry would change the meaning of
    // saved documents.
    EXPECT_EQ(Choices(*node, "Attributes", "Mode"),
              (std::vector<std::string>{"Directional Velocity", "Repel", "Attract", "Turbulent"}));
    EXPECT_EQ(Choices(*node, "Attributes", "Falloff Shape"), (std::vector<std::string>{"Point", "Line", "Plane"}));
}

TEST_F(FieldParticleAffectorTypes, PrimitivePushesItsShapeAndKeepsUseColoursInTheDocument)
{
    // "Blend Mode" lives in the "Blending" group, so it needs a group element of its own beside
    // "Attributes". Both groups end up in the same affector.
    auto* node = Load<FwdFX::FwdFieldPrimitiveAffectorNode>(
            kPrimitiveClass, Attributes(NumberPrp("Primitive Type", "2") + NumberPrp("Velocity Mode", "0")
                                        + NumberPrp("Use Colours", "0") + NumberPrp("Radius", "0.5")
                                        + NumberPrp("Stickiness", "0.25") + NumberPrp("Colour Weight", "0.75"))
                                     + GroupElement("Blending", NumberPrp("Blend Mode", "2")));
    ASSERT_NE(node, nullptr);
    Fwd::ParticleGPUPrimitiveAffectorNode& a = node->GetAffector();
    Frame(0);
    EXPECT_EQ(a.m_primitiveType, 2);
    EXPECT_EQ(a.m_velocityMode, 0);
    EXPECT_EQ(a.m_blendMode, 2);
    EXPECT_FLOAT_EQ(At(a.m_radius, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(a.m_stickiness, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(a.m_colourWeight, 0), 0.75f);
    // The weight is not in the document; 1 is its default, unlike the colour weight of 0.75 that
    // was loaded.
    EXPECT_FLOAT_EQ(At(a.m_weight, 0), 1.0f);
    // Saved with the document, pushed nowhere.
    EXPECT_NE(Save(*node).find("name=\"Use Colours\" propertyType=\"1\" numChannels=\"1\" value=\"0\""),
              std::string::npos);
    EXPECT_EQ(Choices(*node, "Attributes", "Primitive Type").size(), 8u);
    EXPECT_EQ(Choices(*node, "Attributes", "Use Colours"), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(Choices(*node, "Blending", "Blend Mode"), (std::vector<std::string>{"Add", "Blend", "Max"}));
}

TEST_F(FieldParticleAffectorTypes, FieldAndCurlNoisePushTheirAmounts)
{
    auto* field = Load<FwdFX::FwdFieldFieldAffectorNode>(
            kFieldClass, Attributes(NumberPrp("Velocity Scale", "0.5") + NumberPrp("Randomness", "0.2")));
    ASSERT_NE(field, nullptr);
    Frame(0);
    EXPECT_FLOAT_EQ(At(field->GetAffector().m_velocityAmount, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(field->GetAffector().m_randomness, 0), 0.2f);

    // The field affector has been fully checked by this point; its pointer is not read after the
    // new `Open`.
    Open();
    auto* curl = Load<FwdFX::FwdFieldCurlNoiseAffectorNode>(
            kCurlNoiseClass, Attributes(NumberPrp("Fluid Simulation Speed", "2") + NumberPrp("Noise Size", "3")
                                        + NumberPrp("Normalise Noise Parameters", "1")));
    ASSERT_NE(curl, nullptr);
    Frame(0);
    Fwd::ParticleGPUCurlNoiseAffectorNode& c = curl->GetAffector();
    EXPECT_FLOAT_EQ(At(c.m_simulationSpeed, 0), 2.0f);
    // Amount and radius are defaults here, while speed and noise size come from the document. The
    // mix shows that loading some settings leaves the others alone.
    EXPECT_FLOAT_EQ(At(c.m_amount, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(c.m_noiseSize, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(c.m_radius, 0), 1000.0f);
    EXPECT_EQ(c.m_normaliseNoiseParameters, 1);
    EXPECT_EQ(Ask(*curl, Request::REQUEST_WIDGET_KIND, "Attributes", "Normalise Noise Parameters").m_widgetKind,
              Request::WIDGET_CHECKBOX);
}

} // namespace
