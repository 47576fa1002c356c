// The device and its context are used from the main thread only: an entry
// point called from another thread reaches the debug-check handler, named.
#include "support/gpu/GpuFixture.h"

#include "platform/os/DebugCheck.h"

#include <string>
#include <thread>

using namespace TessTest;

namespace {

#if TESS_DEBUG_CHECKS
struct OffMainThread {
    std::string entry;
};
// Throws so that the entry point goes no further on the wrong thread.
void Throw(const char*, int, const char*, const char* message) { throw OffMainThread{message}; }

class GpuMainThreadTest : public GpuFixture {};

TEST_F(GpuMainThreadTest, EntryPointsCalledFromAnotherThreadAreReported)
{
    Ref<Gpu::Texture2D> target = MakeTarget(4, 4);
    Tessarine::Platform::AssertionHandler previous = Tessarine::Platform::SetAssertionHandler(&Throw);
    auto entryOf = [](auto call) {
        std::string entry;
        std::thread worker([&] {
            try {
                call();
            } catch (const OffMainThread& failure) {
                entry = failure.entry;
            }
        });
        worker.join();
        return entry;
    };
    Gpu::BufferDesc desc;
    desc.ByteWidth = 16;
    EXPECT_EQ(entryOf([&] {
                  Ref<Gpu::Buffer> buffer;
                  m_device->CreateBuffer(&desc, nullptr, buffer.Put());
              }),
              "CreateBuffer");
    EXPECT_EQ(entryOf([&] { m_context->Draw(3, 0); }), "PrepareDraw");
    EXPECT_EQ(entryOf([&] { m_context->CopyResource(target, target); }), "CopyResource");
    Tessarine::Platform::SetAssertionHandler(previous);

    // On the main thread the same calls pass.
    Ref<Gpu::Buffer> buffer;
    EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, buffer.Put()), Gpu::S_OK);
}
#endif

} // namespace
