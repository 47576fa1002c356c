// The abstract resource and device interfaces: the data they carry and the
// few bodies they have.
#include "core/math/Colour.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/renderer/BaseHMD.h"
#include "core/renderer/BaseIndexBuffer.h"
#include "core/renderer/BaseRenderReadbackHandler.h"
#include "core/renderer/BaseShader.h"
#include "core/renderer/BaseTexture.h"
#include "core/renderer/BaseUberShader.h"
#include "core/renderer/BaseVRUserInterface.h"
#include "core/renderer/BaseVertexBuffer.h"
#include "core/renderer/Benchmark.h"
#include "core/renderer/ProfilerCapture.h"
#include "core/renderer/Video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tessarine::Core;

namespace {

// Multiplies the row vector (x, y, 0, 1) by the matrix, so the translation is taken from row 3,
// and divides by w. The depth result is not computed.
Vector2 Transform2D(const Matrix44& m, float x, float y)
{
    const float cx = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
    const float cy = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    const float w = x * m.m[0][3] + y * m.m[1][3] + m.m[3][3];
    return Vector2(cx / w, cy / w);
}

// Records the rectangles drawn; everything else does nothing.
struct RecordingDrawContext : BaseDrawContext {
    void DrawRect(const Vector2& a, const Vector2& b, const Colour& colour) override
    {
        // The colour is stored packed, so that a test can compare it exactly as one integer.
        rects.push_back({a.x, a.y, b.x, b.y, colour.ToARGB()});
    }
    void DrawRectAtDepth(const Vector3&, const Vector2&, const Colour&) override {}
    void DrawLines(const Vector2*, uint32_t, const Colour&) override {}
    void DrawThickLines(const Vector4*, uint32_t, const Colour&, float) override {}
    void DrawPolygon(const Vector2*, uint32_t, const Colour&) override {}
    void DrawText(const char*, int32_t, const char*, const Vector2&, float, const Colour&, float) override {}
    int32_t GetTextWidth(const char*, int32_t, const char*) override { return 0; }
    void DrawLines3D(const Vector3*, uint32_t, const Colour&) override {}
    // The lookups and CreateTexture return null, so code under test gets no texture from this
    // context.
    BaseTexture* FindTexture(const char*) override { return nullptr; }
    BaseTexture* FindTextureById(int32_t) override { return nullptr; }
    BaseTexture* CreateTexture(int32_t, const char*, const uint8_t*, uint32_t, uint32_t, int32_t) override
    {
        return nullptr;
    }
    void DrawTexture(BaseTexture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&, const Colour&,
                     int32_t) override
    {
    }
    void DrawTextureMasked(BaseTexture*, BaseTexture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&,
                           const Colour&, int32_t) override
    {
    }
    // DrawRect fills this by position, so the order of the fields has to match its braces.
    struct Rect {
        float ax, ay, bx, by;
        uint32_t argb;
    };
    std::vector<Rect> rects;
};

// Gives the tests a way to set and read the base class's head position sums and its held object,
// with fixed answers for the rest.
struct TestHMD : BaseHMD {
    bool Update() override { return true; }
    Matrix44 GetEyeMatrix(int32_t) override { return Matrix44(); }
    Matrix44 GetProjection(int32_t, float, float) override { return Matrix44(); }
    void SetHeadSums(float x, float y, float z, uint32_t count)
    {
        m_headPositionSumX = x;
        m_headPositionSumY = y;
        m_headPositionSumZ = z;
        m_headPositionCount = count;
    }
    uint32_t Count() const { return m_headPositionCount; }
    // Stores the pointer without adding a reference, so the caller has to add the one that the
    // headset gives up when it goes.
    void Hold(RefCounter* object) { m_object = object; }
};

// Supplies the size query and nothing more, so that the data ownership in the base class can be
// tested.
struct TestVertexBuffer : BaseVertexBuffer {
    uint32_t GetSize() override { return 0; }
};
struct TestIndexBuffer : BaseIndexBuffer {
    uint32_t GetSize() override { return 0; }
};
struct TestTexture : BaseTexture {
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
    int32_t GetDimensionKind() override { return kDimension2D; }
};

} // namespace

