// The screen: its importer's size properties and dialog, the clamping of
// its size, its name and node set-up, and (on the GPU) a document whose
// layer root renders into the screen named by "Offscreen Render Target",
// saved and read back.
#include "ResourceTestSupport.h"
#include "fwd/FwdTestSupport.h"
#include "support/LogCapture.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/layers/FwdNodeHierarchy.h"
#include "fwdfx/resources/FwdScreenResource.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

const char* const kScreenImporter = "11FB4342-EA58-4698-9B34-433E5C926959";

TEST(ScreenSize, IsClampedToFourAnd8192)
{
    // Values inside 4 to 8192 pass unchanged and the pairs probe both edges. A negative side ends
    // at the maximum, not the minimum: -1 gives 8192, as it would if compared as unsigned, where
    // it is 4294967295.
    const std::pair<int32_t, int32_t> cases[] = {{0, 4},       {3, 4},       {4, 4},    {5, 5},   {640, 640},
                                                 {8191, 8191}, {8192, 8192}, {10000, 8192}, {-1, 8192}};
    for (const auto& [in, out] : cases) EXPECT_EQ(FwdScreenResource::ClampSide(in), out) << in;
}

// Stands in for the user: it records the texts it is offered, then either cancels or answers with
// the texts the test has set.
class SizeDialog : public ScreenSizeDialog {
public:
    // The strings work both ways, carrying the current size in and the chosen size out.
    bool Show(void*, std::string& width, std::string& height) override
    {
        m_shownWidth = width;
        m_shownHeight = height;
        // Cancelling returns before either string is written, so the caller's texts stay as they
        // were.
        if (!m_ok) return false;
        width = m_width;
        height = m_height;
        return true;
    }
    bool m_ok = false;
    std::string m_width, m_height, m_shownWidth, m_shownHeight;
};

TEST(ScreenImporter, TheDialogEditsTheSizeAndAlwaysAnswersTrue)
{
    EngineDocument document;
    FXBase::ResourceImporter* importer = document.Get().CreateResourceImporter(kScreenImporter);
    ASSERT_NE(importer, nullptr);
    std::vector<FXBase::Property*> properties;
    importer->CollectProperties(properties);
    // This must stop the test on failure, because the next lines index both entries.
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0]->GetName(), "Width");
    EXPECT_EQ(properties[1]->GetName(), "Height");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(importer->AcceptsExtension(".png"));
    EXPECT_EQ(importer->GetDescriptor().m_name, "Offscreen Render Target");

    SizeDialog dialog;
    // The dialog is registered by address and lives on the stack, so it is unregistered again
    // before the test ends.
    ScreenSizeDialog::Set(&dialog);
    // The result is true even for a cancel, so only the property texts show whether a size was
    // taken: they stay at 1024 here and become 320 and 200 below.
    EXPECT_TRUE(importer->ShowOpenDialog(nullptr, nullptr, nullptr)); // cancelled
    EXPECT_EQ(dialog.m_shownWidth, "1024");
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueText(), "1024");
    dialog.m_ok = true;
    dialog.m_width = "320";
    dialog.m_height = "200";
    EXPECT_TRUE(importer->ShowOpenDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueText(), "320");
    EXPECT_EQ(importer->FindProperty("", "Height")->GetValueText(), "200");
    ScreenSizeDialog::Set(nullptr);
    importer->Release();
}

class ScreenResourceGpuTest : public DrawGpuFixture {
protected:
    void SetUp() override
    {
        DrawGpuFixture::SetUp();
        m_device->SetViewportRect(0, 0, kSize, kSize);
        m_document = std::make_unique<EngineDocument>();
    }
    void TearDown() override
    {
        // The document goes first, so that its resources are let go while the fixture's device
        // still exists.
        m_document.reset();
        DrawGpuFixture::TearDown();
    }
    // Sizes go in as text, the way a document or dialog supplies them. The caller must release the
    // returned screen; it is null if nothing was made or the resource has another type.
    FwdScreenResource* Import(const std::string& width, const std::string& height)
    {
        FXBase::ResourceImporter* importer = m_document->Get().CreateResourceImporter(kScreenImporter);
        importer->FindProperty("", "Width")->FromText(width.c_str());
        importer->FindProperty("", "Height")->FromText(height.c_str());
        FXBase::Resource* resource = nullptr;
        // A non-fatal check, since the fatal ones only work in functions returning void. A failure
        // therefore still reaches the release and the cast below.
        EXPECT_TRUE(importer->CreateResource(&resource));
        importer->Release();
        return dynamic_cast<FwdScreenResource*>(resource);
    }
    std::unique_ptr<EngineDocument> m_document;
};

