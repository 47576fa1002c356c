// The capture handlers' life cycles over fake capture systems: a device's
// close waits for its reader (bounded) and always ends reader and source;
// the Media Foundation handler releases device, texture and runtime; the
// DirectShow handler takes its graph apart in order and reports leaks; the
// transform filter copies samples in order and sizes its buffers; with no
// capture system at all both handlers say "not available" once.
#include "CaptureTestSupport.h"
#include "core/video/CaptureGraph.h"
#include "core/video/CaptureRuntime.h"
#include "core/video/DirectShowHandler.h"
#include "core/video/MediaFoundationCaptureTexture.h"
#include "core/video/MediaFoundationHandler.h"
#include "core/video/MediaFoundationVideoCaptureDevice.h"
#include "core/video/TransformVideoFilter.h"

#include "core/system/NotAvailableNotice.h"
#include "core/system/Ref.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessarine::TessarineVideo;
using TessTest::LogCapture;
using Calls = std::vector<std::string>;

// A source reader that records the calls it gets. The Stop value picks its answer to a stop
// request: refuse it, accept it and never report back, or accept it and report from a second
// thread.
class FakeReader : public CaptureSourceReader {
public:
    enum class Stop { Fails, Never, OnItsThread };
    FakeReader(Calls& calls, Stop stop) : m_calls(calls), m_stop(stop) {}
    ~FakeReader() override
    {
        // The thread uses this object and the device, so it has to end first; destroying a
        // std::thread that is still joinable would also terminate the program.
        if (m_thread.joinable()) m_thread.join();
    }
    bool RequestStop() override
    {
        m_calls.push_back("request stop");
        if (m_stop == Stop::OnItsThread)
            m_thread = std::thread([this] {
                // The delay makes it likely that Close() is already waiting when the report comes,
                // and it is short against the limit of 200 given to the device in the test.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                m_device->OnReaderStopped();
            });
        // False means that no report will follow, so there is nothing to wait for.
        return m_stop != Stop::Fails;
    }
    void End() override { m_calls.push_back("end reader"); }
    void StopSource() override { m_calls.push_back("stop source"); }
    void ShutdownSource() override { m_calls.push_back("shut down source"); }

    // Only a reference: the list must outlive the reader, and so the device that owns the reader.
    Calls& m_calls;
    Stop m_stop;
    // Set after construction, because the device takes the reader in its own constructor and has
    // no address before that. Only OnItsThread uses it.
    MediaFoundationVideoCaptureDevice* m_device = nullptr;
    std::thread m_thread;
};

// Runs one close for each answer of the reader. Only a report that arrives makes Close() return
// true, and only a wait that runs out is logged; a refused stop returns false silently.
TEST(CaptureHandlersTest, DeviceCloseWaitsBoundedAndAlwaysEndsTheReader)
{
    struct Case {
        FakeReader::Stop stop;
        bool closed;
        bool warned;
    };
    const Case cases[] = {
        {FakeReader::Stop::OnItsThread, true, false},
        {FakeReader::Stop::Never, false, true},
        {FakeReader::Stop::Fails, false, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Calls calls;
        auto reader = std::make_unique<FakeReader>(calls, c.stop);
        // The plain pointer is taken before the reader is moved into the device, since the
        // unique_ptr is empty afterwards.
        FakeReader* fake = reader.get();
        MediaFoundationVideoCaptureDevice device(std::move(reader), 200);
        fake->m_device = &device;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.Close(), c.closed) << int(c.stop);
        const auto waited = std::chrono::steady_clock::now() - start;
        // A loose bound for slow machines: it shows that the wait ends, not how long it takes.
        EXPECT_LT(waited, std::chrono::seconds(5)) << int(c.stop);
        // The reader and its source are ended in the same order in all three cases, even when the
        // stop failed.
        EXPECT_EQ(calls, (Calls{"request stop", "end reader", "stop source", "shut down source"})) << int(c.stop);
        EXPECT_EQ(log.Contains("VIDEO CAPTURE DEVICE: Video device cannot be closed."), c.warned) << int(c.stop);
        // Level 1 is the warning; the count shows that it is not repeated and that nothing else is
        // logged at that level.
        EXPECT_EQ(log.Count(1), c.warned ? 1u : 0u);
        // Closed once: a second close (and the destructor) touch nothing.
        EXPECT_TRUE(device.Close());
        EXPECT_EQ(calls.size(), 4u);
    }
}

