// The depth-camera handlers over test managers: frames reach R16_UINT depth
// and RGBA colour textures through their rings; cameras without colour get
// opaque white colour and a zero colour-to-depth mapping; a RealSense
// camera writes 16-bit depth even where the row pitch would hold floats;
// indices past the limits change nothing; one handler of a kind per
// process; and without managers (the platform's case) nothing happens but
// one "not available" line.
#include "d3d11/Kinect2Handler.h"
#include "d3d11/KinectHandler.h"
#include "d3d11/NCAMHandler.h"
#include "d3d11/Realsense2Handler.h"
#include "d3d11/Texture.h"

#include "core/system/DepthCameraManagers.h"
#include "core/system/NotAvailableNotice.h"

#include "d3d11/TextureTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
namespace Core = Tessarine::Core;

namespace {

using DepthCameraHandlersGpuTest = TextureGpuFixture;

// Adding 257 moves both bytes of a value by one: seed 3 gives 0x0003, 0x0104, 0x0205. A swapped
// byte, a lost high byte or a shifted row therefore shows up in the comparison. The cast would
// wrap large sums to 16 bits.
std::vector<uint16_t> Depth(uint32_t count, uint16_t seed)
{
    std::vector<uint16_t> values(count);
    for (uint32_t i = 0; i < count; ++i) values[i] = uint16_t(seed + i * 257);
    return values;
}

// The size is in bytes, not elements, so callers with 16-bit depth pass twice the value count. The
// copy has the same form as what Read returns, so the two compare directly.
std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Writes packed rows into mapped memory of the given pitch.
void WriteRows(const Core::MappedImage& target, const void* source, uint32_t rowBytes, uint32_t rows)
{
    // Source rows lie rowBytes apart but target rows lie m_rowPitch apart, so one memcpy over the
    // whole image would skew every row after the first whenever the pitch is larger. Padding bytes
    // behind a row stay untouched. The size_t casts keep the offsets from being multiplied in 32
    // bits.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(target.m_data) + size_t(y) * target.m_rowPitch,
                    static_cast<const uint8_t*>(source) + size_t(y) * rowBytes, rowBytes);
}

// A device whose flags change only when a test sets them: copying does not clear "new", so each
// later Update sees fresh data again. The image sizes are fixed at 2 × 2 colour and 4 × 3 depth
// and must match what TestKinectManager reports.
class TestKinect : public Core::KinectDevice {
public:
    bool HasNewColour() override { return m_newColour; }
    bool HasNewDepth() override { return m_newDepth; }
    bool IsColourChanged() const override { return m_colourChanged; }
    void CopyColour(const Core::MappedImage& target) override
    {
        // Counted because a repeated write of the same bytes could not be seen in the texture.
        ++m_colourCopies;
        WriteRows(target, m_colour.data(), 2 * 4, 2);
    }
    void CopyDepth(const Core::MappedImage& target) override { WriteRows(target, m_depth.data(), 4 * 2, 3); }
    bool m_newColour = true, m_newDepth = true, m_colourChanged = false;
    int m_colourCopies = 0;
    std::vector<uint8_t> m_colour = std::vector<uint8_t>(2 * 2 * 4, 0x5A);
    std::vector<uint16_t> m_depth = Depth(4 * 3, 3);
};

class TestKinectManager : public Core::KinectManager {
public:
    uint32_t GetDeviceCount() const override { return uint32_t(m_devices.size()); }
    // A null entry is a slot that counts as a device but has none behind it; an index past the end
    // gives null as well. The pointers are not owned.
    Core::KinectDevice* GetDevice(uint32_t index) override { return index < m_devices.size() ? m_devices[index] : nullptr; }
    uint32_t GetColourWidth() const override { return 2; }
    uint32_t GetColourHeight() const override { return 2; }
    uint32_t GetDepthWidth() const override { return 4; }
    uint32_t GetDepthHeight() const override { return 3; }
    std::vector<Core::KinectDevice*> m_devices;
};

