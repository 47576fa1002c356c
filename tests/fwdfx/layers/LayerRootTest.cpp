// The layer's root node type: its catalogue row creates it with its
// properties, its answers about them, the navigation speed from the scene's
// bounds, and (on the GPU) a frame: the frame record and the properties
// reach the render context and the scene, and the background colour is
// cleared into the target that is current when the layer renders.
#include "fwd/FwdTestSupport.h"

#include "fwd/render/RenderManager.h"
#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Settings.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::Rgba;

namespace {

constexpr int32_t kRootRow = 32;

// Nodes are given up through Release() and not through delete, so the smart pointer needs its own
// deleter. Other holders, such as the layer in the GPU tests, can then keep their reference to the
// same node.
struct ReleaseNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
using HeldRoot = std::unique_ptr<FwdNodeHierarchy, ReleaseNode>;

HeldRoot NewRoot()
{
    // If the row creates another class, the cast gives null and the holder is empty, which is why
    // callers check the result before using it.
    return HeldRoot(dynamic_cast<FwdNodeHierarchy*>(reinterpret_cast<FXBase::Node*>(DescribeEffect(5, kRootRow))));
}

// Sets the channels and tells the node, as an edit does.
void SetValues(FXBase::Node& node, const char* name, const std::vector<double>& values)
{
    auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", name));
    // A fatal assertion leaves only this helper, not the test that called it. With a misspelt
    // property name the failure is reported and the test carries on with the value unset.
    ASSERT_NE(property, nullptr) << name;
    // Values go to channels 0, 1, 2 and so on in list order; channels past the end of the list
    // keep what they had. The node is told once, after the last channel, so it does not see a
    // half-written colour.
    for (size_t i = 0; i < values.size(); ++i) property->SetChannelValue(float(values[i]), int32_t(i));
    node.OnPropertyChanged(property);
}

TEST(LayerRoot, TheCatalogueRowCreatesTheRootWithItsAttributesInOrder)
{
    HeldRoot root = NewRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Root Node");
    EXPECT_EQ(root->GetTypeName(), "Root Node");
    EXPECT_EQ(root->FindRootNode(), root.get());
    // The run-time node of the root is the scene's own root.
    EXPECT_EQ(FXBase::SceneNodeOf(root->GetSceneNode()), root->GetScene().GetRoot());
    EXPECT_EQ(root->GetScene().GetRoot()->GetName(), std::string("Scene Root"));
    EXPECT_EQ(root->GetRuntimeScene()->GetScene(), &root->GetScene());
    EXPECT_EQ(root->GetRenderContext()->GetSceneContext(), &root->GetContext());

    const FXBase::PropertyGroup* group = root->FindGroup("Attributes");
    ASSERT_NE(group, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < group->GetNumProperties(); ++i) names.push_back(group->GetProperty(i)->GetName());
    const std::vector<std::string> own = {"Deferred Rendering",    "High Dynamic Range",     "Dither High Dynamic Range",
                                          "Antialiasing",          "Linear-Space Lighting",  "VR Optimisations",
                                          "Composite Blend Mode",  "Layer Alpha",            "View Layer Alpha",
                                          "Shader",                "Shadow Shader",          "Raytrace Lighting Shader",
                                          "Offscreen Render Target"};
    // The group may begin with properties of a base class, so only the last 13 names are compared.
    // This check has to stop the test first: with fewer names, stepping back 13 from the end would
    // run past the start of the vector.
    ASSERT_GE(names.size(), own.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - ptrdiff_t(own.size()), names.end()), own);
    EXPECT_EQ(root->FindProperty("Attributes", "Layer Alpha")->GetValueText(), "1.000000");
    EXPECT_EQ(root->FindProperty("Attributes", "Deferred Rendering")->GetValueText(), "0");
}