// A runtime that registers itself as the current instance while it lives, which is how a handler's
// Start() comes to use it. Clearing the pointer at the end returns later tests to having no
// capture system.
class FakeMediaFoundation : public MediaFoundationRuntime {
public:
    FakeMediaFoundation() { m_instance = this; }
    ~FakeMediaFoundation() override { m_instance = nullptr; }
    bool Startup() override { return ++m_startups > 0; }
    bool Shutdown() override
    {
        ++m_shutdowns;
        return m_shutdownWorks;
    }
    bool OpenDevice(MediaFoundationHandler& handler, const std::string& name) override
    {
        m_opened = name;
        // The runtime does not return the device but sets it on the handler, which gives it up in
        // Release(). The reader refuses to stop, so that release does not have to sit out the
        // waiting time.
        handler.SetCaptureDevice(new MediaFoundationVideoCaptureDevice(
            std::make_unique<FakeReader>(m_calls, FakeReader::Stop::Fails)));
        return true;
    }
    int m_startups = 0;
    int m_shutdowns = 0;
    bool m_shutdownWorks = true;
    std::string m_opened;
    Calls m_calls;
};

// Reports its own deletion through a flag outside the object, which can still be read when the
// texture is gone.
class CountedTexture : public MediaFoundationCaptureTexture {
public:
    explicit CountedTexture(bool& deleted) : m_deleted(deleted) {}
    ~CountedTexture() override { m_deleted = true; }
    bool& m_deleted;
};

class TextureMaker : public MediaFoundationHandler {
public:
    explicit TextureMaker(bool& deleted) : m_deleted(deleted) {}
    MediaFoundationCaptureTexture* CreateCaptureTexture(const CaptureDeviceDescription&) override
    {
        m_captureTexture = new CountedTexture(m_deleted);
        // A new texture starts with one reference, which the handler keeps in m_captureTexture.
        // This adds one for the caller, who has to release it.
        m_captureTexture->AddRef();
        return m_captureTexture;
    }
    bool& m_deleted;
};

TEST(CaptureHandlersTest, MediaFoundationHandlerReleasesDeviceTextureAndRuntime)
{
    // The second round lets the runtime's shutdown fail. That adds a log message and changes
    // nothing else: the handler still ends up stopped and empty.
    for (const bool shutdownWorks : {true, false}) {
        LogCapture log;
        // The runtime and the flag are declared before the handler, so both still exist when the
        // handler's destructor runs.
        FakeMediaFoundation runtime;
        runtime.m_shutdownWorks = shutdownWorks;
        bool textureDeleted = false;
        TextureMaker handler(textureDeleted);
        ASSERT_TRUE(handler.Start("Camera A"));
        EXPECT_TRUE(handler.IsStarted());
        EXPECT_EQ(runtime.m_opened, "Camera A");
        ASSERT_NE(handler.GetCaptureDevice(), nullptr);
        MediaFoundationCaptureTexture* texture = handler.CreateCaptureTexture(CaptureDeviceDescription());
        texture->Release(); // the caller's reference; the handler keeps its own
        EXPECT_FALSE(textureDeleted);

        handler.Release();
        // The four calls show that the device was closed properly before it was dropped.
        EXPECT_EQ(runtime.m_calls, (Calls{"request stop", "end reader", "stop source", "shut down source"}));
        EXPECT_EQ(handler.GetCaptureDevice(), nullptr);
        EXPECT_TRUE(textureDeleted);
        EXPECT_EQ(handler.GetCaptureTexture(), nullptr);
        EXPECT_EQ(runtime.m_shutdowns, 1);
        EXPECT_FALSE(handler.IsStarted());
        EXPECT_EQ(log.Contains("MediaFoundation : Shutdown failed"), !shutdownWorks);
        // Released once: the destructor's release shuts nothing down again.
        handler.Release();
        EXPECT_EQ(runtime.m_shutdowns, 1);
    }
}

