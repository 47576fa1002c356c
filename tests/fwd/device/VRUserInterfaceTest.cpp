// The headset user interface's panels: placement on the desktop (a table),
// nothing at all while disabled or for a fourth panel, the cursor marker, a
// window panel without window capture, and on a headless device the panels
// drawn into (a 2 x 3 area borrows a 4 x 4 target) and composed into a
// picture of the desktop with the cursor; a drawn panel shows on its curved
// screen when the interface's scene is rendered.
#include "../PrimitiveFrameSupport.h"
#include "../support/LogCapture.h"
#include "../support/gpu/ReadBack.h"
#include "../support/gpu/RenderDeviceFixture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwd/device/VRUserInterface.h"
#include "platform/window/NullWindow.h"

#include <gtest/gtest.h>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;
namespace Gpu = Tessarine::Platform::Gpu;
using Fwd::VRUserInterface;
using Tessarine::Scenegraph::Node;

namespace {

float VRDefaultOf(const Node& node, int32_t channel)
{
    return const_cast<Node&>(node).GetTransformEnvelope(channel)->GetDefaultValue();
}

TEST(VRUserInterfaceTest, PanelsArePlacedAsTheyLieOnTheDesktop)
{
    const VRUserInterface::Rect hd{0, 0, 1920, 1080};
    const struct {
        const char* what;
        VRUserInterface::Rect panel, desktop;
        float x, y, scaleX, scaleY;
    } cases[] = {
            {"800 x 600 centred", {560, 240, 1360, 840}, hd, 0, 0, 8, 6},
            {"moved 100 right", {660, 240, 1460, 840}, hd, 2, 0, 8, 6},
            {"moved 100 down: y is up", {560, 340, 1360, 940}, hd, 0, -2, 8, 6},
            {"top-left corner", {0, 0, 100, 50}, hd, -18.2f, 10.3f, 1, 0.5f},
            {"halves rounded down", {0, 0, 101, 51}, hd, -18.2f, 10.3f, 1.01f, 0.51f},
            {"a desktop to the left of the main one", {-1920, 0, -1120, 600}, {-1920, 0, 0, 1080}, -11.2f, 4.8f, 8, 6},
            {"empty", {10, 10, 10, 10}, hd, -19.0f, 10.6f, 0, 0},
    };
    for (const auto& c : cases) {
        const VRUserInterface::Placement p = VRUserInterface::PlacePanel(c.panel, c.desktop);
        EXPECT_NEAR(p.m_positionX, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.m_positionY, c.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.m_scaleX, c.scaleX, 1e-4f) << c.what;
        EXPECT_NEAR(p.m_scaleY, c.scaleY, 1e-4f) << c.what;
    }
}

TEST(VRUserInterfaceTest, DisabledOrPastTheThirdPanelNothingHappens)
{
    Tessarine::Platform::NativeWindowDesc desc;
    desc.x = 560;
    desc.y = 240;
    desc.width = 800;
    desc.height = 600;
    Tessarine::Platform::NullWindow window(desc);

    VRUserInterface ui;
    EXPECT_FALSE(ui.IsEnabled());
    ui.ShowDesktopPanel(0, &window);
    ui.BeginPanel(1, 0, 0, 10, 10);
    ui.EndPanel(1);
    ui.SetDesktopCursor(100, 100);
    for (uint32_t i = 0; i < VRUserInterface::kPanelCount; ++i) {
        EXPECT_EQ(ui.GetPanel(i).m_imagePlane, nullptr) << i;
        EXPECT_EQ(ui.GetPanel(i).m_renderTarget, nullptr) << i;
    }
    EXPECT_EQ(VRDefaultOf(*ui.GetCursorPlane(), Node::kScaleX), 1.0f);
    EXPECT_EQ(ui.GetRootNode().GetNumChildren(), 0u);
    EXPECT_EQ(ui.GetRootNode().m_interface, nullptr);

    ui.SetEnabled(true);
    ui.ShowDesktopPanel(3, &window);
    ui.ShowImagePanel(3, nullptr);
    ui.BeginPanel(3, 0, 0, 10, 10);
    ui.EndPanel(3);
    EXPECT_EQ(ui.GetRootNode().GetNumChildren(), 0u);
}

TEST(VRUserInterfaceTest, AWindowPanelIsPlacedWithoutAPictureAndTheCursorFollows)
{
    TessTest::LogCapture log(true);
    Tessarine::Platform::NativeWindowDesc desc;
    desc.x = 660;
    desc.y = 240;
    desc.width = 800;
    desc.height = 600;
    Tessarine::Platform::NullWindow window(desc); // on a 1920 x 1080 display

    VRUserInterface ui;
    ui.SetEnabled(true);
    ui.SetDesktopRect({0, 0, 640, 480});
    ui.ShowDesktopPanel(2, &window);
    ui.ShowDesktopPanel(2, &window);
    const VRUserInterface::Panel& panel = ui.GetPanel(2);
    ASSERT_NE(panel.m_imagePlane, nullptr);
    ASSERT_NE(panel.m_primitive, nullptr);
    EXPECT_EQ(ui.GetDesktopRect().m_right, 1920); // taken from the window's display
    EXPECT_EQ(panel.m_imagePlane->GetOwnTexture(), nullptr);
    EXPECT_EQ(panel.m_renderTarget, nullptr);
    for (const Node* node :
         {static_cast<const Node*>(panel.m_imagePlane.get()), static_cast<const Node*>(panel.m_primitive.get())}) {
        EXPECT_NEAR(VRDefaultOf(*node, Node::kPositionX), 2.0f, 1e-5f);
        EXPECT_NEAR(VRDefaultOf(*node, Node::kPositionY), 0.0f, 1e-5f);
        EXPECT_NEAR(VRDefaultOf(*node, Node::kScaleX), 8.0f, 1e-5f);
        EXPECT_NEAR(VRDefaultOf(*node, Node::kScaleY), 6.0f, 1e-5f);
    }
    EXPECT_NEAR(VRDefaultOf(*panel.m_primitive, Node::kScaleZ), 8.0f, 1e-5f);
    EXPECT_EQ(ui.GetRootNode().GetNumChildren(), 2u); // made once
    EXPECT_EQ(ui.GetRootNode().m_interface, &ui);
    int captureRecords = 0;
    for (const auto& record : log.Records())
        captureRecords += record.message.find("window capture not available") != std::string::npos;
    EXPECT_EQ(captureRecords, 1) << "said once";

    // The cursor's marker covers 6 x 6 pixels around it.
    ui.SetDesktopCursor(1060, 540);
    const Fwd::ImagePlaneNode& cursor = *ui.GetCursorPlane();
    EXPECT_NEAR(VRDefaultOf(cursor, Node::kPositionX), 2.0f, 1e-5f);
    EXPECT_NEAR(VRDefaultOf(cursor, Node::kPositionY), 0.0f, 1e-5f);
    EXPECT_NEAR(VRDefaultOf(cursor, Node::kScaleX), 0.06f, 1e-5f);
    EXPECT_NEAR(VRDefaultOf(cursor, Node::kPositionZ), -10.0f, 1e-5f);
}

using VRUserInterfaceGpuTest = RenderDeviceFixtureOf<Fwd::RenderDevice>;

TEST_F(VRUserInterfaceGpuTest, DrawnPanelsAreComposedIntoTheDesktopWithTheCursor)
{
    Tessarine::D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    {
        VRUserInterface ui;
        ui.SetEnabled(true);
        ui.SetMirroredArea({0, 0, 32, 32});
        // A 2 x 3 area borrows a 4 x 4 target, cleared to translucent red.
        ui.BeginPanel(0, 4, 4, 6, 7);
        const VRUserInterface::Panel& small = ui.GetPanel(0);
        ASSERT_NE(small.m_renderTarget, nullptr);
        EXPECT_EQ(small.m_renderTarget->GetWidth(), 4u);
        EXPECT_EQ(small.m_renderTarget->GetHeight(), 4u);
        EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 1u) << "the panel's target is current";
        ui.EndPanel(0);
        EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 0u);
        EXPECT_EQ(small.m_imagePlane->GetOwnTexture(), small.m_renderTarget->GetTexture());
        ASSERT_EQ(ui.GetPanelTargets()->GetCount(), 1);