TEST(ProfilerCaptureTest, SumTopLevelCountsEntriesWhoseParentIsOfAnotherUser)
{
    ProfilerCapture capture;
    // The numbers are GPU then CPU milliseconds, followed by the user value. This entry gets index
    // 0 and no parent.
    const uint32_t a = capture.AddEntry("A", 2.0, 3.0, 1);
    ProfilerCaptureEntry b;
    b.m_name = "B";
    b.m_userValue = 1;
    b.m_gpuMilliseconds = 10.0;
    b.m_parentIndex = int32_t(a);
    EXPECT_EQ(capture.AddEntry(b), 1u);
    // The copy keeps A as its parent. With user value 2 under a parent of user value 1, C counts
    // as top level for user 2, while B, which shares A's value, is left out and its 10 ms are not
    // added.
    ProfilerCaptureEntry c = b;
    c.m_name = "C";
    c.m_userValue = 2;
    c.m_gpuMilliseconds = 5.0;
    c.m_cpuMilliseconds = 7.0;
    EXPECT_EQ(capture.AddEntry(c), 2u);
    EXPECT_EQ(capture.GetEntries()[0].m_parentIndex, -1);

    // Starting at -1 shows that the call writes its outputs itself, also when no entry matches and
    // the sum is 0.
    double gpu = -1, cpu = -1;
    EXPECT_EQ(capture.SumTopLevel(gpu, cpu, 1), 1u);
    EXPECT_EQ(gpu, 2.0);
    EXPECT_EQ(cpu, 3.0);
    EXPECT_EQ(capture.SumTopLevel(gpu, cpu, 2), 1u);
    EXPECT_EQ(gpu, 5.0);
    EXPECT_EQ(cpu, 7.0);
    EXPECT_EQ(capture.SumTopLevel(gpu, cpu, 3), 0u);
    EXPECT_EQ(gpu, 0.0);

    // A parent index past the end counts as no parent.
    ProfilerCaptureEntry stray;
    // Index 99 with four entries in the list must neither be looked up nor cause the entry to be
    // dropped.
    stray.m_userValue = 4;
    stray.m_parentIndex = 99;
    stray.m_gpuMilliseconds = 1.5;
    capture.AddEntry(stray);
    EXPECT_EQ(capture.SumTopLevel(gpu, cpu, 4), 1u);
    EXPECT_EQ(gpu, 1.5);
}

TEST(ProfilerCaptureTest, CopyFromReplacesEntriesAndClearKeepsStorage)
{
    ProfilerCapture source, target;
    source.SetFrameNumber(42);
    source.m_reserved = 7;
    for (int i = 0; i < 20; ++i) source.AddEntry("s", i, i, 0);
    // This entry has to be gone after the copy; otherwise the count would be 21 and the first name
    // "old".
    target.AddEntry("old", 1, 1, 0);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetFrameNumber(), 42u);
    EXPECT_EQ(target.m_reserved, 7u);
    ASSERT_EQ(target.GetEntries().GetCount(), 20);
    EXPECT_EQ(target.GetEntries()[0].m_name, "s");
    EXPECT_EQ(target.GetEntries()[19].m_gpuMilliseconds, 19.0);
    // The capacity exceeds the 20 entries. Clear later has to leave it at 32 while the count drops
    // to 0.
    EXPECT_EQ(target.GetEntries().GetCapacity(), 32);
    // Copying a capture onto itself must not empty it, which could happen if the target were
    // cleared before its source was read.
    target.CopyFrom(target);
    EXPECT_EQ(target.GetEntries().GetCount(), 20);
    target.Clear();
    EXPECT_EQ(target.GetEntries().GetCount(), 0);
    EXPECT_EQ(target.GetEntries().GetCapacity(), 32);
}