enum class Refs { None, Kept };

// Records what is done to a graph object; a release answers the references left.
struct Recorder {
    Recorder(Calls& calls, std::string name, Refs refs) : m_calls(calls), m_name(std::move(name)), m_refs(refs) {}
    // A count other than 0 tells the handler that someone else still holds the object, which it
    // reports as a leak for the graph and its builder.
    uint32_t Released()
    {
        m_calls.push_back("release " + m_name);
        return m_refs == Refs::Kept ? 1 : 0;
    }
    Calls& m_calls;
    std::string m_name;
    Refs m_refs;
};

class FakeObject : public CaptureGraphObject, public Recorder {
public:
    FakeObject(Calls& calls, std::string name, Refs refs = Refs::None) : Recorder(calls, std::move(name), refs) {}
    // Release only records and never deletes, so the test can keep these objects as local
    // variables.
    uint32_t Release() override { return Released(); }
};

class FakeMediaControl : public CaptureMediaControl, public Recorder {
public:
    explicit FakeMediaControl(Calls& calls) : Recorder(calls, "media control", Refs::None) {}
    uint32_t Release() override { return Released(); }
    void Pause() override { m_calls.push_back("pause graph"); }
    void Stop() override { m_calls.push_back("stop graph"); }
    bool IsReady() override { return true; }
};

class FakeDeviceFilter : public CaptureDeviceFilter, public Recorder {
public:
    FakeDeviceFilter(Calls& calls, const std::string& name) : Recorder(calls, name, Refs::None) {}
    uint32_t Release() override { return Released(); }
    void Pause() override { m_calls.push_back("pause " + m_name); }
};

class FakeFilterGraph : public CaptureFilterGraph, public Recorder {
public:
    FakeFilterGraph(Calls& calls, Refs refs) : Recorder(calls, "filter graph", refs) {}
    uint32_t Release() override { return Released(); }
    void RemoveFilter(BaseTransformVideoFilter*) override { m_calls.push_back("remove transform filter"); }
};

class RecordingFilter : public TextureTransformVideoFilter {
public:
    explicit RecordingFilter(Calls& calls) : m_calls(calls) {}
    // The entry in the list shows at which point the last reference to the filter goes away.
    ~RecordingFilter() override { m_calls.push_back("delete transform filter"); }
    void ReleaseTextures() override { m_calls.push_back("release filter textures"); }
    Calls& m_calls;
};

// Supplies the filter factory with a null answer; the test hands its filter in through
// AttachGraph() instead.
class TestDirectShowHandler : public DirectShowHandler {
public:
    TextureTransformVideoFilter* CreateFilter(const wchar_t*, CaptureGraphObject*) override { return nullptr; }
};