TEST(LayerRoot, AnswersAboutItsProperties)
{
    HeldRoot root = NewRoot();
    using R = FXBase::PropertyRequest;
    // Each question gets a new request, so an answer cannot be left over from the one before. The
    // return value of DescribeProperty is not looked at here; callers compare the request's
    // fields, which keep their defaults when the node does not fill them in.
    auto ask = [&](int32_t code, const char* name) {
        R request(code, root->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        root->DescribeProperty(request);
        return request;
    };
    // A null entry in allowed means that the resource types of that property are not compared, not
    // that the list has to be empty. The exposable column is checked for each row.
    struct Case {
        const char* name;
        const char* allowed;
        bool exposable;
    } cases[] = {
        {"Shader", "758CADC4-212C-43dc-BC58-25A46F00C252", false},
        {"Shadow Shader", "758CADC4-212C-43dc-BC58-25A46F00C252", false},
        {"Raytrace Lighting Shader", "758CADC4-212C-43dc-BC58-25A46F00C252", false},
        {"Offscreen Render Target", "E83908A9-ADF4-4A13-A479-927113109A26", false},
        {"Background Colour", nullptr, true},
        {"Layer Alpha", nullptr, true},
        {"Clear Screen Enabled", nullptr, false},
        {"Deferred Rendering", nullptr, false},
    };
    for (const Case& c : cases) {
        const R types = ask(R::REQUEST_RESOURCE_TYPES, c.name);
        if (c.allowed) {
            EXPECT_EQ(types.m_allowedResourceTypes, std::vector<std::string>{c.allowed}) << c.name;
        }
        EXPECT_EQ(ask(R::REQUEST_FLAG15, c.name).m_flag15, c.exposable) << c.name;
    }
    // Dithering only makes sense with high dynamic range.
    EXPECT_FALSE(ask(R::REQUEST_ENABLED, "Dither High Dynamic Range").m_enabled);
    // High dynamic range is off in a new root, so the dither setting is first seen disabled and
    // then enabled by this one edit. The same request on the same root must change its answer.
    SetValues(*root, "High Dynamic Range", {1});
    EXPECT_TRUE(ask(R::REQUEST_ENABLED, "Dither High Dynamic Range").m_enabled);
    EXPECT_TRUE(ask(R::REQUEST_ENABLED, "Antialiasing").m_enabled);
}

TEST(LayerRoot, NavigationSpeedFollowsTheScenesLargestExtent)
{
    // The expected speeds agree with a tenth of the largest extent, kept within 0.5 and 2. An
    // extent of 12 along y gives 1.2, 100 would give 10 and is lowered to 2, and 3 would give 0.3
    // and is raised to 0.5.
    struct Case {
        Core::Vector3 min, max;
        float speed;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0.5f},        // empty: the slowest
        {{-50, 0, 0}, {50, 1, 1}, 2.0f},     // 100 wide: the fastest
        {{0, -6, 0}, {1, 6, 2}, 1.2f},       // the largest axis counts
        {{0, 0, -1.5f}, {0, 0, 1.5f}, 0.5f}, // below the lower bound
    };
    HeldRoot root = NewRoot();
    for (const Case& c : cases) {
        // Bounds are written straight into the scene's root, so the test needs no geometry and no
        // frame. Each case overwrites them, which lets one root serve the whole table.
        root->GetScene().GetRoot()->m_bounds = Core::BoundingBox(c.min, c.max);
        EXPECT_FLOAT_EQ(root->GetViewportNavigationSpeed(), c.speed) << c.max.x - c.min.x;
    }
}

// A root in a layer, rendering into the fixture's 64 x 64 target.
class LayerRootGpuTest : public TessTest::DrawGpuFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the lines below use its device. The viewport is set to the
        // whole target, and the frame size expected in the render context later is this same
        // kSize.
        DrawGpuFixture::SetUp();
        m_device->SetViewportRect(0, 0, kSize, kSize);
        m_root = NewRoot();
        ASSERT_NE(m_root, nullptr);
        m_layer = new FXBase::Layer();
        // The layer takes a reference of its own to the root, next to the one in m_root. The node
        // has to be in the layer before the maps are rebuilt, or the rebuild would not find it.
        m_layer->AddNode(m_root.get());
        m_layer->RebuildNodeMaps();
    }
    void TearDown() override
    {
        // The layer is null when SetUp stopped at its assertion, hence the test. Layer and root
        // both go before the base's TearDown, while the fixture's device is still there for
        // whatever they release.
        if (m_layer) m_layer->Release(); // with its reference to the root
        m_root.reset();
        DrawGpuFixture::TearDown();
    }

    // The layer's frame as the player renders it, into the fixture's target.
    std::vector<Rgba> RenderLayer(FXBase::FrameRenderInfo& info)
    {
        D3D11::RenderTarget* output = m_target;
        // The layer draws into whatever target is current, so the fixture's target is pushed
        // before the frame and popped after it. The two calls must stay paired, or the next frame
        // would start on a target stack that is one entry too deep.
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        FXBase::UpdateContext update;
        // The update gets the local time for both of its times, while the render gets the record
        // unchanged. With 150 and 250 in the record, a document time of 2.5 can therefore only
        // come from the render call.
        update.m_localTime = update.m_globalTime = info.m_localTime;
        m_layer->Update(update);
        m_layer->Render(info);
        m_device->PopRenderTargets();
        return ReadPixels();
    }

    HeldRoot m_root;
    FXBase::Layer* m_layer = nullptr;
};