TEST_F(DepthCameraHandlersGpuTest, KinectDepthPassesTheRingAndColourIsWrittenWhenNewOrChanged)
{
    TestKinectManager manager;
    TestKinect kinect;
    manager.m_devices = {&kinect, nullptr};
    // Nothing passes the manager to the handler, which finds it by itself. Declared last, the
    // handler is destroyed first, while the manager and device still exist.
    D3D11::KinectHandler handler;
    handler.UpdateAll();
    ASSERT_NE(handler.GetDepthTexture(0), nullptr);
    EXPECT_EQ(handler.GetDepthTexture(0)->GetFormat(), Gpu::FORMAT_R16_UINT);
    // After a single Update the texture already holds that frame, so passing through the ring does
    // not delay the depth by a turn.
    EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(kinect.m_depth.data(), 4 * 3 * 2));
    ASSERT_NE(handler.GetColourTexture(0), nullptr);
    EXPECT_EQ(Read(handler.GetColourTexture(0)->GetTexture()), kinect.m_colour);
    EXPECT_EQ(handler.GetRingIndex(0), 1u);
    EXPECT_TRUE(handler.IsActive(0));
    EXPECT_FALSE(handler.IsActive(1)); // a slot without a device

    // New colour but unchanged content: the texture is not written again.
    kinect.m_newDepth = false;
    handler.Update(0);
    // The one copy is from the first update, which filled the texture although m_colourChanged was
    // false.
    EXPECT_EQ(kinect.m_colourCopies, 1);
    // Without new depth the ring does not turn.
    EXPECT_EQ(handler.GetRingIndex(0), 1u);
    kinect.m_colourChanged = true;
    kinect.m_newDepth = true;
    // A new seed makes these values differ from the first frame, so the final read cannot pass on
    // depth left over from before.
    kinect.m_depth = Depth(4 * 3, 999);
    for (int i = 0; i < 4; ++i) handler.Update(0);
    // One copy from before plus one for each of the four updates.
    EXPECT_EQ(kinect.m_colourCopies, 5);
    EXPECT_EQ(handler.GetRingIndex(0), 1u); // four more turns of a ring of four
    EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(kinect.m_depth.data(), 4 * 3 * 2));
}

class TestKinect2 : public Core::Kinect2Device {
public:
    bool HasNewFrame() override { return true; }
    uint32_t GetColourWidth() const override { return 3; }
    uint32_t GetColourHeight() const override { return 2; }
    uint32_t GetDepthWidth() const override { return 2; }
    uint32_t GetDepthHeight() const override { return 2; }
    bool IsColourEnabled() const override { return m_colour; }
    // A target without memory means that the handler does not want that image. Depth is written
    // without a check, so its target must be mapped on every call.
    void CopyFrame(const Core::Kinect2FrameTargets& targets) override
    {
        m_sawColour = targets.m_colour.m_data != nullptr;
        m_sawMapping = targets.m_mapping.m_data != nullptr;
        WriteRows(targets.m_depth, m_depth.data(), 2 * 2, 2);
        if (m_sawColour) WriteRows(targets.m_colour, m_colourPixels.data(), 3 * 4, 2);
        // The mapping has one entry of two floats, 8 bytes, per depth pixel, so its rows follow
        // the 2 × 2 depth size and not the 3 × 2 colour size.
        if (m_sawMapping) WriteRows(targets.m_mapping, m_mapping.data(), 2 * 8, 2);
    }
    // The two "saw" flags start as true, so the pass without colour fails if CopyFrame is never
    // called.
    bool m_colour = false, m_sawColour = true, m_sawMapping = true;
    std::vector<uint16_t> m_depth = Depth(4, 40);
    std::vector<uint8_t> m_colourPixels = std::vector<uint8_t>(3 * 2 * 4, 0x11);
    // Four bytes of 0x3F form an ordinary float of about 0.75, clearly different from the zero
    // mapping expected without colour.
    std::vector<uint8_t> m_mapping = std::vector<uint8_t>(2 * 2 * 8, 0x3F);
};

class TestKinect2Manager : public Core::Kinect2Manager {
public:
    uint32_t GetDeviceCount() const override { return 2; }
    // Every index gives the same device, so a handler that also took index 1 would find a working
    // camera there and report it as active.
    Core::Kinect2Device* GetDevice(uint32_t) override { return m_device; }
    Core::Kinect2Device* m_device = nullptr;
};

TEST_F(DepthCameraHandlersGpuTest, Kinect2WithAndWithoutColour)
{
    // Manager, device and handler are made anew in each pass, so the colour pass cannot inherit
    // textures or a ring position from the pass without colour.
    for (const bool colour : {false, true}) {
        TestKinect2Manager manager;
        TestKinect2 kinect;
        kinect.m_colour = colour;
        manager.m_device = &kinect;
        D3D11::Kinect2Handler handler;
        handler.UpdateAll(); // device 0 only, though the manager has two
        EXPECT_EQ(kinect.m_sawColour, colour);
        EXPECT_EQ(kinect.m_sawMapping, colour);
        ASSERT_NE(handler.GetDepthTexture(0), nullptr);
        EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(kinect.m_depth.data(), 8));
        ASSERT_NE(handler.GetColourTexture(0), nullptr);
        ASSERT_NE(handler.GetMappingTexture(0), nullptr);
        EXPECT_EQ(handler.GetMappingTexture(0)->GetFormat(), Gpu::FORMAT_R32G32_FLOAT);
        // The colour texture has the camera's colour width even when colour is off and the pixels
        // are just filled in.
        EXPECT_EQ(handler.GetColourTexture(0)->GetWidth(), 3u);
        EXPECT_EQ(Read(handler.GetColourTexture(0)->GetTexture()),
                  colour ? kinect.m_colourPixels : std::vector<uint8_t>(3 * 2 * 4, 0xFF));
        EXPECT_EQ(Read(handler.GetMappingTexture(0)->GetTexture()),
                  colour ? kinect.m_mapping : std::vector<uint8_t>(2 * 2 * 8, 0x00));
        EXPECT_EQ(handler.GetRingIndex(0), 1u);
        EXPECT_FALSE(handler.IsActive(1));
    }
}

