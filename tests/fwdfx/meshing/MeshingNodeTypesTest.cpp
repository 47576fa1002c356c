// The procedural-meshing node types: made from their catalogue rows (names,
// groups, colour, run-time class), the properties each registers with their
// defaults and order, the "CSG Mode" list each offers, what ApplyProperties
// pushes into the run-time node, and the answers of the shared CSG set.
#include "fwd/meshing/MarchingCubesMeshingNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshing/MeshingFluidNode.h"
#include "fwd/meshing/MeshingParticleNodes.h"
#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshing/MeshingFieldNode.h"
#include "fwd/meshing/MeshingHeightMapNode.h"
#include "fwd/meshing/MeshingNoiseNodes.h"
#include "fwd/meshing/MeshingObjectNode.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/meshing/MeshingPyroclasticNode.h"
#include "fwd/meshing/MeshingRootNode.h"
#include "fwd/meshing/MeshingVolumeNodes.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/meshing/FwdMeshingDomainNodes.h"
#include "fwdfx/meshing/FwdMeshingGeneratorNodes.h"
#include "fwdfx/meshing/FwdMeshingNoiseNodes.h"
#include "fwdfx/meshing/FwdMeshingParticleNodes.h"
#include "fwdfx/meshing/FwdMeshingRootNode.h"
#include "fwdfx/meshing/FwdMeshingSimulationNodes.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "scenegraph/Envelope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Checks document node types against the run-time nodes they own, mostly by walking tables of
// expected values. One table describes how a type looks when it is made by the factory, and
// another names a property, the value set on it and the run-time field that must receive it. A
// value is stored in a document property first; it then reaches the run-time node through a
// property notification, activation or ApplyProperties, while some values wait for Update.
// Activation has to come before a notification for the value to be pushed. The tests build their
// own nodes, and the holder declared here releases them.
struct MeshingTypeRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using HeldMeshingType = std::unique_ptr<FXBase::Effect, MeshingTypeRelease>;

// Builds a type by its class name straight from the registry, without a factory, so the
// catalogue's display name is not applied. The holder is null when nothing was built or when the
// result is not an Effect.
HeldMeshingType MakeMeshingType(const char* className)
{
    return HeldMeshingType(dynamic_cast<FXBase::Effect*>(CreateBuiltNode(className)));
}

// "name=default" of every property of the group, in order, joined by "|".
std::string MeshingGroupListing(FXBase::Node& node, const char* groupName)
{
    FXBase::PropertyGroup* group = node.FindGroup(groupName);
    // A missing group is told apart from an empty one, which would give an empty text. The root
    // type's row relies on this, as it has no "Attributes" group.
    if (!group) return "(none)";
    std::string text;
    for (int32_t i = 0; i < group->GetNumProperties(); ++i) {
        const FXBase::Property* property = group->GetProperty(i);
        // The separator goes before every entry but the first. Since the entries are joined in
        // registration order, a property that is moved, renamed, added or given another default
        // text changes the listing and fails the comparison.
        text += (i ? "|" : "") + property->GetName() + "=" + property->GetDefaultText();
    }
    return text;
}

// The values of the "CSG Mode" list, as digits; "" when there is none.
std::string MeshingCsgList(FXBase::Node& node)
{
    // The dropdown check comes first, then the entries are asked for in a second request. The
    // checks are EXPECT and not ASSERT because a fatal assertion needs a function that returns
    // void. Joining the values without a separator stays readable as long as each mode is a single
    // digit, as 0 to 9 are.
    FXBase::Property* mode = node.FindProperty("Attributes", "CSG Mode");
    if (!mode) return "";
    Request kind(Request::REQUEST_WIDGET_KIND, mode);
    EXPECT_TRUE(node.DescribeProperty(kind));
    EXPECT_EQ(kind.m_widgetKind, Request::WIDGET_DROPDOWN);
    Request list(Request::REQUEST_LIST_ENTRIES, mode);
    EXPECT_TRUE(node.DescribeProperty(list));
    std::string values;
    for (const FXBase::PropertyListEntry& entry : list.m_listEntries) values += std::to_string(entry.m_value);
    return values;
}

// The text starts with a bar because it is appended to a type's own properties. Rows whose type
// registers just part of the set, or in another order, write their properties out in full.
const char* const kMeshingCsgSet = "|CSG Mode=1|CSG Blend Weight=1|Affect Colour=0|Always Enabled (No Time Bars)=0"
                                   "|Material Colour=1,1,1,1|Custom CSG Code=";

// One row of expectations for a type made through the factory: what it is created from, how it is
// named, which base it has and what it registers.
struct MeshingTypeCase {
    const char* classId;
    const char* className;
    const char* name;
    const char* group;
    const char* typeName;
    // True for types derived from FwdBaseNode, which have a "Transform" group; false for types
    // derived from FwdBaseModifier, which have none.
    bool transform;
    uint32_t runtimeTypeId;
    // Held as a string and not a pointer because several rows join their own properties with the
    // shared CSG text.
    std::string attributes;
    // The offered modes as digits in list order; an empty text means that the type has no "CSG
    // Mode" property.
    const char* csgModes;
};