TEST(BaseDrawContextTest, PixelProjectionMapsTheViewportToClipSpace)
{
    RecordingDrawContext context;
    // Each case holds a viewport, a pixel in it and the expected clip position. For the viewport
    // at (100, 50) of 200 x 100, pixel (250, 125) gives x = 150 / 200 * 2 - 1 = 0.5 and y = 1 - 75
    // / 100 * 2 = -0.5, as y points down in pixels and up in clip space.
    const struct {
        float x, y, w, h;
        float px, py, cx, cy;
    } cases[] = {
        {0, 0, 640, 480, 0, 0, -1, 1},     {0, 0, 640, 480, 640, 480, 1, -1},
        {0, 0, 640, 480, 320, 240, 0, 0},  {100, 50, 200, 100, 100, 50, -1, 1},
        {100, 50, 200, 100, 250, 125, 0.5f, -0.5f},
    };
    for (const auto& c : cases) {
        // The same context is used throughout, so each call has to replace the projection before
        // it rather than build on it.
        context.SetPixelProjection(c.x, c.y, c.w, c.h);
        const Vector2 clip = Transform2D(context.m_projection, c.px, c.py);
        EXPECT_NEAR(clip.x, c.cx, 1e-5f);
        EXPECT_NEAR(clip.y, c.cy, 1e-5f);
    }
    // The view matrix is left alone.
    EXPECT_EQ(context.m_view.m[3][0], 0.0f);
}

TEST(BaseDrawContextTest, GradientRectFallsBackToTheTopColour)
{
    auto* context = new RecordingDrawContext;
    // The base class passes the call on to DrawRect, which the recorder sees as one rectangle in
    // the first colour, opaque red. The blue second colour is dropped.
    context->DrawGradientRect(Vector2(1, 2), Vector2(3, 4), Colour(1, 0, 0, 1), Colour(0, 0, 1, 1));
    ASSERT_EQ(context->rects.size(), 1u);
    EXPECT_EQ(context->rects[0].argb, 0xFFFF0000u);
    EXPECT_EQ(context->rects[0].bx, 3.0f);
    context->SetScissorRect(0, 0, 1, 1); // does nothing
    context->Release();
}

TEST(ColourTest, PacksClampedTruncatedChannelsAsARGB)
{
    EXPECT_EQ(Colour(1, 1, 1, 1).ToARGB(), 0xFFFFFFFFu);
    // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, 0.25 gives
    // 63.75 and so 3F. Alpha takes the top byte.
    EXPECT_EQ(Colour(0.5f, 0.25f, 1.0f, 0.0f).ToARGB(), 0x007F3FFFu);
    // Clamping comes before the packing, so 2 becomes FF and -1 becomes 00 without spilling into
    // neighbouring channels; 0.999 gives 254, FE.
    EXPECT_EQ(Colour(2, -1, 0.999f, 1.5f).ToARGB(), 0xFFFF00FEu);
    // A NaN fails ordinary comparisons, so the clamp has to be written in a way that turns it into
    // 0.
    EXPECT_EQ(Colour(std::nanf(""), 0, 0, 0).ToARGB(), 0u);
}

TEST(BufferDataTest, VertexDataKeepsOrFreesTheOldBlockIndexDataAlwaysFrees)
{
    // The flag of SetData decides the fate of the block held before, not of the new one: false
    // hands it back to the caller, true frees it.
    auto* vertices = new TestVertexBuffer;
    auto* first = new uint8_t[16];
    vertices->SetData(first, false);
    vertices->SetData(new uint8_t[8], false); // first is the caller's again
    first[15] = 1;                            // still alive
    delete[] first;
    vertices->SetData(new uint8_t[4], true); // the 8-byte block is freed here
    // Without a check for the same pointer this call would free the block and go on holding it,
    // and the release below would free it twice.
    vertices->SetData(vertices->GetData(), true); // the same block is kept, not freed
    EXPECT_NE(vertices->GetData(), nullptr);
    vertices->Release(); // frees the held block

    auto* indices = new TestIndexBuffer;
    indices->SetData(new uint8_t[12]);
    indices->SetData(new uint8_t[12]); // the first one freed
    // The same block again, so it must survive, although index data otherwise frees the old one
    // without being asked.
    indices->SetData(indices->GetData());
    // Passing null frees the held block and leaves the buffer empty.
    indices->SetData(nullptr);
    EXPECT_EQ(indices->GetData(), nullptr);
    indices->Release();
}

