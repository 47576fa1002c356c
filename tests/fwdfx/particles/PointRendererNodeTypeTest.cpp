// "Point Renderer" in a document: what it pushes into its run-time point
// renderer (envelopes with their keys, the two channels of the screen size
// limits, the size curve's points, plain settings), properties stored under
// the older group name "Attributes", the effect falling back to the
// renderer's own when "Shader" is cleared, and the editor answers.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderNodeBase.h"
#include "fwdfx/particles/FwdParticleGPUSortedPointRenderNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// The tests load the point renderer from document text and check three things: the values pushed
// into the run-time renderer, what happens when a property is stored elsewhere or missing, and the
// answers the editor gets. Pushed values are read after Frame(0), or after a direct call of
// ApplyProperties() where only that step matters. Editor questions go to the node type and need no
// frame. The last test leaves this one class and goes through a list of renderer types, with a new
// document for each.
const char* const kPointRendererClass = "FCBD9222-723C-4F16-9D8B-73627BD023EA";

using PointRendererNodeType = NodeTypeDocumentTest;

TEST_F(PointRendererNodeType, ItsPropertiesReachTheRenderer)
{
    // "Size Curve" is a flat run of position and value pairs: six numbers make the three points
    // (0, 0.5), (0.5, 2) and (1, 1). "Screen Size Limits" likewise holds two settings in one
    // property, 0.1 as the minimum and 0.7 as the maximum.
    const std::string attributes = GroupElement(
        "Attributes", KeyedPrp("Particle Size", 1.0f, 3.0f) + NumberPrp("Particle Alpha", "0.5") +
                          NumberPrp("Blend Mode", "2") + NumberPrp("Screen Size Limits", "0.1,0.7", 2) +
                          NumberPrp("Size Curve", "0,0.5,0.5,2,1,1", 6) + NumberPrp("Render Geometry Type", "0") +
                          NumberPrp("Sort Particles", "0") + NumberPrp("Particle Use Amount", "0.25") +
                          NumberPrp("Sort Key Value", "3") + NumberPrp("Luminance Randomness", "0.2") +
                          NumberPrp("Alignment", "2") + NumberPrp("Improved Sort Accuracy", "1"));
    // Kept in groups of their own here; the next test stores such settings under "Attributes"
    // instead.
    const std::string animation =
        GroupElement("Texture Animation", NumberPrp("Use Texture Animation", "1") + NumberPrp("Num Frames X", "4") +
                                            NumberPrp("Num Frames Y", "2") +
                                            NumberPrp("Texture Animation End Frame", "6"));
    const std::string lighting = GroupElement("Lighting", NumberPrp("Cast Shadows", "1") + NumberPrp("Curvature", "2"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUSortedPointRenderNode>(
        LayerDocument(EffectElement(kPointRendererClass, attributes + animation + lighting)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Point Renderer");
    Fwd::ParticleGPUSortedPointRenderNode& r = node->GetPointRenderer();
    // The scene node wraps the same renderer that the getter returns, so the checks below look at
    // the object in the scene.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &r);
    // The renderer must answer to both type ids, not just to one.
    EXPECT_TRUE(r.IsKindOf(409) && r.IsKindOf(641));
    Frame(0);
    // Both keys are read back, 1 at 0 and 3 at 1, which a single pushed constant could not
    // satisfy.
    EXPECT_FLOAT_EQ(At(r.m_particleSize, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(At(r.m_particleSize, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(At(r.m_particleAlpha, 0), 0.5f);
    // One property with two channels ends up in two separate envelopes.
    EXPECT_FLOAT_EQ(At(r.m_screenSizeMin, 0), 0.1f);
    EXPECT_FLOAT_EQ(At(r.m_screenSizeMax, 0), 0.7f);
    EXPECT_FLOAT_EQ(At(r.m_particleUseAmount, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(r.m_sortKey, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(r.m_luminanceRandomness, 0), 0.2f);
    EXPECT_FLOAT_EQ(At(r.m_textureAnimationEndFrame, 0), 6.0f);
    EXPECT_FLOAT_EQ(At(r.m_curvature, 0), 2.0f);
    // Asserted before the keys are indexed. Key 1 is then made of the third and fourth numbers of
    // the property, 0.5 and 2.
    ASSERT_EQ(r.m_sizeCurve.m_numKeys, 3u);
    EXPECT_FLOAT_EQ(r.m_sizeCurve.m_keys[1].position, 0.5f);
    EXPECT_FLOAT_EQ(r.m_sizeCurve.m_keys[1].value, 2.0f);
    // These settings are plain integers and not envelopes, so they are compared directly and have
    // no time.
    EXPECT_EQ(r.m_blendMode, 2);
    EXPECT_EQ(r.m_renderGeometryType, 0);
    EXPECT_EQ(r.m_sortParticles, 0);
    EXPECT_EQ(r.m_alignment, 2);
    EXPECT_EQ(r.m_improvedSortAccuracy, 1);
    EXPECT_EQ(r.m_useTextureAnimation, 1);
    EXPECT_EQ(r.m_framesX, 4);
    EXPECT_EQ(r.m_framesY, 2);
    EXPECT_EQ(r.m_castShadows, 1);
    EXPECT_EQ(r.m_mipmapEnabled, 1) << "the node type's default";
    // The renderer's own inputs, then "Rendered Emitters".
    Scenegraph::NodeInputList inputs;
    r.GetNodeInputs(inputs);
    // At least four, since the names below index that far; further inputs may follow without
    // failing the test.
    ASSERT_GE(inputs.GetCount(), 4u);
    // Copied into strings so that the comparison is by text and a failure prints all four names.
    const std::vector<std::string> names = {inputs[0]->GetName(), inputs[1]->GetName(), inputs[2]->GetName(),
                                            inputs[3]->GetName()};
    EXPECT_EQ(names, (std::vector<std::string>{"Image Node", "Lights", "Bounding Box", "Rendered Emitters"}));
}

TEST_F(PointRendererNodeType, OlderDocumentsKeepAnimationAndLightingUnderAttributes)
{
    // "Num Frames X" was in "Texture Animation" in the test above. Here it must be found although
    // that group is absent from the document.
    auto* node = LoadNode<FwdFX::FwdParticleGPUSortedPointRenderNode>(LayerDocument(
        EffectElement(kPointRendererClass, GroupElement("Attributes", NumberPrp("Num Frames X", "3") +
                                                                        NumberPrp("Volumetric Shadows", "1")))));
    ASSERT_NE(node, nullptr);
    Frame(0);
    EXPECT_EQ(node->GetPointRenderer().m_framesX, 3);
    EXPECT_EQ(node->GetPointRenderer().m_volumetricShadows, 1);
}

TEST_F(PointRendererNodeType, AnEmptyShaderLeavesTheRendererItsOwnEffect)
{
    // The document names no shader, so nothing in it can supply a replacement effect.
    auto* node = LoadNode<FwdFX::FwdParticleGPUSortedPointRenderNode>(
        LayerDocument(EffectElement(kPointRendererClass, GroupElement("Attributes", NumberPrp("Visible", "1")))));
    ASSERT_NE(node, nullptr);
    Frame(0);
    Fwd::ParticleGPUSortedPointRenderNode& r = node->GetPointRenderer();
    // The pointer only has to be something other than null, so that the clearing can be seen. It
    // does not point to a shader and must not be used as one, which is why no frame runs between
    // here and the next step.
    r.m_activeShader = reinterpret_cast<Fwd::BaseShader*>(&r); // as a replacement would be
    // Called directly to run the pushing of properties by itself.
    node->ApplyProperties(nullptr);
    EXPECT_EQ(r.m_activeShader, nullptr) << "its own effect at the next Render";
    EXPECT_EQ(r.m_depthSorter.m_shader, nullptr) << "the sorter's shared effect";
}

TEST_F(PointRendererNodeType, EditorAnswers)
{
    auto* node = LoadNode<FwdFX::FwdParticleGPUSortedPointRenderNode>(
        LayerDocument(EffectElement(kPointRendererClass, GroupElement("Attributes", NumberPrp("Visible", "1")))));
    ASSERT_NE(node, nullptr);
    // A list is identified by its length and its last text, which catches a missing or added entry
    // without spelling out the whole list.
    struct ListCase {
        const char* group;
        const char* name;
        size_t entries;
        const char* last;
    };
    // The rows cover the three groups, and both real choices and plain switches, whose lists have
    // two entries ending in "Yes".
    const ListCase lists[] = {
        {"Attributes", "Blend Mode", 8, "Light"},
        {"Attributes", "Render Geometry Type", 2, "Sprites"},
        {"Attributes", "Alignment", 3, "Look At Camera"},
        {"Attributes", "Scale / Alpha Mode", 3, "Use Alpha As Alpha & Scale"},
        {"Attributes", "Scale Over Time Mode", 3, "Normalised Particle Time"},
        {"Attributes", "Depth Of Field Texture Size", 6, "256"},
        {"Attributes", "Sort Particles", 2, "Yes"},
        {"Texture Animation", "Texture Start Frame Mode", 4, "Emitter Index"},
        {"Lighting", "Cast Shadows", 2, "Yes"},
    };
    for (const ListCase& c : lists) {
        const Request r = Ask(*node, Request::REQUEST_LIST_ENTRIES, c.group, c.name);
        // Must stop the test on a wrong size, because back() on an empty list is undefined.
        ASSERT_EQ(r.m_listEntries.size(), c.entries) << c.name;
        EXPECT_EQ(r.m_listEntries.back().m_displayText, c.last) << c.name;
    }
    // A switch is shown as a check box even though others of its kind also answer with a two-entry
    // list; a real choice such as "Alignment" gets a drop-down.
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Pixel-Align Output").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Alignment").m_widgetKind,
              Request::WIDGET_DROPDOWN);
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Size Curve").m_widgetKind, 13);
    EXPECT_FLOAT_EQ(Ask(*node, Request::REQUEST_DRAG_STEP, "Attributes", "Screen Size Limits").m_dragStep, 0.001f);
    // The names follow the order in which the channels are pushed: the first goes to
    // m_screenSizeMin, the second to m_screenSizeMax.
    EXPECT_EQ(Ask(*node, Request::REQUEST_CHANNEL_NAMES, "Attributes", "Screen Size Limits").m_channelNames,
              (std::vector<std::string>{"Min", "Max"}));
    EXPECT_TRUE(Ask(*node, Request::REQUEST_FLAG11, "Attributes", "Particle Scale Coeffs").m_flag11);
    // Whole lists are compared, so a second accepted kind would fail as well as a wrong one. The
    // texture and the sort shader each take a single kind, and not the same one.
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Texture").m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Depth Sort Shader").m_allowedResourceTypes,
              (std::vector<std::string>{"758CADC4-212C-43dc-BC58-25A46F00C252"}));
    // The sheet's settings follow "Use Texture Animation" (clear here).
    EXPECT_FALSE(Ask(*node, Request::REQUEST_ENABLED, "Texture Animation", "Num Frames X").m_enabled);
    // The switch itself stays enabled while it is clear; otherwise the settings that depend on it
    // could never be turned on.
    EXPECT_TRUE(Ask(*node, Request::REQUEST_ENABLED, "Texture Animation", "Use Texture Animation").m_enabled);
}

// Every renderer node type, created from a document, shows the renderers'
// graph colour rather than its catalogue row's.
TEST_F(PointRendererNodeType, LoadedRendererTypesShowTheRendererColour)
{
    // The point renderer comes first, followed by eleven other renderer types given by class id
    // alone.
    const char* const classes[] = {
        kPointRendererClass,                    "A5FB0B08-6B4B-49BB-B348-834D699258FD",
        "A973130D-7EF9-47ED-8AD0-DA068492D724", "5C3C2764-33FA-43ae-BC05-0715D1BD7266",
        "A7FE98A0-0606-4d49-B167-C418D6465CAD", "56534798-46CC-4539-A168-100C4CDFF3B0",
        "693E0C50-44D7-4897-82EB-5D4CB32830F8", "9D3ED4FC-C9F4-44D0-A37A-72A7F8C27A95",
        "B4646638-2ACC-4742-90E1-081C2AC67F88", "93090BF7-E035-4205-921A-A3B84BD8B827",
        "E5FB93AA-616C-4E88-937E-C8A9585B3A99", "78272F87-BE6C-4A96-AE58-20804008EE5E",
    };
    // Each type gets a document of its own, and the trace names the class id in any failure.
    for (const char* classId : classes) {
        SCOPED_TRACE(classId);
        Open();
        // Loading through the shared renderer base means that the loop needs no concrete types.
        // The one property is there just to give the element some content.
        auto* node = LoadNode<FwdFX::FwdParticleGPURenderNodeBase>(
            LayerDocument(EffectElement(classId, GroupElement("Attributes", NumberPrp("Visible", "1")))));
        // Ends the whole test and not just this pass, so the types after a failing one are not
        // tried.
        ASSERT_NE(node, nullptr);
        // One literal for all the types: the colour must not vary from renderer to renderer.
        EXPECT_EQ(node->GetColour(), 0x508AFF);
    }
}

} // namespace
