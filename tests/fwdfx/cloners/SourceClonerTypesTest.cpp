// The node types of the source cloners in a document: "Clone To Mesh",
// "Clone To Particles", "Clone To Spline" and "Clone To Transform Array"
// push their values into their run-time cloners (their own defaults where a
// document says nothing, keyframed counts as run-time envelopes), and answer
// the editor's questions (lists, check boxes, the shader kind, which "Clone
// To Mesh" properties show for a mode).
#include "NodeTypeDocumentTest.h"

#include "fwdfx/cloners/FwdCloneToMesh.h"
#include "fwdfx/cloners/FwdCloneToParticles.h"
#include "fwdfx/cloners/FwdCloneToSpline.h"
#include "fwdfx/cloners/FwdCloneToTransformArray.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// These ids tie a document's effect element to its node type. Each one must be passed to Load
// together with the C++ type it belongs to, because the id goes into the document while the type
// is only the template argument.
const char* const kCloneToMeshClass = "7880B432-4DBA-42f4-9DC0-A5AE6A2335DF";
const char* const kCloneToParticlesClass = "C5917DAB-C3F6-4FFB-A442-A3A853FB888D";
const char* const kCloneToSplineClass = "74A1A9D3-987D-4723-8C7F-26AEB4AC517B";
const char* const kCloneToTransformArrayClass = "4DD86E9F-0501-4180-99D6-3AB53411F896";

class SourceClonerTypes : public NodeTypeDocumentTest {
protected:
    // Wraps the attribute text in an "Attributes" group, that in an effect element and that in a
    // layer document, then loads it and runs frame 0 so the run-time node can be inspected
    // afterwards. Returns null when the node was not obtained, so callers assert on the result
    // before using it. It does not call Open itself: a test that loads a second document has to do
    // so in between.
    template <class T> T* Load(const char* classId, const std::string& attributes)
    {
        T* node = LoadNode<T>(LayerDocument(EffectElement(classId, GroupElement("Attributes", attributes))));
        if (node) Frame(0);
        return node;
    }
};