TEST(CaptureHandlersTest, DirectShowHandlerTakesTheGraphApartInOrder)
{
    // Only the builder and the filter graph get the changing answer, as these are the two whose
    // leaks are reported.
    for (const Refs left : {Refs::None, Refs::Kept}) {
        LogCapture log;
        Calls calls;
        FakeObject owner(calls, "owner"), builder(calls, "capture graph builder", left), events(calls, "events");
        FakeObject a(calls, "interface 1"), b(calls, "interface 2"), c(calls, "interface 3"), format(calls, "format");
        FakeMediaControl control(calls);
        FakeFilterGraph graph(calls, left);
        FakeDeviceFilter camera(calls, "camera filter");
        {
            // The inner scope ends the handler before the last checks, so the calls made by its
            // destructor can be seen on their own.
            TestDirectShowHandler handler;
            CaptureGraphParts parts;
            parts.m_owner = &owner;
            parts.m_filterGraph = &graph;
            parts.m_captureGraphBuilder = &builder;
            parts.m_graphInterfaces[0] = &a;
            parts.m_graphInterfaces[1] = &b;
            parts.m_graphInterfaces[2] = &c;
            parts.m_mediaControl = &control;
            parts.m_events = &events;
            handler.AttachGraph(parts, new RecordingFilter(calls));
            handler.AddDevice(&camera);
            handler.AddFormat(L"640x480 RGB32", &format);
            // Puts the handler into the running state, so the release has something to stop and
            // IsRunning() has to change.
            handler.SetRunning(true);

            handler.Release();
            EXPECT_FALSE(handler.IsRunning());
            EXPECT_EQ(handler.GetFilter(), nullptr);
            EXPECT_EQ(handler.GetDeviceCount(), 0u);
            EXPECT_EQ(handler.GetFormatCount(), 0u);
            // The order is the point here. The graph is paused before its devices and stopped once
            // they are gone, the filter leaves the graph before it is deleted, and the builder
            // goes before the graph it worked on.
            EXPECT_EQ(calls, (Calls{"pause graph", "pause camera filter", "release camera filter", "stop graph",
                                    "release filter textures", "release interface 1", "release interface 2",
                                    "release interface 3", "release media control", "remove transform filter",
                                    "delete transform filter", "release capture graph builder",
                                    "release filter graph", "release format"}));
            // Emptied so that the list after the scope holds the destructor's calls only.
            calls.clear();
        }
        // The destructor has only the two objects kept to the end left.
        EXPECT_EQ(calls, (Calls{"release events", "release owner"}));
        const bool leaked = left == Refs::Kept;
        EXPECT_EQ(log.Contains("Error: CaptureGraph not released - leak"), leaked);
        EXPECT_EQ(log.Contains("Error: FilterGraph not released - leak"), leaked);
        // Level 2 counts the errors: one for each of the two objects, and no others.
        EXPECT_EQ(log.Count(2), leaked ? 2u : 0u);
    }
}

TEST(CaptureHandlersTest, WithoutACaptureSystemBothHandlersAreNotAvailable)
{
    // The notices are given once and then remembered, so an earlier test may have used them up;
    // forgetting them makes the counts below independent of the test order.
    Tessarine::Core::ForgetNotAvailableNotices();
    LogCapture log;
    bool deleted = false;
    {
        // No fake runtime is alive in this test, so the handler finds no capture system.
        TextureMaker mediaFoundation(deleted);
        TestDirectShowHandler directShow;
        EXPECT_FALSE(mediaFoundation.Start("Camera"));
        EXPECT_FALSE(mediaFoundation.IsStarted());
        EXPECT_FALSE(directShow.Start("Camera"));
        // Releasing a handler that never started is allowed and adds no message to the two
        // expected below.
        mediaFoundation.Release();
        directShow.Release();
    }
    // Asserted, as the next lines index both records. They come in the order of the two Start()
    // calls.
    ASSERT_EQ(log.Records().size(), 2u) << log.Output();
    EXPECT_EQ(log.Records()[0].message, Tessarine::Core::NotAvailableText(Tessarine::Core::NotAvailable::MediaFoundation));
    EXPECT_EQ(log.Records()[1].message, Tessarine::Core::NotAvailableText(Tessarine::Core::NotAvailable::DirectShow));
    EXPECT_EQ(log.Count(1), 2u);
}