        // Drawn again at another size: a new target of that size.
        ui.BeginPanel(0, 16, 2, 26, 12);
        ui.EndPanel(0);
        EXPECT_EQ(ui.GetPanel(0).m_renderTarget->GetWidth(), 10u);

        Tessarine::Core::Ref<Tessarine::D3D11::RenderTarget> desktop(new Tessarine::D3D11::RenderTarget());
        ASSERT_TRUE(desktop->Create(32, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        ui.SetDesktopCursor(6, 24);
        ASSERT_TRUE(ui.ComposeDesktop(desktop));
        const std::vector<uint8_t> bytes = ReadTexture(GpuDevice(), GpuContext(), desktop->GetTexture()->GetTexture());
        ASSERT_EQ(bytes.size(), 32u * 32u * 4u);
        auto pixel = [&](int x, int y) { return &bytes[size_t(y * 32 + x) * 4]; };
        // The panel at (16, 2)-(26, 12): its clear colour, drawn opaque.
        EXPECT_EQ(pixel(20, 6)[0], 255);
        EXPECT_EQ(pixel(20, 6)[1], 0);
        EXPECT_NEAR(pixel(20, 6)[3], 102, 1);
        // The cursor's white square, 10 pixels wide around (6, 24).
        EXPECT_EQ(pixel(6, 24)[0], 255);
        EXPECT_EQ(pixel(6, 24)[1], 255);
        EXPECT_EQ(pixel(2, 21)[2], 255);
        // Elsewhere the cleared desktop.
        EXPECT_EQ(pixel(28, 28)[3], 0);
        EXPECT_EQ(pixel(10, 6)[0], 0);
    }
    // The interface gave its targets back to the cache.
    int lent = 0;
    for (auto* entry : cache.GetRenderTargetList()) lent += entry->IsLocked();
    EXPECT_EQ(lent, 0);
}

// The panel drawn in a colour, then the interface's curved screen (placed
// at the origin at scale 1) rendered off-screen in front of the fixture's
// camera, filling the frame: the screen shows the panel's colour through
// its texture slots, and shows it no more once the panel's target went
// back to the cache.
class VRUserInterfaceSceneGpuTest : public PrimitiveFrameGpuFixture {
protected:
    std::vector<Rgba> RenderScreen(Fwd::Primitive3DNode& screen)
    {
        const float background[4] = {0, 0, 0, 1};
        return PrimitiveFrame(screen, m_noMaterial, background);
    }