TEST_F(LayerRootGpuTest, ClearingPaintsTheBackgroundColourIntoTheCurrentTarget)
{
    // Expected bytes are the colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.8 gives 204. For
    // 0.5 the product is 127.5, so the comparison below allows a difference of 1 for rounding.
    struct Case {
        const char* what;
        int clear;
        std::vector<double> colour;
        Rgba expected;
    } cases[] = {
        {"clearing", 1, {0.2, 0.4, 0.8, 1}, {51, 102, 204, 255}},
        {"another colour", 1, {1, 0.5, 0, 1}, {255, 128, 0, 255}},
        // Without clearing the layer leaves the target as it was.
        {"not clearing", 0, {0.2, 0.4, 0.8, 1}, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        // Green is the expected colour of neither clearing case, so an unpainted pixel stands out.
        // It is laid down again for each case because the previous frame has painted over it.
        m_target->Clear(0, 1, 0, 1);
        SetValues(*m_root, "Clear Screen Enabled", {double(c.clear)});
        SetValues(*m_root, "Background Colour", c.colour);
        FXBase::FrameRenderInfo info;
        info.m_localTime = info.m_globalTime = 50;
        const std::vector<Rgba> pixels = RenderLayer(info);
        // Two opposite corners and a pixel at the middle of the 64 x 64 target show that the clear
        // covers the whole area and not just a part of it.
        for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{32u, 32u}, std::pair{63u, 63u}})
            EXPECT_PRED3(TessTest::NearBy, Pixel(pixels, x, y), c.expected, 1) << c.what << " " << Pixel(pixels, x, y);
        EXPECT_EQ(m_root->GetScene().m_clearBackground, c.clear);
    }
}