// Defaults are compared as text, so "2.0" and "2" are different answers: the fractal type's
// lacunarity is registered as the first and the FBM type's as the second. In the mode lists,
// "012345679" is the full list without 8, the smooth subtraction, and the melt type stops at 7. A
// new property has to be entered at the place where the type registers it.
const MeshingTypeCase kMeshingTypeCases[] = {
    {"A6EBD926-61A7-4554-BD8E-C0AEA2451B96", "FwdMeshingObjectNode", "3D Object", "Procedural::Generators",
     "Meshing Object", false, Fwd::MeshingObjectNode::kTypeId,
     std::string("Distance Offset=0|Fill Mode=0|Shell Thickness=0.05|SDF Width=128|SDF Height=128|SDF Depth=128"
                 "|Animate SDF=0|Generate Colours=0|Generate UVs=0|SDF Shader=0") + kMeshingCsgSet,
     "0123456789"},
    {"A09C00B7-A12F-46a4-8DD6-E14C74197E7B", "FwdMeshingPrimitiveNode", "3D Primitive", "Procedural::Generators",
     "Meshing Primitive", true, Fwd::MeshingPrimitiveNode::kTypeId,
     std::string("Primitive Type=2|Sphere Radius=1|Cylinder Radius=1|Cylinder Height=1|Cone Base Radius=1"
                 "|Box Size X=1|Box Size Y=1|Box Size Z=1|Box Bevel Radius=0|Pyramid Size X=1|Pyramid Size Z=1"
                 "|Torus Inner Radius=0.25|Torus Outer Radius=0.75|Fill Mode=0|Shell Thickness=0.05") + kMeshingCsgSet,
     "0123456789"},
    {"6432F04A-A860-412e-84B2-48A364B9F69F", "FwdMeshingFractalNode", "Fractal Noise", "Procedural::Generators",
     "Procedural Fractal Noise", true, Fwd::MeshingFractalNode::kTypeId,
     std::string("Num Iterations=3|Fractal Mode=0|Distance Offset=0.1|Lacunarity=2.0|Gain=0.5|Animation Rate=0") +
             kMeshingCsgSet,
     "0123456789"},
    {"185BB1C1-7426-4e20-A64B-8FABEDF55E3F", "FwdMeshingHeightmapNode", "Image", "Procedural::Generators",
     "Meshing Image", true, Fwd::MeshingHeightMapNode::kTypeId,
     "Texture=0|Colour Texture=0|Height Scale=1|Distance Offset=0.1|Wrap Mode U=0|Wrap Mode V=0|Power=1"
     "|CSG Mode=1|CSG Blend Weight=1|Material Colour=1,1,1,1",
     "0123456789"},
    {"C873C0D3-1F71-4306-B6FC-A06FD143112E", "FwdMeshingDummyNode", "Null", "Procedural::Generators",
     "Meshing Dummy", true, Fwd::MeshingDummyNode::kTypeId, "CSG Mode=1|CSG Blend Weight=1", "012345679"},
    {"C4D20AD1-6297-4bff-AC29-8945670C6380", "FwdMeshingDisplacementNode", "Displacement", "WIP",
     "Meshing Displacement", true, Fwd::MeshingDisplacementNode::kTypeId,
     "Shader=0|Displacement Direction=0|Blend Weight=1|Radius=1000|Noise Amount=1|Noise Scale=1|Noise Rate=1", ""},
    {"278A92EF-2440-45d1-91CB-7BB66EA74799", "FwdMeshingParticleNode", "Particles", "Procedural::Generators",
     "Meshing Particles", false, Fwd::MeshingParticleNode2::kTypeId,
     "Particle Size=0.1|Blob Softness=0.5|Size Randomness=0|Error Distance=0|Use Particle Colours=0|Field Mode=0"
     "|CSG Mode=1|CSG Blend Weight=1|Shader=0|Material Colour=1,1,1,1",
     "0123456789"},
    {"99856006-ACCB-45fa-8732-94A832FC44D5", "FwdMeshingRepeatNode", "Repeat", "Procedural::Cloning",
     "Meshing Repeat", true, Fwd::MeshingRepeatNode::kTypeId,
     "CSG Mode=1|CSG Blend Weight=1|Repeat Mode=0|Repeat Positive Direction Only=0|Limit Repeat Count=0"
     "|Repeat Spacing X=1|Repeat Spacing Y=1|Repeat Spacing Z=1|Repeat Count X=5|Repeat Count Y=5|Repeat Count Z=5",
     "0123456789"},
    {"3D2E91C5-1280-4c0e-B094-5C5F34A46329", "FwdMeshingClonerNode", "Clone", "Procedural::Cloning",
     "Meshing Cloner", true, Fwd::MeshingClonerNode::kTypeId, "CSG Mode=1|CSG Blend Weight=1|Clone Count=5",
     "0123456789"},
    {"77B67D84-4BC6-4bed-B2EF-DE001C8CCA5A", "FwdMeshingVoronoiNode", "Voronoi Node", "WIP", "Meshing Voronoi",
     true, Fwd::MeshingVoronoiNode::kTypeId, "Particle Index=0|CSG Mode=1|CSG Blend Weight=1", "012345679"},
    {"8C94AD8E-B661-4236-A87B-945711011A94", "FwdMeshingParticleSphereNode", "Particles As Primitives",
     "Procedural::Generators", "Meshing Particle Spheres", false, Fwd::MeshingParticleSphereNode::kTypeId,
     "Particle Size=0.1|Potential Cutoff=1.0|Use Particle Colours=0|Primitive Type=0|CSG Mode=1"
     "|CSG Blend Weight=1|Shader=0|Material Colour=1,1,1,1",
     "012345679"},
    {"1665BA73-A5E6-416e-8D6B-DF349BE97346", "FwdMeshingFluidNode", "Fluid Affector", "Procedural::Displacement",
     "Meshing Fluid Affector", true, Fwd::MeshingFluidNode::kTypeId,
     "Shader=0|Fluid Simulation Speed=1|Curl Noise Amount=10.0|Noise Size=1.0|Solver Mode=1|Grid Width=128"
     "|Grid Height=128|Grid Depth=128",
     ""},
    {"2C07A9F7-1695-4e0b-A8B9-075C5341AAEE", "FwdMeshingFbmNode", "FBM Displacement", "Procedural::Displacement",
     "Meshing FBM Displacement", true, Fwd::MeshingFbmNode::kTypeId,
     "Num Octaves=4|Noise Scale=3|Amplitude=0.1|Lacunarity=2|Gain=0.5|Colour 0=0,0,0,1|Colour 1=1,1,1,1"
     "|Apply Mode=0",
     ""},
    {"4662B69B-53AB-4b92-A76E-CDC774997D4F", "FwdMeshingEditableNode", "Editable Code", "Procedural::Generators",
     "Meshing Editable", true, Fwd::MeshingEditableNode::kTypeId,
     std::string("Code=|Param 0=1|Param 1=1|Param 2=1") + kMeshingCsgSet, "0123456789"},
    {"5353170F-932A-494a-B5DA-431297107E7E", "FwdMeshingTextureMapNode", "Meshing Texture Map",
     "Procedural::Texturing", "Meshing Texture Map", true, Fwd::MeshingTextureMapNode::kTypeId,
     "Colour Texture=0|Falloff Scale=1|Power=1|Blend Weight=1|Colour=1,1,1,1", ""},
    {"56E58C03-1E54-4FBA-BA35-AABF69B73E5E", "FwdMeshingPyroclasticNode", "Pyroclastic Displacement",
     "Procedural::Displacement", "Meshing Pyroclastic Displacement", true, Fwd::MeshingPyroclasticNode::kTypeId,
     "Num Octaves=1|Noise Scale=1|Amplitude=1|Blob Size=3|Animation Rate=1|Colour 0=0,0,0,1|Colour 1=1,1,1,1"
     "|Shader=0",
     ""},
    {"5FE11368-A204-4305-8F61-8D90C7B8398A", "FwdMeshingMirrorNode", "Mirror", "Procedural::Cloning",
     "Meshing Mirror", true, Fwd::MeshingMirrorNode::kTypeId,
     "CSG Mode=1|CSG Blend Weight=1|Mirror Mode=0|Mirror Offset X=1|Mirror Offset Y=1|Mirror Offset Z=1",
     "0123456789"},
    {"83F6B4EA-716D-4536-AB26-4201048F4C7E", "FwdMeshingSphericalInversionNode", "Spherical Inversion", "Test",
     "Meshing Spherical Inversion", true, Fwd::MeshingSphericalInversionNode::kTypeId,
     "CSG Mode=1|CSG Blend Weight=1", "012345679"},
    {"58B78939-1E36-4D51-B047-63525C6DDB1B", "FwdMeshingFieldNode", "Level Set (Field)", "WIP", "Procedural Field",
     false, Fwd::MeshingFieldNode::kTypeId,
     "CSG Mode=1|CSG Blend Weight=1|Material Colour=1,1,1,1|Custom CSG Code=", "012345679"},
    {"6640A47A-828D-4508-A565-3CFE426A171D", "FwdMeshingRootNode", "Procedural Root", "Procedural",
     "Procedural Root", true, Fwd::MeshingBaseRootNode::kTypeId, "(none)", ""},
    {"1F878483-E2F0-4641-878A-E3F777B9F03B", "FwdMeshingReactionDiffusionNode", "Reaction-Diffusion", "WIP",
     "Meshing Reaction-Diffusion", false, Fwd::MeshingReactionDiffusionNode::kTypeId,
     "Distance Offset=0|CSG Mode=1|Fill Mode=0|Shell Thickness=0.05|Simulation Grid Width=128"
     "|Simulation Grid Height=128|Simulation Grid Depth=128|CSG Blend Weight=1|Material Colour=1,1,1,1"
     "|Custom CSG Code=|Initialisation Seed=0|Smoothen=0|Growth Pattern=0.0|SDF Shader=0",
     "012345679"},
    {"8FD5BDC6-4B74-4983-BB54-6EA5F07F460E", "FwdMeshingMeltNode", "Melt", "WIP", "Meshing Melt", false,
     Fwd::MeshingMeltNode::kTypeId,
     "Distance Offset=0|CSG Mode=1|Fill Mode=0|Shell Thickness=0.05|Grid Width=128|Grid Height=128"
     "|Grid Depth=128|CSG Blend Weight=1|Material Colour=1,1,1,1|Custom CSG Code=|Iterations=0.0|SDF Shader=0",
     "01234567"},
    {"0248536C-A620-419B-9A26-A0A51101534E", "FwdMeshingCellsNode", "Cellular Noise", "WIP",
     "Procedural Cellular Noise", true, Fwd::MeshingCellsNode::kTypeId,
     std::string("Distance Offset=0.1|Cell Size=5.0|Jitter=0.5") + kMeshingCsgSet, "0123456789"},
    {"57D5D9EE-1E0B-4b5b-8D78-23F50FB62947", "FwdMarchingCubesMeshingNode", "Marching Cubes Meshing",
     "Procedural::Render Nodes", "Marching Cubes Renderer", true, Fwd::MarchingCubesMeshingNode::kTypeId,
     "Shader=0|Marching Cubes Shader=0|Lighting Shader=0|Grid Width=128|Grid Height=128|Grid Depth=128"
     "|Smoothing Iterations=0|Normal Smoothing=1|Subdivision Iterations=0|Mesh Generation Method=0"
     "|Optimise Field Generation=1|Relax Iterations=0|Previous Frame Feedback=0|Visible=1.0"
     "|Tessellation Enabled=0|Max Tessellation Factor=1",
     ""},
};