TEST_F(ScreenResourceGpuTest, ImportingMakesATargetOfTheClampedSize)
{
    struct Case {
        const char* m_width;
        const char* m_height;
        uint32_t m_targetWidth, m_targetHeight;
    };
    // The text is turned into a whole number before clamping: "640.9" loses its fraction and gives
    // 640, "0" and "3" are raised to 4, and "-1" becomes 8192.
    for (const Case& c : {Case{"1024", "1024", 1024, 1024}, Case{"0", "3", 4, 4}, Case{"640.9", "5", 640, 5},
                          Case{"-1", "16", 8192, 16}}) {
        FwdScreenResource* screen = Import(c.m_width, c.m_height);
        ASSERT_NE(screen, nullptr) << c.m_width;
        ASSERT_NE(screen->GetRenderTarget(), nullptr) << c.m_width;
        EXPECT_EQ(screen->GetRenderTarget()->GetWidth(), c.m_targetWidth) << c.m_width;
        EXPECT_EQ(screen->GetRenderTarget()->GetHeight(), c.m_targetHeight) << c.m_width;
        EXPECT_EQ(screen->GetRenderTarget()->GetTexture()->GetFormat(), Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
        // The name reports the clamped size, not the typed one: "0" by "3" reads "Screen: Width 4,
        // Height 4".
        EXPECT_EQ(screen->GetName(), "Screen: Width " + std::to_string(c.m_targetWidth) + ", Height " +
                                         std::to_string(c.m_targetHeight));
        EXPECT_EQ(screen->GetTypeName(), "Screen");
        EXPECT_EQ(screen->GetCategory(), 0);
        screen->Release();
    }
}

// The layer root renders into the screen its "Offscreen Render Target"
// names; without one the screen keeps what it held.
TEST_F(ScreenResourceGpuTest, TheLayerRootRendersIntoTheScreenItNames)
{
    std::string text = ReadTextFile(ResourceDataPath("screen.script"));
    ASSERT_TRUE(m_document->Parse(text));
    auto* screen = dynamic_cast<FwdScreenResource*>(m_document->Find(1));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetName(), "Screen: Width 16, Height 8");
    FXBase::Layer* layer = m_document->Get().GetScene(0)->GetLayer(0);
    auto* root = dynamic_cast<FwdNodeHierarchy*>(layer->GetNode(0));
    ASSERT_NE(root, nullptr);

    // Draws one frame at a fixed time. Both targets are first cleared to colours the test does not
    // expect, opaque green and transparent black, so a matching pixel can only come from this
    // render.
    auto renderFrame = [&] {
        m_target->Clear(0, 1, 0, 1);
        screen->GetRenderTarget()->Clear(0, 0, 0, 0);
        // The push takes an array of target pointers, so a single target needs a local variable
        // whose address can be passed.
        D3D11::RenderTarget* output = m_target;
        m_device->PushRenderTargets(&output, 1, nullptr, false);
        FXBase::UpdateContext update;
        // Update and render get the same time, so the frame is drawn for the moment it was updated
        // to.
        update.m_localTime = update.m_globalTime = 50;
        layer->Update(update);
        FXBase::FrameRenderInfo info;
        info.m_localTime = info.m_globalTime = 50;
        layer->Render(info);
        m_device->PopRenderTargets();
    };
    renderFrame();
    // The root's scene keeps the target it was given, which must be the screen's own and not a
    // copy.
    EXPECT_EQ(root->GetScene().m_offscreenOutput, screen->GetRenderTarget());
    const std::vector<Rgba> inScreen = ReadPixels(screen->GetRenderTarget());
    ASSERT_EQ(inScreen.size(), 16u * 8u);
    // The first and last of the 128 pixels are opposite corners, so together they show that the
    // image spans the whole 16 by 8 target. Each channel may be off by 1 for rounding.
    EXPECT_PRED3(NearBy, inScreen[0], (Rgba{51, 102, 204, 255}), 1);
    EXPECT_PRED3(NearBy, inScreen[16 * 8 - 1], (Rgba{51, 102, 204, 255}), 1);
    // The screen's image reaches the layer's output too.
    EXPECT_PRED3(NearBy, Pixel(ReadPixels(), 32, 32), (Rgba{51, 102, 204, 255}), 1);

    // Saved and read again, the reference and the size come back.
    const std::string saved = m_document->Save();
    // This destroys the first document, so screen, layer and root must not be used from here on;
    // the objects are looked up afresh.
    m_document = std::make_unique<EngineDocument>();
    ASSERT_TRUE(m_document->Parse(saved));
    auto* again = dynamic_cast<FwdScreenResource*>(m_document->Find(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "Screen: Width 16, Height 8");
    auto* root2 = dynamic_cast<FwdNodeHierarchy*>(m_document->Get().GetScene(0)->GetLayer(0)->GetNode(0));
    ASSERT_NE(root2, nullptr);
    // The reference is held as the text of the screen's resource id, the same 1 that Find takes
    // above.
    EXPECT_EQ(root2->FindProperty("Attributes", "Offscreen Render Target")->GetValueText(), "1");
}

} // namespace