TEST_F(LayerRootGpuTest, TheFrameRecordAndPropertiesReachTheContextAndTheScene)
{
    SetValues(*m_root, "Deferred Rendering", {1});
    SetValues(*m_root, "Linear-Space Lighting", {1});
    SetValues(*m_root, "Composite Blend Mode", {6});
    SetValues(*m_root, "VR Optimisations", {1});
    SetValues(*m_root, "Layer Alpha", {0.25});
    // The pick position is given in -1 to 1 and stored in 0 to 1: (-1 + 1) / 2 = 0 and (1 + 1) / 2
    // = 1.
    m_root->PickAt(-1.0f, 1.0f);
    FXBase::FrameRenderInfo info;
    // Times in the record are in hundredths of the context's unit, so 150 arrives as 1.5 and 250
    // as 2.5. The step is passed on unscaled as 0.04.
    info.m_localTime = 150;
    info.m_globalTime = 250;
    info.m_step = 0.04;
    info.m_value1 = 7;
    info.m_value2 = 9;
    info.m_value3 = 2.5;
    info.m_value4 = 11;
    RenderLayer(info);
    // The counter's value after one frame is kept so that the second frame can be checked as
    // exactly one more, whatever number the counter started from.
    const int32_t counter = m_root->GetContext().m_frameCounter;
    RenderLayer(info);

    const Fwd::RenderContext& c = m_root->GetContext();
    EXPECT_FLOAT_EQ(c.m_time, 1.5f);
    EXPECT_FLOAT_EQ(c.m_documentTime, 2.5f);
    EXPECT_FLOAT_EQ(c.m_deltaTime, 0.04f);
    // The previous time lies one thirtieth before the current one. It is not derived from the
    // step, which would give 1.5 - 0.04 = 1.46.
    EXPECT_FLOAT_EQ(c.m_previousTime, 1.5f - 0.033333335f);
    EXPECT_EQ(c.m_frameValues[0], 7);
    EXPECT_EQ(c.m_frameValues[1], 9);
    EXPECT_FLOAT_EQ(c.m_frameValue, 2.5f);
    EXPECT_EQ(c.m_frameInteger, 11);
    EXPECT_EQ(c.m_frameWidth, kSize);
    EXPECT_EQ(c.m_frameHeight, kSize);
    EXPECT_EQ(c.m_frameCounter, counter + 1);
    EXPECT_EQ(c.m_vrOptimisations, 1);

    const Fwd::Scene& s = m_root->GetScene();
    EXPECT_EQ(s.m_settings.m_deferredShading, 1);
    EXPECT_EQ(s.m_settings.m_linearColour, 1);
    EXPECT_EQ(s.m_settings.m_hdr, 0);
    EXPECT_EQ(s.m_msaa, 0);
    EXPECT_EQ(s.m_renderOverMode, 6);
    EXPECT_EQ(s.m_vrOptimisations, 1);
    EXPECT_FLOAT_EQ(const_cast<Fwd::Scene&>(s).m_layerAlpha.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(s.m_pickPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(s.m_pickPosition[1], 1.0f);
    EXPECT_EQ(s.m_oneFrameRequest, 0);
    EXPECT_FALSE(s.GetRenderManager()->m_renderOutOfRange);

    // A prepare-only record draws everything.
    info.m_prepareOnly = true;
    RenderLayer(info);
    EXPECT_TRUE(s.GetRenderManager()->m_renderOutOfRange);
}

TEST_F(LayerRootGpuTest, LayersAreExposedWhenTheDocumentSelectsThemSeparately)
{
    FXBase::FrameRenderInfo info;
    RenderLayer(info);
    EXPECT_EQ(m_root->GetScene().m_layerExposure, 0) << "no current document";
    auto document = std::make_unique<FXBase::Document>();
    FXBase::Document::SetCurrentDocument(document.get());
    // Switching on and then off again shows that each frame reads the setting anew; a flag that
    // was only ever raised would fail the second round.
    for (bool separately : {true, false}) {
        document->GetSettings().m_selectLayersSeparately = separately;
        RenderLayer(info);
        EXPECT_EQ(m_root->GetScene().m_layerExposure, separately ? 1 : 0);
    }
    // The document is registered through a plain pointer, so it must be withdrawn before the
    // unique_ptr destroys it at the end of the test. Otherwise later tests would find a dangling
    // current document.
    FXBase::Document::SetCurrentDocument(nullptr);
}

TEST_F(LayerRootGpuTest, CurrentCameraAndTheViewWordChooseTheViews)
{
    // Cameras 1 to 3 choose a fixed axis and leave the value at 0 whatever the word holds.
    // Otherwise the word decides: 0x80000005 turns the editor view on through its top bit and
    // leaves 5 as the value, 0x00000003 gives 3 without the editor view, and a word of 0 means no
    // view.
    struct Case {
        int camera;
        uint32_t viewWord;
        uint8_t editorView, fromWord, noView;
        uint32_t value;
        int32_t axis;
    } cases[] = {
        {1, 0x80000005u, 1, 0, 0, 0, 0}, // the left view: along x, the word ignored
        {2, 0, 1, 0, 0, 0, 2},           // front: along z
        {3, 0, 1, 0, 0, 0, 1},           // up: along y
        {-1, 0x80000005u, 1, 1, 0, 5, 1},
        {4, 0x00000003u, 0, 1, 0, 3, 1},
        {0, 0, 0, 1, 1, 0, 1},           // no view value: no view
    };
    for (const Case& c : cases) {
        Fwd::Scene& s = m_root->GetScene();
        // The same scene serves all cases, so the value is put back to 0 first. Without this, the
        // last case, which expects 0, could still see the 3 of the case before it.
        s.m_viewValue = 0;
        SetValues(*m_root, "Current Camera", {double(c.camera)});
        FXBase::FrameRenderInfo info;
        info.m_viewWord = c.viewWord;
        RenderLayer(info);
        EXPECT_EQ(s.m_editorView, c.editorView) << c.camera;
        EXPECT_EQ(s.m_viewFromWord, c.fromWord) << c.camera;
        EXPECT_EQ(s.m_noView, c.noView) << c.camera;
        EXPECT_EQ(s.m_viewValue, c.value) << c.camera;
        EXPECT_EQ(s.m_viewAxis, c.axis) << c.camera;
    }
}

} // namespace