TEST(MeshingNodeTypes, EachTypeIsMadeFromItsRowWithItsPropertiesAndCsgList)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    for (const MeshingTypeCase& c : kMeshingTypeCases) {
        SCOPED_TRACE(c.className);
        // Creation by class id goes through the catalogue, which supplies the display name, group
        // and colour checked next.
        HeldMeshingType node(dynamic_cast<FXBase::Effect*>(factory.CreateEffect(c.classId)));
        ASSERT_NE(node, nullptr);
        // Named by the catalogue; the type name stays what GetTypeName answers.
        EXPECT_EQ(node->GetName(), c.name);
        EXPECT_EQ(node->GetDescriptor().m_group, c.group);
        EXPECT_EQ(node->GetColour(), 0x508AFF);
        const auto* base = dynamic_cast<FwdBaseNode*>(node.get());
        const auto* modifier = dynamic_cast<FwdBaseModifier*>(node.get());
        // A type has to derive from one of the two bases. This is asserted before the type name is
        // read, because the conditional below uses the modifier pointer whenever the base pointer
        // is null.
        ASSERT_TRUE(base || modifier);
        EXPECT_STREQ(base ? base->GetTypeName() : modifier->GetTypeName(), c.typeName);
        EXPECT_EQ(base != nullptr, c.transform);
        EXPECT_EQ(node->FindGroup("Transform") != nullptr, c.transform);
        ASSERT_NE(node->GetRuntimeNode(), nullptr);
        EXPECT_EQ(node->GetRuntimeNode()->GetTypeId(), c.runtimeTypeId);
        EXPECT_EQ(MeshingGroupListing(*node, "Attributes"), c.attributes);
        EXPECT_EQ(MeshingCsgList(*node), c.csgModes);
        // What the type does not answer goes to its base: the drag step of
        // every property, the transform's switches.
        if (FXBase::PropertyGroup* attributes = node->FindGroup("Attributes")) {
            // The first property stands in for the rest. The request shows that a type's own
            // DescribeProperty passes on what it does not handle itself and still reports it as
            // answered.
            Request step(Request::REQUEST_DRAG_STEP, attributes->GetProperty(0));
            EXPECT_TRUE(node->DescribeProperty(step));
            EXPECT_FLOAT_EQ(step.m_dragStep, 0.01f);
        }
        if (c.transform) {
            Request inherit(Request::REQUEST_WIDGET_KIND,
                            node->FindProperty("Inherit Transform Channels", "Inherit Time"));
            EXPECT_TRUE(node->DescribeProperty(inherit));
            EXPECT_EQ(inherit.m_widgetKind, Request::WIDGET_CHECKBOX);
        }
        // A type built without the factory is named by its type name.
        HeldMeshingType plain = MakeMeshingType(c.className);
        // The second instance has not been through the catalogue, so its name shows what the
        // constructor sets. For the fluid type the factory gives "Fluid Affector", while the plain
        // instance is called "Meshing Fluid Affector".
        ASSERT_NE(plain, nullptr);
        // Two types are named otherwise than their type name.
        if (std::string(c.className) == "FwdMeshingParticleSphereNode")
            EXPECT_EQ(plain->GetName(), "Particles As Primitives");
        else if (std::string(c.className) == "FwdMarchingCubesMeshingNode")
            EXPECT_EQ(plain->GetName(), "Marching Cubes Meshing");
        else
            EXPECT_EQ(plain->GetName(), c.typeName);
        // The run-time node takes the document node's name on activation.
        ASSERT_TRUE(node->Activate());
        // The name is read after Activate because activation is what copies it. The expected text
        // is the catalogue's, showing that the run-time node follows the document node's current
        // name and not its type name.
        EXPECT_EQ(static_cast<Scenegraph::Node*>(node->GetRuntimeNode())->GetName(), c.name);
    }
    // The root types are drawn with the root shape; the others keep none.
    HeldMeshingType root(dynamic_cast<FXBase::Effect*>(factory.CreateEffect("6640A47A-828D-4508-A565-3CFE426A171D")));
    // The dummy serves as the counterexample: it is a generator with a transform but no root, so
    // it answers -1 where the root answers 2.
    HeldMeshingType dummy(dynamic_cast<FXBase::Effect*>(factory.CreateEffect("C873C0D3-1F71-4306-B6FC-A06FD143112E")));
    EXPECT_EQ(root->GetNodeShape(), 2);
    EXPECT_EQ(dummy->GetNodeShape(), -1);
    EXPECT_EQ(root->GetNumGroups(), 2); // "Transform" and "Inherit Transform Channels" only
}

// A run-time value as a float: an envelope evaluated at 0, else the field.
template <class T, auto Member> float MeshingRuntimeValue(Scenegraph::BaseNode* node)
{
    // The cast is unchecked, so the class named in a table row must be the run-time node's own
    // class or one of its bases. Member is a pointer to member fixed at compile time, which gives
    // every field its own reader function.
    auto& value = static_cast<T*>(node)->*Member;
    // Chosen at compile time, because a plain number has no Evaluate and an envelope cannot be
    // converted by the other branch. The reference has to be stripped first: value is declared as
    // a reference, and is_base_of would answer false for a reference type.
    if constexpr (std::is_base_of_v<Core::Envelope, std::remove_reference_t<decltype(value)>>) {
        // The envelope is evaluated before its value is read, so the result reflects the source it
        // is bound to now and not an earlier evaluation.
        value.Evaluate(0.0f);
        return value.GetValue();
    } else {
        // Integer fields become floats so that one table can hold all kinds. The whole numbers
        // used here, the largest of them 256 after clamping, are exact as floats.
        return float(value);
    }
}

// One property and the run-time field it must arrive in. The reader is a plain function pointer,
// which hides the field's class and type and lets rows for different node classes share one array.
struct MeshingPushCase {
    const char* className;
    const char* property;
    float value;
    float (*read)(Scenegraph::BaseNode*);
    // Differs from the value set when the type limits what it pushes: a width of 100000 arrives as
    // 256 and a height of -3 as 16.
    float expected;
};

// A variable template that turns a class and a member into a reader of the common signature, so a
// row can name the field directly and needs no function of its own.
template <class T, auto Member> constexpr float (*kMeshingRead)(Scenegraph::BaseNode*) = &MeshingRuntimeValue<T, Member>;

using namespace Tessarine::Fwd;

