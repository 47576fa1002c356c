// "Grid", "Gradient 3D", "Deferred Decal" and "ImageBlit" as document
// nodes: their rows, the property defaults reaching the run-time nodes,
// stored values surviving a load, their property answers, and a given node
// of another class left alone (the embedded node takes the values).
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"
#include "fwdfx/postfx/FwdEnvironmentMapNodes.h"
#include "fwdfx/postfx/FwdGradient3DNode.h"
#include "fwdfx/postfx/FwdGridPostProcessNode.h"
#include "fwdfx/postfx/FwdImageBlitPostProcess.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using SurfaceRequest = FXBase::PropertyRequest;

// The first test uses these strings only to find catalogue rows. The second also writes three of
// them into documents, where they choose the class that is created.
constexpr const char* kGridGuid = "BAF45FD3-607D-4199-AC52-09FCCC6816A5";
constexpr const char* kGradient3DGuid = "D43B6805-38FF-4364-B47C-4585ED1ED932";
constexpr const char* kDecalGuid = "E96F183B-E157-4C8E-ABFC-695F1F9DD763";
constexpr const char* kImageBlitGuid = "320F39E7-0E60-4064-912D-91A0CC7D2C9F";

class DeferredSurfaceNodeTypes : public TessTest::NodeTypeDocumentTest {};

