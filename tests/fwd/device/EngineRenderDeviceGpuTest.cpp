// The engine's render device: the BC1 frame capture, read-back handlers,
// the default uber shader's list of used permutations, cleared and
// precompiled again, and the headset user interface's life.

#include "../support/LogCapture.h"
#include "../video/BlockImage.h"
#include "../support/gpu/RenderDeviceFixture.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwd/device/RenderReadbackHandler.h"
#include "fwd/render/Shader.h"
#include "fwd/device/VRUserInterface.h"
#include "platform/gpu/Resource.h"

#include <memory>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

using EngineRenderDeviceGpuTest = RenderDeviceFixtureOf<Fwd::RenderDevice>;

// Runs one capture life cycle on the fixture's device: refused before CreateReadback, recreated at
// three sizes, filled with a known colour and decoded, then refused again after ReleaseReadback.
TEST_F(EngineRenderDeviceGpuTest, TheCompressedCaptureHoldsTheFrameAsBC1Blocks)
{
    EXPECT_FALSE(m_device->ReadbackCompressedFrame(false)) << "before a capture exists";
    // BC1 stores whole 4 x 4 blocks, so each side rounds up to a multiple of four: 1918 needs 480
    // blocks and gives 1920, 1078 needs 270 and gives 1080, and a single pixel still takes a full
    // block.
    struct Case {
        uint32_t width, height, compressedWidth, compressedHeight;
    } cases[] = {{1918, 1078, 1920, 1080}, {64, 32, 64, 32}, {1, 1, 4, 4}};
    for (const Case& c : cases) {
        // The frame targets take the new size before the capture does, so both agree when the
        // frame is compressed. No ReleaseReadback runs between rounds, so CreateReadback must also
        // cope with an existing capture of another size.
        m_device->ResizeFrameTargets(c.width, c.height);
        m_device->CreateReadback(c.width, c.height);
        Tessarine::D3D11::Texture* compressed = m_device->GetCompressedCaptureTexture();
        ASSERT_NE(compressed, nullptr) << c.width;
        EXPECT_EQ(compressed->GetWidth(), c.compressedWidth);
        EXPECT_EQ(compressed->GetHeight(), c.compressedHeight);
        EXPECT_EQ(compressed->GetFormat(), Gpu::FORMAT_BC1_UNORM);
        // A block row can be longer than the read-back buffer of a tiny
        // capture (8 bytes against 4 for 1 x 1): the copy stays inside it.
        EXPECT_TRUE(m_device->ReadbackCompressedFrame(false)) << c.width;
    }
    // A solid green 64 x 32 frame: every block decodes green (the dither
    // may take a pixel a step below full green).
    m_device->ResizeFrameTargets(64, 32);
    m_device->CreateReadback(64, 32);
    Tessarine::D3D11::RenderTarget* frame = Tessarine::D3D11::RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    std::vector<uint8_t> green(64 * 32 * 4, 0);
    // Only bytes 1 and 3 of each pixel are set, which are green and alpha in both RGBA and BGRA
    // order.
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
    GpuContext()->UpdateSubresource(frame->GetTexture()->GetTexture(), 0, nullptr, green.data(), 64 * 4, 0);
    ASSERT_TRUE(m_device->ReadbackCompressedFrame(false));
    // The pointer is borrowed from the device and is read before ReleaseReadback below.
    const uint8_t* blocks = m_device->GetReadbackBuffer();
    // Eight block rows of 16 blocks, 8 bytes each.
    for (size_t block = 0; block < 8 * 16; ++block) {
        Rgba colours[16];
        // Blocks are read as tightly packed rows: block 17, the second block of the second row,
        // starts at byte 136.
        DecodeColourBlock(blocks + block * 8, false, colours);
        for (const Rgba& c : colours) {
            ASSERT_EQ(c.r, 0) << block;
            // BC1 endpoints keep six bits of green, so one step below the full 63 is 62, which
            // expands to 251.
            ASSERT_GE(c.g, 251) << block;
            ASSERT_EQ(c.b, 0) << block;
            ASSERT_EQ(c.a, 255) << block;
        }
    }
    m_device->ReleaseReadback();
    EXPECT_EQ(m_device->GetCompressedCaptureTexture(), nullptr);
    EXPECT_FALSE(m_device->ReadbackCompressedFrame(false));
}