// Where a type limits its input, rows go beyond a bound: octaves of 40 arrive as 16 and -3 as 0. A
// value inside the range is kept even if the dropdown does not list it: the marching-cubes height
// of 100 arrives as 100, although that type's depth list goes from 96 to 128. The same class
// appears in several rows without effect on one another, since the test builds a new node for
// each.
const MeshingPushCase kMeshingPushCases[] = {
    // The shared CSG set, through each of its owners.
    {"FwdMeshingPrimitiveNode", "CSG Mode", 8, kMeshingRead<MeshingBaseNode, &MeshingBaseNode::m_csgMode>, 8},
    {"FwdMeshingObjectNode", "CSG Blend Weight", 0.25f, kMeshingRead<MeshingBaseNode, &MeshingBaseNode::m_csgBlendWeight>, 0.25f},
    {"FwdMeshingFractalNode", "Affect Colour", 1, kMeshingRead<MeshingBaseNode, &MeshingBaseNode::m_affectColour>, 1},
    {"FwdMeshingCellsNode", "Always Enabled (No Time Bars)", 1, kMeshingRead<MeshingBaseNode, &MeshingBaseNode::m_alwaysEnabled>, 1},
    {"FwdMeshingEditableNode", "CSG Mode", 6, kMeshingRead<MeshingBaseNode, &MeshingBaseNode::m_csgMode>, 6},
    // Generators.
    {"FwdMeshingPrimitiveNode", "Primitive Type", 6, kMeshingRead<MeshingPrimitiveNode, &MeshingPrimitiveNode::m_primitiveType>, 6},
    {"FwdMeshingPrimitiveNode", "Torus Outer Radius", 2.5f, kMeshingRead<MeshingPrimitiveNode, &MeshingPrimitiveNode::m_torusOuterRadius>, 2.5f},
    {"FwdMeshingPrimitiveNode", "Box Bevel Radius", 0.125f, kMeshingRead<MeshingPrimitiveNode, &MeshingPrimitiveNode::m_boxBevelRadius>, 0.125f},
    {"FwdMeshingPrimitiveNode", "Fill Mode", 1, kMeshingRead<MeshingPrimitiveNode, &MeshingPrimitiveNode::m_fillMode>, 1},
    {"FwdMeshingPrimitiveNode", "Shell Thickness", 0.2f, kMeshingRead<MeshingPrimitiveNode, &MeshingPrimitiveNode::m_shellThickness>, 0.2f},
    {"FwdMeshingObjectNode", "SDF Depth", 32, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_sdfDepth>, 32},
    // Resolutions outside the list are pushed within 16..256.
    {"FwdMeshingObjectNode", "SDF Width", 100000, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_sdfWidth>, 256},
    {"FwdMeshingObjectNode", "SDF Height", -3, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_sdfHeight>, 16},
    {"FwdMeshingObjectNode", "Animate SDF", 1, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_animateSdf>, 1},
    {"FwdMeshingObjectNode", "Generate UVs", 1, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_generateUvs>, 1},
    {"FwdMeshingObjectNode", "Distance Offset", -0.5f, kMeshingRead<MeshingObjectNode, &MeshingObjectNode::m_distanceOffset>, -0.5f},
    {"FwdMeshingHeightmapNode", "Wrap Mode V", 1, kMeshingRead<MeshingHeightMapNode, &MeshingHeightMapNode::m_clampV>, 1},
    {"FwdMeshingHeightmapNode", "CSG Mode", 3, kMeshingRead<MeshingHeightMapNode, &MeshingHeightMapNode::m_heightMapCsgMode>, 3},
    {"FwdMeshingHeightmapNode", "CSG Blend Weight", 0.5f, kMeshingRead<MeshingHeightMapNode, &MeshingHeightMapNode::m_heightMapBlendWeight>, 0.5f},
    {"FwdMeshingHeightmapNode", "Power", 3, kMeshingRead<MeshingHeightMapNode, &MeshingHeightMapNode::m_power>, 3},
    {"FwdMeshingDummyNode", "CSG Mode", 9, kMeshingRead<MeshingDummyNode, &MeshingDummyNode::m_csgMode>, 9},
    {"FwdMeshingDummyNode", "CSG Blend Weight", 0.75f, kMeshingRead<MeshingDummyNode, &MeshingDummyNode::m_csgBlendWeight>, 0.75f},
    {"FwdMeshingEditableNode", "Param 2", -4, kMeshingRead<MeshingEditableNode, &MeshingEditableNode::m_param2>, -4},
    {"FwdMeshingFieldNode", "CSG Mode", 2, kMeshingRead<MeshingFieldNode, &MeshingFieldNode::m_csgMode>, 2},
    // Domain operators.
    {"FwdMeshingRepeatNode", "CSG Mode", 7, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_csgMode>, 7},
    {"FwdMeshingRepeatNode", "Repeat Mode", 6, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_repeatMode>, 6},
    {"FwdMeshingRepeatNode", "Repeat Positive Direction Only", 1, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_positiveOnly>, 1},
    {"FwdMeshingRepeatNode", "Limit Repeat Count", 1, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_limitCount>, 1},
    {"FwdMeshingRepeatNode", "Repeat Count Y", 2.5f, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_countY>, 2.5f},
    {"FwdMeshingRepeatNode", "Repeat Spacing Z", 3, kMeshingRead<MeshingRepeatNode, &MeshingRepeatNode::m_spacingZ>, 3},
    {"FwdMeshingMirrorNode", "Mirror Mode", 9, kMeshingRead<MeshingMirrorNode, &MeshingMirrorNode::m_mirrorMode>, 9},
    {"FwdMeshingMirrorNode", "Mirror Offset Y", 0.5f, kMeshingRead<MeshingMirrorNode, &MeshingMirrorNode::m_offsetY>, 0.5f},
    {"FwdMeshingClonerNode", "Clone Count", 7.5f, kMeshingRead<MeshingClonerNode, &MeshingClonerNode::m_numRepeats>, 7.5f},
    {"FwdMeshingSphericalInversionNode", "CSG Blend Weight", 2, kMeshingRead<MeshingSphericalInversionNode, &MeshingSphericalInversionNode::m_csgBlendWeight>, 2},
    {"FwdMeshingVoronoiNode", "CSG Mode", 3, kMeshingRead<MeshingVoronoiNode, &MeshingVoronoiNode::m_csgMode>, 3},
    // Noise and displacement; the displacement octaves are pushed within 0..16.
    {"FwdMeshingFractalNode", "Num Iterations", 5, kMeshingRead<MeshingFractalNode, &MeshingFractalNode::m_octaves>, 5},
    {"FwdMeshingFractalNode", "Fractal Mode", 2, kMeshingRead<MeshingFractalNode, &MeshingFractalNode::m_noiseType>, 2},
    {"FwdMeshingFractalNode", "Animation Rate", 1.5f, kMeshingRead<MeshingFractalNode, &MeshingFractalNode::m_animationRate>, 1.5f},
    {"FwdMeshingCellsNode", "Jitter", 0.9f, kMeshingRead<MeshingCellsNode, &MeshingCellsNode::m_jitter>, 0.9f},
    {"FwdMeshingFbmNode", "Num Octaves", 40, kMeshingRead<MeshingFbmNode, &MeshingFbmNode::m_octaves>, 16},
    {"FwdMeshingFbmNode", "Num Octaves", -3, kMeshingRead<MeshingFbmNode, &MeshingFbmNode::m_octaves>, 0},
    {"FwdMeshingFbmNode", "Apply Mode", 2, kMeshingRead<MeshingFbmNode, &MeshingFbmNode::m_displacementMode>, 2},
    {"FwdMeshingFbmNode", "Gain", 0.25f, kMeshingRead<MeshingFbmNode, &MeshingFbmNode::m_gain>, 0.25f},
    {"FwdMeshingPyroclasticNode", "Num Octaves", 40, kMeshingRead<MeshingPyroclasticNode, &MeshingPyroclasticNode::m_octaves>, 16},
    {"FwdMeshingPyroclasticNode", "Num Octaves", 9, kMeshingRead<MeshingPyroclasticNode, &MeshingPyroclasticNode::m_octaves>, 9},
    {"FwdMeshingPyroclasticNode", "Blob Size", 4, kMeshingRead<MeshingPyroclasticNode, &MeshingPyroclasticNode::m_blobSize>, 4},
    {"FwdMeshingDisplacementNode", "Displacement Direction", 2, kMeshingRead<MeshingDisplacementNode, &MeshingDisplacementNode::m_direction>, 2},
    {"FwdMeshingDisplacementNode", "Radius", 12, kMeshingRead<MeshingDisplacementNode, &MeshingDisplacementNode::m_radius>, 12},
    // The volume-computing kinds.
    {"FwdMeshingReactionDiffusionNode", "Simulation Grid Height", 64, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_gridHeight>, 64},
    {"FwdMeshingReactionDiffusionNode", "Simulation Grid Depth", 100000, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_gridDepth>, 256},
    {"FwdMeshingReactionDiffusionNode", "CSG Mode", 9, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_csgMode>, 9},
    {"FwdMeshingReactionDiffusionNode", "Fill Mode", 1, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_fillMode>, 1},
    {"FwdMeshingReactionDiffusionNode", "Initialisation Seed", 42, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_initialisationSeed>, 42},
    {"FwdMeshingReactionDiffusionNode", "Smoothen", 1, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_smoothen>, 1},
    {"FwdMeshingReactionDiffusionNode", "Growth Pattern", 0.5f, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_growthPattern>, 0.5f},
    {"FwdMeshingReactionDiffusionNode", "Shell Thickness", 0.125f, kMeshingRead<MeshingReactionDiffusionNode, &MeshingReactionDiffusionNode::m_shellThickness>, 0.125f},
    {"FwdMeshingMeltNode", "Grid Width", 32, kMeshingRead<MeshingMeltNode, &MeshingMeltNode::m_gridWidth>, 32},
    {"FwdMeshingMeltNode", "Grid Height", 0, kMeshingRead<MeshingMeltNode, &MeshingMeltNode::m_gridHeight>, 16},
    {"FwdMeshingMeltNode", "Iterations", 2.5f, kMeshingRead<MeshingMeltNode, &MeshingMeltNode::m_iterations>, 2.5f},
    {"FwdMeshingMeltNode", "CSG Blend Weight", 0.5f, kMeshingRead<MeshingMeltNode, &MeshingMeltNode::m_csgBlendWeight>, 0.5f},
    {"FwdMeshingMeltNode", "Distance Offset", 0.3f, kMeshingRead<MeshingMeltNode, &MeshingMeltNode::m_distanceOffset>, 0.3f},
    // The marching-cubes root: grids within 16..256, envelopes bound.
    {"FwdMarchingCubesMeshingNode", "Grid Width", 100000, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_gridWidth>, 256},
    {"FwdMarchingCubesMeshingNode", "Grid Height", 100, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_gridHeight>, 100},
    {"FwdMarchingCubesMeshingNode", "Grid Depth", 3, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_gridDepth>, 16},
    {"FwdMarchingCubesMeshingNode", "Subdivision Iterations", 7, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_subdivisionIterations>, 7},
    {"FwdMarchingCubesMeshingNode", "Optimise Field Generation", 0, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_optimiseFieldGeneration>, 0},
    {"FwdMarchingCubesMeshingNode", "Tessellation Enabled", 1, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_tessellationEnabled>, 1},
    {"FwdMarchingCubesMeshingNode", "Previous Frame Feedback", 0.5f, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_previousFrameFeedback>, 0.5f},
    {"FwdMarchingCubesMeshingNode", "Visible", 0.25f, kMeshingRead<Fwd::MarchingCubesMeshingNode, &Fwd::MarchingCubesMeshingNode::m_visible>, 0.25f},
    // Particles and fluid; a stored "Smooth Subtract" is pushed although the
    // particle shapes' list does not offer it.
    {"FwdMeshingParticleNode", "Field Mode", 1, kMeshingRead<MeshingParticleNode2, &MeshingParticleNode2::m_fieldMode>, 1},
    {"FwdMeshingParticleNode", "Use Particle Colours", 1, kMeshingRead<MeshingParticleNode2, &MeshingParticleNode2::m_useParticleColours>, 1},
    {"FwdMeshingParticleNode", "Size Randomness", 0.3f, kMeshingRead<MeshingParticleNode2, &MeshingParticleNode2::m_sizeRandomness>, 0.3f},
    {"FwdMeshingParticleNode", "Error Distance", 0.02f, kMeshingRead<MeshingParticleNode2, &MeshingParticleNode2::m_errorDistance>, 0.02f},
    {"FwdMeshingParticleNode", "CSG Blend Weight", 0.4f, kMeshingRead<MeshingParticleNode2, &MeshingParticleNode2::m_csgBlendWeight>, 0.4f},
    {"FwdMeshingParticleSphereNode", "CSG Mode", 8, kMeshingRead<MeshingParticleSphereNode, &MeshingParticleSphereNode::m_csgMode>, 8},
    {"FwdMeshingParticleSphereNode", "Primitive Type", 5, kMeshingRead<MeshingParticleSphereNode, &MeshingParticleSphereNode::m_primitiveType>, 5},
    {"FwdMeshingParticleSphereNode", "Potential Cutoff", 0.6f, kMeshingRead<MeshingParticleSphereNode, &MeshingParticleSphereNode::m_potentialCutoff>, 0.6f},
    {"FwdMeshingFluidNode", "Fluid Simulation Speed", 2, kMeshingRead<MeshingFluidNode, &MeshingFluidNode::m_simulationSpeed>, 2},
    {"FwdMeshingFluidNode", "Noise Size", 3, kMeshingRead<MeshingFluidNode, &MeshingFluidNode::m_noiseSize>, 3},
    {"FwdMeshingFluidNode", "Solver Mode", 0, kMeshingRead<MeshingFluidNode, &MeshingFluidNode::m_solverMode>, 0},
    {"FwdMeshingFluidNode", "Grid Depth", 64, kMeshingRead<MeshingFluidNode, &MeshingFluidNode::m_gridDepth>, 64},
    {"FwdMeshingFluidNode", "Grid Width", 4096, kMeshingRead<MeshingFluidNode, &MeshingFluidNode::m_gridWidth>, 256},
    {"FwdMeshingTextureMapNode", "Falloff Scale", 2, kMeshingRead<MeshingTextureMapNode, &MeshingTextureMapNode::m_falloffRadius>, 2},
    {"FwdMeshingTextureMapNode", "Power", 3, kMeshingRead<MeshingTextureMapNode, &MeshingTextureMapNode::m_falloffPower>, 3},
};

