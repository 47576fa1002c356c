// The screen-space particle renderer node types in a document: "Dot Matrix
// Renderer", "Blob Renderer", "Shape 2D Renderer", "Gradient 2D Renderer"
// and "Render Particles To Surfaces" push their values into their run-time
// renderers; values out of range load and are made safe where they are
// used; the editor answers list their drop-downs and checkboxes.
#include "NodeTypeDocumentTest.h"

#include "fwd/particles/ParticleGPUBlobRenderNode.h"
#include "fwd/particles/ParticleGPUDotMatrixRenderNode.h"
#include "fwd/particles/ParticleGPUGradient2DRenderNode.h"
#include "fwd/particles/ParticleGPURenderToSurfacesNode.h"
#include "fwd/particles/ParticleGPUShape2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUBlobRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUDotMatrixRenderNode.h"
#include "fwdfx/particles/FwdParticleGPUGradient2DRenderNode.h"
#include "fwdfx/particles/FwdParticleGPURenderToSurfacesNode.h"
#include "fwdfx/particles/FwdParticleGPUShape2DRenderNode.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>
#include <vector>

using namespace TessTest;
using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// The class ids are written out here and not taken from the node classes. Documents refer to node
// types by these ids, so an id changed in a class would show up as a node that fails to load.
const char* const kDotMatrixClass = "693E0C50-44D7-4897-82EB-5D4CB32830F8";
const char* const kBlobClass = "9D3ED4FC-C9F4-44D0-A37A-72A7F8C27A95";
const char* const kSurfacesClass = "B4646638-2ACC-4742-90E1-081C2AC67F88";
const char* const kShape2DClass = "93090BF7-E035-4205-921A-A3B84BD8B827";
const char* const kGradient2DClass = "E5FB93AA-616C-4E88-937E-C8A9585B3A99";

// Wraps property elements in a named group. The name is inserted as it stands, without escaping,
// which suits the plain names used in this file.
std::string ScreenGroup(const char* group, const std::string& properties)
{
    return std::string("<GRP name=\"") + group + "\">" + properties + "</GRP>";
}

// The tests load one or two nodes, run Frame() once and then read the run-time renderers. At()
// reads a single envelope, Ask() sends one editor request, and Entries() reduces a list answer to
// its texts.
class ParticleScreenRendererNodeTypes : public NodeTypeDocumentTest {
protected:
    // Updating the layer is the step that pushes property values into the run-time renderers, so
    // the tests call it before they read any setting. Local and global time are set to the same
    // value, in hundredths of a second.
    void Frame(double hundredths)
    {
        FXBase::UpdateContext context;
        context.m_localTime = hundredths;
        context.m_globalTime = hundredths;
        m_engine->Get().GetScene(0)->GetLayer(0)->Update(context);
    }
    static float At(Scenegraph::Envelope& envelope)
    {
        // The envelope is evaluated at time 0 before its value is read. This is also why the
        // parameter is not const.
        envelope.Evaluate(0.0f);
        return envelope.GetValue();
    }
    static Request Ask(FXBase::Node& node, int32_t code, const char* group, const char* name)
    {
        Request request(code, node.FindProperty(group, name));
        // A missing property is reported with its name but does not stop the call, because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_NE(request.m_property, nullptr) << name;
        node.DescribeProperty(request);
        return request;
    }
    static std::vector<std::string> Entries(FXBase::Node& node, const char* group, const char* name)
    {
        std::vector<std::string> texts;
        // The loop runs over a member of the temporary Request that Ask() returns. Because the
        // member is named directly, the language keeps the whole Request alive until the loop
        // ends. A reference returned by a function called on the temporary would not do that
        // before C++23.
        for (const FXBase::PropertyListEntry& entry :
             Ask(node, Request::REQUEST_LIST_ENTRIES, group, name).m_listEntries)
            texts.push_back(entry.m_displayText);
        return texts;
    }
};