// No method is overridden: the constructor fills the base's fields directly. m_newestDepth and
// m_newestColour point into this object's own vectors, so it must not be copied, nor its vectors
// resized, once it is built.
class TestRealsense : public Core::Realsense2BaseInstance {
public:
    TestRealsense(bool colour, uint32_t depthWidth)
    {
        m_depthWidth = depthWidth;
        m_depthHeight = 2;
        m_colourWidth = 2;
        m_colourHeight = 2;
        m_hasColour = colour;
        m_depth = Depth(depthWidth * 2, 5);
        // Taken after m_depth has its final contents, since assigning the vector can move its
        // storage.
        m_newestDepth = m_depth.data();
        // Set even for a camera without colour. A handler that went by this pointer instead of
        // m_hasColour would upload the 0x77 bytes where white is expected.
        m_newestColour = m_colour.data();
    }
    std::vector<uint16_t> m_depth;
    std::vector<uint8_t> m_colour = std::vector<uint8_t>(2 * 2 * 4, 0x77);
};

class TestRealsenseManager : public Core::Realsense2Manager {
public:
    uint32_t GetInstanceCount() const override { return uint32_t(m_cameras.size()); }
    // There is no bounds check, so the caller must keep the index below GetInstanceCount.
    Core::Realsense2BaseInstance* GetInstance(uint32_t index) override { return m_cameras[index]; }
    std::vector<Core::Realsense2BaseInstance*> m_cameras;
};

TEST_F(DepthCameraHandlersGpuTest, RealsenseDepthStaysSixteenBitAndMissingColourIsWhite)
{
    TestRealsenseManager manager;
    // A narrow depth image: the staging row pitch has room for 4 bytes a
    // value, yet the R16_UINT texture must get the 16-bit values.
    TestRealsense withColour(true, 2), withoutColour(false, 3);
    manager.m_cameras = {&withColour, &withoutColour};
    D3D11::Realsense2Handler handler;
    handler.UpdateAll();
    for (uint32_t i = 0; i < 2; ++i) {
        const TestRealsense& camera = i == 0 ? withColour : withoutColour;
        ASSERT_NE(handler.GetDepthTexture(i), nullptr) << i;
        EXPECT_EQ(handler.GetDepthTexture(i)->GetFormat(), Gpu::FORMAT_R16_UINT);
        EXPECT_EQ(Read(handler.GetDepthTexture(i)->GetTexture()),
                  Bytes(camera.m_depth.data(), camera.m_depth.size() * 2))
            << i;
        ASSERT_NE(handler.GetColourTexture(i), nullptr) << i;
        EXPECT_EQ(Read(handler.GetColourTexture(i)->GetTexture()),
                  i == 0 ? camera.m_colour : std::vector<uint8_t>(2 * 2 * 4, 0xFF))
            << i;
        EXPECT_EQ(handler.GetRingIndex(i), 1u);
    }
    handler.UpdateAll();
    // The second turn brings the index from 1 back to 0: this ring has two places, where the
    // Kinect's has four.
    EXPECT_EQ(handler.GetRingIndex(0), 0u);
}