// Stores a number in a property of the "Attributes" group, as an edit would, and by default tells
// the node about it. With notify set to false the value is only stored, which lets a test prepare
// several properties and then send one notification, or look at the state before any push.
void SetMeshingTypeNumber(FXBase::Node& node, const char* name, float value, bool notify = true)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    // A failed assertion leaves just this helper and not the calling test; the property name is
    // added so that the failure can still be placed.
    ASSERT_NE(number, nullptr) << name;
    // All channels get the same value, so a colour becomes four equal numbers, alpha included. The
    // notification follows after the last channel, so the node never sees a colour that is half
    // old and half new.
    for (int32_t channel = 0; channel < number->GetNumChannels(); ++channel) number->SetChannelValue(value, channel);
    if (notify) node.OnPropertyChanged(number);
}

TEST(MeshingNodeTypes, AChangedPropertyOfAnActiveNodeReachesItsRunTimeNode)
{
    for (const MeshingPushCase& c : kMeshingPushCases) {
        SCOPED_TRACE(std::string(c.className) + " / " + c.property);
        HeldMeshingType node = MakeMeshingType(c.className);
        ASSERT_NE(node, nullptr);
        // Without activation the notification would store nothing in the run-time node, and the
        // reader would return that node's own default.
        ASSERT_TRUE(node->Activate());
        SetMeshingTypeNumber(*node, c.property, c.value);
        // The reader gets the embedded run-time node. Fields that are envelopes are evaluated on
        // the way, so this also shows that the envelope follows the document property.
        EXPECT_FLOAT_EQ(c.read(node->GetRuntimeNode()), c.expected);
    }
}