// Besides the ordinary values, the document holds frame counts of 0 and -3. They must load without
// being changed and be corrected only by the functions that use them.
TEST_F(ParticleScreenRendererNodeTypes, DotMatrixPushesItsSettings)
{
    const std::string properties =
            ScreenGroup("Attributes", NumberPrp("Particle Size", "2.5") + NumberPrp("Dot Grid Size", "6")
                                              + NumberPrp("Visible", "0.5") + NumberPrp("Sort Particles", "0")
                                              + NumberPrp("Blend Mode", "1") + NumberPrp("Use Texture Animation", "1")
                                              + NumberPrp("Num Frames X", "0") + NumberPrp("Num Frames Y", "-3")
                                              + NumberPrp("Randomise Start Frame", "1")
                                              + NumberPrp("Texture Animation Rate", "12"));
    auto* node = LoadNode<FwdFX::FwdParticleGPUDotMatrixRenderNode>(
            LayerDocument(EffectElement(kDotMatrixClass, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Dot Matrix Renderer");
    Fwd::ParticleGPUDotMatrixRenderNode& r = node->GetRenderNode();
    // The editor node has to expose the same run-time renderer that GetRenderNode() returns.
    // Otherwise the scene would draw one object while the settings went to another.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), &r);
    Frame(0);
    EXPECT_FLOAT_EQ(At(r.m_particleSize), 2.5f);
    EXPECT_FLOAT_EQ(At(r.m_dotGridSize), 6.0f);
    EXPECT_FLOAT_EQ(At(r.m_visible), 0.5f);
    EXPECT_FLOAT_EQ(At(r.m_textureAnimationRate), 12.0f);
    EXPECT_EQ(r.m_sortParticles, 0);
    EXPECT_EQ(r.m_blendMode, 1);
    EXPECT_EQ(r.m_animation.m_enabled, 1);
    EXPECT_EQ(r.m_animation.m_randomiseStartFrame, 1);
    // Frame counts below 1 load as written and act as one frame.
    EXPECT_EQ(r.m_animation.m_framesX, 0);
    // The stored 0 and -3 are both read as 1, so the total is 1 x 1 = 1 frame. A count of 0 would
    // leave an animation with no frame to show and could end in a division by zero.
    EXPECT_EQ(r.m_animation.GetFramesX(), 1u);
    EXPECT_EQ(r.m_animation.GetFramesY(), 1u);
    EXPECT_EQ(r.m_animation.GetFrameCount(true), 1u);
    // Nothing has been rendered so far, so no shader has been chosen yet.
    EXPECT_EQ(r.m_activeShader, nullptr);
    EXPECT_EQ(Entries(*node, "Attributes", "Blend Mode"),
              (std::vector<std::string>{"Linear", "Additive", "Subtractive"}));
    EXPECT_EQ(Ask(*node, Request::REQUEST_WIDGET_KIND, "Attributes", "Randomise Start Frame").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    EXPECT_EQ(Ask(*node, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Texture").m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"}));
}

// Two nodes share one layer, so one frame updates them both. The values include a blend mode and a
// falloff scale that make no sense as they stand, to show that loading keeps them.
TEST_F(ParticleScreenRendererNodeTypes, ShapeAndGradientPushTheirSettings)
{
    const std::string shape =
            ScreenGroup("Shape Attributes",
                        NumberPrp("Shape Type", "6") + NumberPrp("Softness", "0.05") + NumberPrp("Inner Radius", "0.3"))
            + ScreenGroup("Attributes", NumberPrp("Blend Mode", "7") + NumberPrp("Particle X Scale", "2")
                                                + NumberPrp("Rotation", "0.5") + NumberPrp("Scale / Alpha Mode", "2")
                                                + NumberPrp("Scale Over Time Mode", "1")
                                                + NumberPrp("Sort Particles", "0")
                                                + NumberPrp("Particle Scale Coeffs", "0.5,0.25,0,1", 4));
    const std::string gradient =
            ScreenGroup("Attributes", NumberPrp("Alpha", "0.4") + NumberPrp("Falloff Scale", "-2")
                                              + NumberPrp("Falloff Power", "3") + NumberPrp("Blend Mode", "99"));
    auto* shapeNode = LoadNode<FwdFX::FwdParticleGPUShape2DRenderNode>(
            LayerDocument(EffectElement(kShape2DClass, shape) + EffectElement(kGradient2DClass, gradient)));
    ASSERT_NE(shapeNode, nullptr);
    // LoadNode() returns the node asked for by type, and the second one is fetched by its place in
    // the layer. The cast checks that the order of the elements was kept and that the type is
    // right.
    auto* gradientNode = dynamic_cast<FwdFX::FwdParticleGPUGradient2DRenderNode*>(
            m_engine->Get().GetScene(0)->GetLayer(0)->GetNode(1));
    ASSERT_NE(gradientNode, nullptr);
    Frame(0);
    Fwd::ParticleGPUShape2DRenderNode& s = shapeNode->GetRenderNode();
    EXPECT_TRUE(s.IsKindOf(1879));
    // The saved number is the place in the drop-down, counted from 0: 6 is "Rings", the seventh
    // text in the list checked below. Inserting a shape before it would change what existing
    // documents show.
    EXPECT_EQ(s.m_shapeType, Fwd::ParticleGPUShape2DRenderNode::kRing);
    // The shape number also picks the technique by name, so the constant, the list text and the
    // technique name have to stay in step.
    EXPECT_STREQ(Fwd::ParticleGPUShape2DRenderNode::GetShapeTechnique(s.m_shapeType), "RenderRing");
    EXPECT_FLOAT_EQ(At(s.m_softness), 0.05f);
    EXPECT_FLOAT_EQ(At(s.m_innerRadius), 0.3f);
    EXPECT_FLOAT_EQ(At(s.m_particleXScale), 2.0f);
    EXPECT_FLOAT_EQ(At(s.m_rotation), 0.5f);
    EXPECT_EQ(s.m_blendMode, 7);
    EXPECT_EQ(s.m_scaleAlphaMode, 2);
    EXPECT_EQ(s.m_scaleOverTimeMode, 1);
    EXPECT_EQ(s.m_sortParticles, 0);
    const float coeffs[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    // One property with four channels fills an array of four. The values differ from one another,
    // so a channel that was swapped or dropped is noticed.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.m_scaleCoefficients[i], coeffs[i]) << i;
    EXPECT_EQ(Entries(*shapeNode, "Shape Attributes", "Shape Type"),
              (std::vector<std::string>{"Boxes", "Circles", "Rounded Boxes", "Triangles", "Chevrons",
                                        "Boxes With Holes", "Rings", "Triangles With Holes"}));
    EXPECT_TRUE(Ask(*shapeNode, Request::REQUEST_FLAG11, "Attributes", "Particle Scale Coeffs").m_flag11);

    Fwd::ParticleGPUGradient2DRenderNode& g = gradientNode->GetRenderNode();
    EXPECT_FLOAT_EQ(At(g.m_alpha), 0.4f);
    EXPECT_FLOAT_EQ(At(g.m_falloffPower), 3.0f);
    // A negative falloff scale loads and is used as 0.01.
    EXPECT_FLOAT_EQ(At(g.m_falloffScale), -2.0f);
    // The envelope keeps the -2 from the document, while the value used for drawing comes from
    // GetFalloffScale(), which replaces it with 0.01. Code that reads the envelope directly gets
    // the uncorrected number.
    EXPECT_FLOAT_EQ(g.GetFalloffScale(), 0.01f);
    // The drop-down has eight entries, numbered 0 to 7, so 99 matches none of them. It is still
    // stored as loaded, which means that code using m_blendMode has to cope with values outside
    // the list.
    EXPECT_EQ(g.m_blendMode, 99);
    EXPECT_EQ(Entries(*gradientNode, "Attributes", "Blend Mode").size(), 8u);
}

// The blob renderer and the surfaces renderer are loaded as two nodes of one layer and updated
// together. For the surfaces renderer the chosen output target also decides when its job runs.
TEST_F(ParticleScreenRendererNodeTypes, BlobAndSurfacesPushTheirSettings)
{
    const std::string blob = ScreenGroup("Attributes", NumberPrp("Blob Cutoff", "0.6") + NumberPrp("Alpha Scale", "4")
                                                               + NumberPrp("Cast Shadows", "1") + NumberPrp("Lit", "0")
                                                               + NumberPrp("Particle Size", "3"));
    const std::string surfaces = ScreenGroup(
            "Attributes", NumberPrp("Output Target", "2") + NumberPrp("Particle Blend Mode", "1")
                                  + NumberPrp("Particle Size", "0.25") + NumberPrp("Screen Size Limits", "2,40", 2)
                                  + NumberPrp("Specify Size Limits In Pixels", "1") + NumberPrp("Num Frames Y", "0"));
    auto* blobNode = LoadNode<FwdFX::FwdParticleGPUBlobRenderNode>(
            LayerDocument(EffectElement(kBlobClass, blob) + EffectElement(kSurfacesClass, surfaces)));
    ASSERT_NE(blobNode, nullptr);
    auto* surfacesNode = dynamic_cast<FwdFX::FwdParticleGPURenderToSurfacesNode*>(
            m_engine->Get().GetScene(0)->GetLayer(0)->GetNode(1));
    ASSERT_NE(surfacesNode, nullptr);
    Frame(0);
    Fwd::ParticleGPUBlobRenderNode& b = blobNode->GetRenderNode();
    EXPECT_FLOAT_EQ(At(b.m_blobCutoff), 0.6f);
    EXPECT_FLOAT_EQ(At(b.m_alphaScale), 4.0f);
    EXPECT_FLOAT_EQ(At(b.m_particleSize), 3.0f);
    EXPECT_EQ(b.m_castShadows, 1);
    EXPECT_EQ(b.m_lit, 0);
    EXPECT_TRUE(b.WantsRenderPass(-7));
    EXPECT_TRUE(b.WantsRenderPass(1));
    EXPECT_FALSE(b.WantsRenderPass(0));
    EXPECT_EQ(Ask(*blobNode, Request::REQUEST_WIDGET_KIND, "Attributes", "Cast Shadows").m_widgetKind,
              Request::WIDGET_CHECKBOX);

    Fwd::ParticleGPURenderToSurfacesNode& s = surfacesNode->GetRenderNode();
    // The saved 2 is counted from 0 in the list checked below: "Composite" is 0, "Baked Shadow" 1
    // and "Albedo" 2.
    EXPECT_EQ(s.m_outputTarget, Fwd::ParticleGPURenderToSurfacesNode::kAlbedo);
    EXPECT_EQ(s.m_particleBlendMode, Fwd::ParticleGPURenderToSurfacesNode::kMax);
    EXPECT_FLOAT_EQ(At(s.m_particleSize), 0.25f);
    // The single property "Screen Size Limits" holds "2,40" and is split over two envelopes, the
    // first channel being the minimum. The channel names "Min" and "Max", asked for below, follow
    // the same order.
    EXPECT_FLOAT_EQ(At(s.m_screenSizeMin), 2.0f);
    EXPECT_FLOAT_EQ(At(s.m_screenSizeMax), 40.0f);
    EXPECT_EQ(s.m_sizeLimitsInPixels, 1);
    // The 0 from the document is read as one frame, as in the dot matrix renderer.
    EXPECT_EQ(s.m_animation.GetFramesY(), 1u);
    // The albedo and baked-shadow targets are painted before lighting.
    EXPECT_EQ(s.GetPostLightingJob()->GetPriority(), 5000);
    // The target is changed directly in the renderer and no further frame is run. The next check
    // must already see the other priority, so the job works it out from the current target when
    // asked and does not keep it from an earlier update.
    s.m_outputTarget = Fwd::ParticleGPURenderToSurfacesNode::kComposite;
    EXPECT_EQ(s.GetPostLightingJob()->GetPriority(), 6000000);
    EXPECT_EQ(Entries(*surfacesNode, "Attributes", "Output Target"),
              (std::vector<std::string>{"Composite", "Baked Shadow", "Albedo"}));
    Request limits = Ask(*surfacesNode, Request::REQUEST_CHANNEL_NAMES, "Attributes", "Screen Size Limits");
    EXPECT_EQ(limits.m_channelNames, (std::vector<std::string>{"Min", "Max"}));
    Scenegraph::NodeInputList inputs;
    s.GetNodeInputs(inputs);
    // The names are compared by position, so at least three inputs must be there. More may follow
    // them without breaking the test.
    ASSERT_GE(inputs.GetCount(), 3u);
    EXPECT_EQ(std::string(inputs[0]->GetName()), "Bounds Node");
    EXPECT_EQ(std::string(inputs[1]->GetName()), "Affected Object Nodes");
    EXPECT_EQ(std::string(inputs[2]->GetName()), "Rendered Emitters");
}

} // namespace