TEST_F(DepthCameraHandlersGpuTest, IndicesPastTheLimitChangeNothing)
{
    TestKinectManager kinects;
    TestKinect kinect;
    // The same device fills every slot, so an index is not turned away merely because its slot is
    // empty.
    kinects.m_devices.assign(10, &kinect);
    TestKinect2Manager kinect2s;
    TestKinect2 kinect2;
    kinect2s.m_device = &kinect2;
    TestRealsenseManager realsenses;
    TestRealsense camera(false, 2);
    realsenses.m_cameras.assign(8, &camera);
    D3D11::KinectHandler kinectHandler;
    D3D11::Kinect2Handler kinect2Handler;
    D3D11::Realsense2Handler realsenseHandler;
    // One valid update first gives each handler an active device and ring index 1, the state that
    // the calls past the limit must leave alone.
    kinectHandler.Update(0);
    kinect2Handler.Update(0);
    realsenseHandler.Update(0);

    kinectHandler.Update(D3D11::KinectHandler::kMaxDevices);
    // The limit here is a single device, although the manager reports two.
    kinect2Handler.Update(1);
    realsenseHandler.Update(D3D11::Realsense2Handler::kMaxDevices);
    EXPECT_TRUE(kinectHandler.IsActive(0));
    EXPECT_FALSE(kinectHandler.IsActive(D3D11::KinectHandler::kMaxDevices));
    EXPECT_TRUE(kinect2Handler.IsActive(0));
    EXPECT_TRUE(realsenseHandler.IsActive(0));
    EXPECT_EQ(kinectHandler.GetRingIndex(0), 1u);
    EXPECT_EQ(kinect2Handler.GetRingIndex(0), 1u);
    EXPECT_EQ(realsenseHandler.GetRingIndex(0), 1u);
    EXPECT_EQ(realsenseHandler.GetDepthTexture(D3D11::Realsense2Handler::kMaxDevices), nullptr);
}

// The newest handler takes the instance pointer even though its constructor logs a failed check.
// Destroying the older one then logs as well, because the pointer is no longer its own, and must
// not clear it. The unique_ptrs allow this order of destruction, oldest first, which plain locals
// would reverse.
template <class Handler>
void CheckOneHandlerPerProcess(const std::string& source)
{
    LogCapture log;
    auto first = std::make_unique<Handler>();
    EXPECT_EQ(log.Count(2), 0u) << source;
    auto second = std::make_unique<Handler>();
    EXPECT_TRUE(HasRecord(log, source, 2, "m_instance == 0", "")) << source;
    EXPECT_EQ(Handler::GetInstance(), second.get()) << source;
    first.reset();
    EXPECT_TRUE(HasRecord(log, source, 2, "m_instance == this", "")) << source;
    EXPECT_EQ(Handler::GetInstance(), second.get()) << source;
    second.reset();
    EXPECT_EQ(Handler::GetInstance(), nullptr) << source;
}

// Without a render device: the device's own stream and NCAM handlers would
// be the instances otherwise.
TEST(DepthCameraHandlersTest, OneHandlerOfAKindPerProcess)
{
    CheckOneHandlerPerProcess<D3D11::KinectHandler>("KinectHandler");
    CheckOneHandlerPerProcess<D3D11::Kinect2Handler>("Kinect2Handler");
    CheckOneHandlerPerProcess<D3D11::Realsense2Handler>("Realsense2Handler");
    CheckOneHandlerPerProcess<D3D11::NCAMHandler>("NCAMHandler");
    // The Kinect handler is also the skeleton sensors' handler.
    {
        // The braces end the handler's life before the next check, which expects its destructor to
        // have cleared the base's pointer.
        D3D11::KinectHandler handler;
        EXPECT_EQ(Core::BaseKinectHandler::m_instance, &handler);
    }
    EXPECT_EQ(Core::BaseKinectHandler::m_instance, nullptr);
}

TEST(DepthCameraHandlersTest, WithoutManagersEachHandlerSaysNotAvailableOnce)
{
    // The notices are remembered outside the handlers, so a test that ran earlier in the same
    // process could have used them up. Forgetting them comes before anything that might log.
    Core::ForgetNotAvailableNotices();
    LogCapture log;
    D3D11::KinectHandler kinect;
    D3D11::Kinect2Handler kinect2;
    D3D11::Realsense2Handler realsense;
    kinect.Initialise();
    kinect2.Initialise();
    realsense.Initialise();
    // With Initialise, each handler gets seven calls that could report the missing manager, and
    // one line each is expected.
    for (uint32_t i = 0; i < 3; ++i) {
        kinect.UpdateAll();
        kinect.Update(i);
        kinect2.UpdateAll();
        kinect2.Update(i);
        realsense.UpdateAll();
        realsense.Update(i);
    }
    EXPECT_FALSE(kinect.IsActive(0));
    EXPECT_EQ(kinect.GetDepthTexture(0), nullptr);
    EXPECT_EQ(kinect2.GetColourTexture(0), nullptr);
    EXPECT_EQ(realsense.GetDepthTexture(0), nullptr);
    std::vector<std::string> messages;
    for (const LogRecord& r : log.Records()) messages.push_back(r.message);
    // Comparing the whole list also rules out other records; its order is that in which the
    // handlers are first called.
    EXPECT_EQ(messages, (std::vector<std::string>{Core::NotAvailableText(Core::NotAvailable::Kinect),
                                                  Core::NotAvailableText(Core::NotAvailable::Kinect2),
                                                  Core::NotAvailableText(Core::NotAvailable::Realsense)}));
    EXPECT_EQ(log.Count(1), 3u);
}

} // namespace