TEST(MeshingNodeTypes, ActivationPushesTheTypesDefaultsOverTheRunTimeOnes)
{
    HeldMeshingType primitive = MakeMeshingType("FwdMeshingPrimitiveNode");
    HeldMeshingType repeat = MakeMeshingType("FwdMeshingRepeatNode");
    HeldMeshingType object = MakeMeshingType("FwdMeshingObjectNode");
    HeldMeshingType mirror = MakeMeshingType("FwdMeshingMirrorNode");
    // Nothing is set beforehand, so whatever the run-time nodes hold after this line comes from
    // the property defaults.
    for (auto* node : {primitive.get(), repeat.get(), object.get(), mirror.get()}) ASSERT_TRUE(node->Activate());
    auto& sphere = static_cast<MeshingPrimitiveNode&>(*primitive->GetRuntimeNode());
    // Property default 2 is the sphere. A primitive that has not been activated holds the box
    // instead, so this value can only have come from the push.
    EXPECT_EQ(sphere.m_primitiveType, MeshingPrimitiveNode::kSphere);
    EXPECT_EQ(sphere.m_csgMode, kCsgUnion);
    // The extra parentheses keep the comma between the template arguments from being read by the
    // macro as a separator between its own arguments.
    EXPECT_FLOAT_EQ((MeshingRuntimeValue<MeshingBaseNode, &MeshingBaseNode::m_csgBlendWeight>(&sphere)), 1.0f);
    auto& repeated = static_cast<MeshingRepeatNode&>(*repeat->GetRuntimeNode());
    EXPECT_EQ(repeated.m_repeatMode, MeshingRepeatNode::kX);
    EXPECT_EQ(repeated.m_limitCount, 0);
    // The count is an envelope and the limit above it a plain number; checking both covers the two
    // ways in which a default reaches a run-time node.
    EXPECT_FLOAT_EQ((MeshingRuntimeValue<MeshingRepeatNode, &MeshingRepeatNode::m_countX>(&repeated)), 5.0f);
    EXPECT_EQ(static_cast<MeshingObjectNode&>(*object->GetRuntimeNode()).m_sdfWidth, 128);
    EXPECT_FLOAT_EQ(
            (MeshingRuntimeValue<MeshingMirrorNode, &MeshingMirrorNode::m_offsetZ>(mirror->GetRuntimeNode())), 1.0f);
}

TEST(MeshingNodeTypes, ValuesGoIntoTheEmbeddedNodeWhenTheTargetIsNullOrOfAnotherClass)
{
    HeldMeshingType primitive = MakeMeshingType("FwdMeshingPrimitiveNode");
    HeldMeshingType cloner = MakeMeshingType("FwdMeshingClonerNode");
    // Both values are stored without a notification, so the properties say cone and subtract while
    // the run-time node still has its initial box.
    SetMeshingTypeNumber(*primitive, "Primitive Type", 4, false);
    SetMeshingTypeNumber(*primitive, "CSG Mode", 3, false);
    // Before activation a change only writes the member.
    auto& cone = static_cast<MeshingPrimitiveNode&>(*primitive->GetRuntimeNode());
    EXPECT_EQ(cone.m_primitiveType, MeshingPrimitiveNode::kBox);
    // The node has not been activated, so even an explicit notification must leave the run-time
    // node as it was.
    primitive->OnPropertyChanged(primitive->FindProperty("Attributes", "Primitive Type"));
    EXPECT_EQ(cone.m_primitiveType, MeshingPrimitiveNode::kBox);
    // A cloner's run-time node is a meshing node of another class: the
    // primitive's values, its CSG set's too, stay with its own node.
    auto& other = static_cast<MeshingClonerNode&>(*cloner->GetRuntimeNode());
    // ApplyProperties is called directly and works without activation. The target is the cloner's
    // node, which is no primitive, so 4 and 3 land in the primitive's embedded node as cone and
    // subtract. Writing them through the target pointer would treat a cloner's memory as a
    // primitive.
    primitive->ApplyProperties(cloner->GetSceneNode());
    EXPECT_EQ(cone.m_primitiveType, MeshingPrimitiveNode::kCone);
    EXPECT_EQ(cone.m_csgMode, kCsgSubtract);
    // The cloner was never activated and still holds its initial mode. Replace here, and not
    // subtract, shows that the shared CSG set was kept away from it too.
    EXPECT_EQ(other.m_csgMode, kCsgReplace);
    // A null target must be accepted, and the embedded node keeps the shape it has.
    primitive->ApplyProperties(nullptr);
    EXPECT_EQ(cone.m_primitiveType, MeshingPrimitiveNode::kCone);
}

TEST(MeshingNodeTypes, TheCsgSetSaysWhichOfItsPropertiesAreInUse)
{
    HeldMeshingType node = MakeMeshingType("FwdMeshingPrimitiveNode");
    // The colour depends on "Affect Colour", the blend weight and the custom code on the mode.
    // Mode 3, a plain subtraction, has no use for a weight, while the blending mode 4, the smooth
    // subtraction 8 and the offset 9 do. Custom code counts in mode 6 alone of the two modes
    // tried.
    const struct {
        float mode, affectColour;
        const char* property;
        bool inUse;
    } cases[] = {
        {1, 0, "Material Colour", false}, {1, 1, "Material Colour", true}, {8, 0, "CSG Blend Weight", true},
        {4, 0, "CSG Blend Weight", true}, {3, 0, "CSG Blend Weight", false}, {9, 0, "CSG Blend Weight", true},
        {6, 0, "Custom CSG Code", true},  {7, 0, "Custom CSG Code", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " mode " + std::to_string(int(c.mode)));
        // Stored without a notification on a node that is not active, so the answers must come
        // from the document properties and not from the run-time node. Both numbers are set in
        // every round, which keeps a row from depending on the one before it.
        SetMeshingTypeNumber(*node, "CSG Mode", c.mode, false);
        SetMeshingTypeNumber(*node, "Affect Colour", c.affectColour, false);
        Request request(Request::REQUEST_ENABLED, node->FindProperty("Attributes", c.property));
        // A true result means that the request was answered. It is asserted first, since otherwise
        // the flag would be whatever the request started with.
        ASSERT_TRUE(node->DescribeProperty(request));
        EXPECT_EQ(request.m_enabled, c.inUse);
    }
    // Widgets: a colour, a list and two checkboxes; a size is always in use.
    const struct {
        const char* property;
        int32_t widget;
    } widgets[] = {{"Material Colour", Request::WIDGET_COLOUR}, {"CSG Mode", Request::WIDGET_DROPDOWN},
                   {"Affect Colour", Request::WIDGET_CHECKBOX}, {"Always Enabled (No Time Bars)", Request::WIDGET_CHECKBOX}};
    for (const auto& w : widgets) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", w.property));
        ASSERT_TRUE(node->DescribeProperty(request)) << w.property;
        EXPECT_EQ(request.m_widgetKind, w.widget) << w.property;
    }
    Request size(Request::REQUEST_ENABLED, node->FindProperty("Attributes", "Sphere Radius"));
    // The result of the call is not looked at: whether a type answers or leaves the request alone,
    // the property has to end up enabled.
    node->DescribeProperty(size);
    EXPECT_TRUE(size.m_enabled);
}