TEST_F(SourceClonerTypes, CloneToMeshPushesItsValues)
{
    // Several values differ on purpose from the defaults checked further down. "Num Clones" is
    // keyed from 10 at time 0 to 30 at time 1, and "Rotation - Use Pitch" is left out so that its
    // default takes part in the axes mask.
    auto* type = Load<FwdFX::FwdCloneToMesh>(
        kCloneToMeshClass, NumberPrp("Mode", "3") + KeyedPrp("Num Clones", 10, 30) + NumberPrp("Rotation Mode", "2") +
                               NumberPrp("Rotation - Use Heading", "0") + NumberPrp("Rotation - Use Bank", "1") +
                               NumberPrp("Colour Cutoff", "0.25") + NumberPrp("Surface Spread Mode", "1") +
                               NumberPrp("Randomise Mesh Order", "1") + NumberPrp("Randomise Order Seed", "9"));
    ASSERT_NE(type, nullptr);
    Fwd::CloneToMeshNode& n = type->GetClonerNode();
    // Confirms that the node the checks below read is the same one the type hands out as its scene
    // node, and not a second cloner beside it.
    EXPECT_EQ(FXBase::SceneNodeOf(type->GetSceneNode()), &n);
    EXPECT_STREQ(type->GetTypeName(), "Clone To Mesh");
    EXPECT_EQ(n.m_mode, Fwd::CloneToMeshNode::kSurface);
    EXPECT_FLOAT_EQ(At(n.m_numClones, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(n.m_numClones, 1), 30.0f) << "keyframes drive the run-time envelope";
    EXPECT_EQ(n.m_rotationMode, Fwd::CloneToMeshNode::kRotationAlignToNormals);
    // The three check boxes are packed into one bit mask: heading 1, pitch 2, bank 4. The document
    // turns heading off and bank on, and pitch stays on by default, which gives 0 + 2 + 4 = 6.
    EXPECT_EQ(n.m_rotationAxes, 2 + 4) << "pitch and bank";
    EXPECT_FLOAT_EQ(At(n.m_colourCutoff, 0), 0.25f);
    EXPECT_EQ(n.m_surfaceSpreadMode, 1);
    EXPECT_EQ(n.m_randomiseMeshOrder, 1);
    EXPECT_EQ(n.m_meshOrderSeed, 9);
    // The document's defaults, not the run-time node's.
    EXPECT_EQ(n.m_spawnMode, 1);
    EXPECT_FLOAT_EQ(At(n.m_cloneScale, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(n.m_numUVClonesX, 0), 64.0f);
    EXPECT_FLOAT_EQ(At(n.m_surfaceSpreadDensity, 0), 500.0f);
    EXPECT_EQ(n.m_useVertexColours, 1);
    EXPECT_EQ(n.m_useTextureColours, 1);
    // The document holds the cloner alone, with no mesh linked to it, so there is no source to
    // clone onto. The settings are pushed all the same.
    EXPECT_FALSE(type->IsSourceAvailable());

    EXPECT_EQ(Ask(*type, Request::REQUEST_LIST_ENTRIES, "Attributes", "Mode").m_listEntries.size(), 5u);
    EXPECT_EQ(Ask(*type, Request::REQUEST_WIDGET_KIND, "Attributes", "Colour Cutoff Mode").m_widgetKind,
              Request::WIDGET_DROPDOWN);
    EXPECT_EQ(Ask(*type, Request::REQUEST_WIDGET_KIND, "Attributes", "Rotation - Use Pitch").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    // The shader property accepts exactly one resource type, so the whole list is compared and not
    // just its first entry.
    EXPECT_EQ(Ask(*type, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
    // Spread over the surface with a fixed density: the density shows, the
    // UV counts and the shuffle do not.
    struct Shown {
        const char* name;
        bool shown;
    };
    // The expected answers hold for "Mode" 3 with "Surface Spread Mode" 1, as loaded above; other
    // modes need another table. A property reported as not enabled still reaches the run-time
    // node: "Randomise Mesh Order" is false here although its value 1 was pushed.
    for (const Shown& s : {Shown{"Num Clones", true}, Shown{"Num UV Clones X", false}, Shown{"Surface Spread Mode", true},
                           Shown{"Surface Spread Density", true}, Shown{"Randomise Mesh Order", false},
                           Shown{"Use Vertex Colours", false}})
        EXPECT_EQ(Ask(*type, Request::REQUEST_ENABLED, "Attributes", s.name).m_enabled, s.shown) << s.name;
}

TEST_F(SourceClonerTypes, CloneToParticlesPushesItsValuesToAKindOfItsOwn)
{
    // Only four values are written. The maximum age, the stiffness and the rate randomness checked
    // below are absent from the document and so show the type's own defaults.
    auto* type = Load<FwdFX::FwdCloneToParticles>(
        kCloneToParticlesClass, NumberPrp("Num Clones", "12") + NumberPrp("Rotation Mode", "1") +
                                    NumberPrp("Particle Min Age", "0.5") + NumberPrp("Scale Affects Clones", "0"));
    ASSERT_NE(type, nullptr);
    Fwd::CloneToParticlesNode& n = type->GetClonerNode();
    EXPECT_FLOAT_EQ(At(n.m_numClones, 0), 12.0f);
    EXPECT_EQ(n.m_rotationMode, Fwd::CloneToParticlesNode::kSpin);
    EXPECT_FLOAT_EQ(At(n.m_minParticleAge, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(n.m_maxParticleAge, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(n.m_rotationStiffness, 0), 0.1f);
    EXPECT_FLOAT_EQ(At(n.m_rotationRateRandomness, 0), 0.3f);
    EXPECT_EQ(n.m_scaleAffectsClones, 0);
    // A kind of its own: a plain scene-graph node does not pass its test.
    Scenegraph::Node plain;
    Fwd::CloneToParticlesNode other;
    // The kind test runs one way. The cloner counts as a scene-graph node, but a plain node must
    // not count as a cloner, which would happen if the cloner answered with the base's type id
    // instead of its own.
    EXPECT_FALSE(plain.IsKindOf(Fwd::CloneToParticlesNode::kTypeId));
    EXPECT_TRUE(other.IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_EQ(Ask(*type, Request::REQUEST_LIST_ENTRIES, "Attributes", "Rotation Mode").m_listEntries.size(), 2u);
}

TEST_F(SourceClonerTypes, CloneToSplineAndTransformArrayPushTheirValues)
{
    auto* spline = Load<FwdFX::FwdCloneToSpline>(
        kCloneToSplineClass, NumberPrp("Num Clones", "7") + NumberPrp("Spline Offset", "0.25") +
                                 NumberPrp("Rotation - Use Bank", "0") + NumberPrp("Spline Time Mode", "1") +
                                 NumberPrp("Static Spline Spread", "1") + NumberPrp("Node Spawn Mode", "2"));
    ASSERT_NE(spline, nullptr);
    Fwd::CloneToSplineNode& s = spline->GetClonerNode();
    EXPECT_FLOAT_EQ(At(s.m_numClones, 0), 7.0f);
    EXPECT_FLOAT_EQ(At(s.m_splineOffset, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(s.m_splineUseAmount, 0), 1.0f);
    // Same bit mask as in the mesh cloner: bank (4) is switched off, heading (1) and pitch (2)
    // stay on by default, so 1 + 2 = 3.
    EXPECT_EQ(s.m_rotationAxes, 3);
    EXPECT_EQ(s.m_rotationMode, Fwd::CloneToSplineNode::kAlignToDirection);
    EXPECT_EQ(s.m_splineTimeMode, 1);
    EXPECT_EQ(s.m_staticSpread, 1);
    EXPECT_EQ(s.m_spawnMode, 2);
    EXPECT_EQ(Ask(*spline, Request::REQUEST_LIST_ENTRIES, "Attributes", "Rotation Mode").m_listEntries.size(), 3u);

    // Starts afresh for the second document, since Load does not. The spline pointers from the
    // first one are not used after this call.
    Open();
    auto* array = Load<FwdFX::FwdCloneToTransformArray>(
        kCloneToTransformArrayClass, NumberPrp("First Clone", "2") + NumberPrp("Rotations From Transform Array", "0"));
    ASSERT_NE(array, nullptr);
    Fwd::CloneToTransformArrayNode& a = array->GetClonerNode();
    EXPECT_FLOAT_EQ(At(a.m_numClones, 0), 100.0f);
    EXPECT_FLOAT_EQ(At(a.m_firstClone, 0), 2.0f);
    // One switch is written as 0 and its neighbour is left out, so the pair shows that a written
    // zero is respected while an absent value falls back to 1.
    EXPECT_EQ(a.m_rotationsFromArray, 0);
    EXPECT_EQ(a.m_scalesFromArray, 1);
    EXPECT_EQ(Ask(*array, Request::REQUEST_WIDGET_KIND, "Attributes", "Colour Clones").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    // The run-time lists: the source input first, then "Effectors".
    Scenegraph::NodeInputList inputs;
    // At least two inputs are required before indexing; further ones may follow, but the first two
    // positions are fixed.
    ASSERT_GE(a.GetNodeInputs(inputs), 2);
    EXPECT_STREQ(inputs[0]->GetName(), "Transform Array Source");
    EXPECT_STREQ(inputs[1]->GetName(), "Effectors");
    Scenegraph::EnvelopeList envelopes;
    // The count is exact and index 11 is the last of the 12, so adding an envelope to the cloner
    // or reordering the list means changing this check.
    EXPECT_EQ(a.GetEnvelopes(envelopes), 12);
    EXPECT_STREQ(envelopes[11]->GetName(), "Clone Scale");
}

} // namespace