// Apart from the catalogue rows, this test needs no document: the nodes are built on the stack,
// their properties are applied by hand, and the embedded run-time node is read back.
TEST_F(DeferredSurfaceNodeTypes, RowsAndDefaultsReachTheRuntimeNodes)
{
    struct Row {
        const char* guid;
        const char* group;
    } rows[] = {{kGridGuid, "Post-FX::Generators"},
                {kGradient3DGuid, "Post-FX::Generators"},
                {kDecalGuid, "Test"},
                {kImageBlitGuid, "WIP"}};
    for (const Row& r : rows) {
        const NodeTypeRow* row = TessTest::FindNodeTypeRow(r.guid);
        ASSERT_NE(row, nullptr) << r.guid;
        EXPECT_STREQ(row->m_group, r.group) << r.guid;
    }

    FwdGridPostProcessNode grid;
    EXPECT_STREQ(grid.GetTypeName(), "Grid");
    EXPECT_EQ(grid.GetName(), "Grid");
    // With no binding given, the values go to the run-time node that the document node holds
    // itself. The call comes before the reads, which check what the properties deliver.
    grid.ApplyProperties(nullptr);
    EXPECT_FLOAT_EQ(At(grid.GetPostProcess().m_lineWidth, 0), 0.1f);
    EXPECT_FLOAT_EQ(At(grid.GetPostProcess().m_contrast, 0), 0.5f);

    FwdGradient3DNode gradient;
    EXPECT_STREQ(gradient.GetTypeName(), "Gradient 3D");
    gradient.ApplyProperties(nullptr);
    Fwd::Gradient3DPostProcessNode& g = gradient.GetGradientNode();
    EXPECT_FLOAT_EQ(At(g.m_innerRange, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(g.m_outerRange, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(g.m_falloffPower, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(g.m_blendAmount, 0), 1.0f);
    EXPECT_EQ(g.m_mode, 0);
    EXPECT_EQ(g.m_applyMode, 0);
    EXPECT_EQ(g.m_blendMode, 0);
    EXPECT_FALSE(g.m_cameraRelative);
    // Only the first component of each colour is compared: 0 for "Colour 0" and 1 for "Colour 1".
    EXPECT_FLOAT_EQ(g.m_colour0[0], 0.0f);
    EXPECT_FLOAT_EQ(g.m_colour1[0], 1.0f);
    EXPECT_EQ(Ask(gradient, SurfaceRequest::REQUEST_LIST_ENTRIES, "Attributes", "Blend Mode").m_listEntries.size(), 5u);
    EXPECT_EQ(Ask(gradient, SurfaceRequest::REQUEST_WIDGET_KIND, "Attributes", "Colour 1").m_widgetKind,
              SurfaceRequest::WIDGET_COLOUR);

    FwdDeferredDecalPostProcessNode decal;
    EXPECT_STREQ(decal.GetTypeName(), "Deferred Decal");
    decal.ApplyProperties(nullptr);
    // This is a reference into the decal, so setting m_enabled through it further down changes
    // what the decal itself answers.
    Fwd::DeferredDecalNode& d = decal.GetDecalNode();
    EXPECT_FLOAT_EQ(At(d.m_brightness, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(d.m_specularAmount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(d.m_diffuseAmount, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(d.m_sampleQuality, 0), 1.0f);
    // Without a "Decal Image" the run-time node gets no texture, and the
    // thumbnail, there while the node is enabled, draws nothing.
    EXPECT_EQ(d.GetDecalTexture(), nullptr);
    // The rectangle is left, top, right, bottom. No render target is set up in this test, which is
    // enough because both draws are expected to return false.
    const int32_t thumbnail[4] = {0, 0, 32, 18};
    // The two answers are independent. RequestThumbnail follows the enabled state and is true even
    // without an image, while DrawThumbnail reports whether there was something to draw.
    EXPECT_TRUE(decal.RequestThumbnail());
    EXPECT_FALSE(decal.DrawThumbnail(thumbnail));
    d.m_enabled = 0;
    EXPECT_FALSE(decal.RequestThumbnail());
    // The node is set back to enabled, so the property requests to the decal below do not run on a
    // switched-off node.
    d.m_enabled = 1;
    // Nor does an environment map without an image.
    FwdEnvmapPostProcessNode envmap;
    envmap.ApplyProperties(nullptr);
    EXPECT_EQ(envmap.GetEnvironmentMapNode().GetSourceTexture(), nullptr);
    EXPECT_FALSE(envmap.DrawThumbnail(thumbnail));
    EXPECT_EQ(Ask(decal, SurfaceRequest::REQUEST_LIST_ENTRIES, "Attributes", "Apply Mode").m_listEntries.size(), 3u);
    EXPECT_EQ(Ask(decal, SurfaceRequest::REQUEST_WIDGET_KIND, "Attributes", "Image Source Mapping").m_widgetKind,
              SurfaceRequest::WIDGET_DROPDOWN);

    // A new image blit blends ("Blend", mode 1) and ignores the image's alpha.
    FwdImageBlitPostProcess blit;
    EXPECT_STREQ(blit.GetTypeName(), "ImageBlit");
    blit.ApplyProperties(nullptr);
    EXPECT_EQ(blit.GetPostProcess().m_blendModeColour, 1);
    EXPECT_EQ(blit.GetPostProcess().m_useAlpha, 0);
    EXPECT_EQ(Ask(blit, SurfaceRequest::REQUEST_WIDGET_KIND, "Attributes", "Use Image Alpha").m_widgetKind,
              SurfaceRequest::WIDGET_CHECKBOX);
}

// The stored numbers are chosen away from the defaults of the first test: modes 1, 1 and 3 instead
// of 0, an outer range of 4 instead of 10, and a true switch instead of a false one.
TEST_F(DeferredSurfaceNodeTypes, StoredValuesSurviveALoad)
{
    auto* gradient = LoadNode<FwdGradient3DNode>(TessTest::LayerDocument(TessTest::EffectElement(
        kGradient3DGuid,
        TessTest::GroupElement("Attributes", NumberPrp("Mode", "1") + NumberPrp("Apply Mode", "1") +
                                                 NumberPrp("Blend Mode", "3") + NumberPrp("Camera Relative", "1") +
                                                 NumberPrp("Outer Range", "4") +
                                                 NumberPrp("Colour 0", "0.25,0.5,0.75,1", 4)))));
    ASSERT_NE(gradient, nullptr);
    Fwd::Gradient3DPostProcessNode& g = gradient->GetGradientNode();
    EXPECT_EQ(g.m_mode, 1);
    EXPECT_EQ(g.m_applyMode, 1);
    EXPECT_EQ(g.m_blendMode, 3);
    EXPECT_TRUE(g.m_cameraRelative);
    EXPECT_FLOAT_EQ(At(g.m_outerRange, 0), 4.0f);
    // Index 1 is the second component of "0.25,0.5,0.75,1". It differs from its neighbours, so a
    // shifted component would be noticed.
    EXPECT_FLOAT_EQ(g.m_colour0[1], 0.5f);

    Open();
    auto* grid = LoadNode<FwdGridPostProcessNode>(TessTest::LayerDocument(TessTest::EffectElement(
        kGridGuid, TessTest::GroupElement("Attributes", NumberPrp("Line Width", "0") + NumberPrp("Contrast", "1")))));
    ASSERT_NE(grid, nullptr);
    // Zero is a valid stored width. It must not be taken for "not given" and replaced by the
    // default 0.1.
    EXPECT_FLOAT_EQ(At(grid->GetPostProcess().m_lineWidth, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(grid->GetPostProcess().m_contrast, 0), 1.0f);

    Open();
    auto* blit = LoadNode<FwdImageBlitPostProcess>(TessTest::LayerDocument(
        TessTest::EffectElement(kImageBlitGuid, TessTest::GroupElement("Attributes", NumberPrp("Use Image Alpha", "1")))));
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetPostProcess().m_useAlpha, 1);
}

// ApplyProperties accepts a binding to any run-time node, so the decal has to find out whether the
// bound node is of its own kind before it writes to it.
TEST_F(DeferredSurfaceNodeTypes, AGivenNodeOfAnotherClassIsLeftAlone)
{
    // The decal's values go to its embedded node, never into a gradient.
    FwdDeferredDecalPostProcessNode decal;
    Fwd::Gradient3DPostProcessNode other;
    // The 7 is a marker. The gradient's own default is 0 and the decal also has an "Apply Mode"
    // property, so a write into the wrong node would most likely replace it.
    other.m_applyMode = 7;
    FXBase::RuntimeNodeBinding binding;
    // The binding is given the address of a local. That local is declared first and therefore
    // outlives the binding.
    binding.SetNode(&other);
    decal.ApplyProperties(&binding);
    EXPECT_EQ(other.m_applyMode, 7);
    // Refusing the bound node must not drop the values: the decal's own node still receives its
    // brightness of 1.
    EXPECT_FLOAT_EQ(At(decal.GetDecalNode().m_brightness, 0), 1.0f);
}

} // namespace