    Fwd::MaterialNode m_noMaterial; // not linked: the screen's own material draws
};

TEST_F(VRUserInterfaceSceneGpuTest, TheCurvedScreenShowsItsPanel)
{
    VRUserInterface ui;
    ui.SetEnabled(true);
    // 100 x 100 pixels at the desktop's centre: the screen is placed at the
    // origin at scale 1 (x and y from -1 to 1).
    ui.BeginPanel(0, 910, 490, 1010, 590);
    const VRUserInterface::Panel& panel = ui.GetPanel(0);
    ASSERT_NE(panel.m_renderTarget, nullptr);
    panel.m_renderTarget->Clear(0.2f, 0.8f, 0.4f, 1.0f);
    ui.EndPanel(0);
    Fwd::Primitive3DNode& screen = *panel.m_primitive;
    *screen.m_material.FindMode("Lit") = 0;

    const Rgba panelColour{51, 204, 102, 255};
    const std::vector<Rgba> shown = RenderScreen(screen);
    for (const auto& [x, y] : {std::pair{32u, 32u}, std::pair{4u, 6u}, std::pair{60u, 58u}})
        EXPECT_TRUE(NearBy(Pixel(shown, x, y), panelColour, 3))
                << x << "," << y << ": " << Pixel(shown, x, y);

    ui.BeginPanel(0, 910, 490, 1020, 590); // another size: the old target goes back
    ui.EndPanel(0);
    ui.SetEnabled(false);
    const std::vector<Rgba> other = RenderScreen(screen);
    EXPECT_FALSE(NearBy(Pixel(other, 32, 32), panelColour, 3)) << Pixel(other, 32, 32);
}

} // namespace