// A sample whose every query is recorded; flag answers may fail.
class FakeSample : public CaptureMediaSample {
public:
    FakeSample(Calls& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
    uint8_t* GetPointer() override { return m_bytes.data(); }
    // Both values are filled in even when the answer is false, so a filter that ignored the answer
    // would pass them on and show up in the recorded calls.
    bool GetTime(int64_t* start, int64_t* end) override
    {
        *start = 100;
        *end = 200;
        return m_hasTimes;
    }
    // Start and end go into the list as one sum: 100 + 200 gives "time=300", and the media time
    // gives 7 + 8 = 15.
    void SetTime(const int64_t* start, const int64_t* end) override { Set("time", *start + *end); }
    bool GetMediaTime(int64_t* start, int64_t* end) override
    {
        *start = 7;
        *end = 8;
        return m_hasTimes;
    }
    void SetMediaTime(const int64_t* start, const int64_t* end) override { Set("media time", *start + *end); }
    int32_t IsSyncPoint() override { return m_syncPoint; }
    void SetSyncPoint(bool set) override { Set("sync point", set); }
    // Null means that the type has not changed. A changed type is a new record on every call, and
    // the sample keeps no pointer to it.
    MediaTypeRecord* GetMediaType() override { return m_typeChanged ? new MediaTypeRecord() : nullptr; }
    void SetMediaType(const MediaTypeRecord*) override { Set("media type", 1); }
    // False is a valid "no" and is passed on as 0; only a failing result stops the copying, as the
    // sync point shows in the test below.
    int32_t IsPreroll() override { return CaptureResult::False; }
    void SetPreroll(bool set) override { Set("preroll", set); }
    int32_t IsDiscontinuity() override { return CaptureResult::Ok; }
    void SetDiscontinuity(bool set) override { Set("discontinuity", set); }
    int32_t GetActualDataLength() override { return int32_t(m_bytes.size()); }
    void SetActualDataLength(int32_t length) override { Set("length", length); }

    void Set(const std::string& what, int64_t value) { m_calls.push_back(what + "=" + std::to_string(value)); }

    Calls& m_calls;
    std::string m_name;
    std::vector<uint8_t> m_bytes;
    bool m_hasTimes = true;
    bool m_typeChanged = true;
    int32_t m_syncPoint = CaptureResult::Ok;
};

using TessTest::Rgb32;

TEST(CaptureHandlersTest, TransformCopiesTheFrameThenTheSampleStateInOrder)
{
    Calls calls;
    Tessarine::Core::Ref<BaseTransformVideoFilter> filter(new BaseTransformVideoFilter());
    const MediaTypeRecord type = Rgb32(2, 3);
    // The filter takes the frame size from the type it accepted here, so this has to come before
    // Transform().
    ASSERT_EQ(filter->CheckInputType(&type), CaptureResult::Ok);
    FakeSample input(calls, "in"), output(calls, "out");
    // The 24 bytes run from 1 to 24. None is 0, so a byte that was not copied differs from the
    // zeroed output.
    for (size_t i = 0; i < 2 * 3 * 4; ++i) input.m_bytes.push_back(uint8_t(i + 1));
    // Four spare zero bytes behind the frame reveal a copy that runs too far.
    output.m_bytes.assign(input.m_bytes.size() + 4, 0);

    // A missing output is refused before anything is set; the list below holds the calls of the
    // second Transform() only.
    EXPECT_EQ(filter->Transform(&input, nullptr), CaptureResult::Pointer);
    EXPECT_EQ(filter->Transform(&input, &output), CaptureResult::Ok);
    EXPECT_EQ(calls, (Calls{"time=300", "media time=15", "sync point=1", "media type=1", "preroll=0",
                            "discontinuity=1", "length=24"}));
    EXPECT_TRUE(std::equal(input.m_bytes.begin(), input.m_bytes.end(), output.m_bytes.begin()));
    EXPECT_EQ(output.m_bytes.back(), 0); // exactly width x 4 x height bytes

    // No times, no new type, and a sync-point query that fails.
    calls.clear();
    input.m_hasTimes = false;
    input.m_typeChanged = false;
    input.m_syncPoint = CaptureResult::Fail;
    // The failing query comes before preroll, discontinuity and length, and the transform returns
    // there. With no times and no new type to pass on either, no setter is called at all.
    EXPECT_EQ(filter->Transform(&input, &output), CaptureResult::Unexpected);
    EXPECT_TRUE(calls.empty());
}

TEST(CaptureHandlersTest, TextureFilterHandsFramesOnAndRecordsItsSize)
{
    // Keeps the pointers it is given, which shows that the frame itself is handed on and not a
    // copy.
    class FrameTaker : public TextureTransformVideoFilter {
    public:
        void UpdateTexture(const uint8_t* frame) override { m_frames.push_back(frame); }
        std::vector<const uint8_t*> m_frames;
    };
    Tessarine::Core::Ref<FrameTaker> filter(new FrameTaker());
    // 2 x 2 pixels of 4 bytes make 16. The input starts with 1, so a 0 left in the output proves
    // that nothing was copied.
    uint8_t in[16] = {1, 2, 3}, out[16] = {};
    EXPECT_TRUE(filter->ProcessFrame(out, in, 2, 2, kPixelTypeRgb32));
    EXPECT_EQ(filter->m_frames, (std::vector<const uint8_t*>{in}));
    EXPECT_EQ(out[0], 0); // the output is left as it was

    // Negative sizes are recorded without their sign, -480 as 480 and -8 as 8. The pixel type
    // gives the bytes per pixel, 4 or 3.
    filter->CreateTextures(640, -480, kPixelTypeRgb32);
    EXPECT_EQ(filter->GetWidth(), 640u);
    EXPECT_EQ(filter->GetHeight(), 480u);
    EXPECT_EQ(filter->GetBytesPerPixel(), 4u);
    filter->CreateTextures(-8, 6, kPixelTypeRgb24);
    EXPECT_EQ(filter->GetWidth(), 8u);
    EXPECT_EQ(filter->GetBytesPerPixel(), 3u);

    // The copying base refuses frames of no bytes (an unknown pixel type).
    Tessarine::Core::Ref<BaseTransformVideoFilter> base(new BaseTransformVideoFilter());
    EXPECT_FALSE(base->ProcessFrame(out, in, 2, 2, 0));
    // Unlike CreateTextures(), the copying base does not drop the sign: a negative height is
    // refused.
    EXPECT_FALSE(base->ProcessFrame(out, in, 2, -2, kPixelTypeRgb32));
}

// Remembers what was asked for and grants just that, unless m_grant points to another answer. The
// pointer is borrowed and has to stay valid during the call.
class FakeAllocator : public CaptureAllocator {
public:
    int32_t SetProperties(const AllocatorRequest& asked, AllocatorRequest* granted) override
    {
        m_asked = asked;
        *granted = m_grant ? *m_grant : asked;
        return CaptureResult::Ok;
    }
    AllocatorRequest m_asked;
    const AllocatorRequest* m_grant = nullptr;
};

TEST(CaptureHandlersTest, BufferSizesFollowTheConnectedInput)
{
    Tessarine::Core::Ref<BaseTransformVideoFilter> filter(new BaseTransformVideoFilter());
    FakeAllocator allocator;
    AllocatorRequest properties;
    EXPECT_EQ(filter->DecideBufferSize(&allocator, &properties), CaptureResult::Unexpected); // not connected
    // The filter is still not connected, yet the answer is Pointer: the null check comes before
    // the connection check.
    EXPECT_EQ(filter->DecideBufferSize(nullptr, &properties), CaptureResult::Pointer);

    MediaTypeRecord type = Rgb32(4, 4);
    filter->SetConnectedInput(&type);
    EXPECT_EQ(filter->DecideBufferSize(&allocator, &properties), CaptureResult::Ok);
    EXPECT_EQ(allocator.m_asked.bufferCount, 1u);
    // 4 x 4 pixels of 4 bytes each make 64.
    EXPECT_EQ(allocator.m_asked.bufferSize, 64u);
    // The allocator reports success but grants only 32 of the 64 bytes, so the filter has to
    // compare the granted size itself.
    const AllocatorRequest smaller{1, 32};
    allocator.m_grant = &smaller;
    EXPECT_EQ(filter->DecideBufferSize(&allocator, &properties), CaptureResult::Fail);

    // When samples vary in size, the frame size no longer gives the buffer size, and a fixed
    // constant is asked for instead.
    type.fixedSizeSamples = false;
    filter->SetConnectedInput(&type);
    // Back to granting what is asked; the smaller grant would make this call fail too.
    allocator.m_grant = nullptr;
    EXPECT_EQ(filter->DecideBufferSize(&allocator, &properties), CaptureResult::Ok);
    EXPECT_EQ(allocator.m_asked.bufferSize, kVariableSampleBufferSize);

    MediaTypeRecord offered;
    // The output offers the connected input's type at position 0 and nothing after it.
    EXPECT_EQ(filter->GetMediaType(0, &offered), CaptureResult::Ok);
    EXPECT_EQ(offered.header, type.header);
    EXPECT_EQ(filter->GetMediaType(1, &offered), CaptureResult::NoMoreItems);
}

} // namespace