TEST(MeshingNodeTypes, TheCsgSetCopiesItsCodeInEveryModeAndLeavesOtherNodesAlone)
{
    HeldMeshingType node = MakeMeshingType("FwdMeshingEditableNode");
    ASSERT_TRUE(node->Activate());
    // The type has two code properties: this one belongs to the shared CSG set and the next one to
    // the editable type itself. Different texts are stored in them, so a mix-up between the two
    // would show.
    auto* code = dynamic_cast<FXBase::PropertyString*>(node->FindProperty("Attributes", "Custom CSG Code"));
    auto* shape = dynamic_cast<FXBase::PropertyString*>(node->FindProperty("Attributes", "Code"));
    ASSERT_NE(code, nullptr);
    ASSERT_NE(shape, nullptr);
    code->FromString("d = max(d, -n);");
    shape->FromString("return length(p) - 1;");
    SetMeshingTypeNumber(*node, "Material Colour", 0.5f, false);
    // The only notification in this sequence. It is sent for the mode, yet the two code texts and
    // the colour stored before it arrive as well: one changed property pushes the whole set. Mode
    // 3 is chosen because it does not use custom code, which must be copied all the same.
    SetMeshingTypeNumber(*node, "CSG Mode", 3);
    auto& editable = static_cast<MeshingEditableNode&>(*node->GetRuntimeNode());
    EXPECT_EQ(editable.m_customCsgCode, "d = max(d, -n);");
    EXPECT_EQ(editable.m_code, "return length(p) - 1;");
    EXPECT_EQ(editable.m_csgMode, kCsgSubtract);
    // Channel 2 stands for the colour. For this type it arrives with the push, unlike the types
    // whose colour waits for the next Update.
    EXPECT_FLOAT_EQ(editable.m_materialColour[2], 0.5f);

    // A group node is no meshing node: the set neither copies nor binds.
    auto& typed = dynamic_cast<FwdMeshingEditableNode&>(*node);
    MeshingDummyNode group;
    // Intersection differs both from the subtract held by the set and from the default union, so
    // any copying would be visible in the mode.
    group.m_csgMode = kCsgIntersection;
    typed.GetCsgProperties().ApplyToNode(&group);
    EXPECT_EQ(group.m_csgMode, kCsgIntersection);
    // The weight is read through its envelope, so a binding to the set's property would be noticed
    // as well as a copied number, provided that the two values differ.
    EXPECT_FLOAT_EQ((MeshingRuntimeValue<MeshingDummyNode, &MeshingDummyNode::m_csgBlendWeight>(&group)), 1.0f);
    // Another meshing node takes the set's values.
    MeshingFbmNode fbm;
    // The set is not tied to the class of its owner: a node of another meshing class takes the
    // mode and the code, although the FBM document type offers no CSG properties itself.
    typed.GetCsgProperties().ApplyToNode(&fbm);
    EXPECT_EQ(fbm.m_csgMode, kCsgSubtract);
    EXPECT_EQ(fbm.m_customCsgCode, "d = max(d, -n);");
}

TEST(MeshingNodeTypes, APrimitiveShowsOnlyTheSizesOfItsShape)
{
    HeldMeshingType node = MakeMeshingType("FwdMeshingPrimitiveNode");
    // The order of this array is the index used in the expected texts below, so a name inserted in
    // the middle shifts every digit after it.
    const char* const sizes[] = {"Sphere Radius",    "Cylinder Radius", "Cylinder Height",    "Cone Base Radius",
                                 "Box Size X",       "Box Size Y",      "Box Size Z",         "Box Bevel Radius",
                                 "Pyramid Size X",   "Pyramid Size Z",  "Torus Inner Radius", "Torus Outer Radius"};
    // The shapes' visible sizes, by index into `sizes`.
    const struct {
        int shape;
        std::string shown;
    } cases[] = {{0, "4567"}, {1, "12"}, {2, "0"}, {3, ""}, {4, "3"}, {5, "89"}, {6, "AB"}};
    // Shape 0, the box, must show indices 4 to 7: its three sizes and the bevel. Shape 3, the
    // plane, has no size and shows none, and shape 6, the torus, shows its two radii.
    for (const auto& c : cases) {
        SetMeshingTypeNumber(*node, "Primitive Type", float(c.shape), false);
        std::string shown;
        for (int i = 0; i < 12; ++i) {
            Request request(Request::REQUEST_VISIBLE, node->FindProperty("Attributes", sizes[i]));
            ASSERT_TRUE(node->DescribeProperty(request)) << sizes[i];
            // Each visible size adds one character, with A and B standing for indices 10 and 11,
            // so a position is never two characters long and the text can be compared directly.
            if (request.m_visible) shown += "0123456789AB"[i];
        }
        EXPECT_EQ(shown, c.shown) << "shape " << c.shape;
    }
    // Asked while the shape is still the torus of the last row: a property that is not a size
    // stays visible whatever sizes are hidden.
    Request fill(Request::REQUEST_VISIBLE, node->FindProperty("Attributes", "Fill Mode"));
    node->DescribeProperty(fill);
    EXPECT_TRUE(fill.m_visible);
}