TEST_F(EngineRenderDeviceGpuTest, HandlersAreTheEnginesReadbackHandlers)
{
    // The caller owns the returned handler, hence the unique_ptr.
    std::unique_ptr<Tessarine::Core::BaseRenderReadbackHandler> handler(m_device->CreateRenderReadbackHandler());
    ASSERT_NE(dynamic_cast<Fwd::RenderReadbackHandler*>(handler.get()), nullptr);
    EXPECT_FALSE(handler->ReservedSave("x", 1, 2));
    EXPECT_TRUE(handler->ReservedCheck(1, 2, 3));
}

TEST_F(EngineRenderDeviceGpuTest, TheHeadsetInterfaceIsMadeOnceAndGoesWithTheDeviceContext)
{
    // Capturing starts before the interface is created, so the message logged on creation is
    // caught.
    LogCapture log;
    EXPECT_EQ(m_device->GetVRUserInterface(), nullptr) << "none until asked for";
    m_device->CreateVRUserInterface();
    auto* first = dynamic_cast<Fwd::VRUserInterface*>(m_device->GetVRUserInterface());
    ASSERT_NE(first, nullptr);
    m_device->CreateVRUserInterface();
    EXPECT_EQ(m_device->GetVRUserInterface(), first) << "a second request keeps the first";
    EXPECT_TRUE(log.Contains("VR user interface: not available"));

    // Without a headset runtime it stays disabled: panel calls change nothing.
    EXPECT_FALSE(first->IsEnabled());
    // Panel 0 is a valid index, so the zero target count below shows that the disabled state alone
    // keeps BeginPanel from borrowing one.
    first->BeginPanel(0, 0, 0, 2, 3);
    first->EndPanel(0);
    first->ShowImagePanel(3, nullptr);
    first->SetDesktopCursor(10, 10);
    EXPECT_EQ(first->GetPanelTargets()->GetCount(), 0);

    // The device owns the interface, so the pointer held in first dangles from here on and must
    // not be used again.
    m_device->ReleaseResources();
    EXPECT_EQ(m_device->GetVRUserInterface(), nullptr) << "clearing the device context destroys it";
    m_device->CreateVRUserInterface();
    EXPECT_NE(m_device->GetVRUserInterface(), nullptr) << "and it can be made again";
}

TEST_F(EngineRenderDeviceGpuTest, PermutationsAreListedClearedAndPrecompiledAgain)
{
    EXPECT_EQ(m_device->GetUsedShaderPermutations(), "version_001 ");
    {
        // The inner scope ends this capture before the later one begins, so each precompile has to
        // log its own message.
        LogCapture log;
        m_device->PrecompileShaderPermutations("version_001 1000_0 ");
        // The version token leads the list but is not counted as a shader.
        EXPECT_TRUE(log.Contains("Precompiled 1 shaders."));
    }
    // This is a copy, so it outlives the clearing and can be fed back unchanged.
    const std::string list = m_device->GetUsedShaderPermutations();
    EXPECT_EQ(list, "version_001 1000_0 ");
    m_device->ClearResourceCache();
    EXPECT_EQ(m_device->GetUsedShaderPermutations(), "version_001 ");
    EXPECT_EQ(m_device->GetDefaultUberShader()->GetPermutationCount(), 0);
    LogCapture log;
    m_device->PrecompileShaderPermutations(list);
    EXPECT_TRUE(log.Contains("Precompiled 1 shaders."));
    EXPECT_EQ(m_device->GetUsedShaderPermutations(), list);
    // The key's first field appears in hexadecimal in the list, so 0x1000 here matches the entry
    // 1000_0.
    Fwd::ShaderPermutation* permutation = m_device->GetDefaultUberShader()->GetPermutation({0x1000, 0, 0, ""});
    ASSERT_NE(permutation, nullptr);
    EXPECT_NE(permutation->GetTechniqueForPass(0), nullptr);
}

} // namespace