TEST(BaseHMDTest, HeadPositionAverageAndReset)
{
    auto* hmd = new TestHMD;
    float x, y, z;
    // With a count of 0 there is nothing to divide by, so the sums come back as they are, and a
    // reset leaves the count at 0.
    hmd->SetHeadSums(2, 4, 6, 0);
    hmd->GetAverageHeadPosition(x, y, z);
    EXPECT_EQ(x, 2.0f); // count 0: the sums themselves
    hmd->ResetHeadPositionAverage();
    EXPECT_EQ(hmd->Count(), 0u);

    hmd->SetHeadSums(2, 4, 6, 2);
    hmd->GetAverageHeadPosition(x, y, z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    // The reset folds the history into a single sample: the sums become the average (1, 2, 3) and
    // the count 1. The average therefore stays the same, and later samples weigh against one entry
    // instead of two.
    hmd->ResetHeadPositionAverage();
    EXPECT_EQ(hmd->Count(), 1u);
    hmd->GetAverageHeadPosition(x, y, z);
    EXPECT_EQ(y, 2.0f);

    EXPECT_TRUE(hmd->UpdateSessionStatus());
    // The held object is released with the headset.
    auto* held = new TestVertexBuffer;
    // Raises the count to 2, one reference for the test and one for the headset. The headset drops
    // its own when it is destroyed, which leaves 1.
    held->AddRef();
    hmd->Hold(held);
    hmd->Release();
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

TEST(InterfaceDefaultsTest, FieldsStartAsDocumented)
{
    // The overrides exist so that the type can be instantiated; the fields and the two calls
    // checked below come from the base class.
    struct TestVideo : Video {
        bool SetFrame(float, float, float, bool) override { return false; }
        uint8_t* GetFramePixels(int32_t) override { return nullptr; }
        BaseTexture* GetTexture() override { return nullptr; }
        BaseTexture* GetBackTexture() override { return nullptr; }
    } video;
    EXPECT_EQ(video.m_frameCount, 0);
    // -1 stands apart from frame 0, so a new video does not claim to be at its first frame.
    EXPECT_EQ(video.m_currentFrame, -1);
    EXPECT_EQ(video.m_frameRate, 0.0f);
    EXPECT_FALSE(video.CreateTextures());
    EXPECT_FALSE(video.Open("clip.mov", 0, false));

    struct TestVRUserInterface : BaseVRUserInterface {
        void ShowDesktopPanel(uint32_t, Tessarine::Platform::NativeWindow*) override {}
        void ShowImagePanel(uint32_t, BaseSwapChain*) override {}
        void BeginPanel(uint32_t, int32_t, int32_t, int32_t, int32_t) override {}
        void EndPanel(uint32_t) override {}
        void SetDesktopCursor(int32_t, int32_t) override {}
        Tessarine::DynamicArray<BaseTexture*>* GetPanelTargets() override { return &m_panels; }
    } vr;
    EXPECT_EQ(vr.GetPanelTargets()->GetCount(), 0);
    // Both bodies are empty in the base class, so the calls just have to return.
    vr.UpdateInput();
    vr.Render();

    auto* shader = new BaseShader;
    // Release returns the references left; 0 shows that a new shader starts with exactly one.
    EXPECT_EQ(shader->Release(), 0);
}

TEST(BaseTextureTest, NameAndDimension)
{
    auto* texture = new TestTexture;
    EXPECT_TRUE(texture->GetName().empty());
    texture->SetName("textures\\wood.png");
    // The argument comes from the texture's own name, so the assignment must cope with source and
    // target being the same string.
    texture->SetName(texture->GetName());
    EXPECT_EQ(texture->GetName(), "textures\\wood.png");
    EXPECT_EQ(texture->GetDimensionKind(), BaseTexture::kDimension2D);
    texture->OnEndFrame(); // the listener's empty default
    texture->Release();

    Benchmark benchmark;
    EXPECT_EQ(benchmark.GetTestCount(), 0u);
    EXPECT_EQ(benchmark.GetTotalScore(), 0.0);
    // Asking for a name beyond the tests present gives an empty string instead of reading outside
    // the list.
    EXPECT_TRUE(benchmark.GetTestName(0).empty());
}