TEST(MeshingNodeTypes, ListsAndResourceTypesOfTheOwnProperties)
{
    // The number in an entry is what the document stores and the run-time node receives, so it
    // matters as much as the text. The dummy's modes jump from 7 to 9: leaving out a mode must not
    // renumber the ones after it, or stored documents would change their meaning.
    const struct {
        const char* className;
        const char* property;
        std::string entries; // "value:text," each
    } lists[] = {
        {"FwdMeshingPrimitiveNode", "Primitive Type", "0:Box,1:Cylinder,2:Sphere,3:Plane,4:Cone,5:Pyramid,6:Torus,"},
        {"FwdMeshingObjectNode", "SDF Height", "16:16,32:32,64:64,128:128,256:256,"},
        {"FwdMeshingObjectNode", "Fill Mode", "0:Filled,1:Shell,"},
        {"FwdMeshingHeightmapNode", "Wrap Mode U", "0:Repeat,1:Clamp,"},
        {"FwdMeshingRepeatNode", "Repeat Mode", "0:X Axis,1:Y Axis,2:Z Axis,3:XY Axis,4:YZ Axis,5:XZ Axis,6:XYZ Axis,"},
        {"FwdMeshingMirrorNode", "Mirror Mode",
         "0:X Axis,1:Y Axis,2:Z Axis,3:XY Axis,4:YZ Axis,5:XZ Axis,6:XYZ Axis,7:XY Octant,8:YZ Octant,9:XZ Octant,"},
        {"FwdMeshingFractalNode", "Fractal Mode", "0:3D Fast Noise,1:3D Noise,2:4D Noise (Time-Evolving),"},
        {"FwdMeshingFbmNode", "Apply Mode", "0:Add,1:Subtract,2:Add Signed,"},
        {"FwdMeshingDisplacementNode", "Displacement Direction", "0:Normal,1:Spherical,2:Directional,"},
        {"FwdMarchingCubesMeshingNode", "Grid Depth", "64:64,96:96,128:128,160:160,192:192,224:224,256:256,"},
        {"FwdMarchingCubesMeshingNode", "Mesh Generation Method",
         "0:Marching Cubes,1:Surface Nets,2:Sparse Octree Surface Nets,"},
        {"FwdMarchingCubesMeshingNode", "Tessellation Enabled", "0:No,1:Yes,"},
        {"FwdMeshingDummyNode", "CSG Mode",
         "0:Replace,1:Union,2:Intersection,3:Subtract,4:Blend,5:Union Blend,6:Custom Code,7:Smooth Union,9:Offset,"},
    };
    for (const auto& c : lists) {
        // The lists are asked of a node that was never activated, so they have to be available
        // from the document side alone.
        HeldMeshingType node = MakeMeshingType(c.className);
        Request request(Request::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", c.property));
        ASSERT_TRUE(node->DescribeProperty(request)) << c.className << " / " << c.property;
        std::string entries;
        for (const FXBase::PropertyListEntry& entry : request.m_listEntries)
            entries += std::to_string(entry.m_value) + ":" + entry.m_displayText + ",";
        // An entry contributes its number, a colon, its text and a comma, the last one included,
        // so "0:No,1:Yes," is a complete list of two and an additional entry would fail the
        // comparison.
        EXPECT_EQ(entries, c.entries) << c.className << " / " << c.property;
    }
    // The two resource kinds are given names here so that the rows below read as "takes a shader"
    // or "takes an image".
    const char* const shader = "758CADC4-212C-43dc-BC58-25A46F00C252";
    const char* const image = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    const struct {
        const char* className;
        const char* property;
        const char* accepted;
    } resources[] = {
        {"FwdMeshingObjectNode", "SDF Shader", shader},        {"FwdMeshingPyroclasticNode", "Shader", shader},
        {"FwdMeshingDisplacementNode", "Shader", shader},      {"FwdMeshingHeightmapNode", "Texture", image},
        {"FwdMeshingHeightmapNode", "Colour Texture", image},  {"FwdMeshingTextureMapNode", "Colour Texture", image},
    };
    for (const auto& c : resources) {
        HeldMeshingType node = MakeMeshingType(c.className);
        Request request(Request::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", c.property));
        ASSERT_TRUE(node->DescribeProperty(request)) << c.className << " / " << c.property;
        // Asserted before the entry is read, since indexing an empty list would be undefined. It
        // also rules out a second accepted kind.
        ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u);
        EXPECT_EQ(request.m_allowedResourceTypes[0], c.accepted);
    }
    // Without a resource the shader-driven types use their own effects and
    // the image types have no texture.
    HeldMeshingType pyroclastic = MakeMeshingType("FwdMeshingPyroclasticNode");
    HeldMeshingType heightmap = MakeMeshingType("FwdMeshingHeightmapNode");
    ASSERT_TRUE(pyroclastic->Activate());
    ASSERT_TRUE(heightmap->Activate());
    EXPECT_EQ(static_cast<MeshingPyroclasticNode&>(*pyroclastic->GetRuntimeNode()).m_shader, nullptr);
    EXPECT_EQ(static_cast<MeshingHeightMapNode&>(*heightmap->GetRuntimeNode()).m_texture, nullptr);
    EXPECT_EQ(static_cast<MeshingHeightMapNode&>(*heightmap->GetRuntimeNode()).m_colourTexture, nullptr);
}

TEST(MeshingNodeTypes, FrameValuesFollowEveryUpdateAndTheFractalResetsItsAnimation)
{
    // Colours and the particle index are copied by Update, not by a push.
    const struct {
        const char* className;
        const char* property;
    } colours[] = {{"FwdMeshingHeightmapNode", "Material Colour"},
                   {"FwdMeshingFieldNode", "Material Colour"},
                   {"FwdMeshingTextureMapNode", "Colour"},
                   {"FwdMeshingReactionDiffusionNode", "Material Colour"},
                   {"FwdMeshingMeltNode", "Material Colour"},
                   {"FwdMeshingParticleNode", "Material Colour"},
                   {"FwdMeshingParticleSphereNode", "Material Colour"}};
    for (const auto& c : colours) {
        HeldMeshingType node = MakeMeshingType(c.className);
        ASSERT_TRUE(node->Activate());
        // This call notifies an active node, which would be enough for a pushed property. The
        // check that follows still expects the old 1.0, so the colour has to be absent from the
        // push.
        SetMeshingTypeNumber(*node, c.property, 0.25f);
        auto& runtime = static_cast<MeshingBaseNode&>(*node->GetRuntimeNode());
        EXPECT_FLOAT_EQ(runtime.m_materialColour[0], 1.0f) << c.className;
        FXBase::UpdateContext context;
        context.m_localTime = 50.0;
        node->Update(context);
        // Update carries over the stored 0.25. The first and the last channel are checked, so a
        // copy that stopped before alpha would be caught.
        EXPECT_FLOAT_EQ(runtime.m_materialColour[0], 0.25f) << c.className;
        EXPECT_FLOAT_EQ(runtime.m_materialColour[3], 0.25f) << c.className;
    }
    HeldMeshingType voronoi = MakeMeshingType("FwdMeshingVoronoiNode");
    ASSERT_TRUE(voronoi->Activate());
    SetMeshingTypeNumber(*voronoi, "Particle Index", 12);
    auto& cells = static_cast<MeshingVoronoiNode&>(*voronoi->GetRuntimeNode());
    // The index behaves like the colours: the notification sent by the helper leaves it at 0, and
    // it becomes 12 with the Update below.
    EXPECT_EQ(cells.m_particleIndex, 0);
    FXBase::UpdateContext context;
    voronoi->Update(context);
    EXPECT_EQ(cells.m_particleIndex, 12);

    HeldMeshingType fractal = MakeMeshingType("FwdMeshingFractalNode");
    ASSERT_TRUE(fractal->Activate());
    auto& noise = static_cast<MeshingFractalNode&>(*fractal->GetRuntimeNode());
    // A value other than 0 is planted so that a reset can be seen. The time jump sent next must
    // leave it alone, which makes the reset event the one that clears it.
    noise.m_animationTime = 3.5f;
    FXBase::TimeEvent jump;
    jump.SetTime(200.0);
    fractal->OnEvent(jump);
    EXPECT_FLOAT_EQ(noise.m_animationTime, 3.5f);
    FXBase::ResetStateEvent reset;
    fractal->OnEvent(reset);
    EXPECT_FLOAT_EQ(noise.m_animationTime, 0.0f);
}

TEST(MeshingNodeTypes, TheReactionDiffusionRestartsAtTheStartOutOfRangeAndOnReset)
{
    // The simulation reference below points into this node, so the node has to live until the last
    // check of the test.
    HeldMeshingType node = MakeMeshingType("FwdMeshingReactionDiffusionNode");
    ASSERT_TRUE(node->Activate());
    auto& simulation = static_cast<MeshingReactionDiffusionNode&>(*node->GetRuntimeNode());
    // Event times are in hundredths of a second, so 250 is 2.5 seconds and 0.05 is half a
    // millisecond. The small one still counts as the start, which spares the simulation from
    // depending on an exact 0 arriving.
    FXBase::TimeEvent later, start, justAfterStart;
    later.SetTime(250.0);          // 2.5 s
    start.SetTime(0.0);
    justAfterStart.SetTime(0.05); // 0.0005 s
    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    const struct {
        const char* what;
        FXBase::Event* event;
        bool restarts;
    } cases[] = {{"a later time", &later, false},
                 {"the start", &start, true},
                 {"below a millisecond", &justAfterStart, true},
                 {"leaving the time bar", &outOfRange, true},
                 {"a reset", &reset, true}};
    for (const auto& c : cases) {
        // The counter is set to 5 before every event, so a row cannot pass on the restart caused
        // by the row before it. Afterwards 0 means restarted and 5 means untouched.
        simulation.m_seedingCounter = 5;
        node->OnEvent(*c.event);
        EXPECT_EQ(simulation.m_seedingCounter, c.restarts ? 0 : 5) << c.what;
    }
    // Blob softness is in use for blobs only.
    HeldMeshingType particles = MakeMeshingType("FwdMeshingParticleNode");
    // Mode 0 must report the softness as not in use and mode 1 as in use. The mode is stored
    // without a notification, because the answer depends on the property alone.
    for (const float mode : {0.0f, 1.0f}) {
        SetMeshingTypeNumber(*particles, "Field Mode", mode, false);
        Request request(Request::REQUEST_ENABLED, particles->FindProperty("Attributes", "Blob Softness"));
        ASSERT_TRUE(particles->DescribeProperty(request));
        EXPECT_EQ(request.m_enabled, mode == 1.0f);
    }
    // Without an "SDF Shader" both kinds push no effect (they take their own).
    HeldMeshingType melt = MakeMeshingType("FwdMeshingMeltNode");
    ASSERT_TRUE(melt->Activate());
    // The reaction-diffusion node was activated at the top of this test and the melt node just
    // now, so both null pointers are the result of a push with no shader chosen.
    EXPECT_EQ(static_cast<MeshingMeltNode&>(*melt->GetRuntimeNode()).m_shader.m_inUse, nullptr);
    EXPECT_EQ(simulation.m_shader.m_inUse, nullptr);
}

} // namespace
