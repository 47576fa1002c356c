// The render device's render-target stack on a headless device: entries,
// binding with viewport and scissor, underflow, growth, clears read back.
#include "TextureTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/Texture.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::D3D11::DepthStencil;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::RenderTarget;
using Tessarine::D3D11::RenderTargetStack;

namespace {

const char* const kUnderflow = "Error: render target stack underflow.";

// Makes targets and depth stencils for the tests and reads back what the context has bound. The
// fixture holds a reference to everything it makes until TearDown, so tests can pass plain
// pointers to the stack.
class RenderTargetStackGpuTest : public TextureGpuFixture {
protected:
    RenderTarget* MakeTarget(uint32_t width, uint32_t height)
    {
        auto* target = new RenderTarget();
        // A failed creation is reported but the target is still returned, so the test runs on with
        // an unusable one.
        EXPECT_TRUE(target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_targets.emplace_back(target);
        return target;
    }
    DepthStencil* MakeDepth(uint32_t width, uint32_t height)
    {
        auto* depth = new DepthStencil();
        // The 24-bit depth, 8-bit stencil format matters to the clear test, which picks these bits
        // apart.
        EXPECT_TRUE(depth->Create(width, height, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
        m_depths.emplace_back(depth);
        return depth;
    }
    // The first bound view and the bound depth view (references dropped).
    std::pair<Gpu::RenderTargetView*, Gpu::DepthStencilView*> Bound()
    {
        Gpu::RenderTargetView* view = nullptr;
        Gpu::DepthStencilView* depth = nullptr;
        // Direct3D adds a reference to each view it returns, so both are released at once to avoid
        // a leak. The pointers are then good for comparison, not for ownership. Slots after the
        // first are not looked at.
        m_gpuContext->OMGetRenderTargets(1, &view, &depth);
        if (view) view->Release();
        if (depth) depth->Release();
        return {view, depth};
    }
    Gpu::Viewport BoundViewport()
    {
        // Goes in as the room in the array and comes out as the number of viewports written.
        uint32_t count = 1;
        Gpu::Viewport viewport;
        m_gpuContext->RSGetViewports(&count, &viewport);
        return viewport;
    }
    Gpu::Rect BoundScissor()
    {
        uint32_t count = 1;
        Gpu::Rect scissor;
        m_gpuContext->RSGetScissorRects(&count, &scissor);
        return scissor;
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown has finished, so without these lines the resources
        // would outlive the base fixture's teardown.
        m_targets.clear();
        m_depths.clear();
        TextureGpuFixture::TearDown();
    }

    std::vector<Ref<RenderTarget>> m_targets;
    std::vector<Ref<DepthStencil>> m_depths;
};

TEST_F(RenderTargetStackGpuTest, EntryKeepsEightTargetsAndSizesItsViewport)
{
    RenderTarget* targets[10];
    for (RenderTarget*& target : targets) target = MakeTarget(32, 16);
    RenderTargetStack::Entry entry;
    // Ten targets are passed and eight kept, which is Direct3D 11's limit for simultaneous
    // targets. The surplus is dropped without failing, whereas SetRenderTargets refuses a count of
    // nine.
    entry.Set(targets, nullptr, 10, false);
    EXPECT_EQ(entry.m_count, 8u);
    EXPECT_EQ(entry.m_renderTargets[7], targets[7]);
    EXPECT_EQ(entry.m_viewport.Width, 32.0f);
    EXPECT_EQ(entry.m_viewport.Height, 16.0f);
    EXPECT_EQ(entry.m_viewport.MaxDepth, 1.0f);

    // Only a depth stencil: its size.
    entry.Set(nullptr, MakeDepth(24, 8), 0, true);
    EXPECT_EQ(entry.m_count, 0u);
    EXPECT_TRUE(entry.m_readOnlyDepth);
    EXPECT_EQ(entry.m_viewport.Width, 24.0f);
    EXPECT_EQ(entry.m_viewport.Height, 8.0f);

    // Slot 0 empty: the depth stencil still gives the size.
    RenderTarget* holes[2] = {nullptr, targets[0]};
    // The second slot holds a 32 x 16 target, yet the width comes out as 12, so later slots are
    // not searched for a size.
    entry.Set(holes, MakeDepth(12, 6), 2, false);
    EXPECT_EQ(entry.m_viewport.Width, 12.0f);
}

// Each push replaces the whole binding, targets, depth and viewport, and each pop brings back that
// of the entry below. Taking off the last entry leaves nothing bound.
TEST_F(RenderTargetStackGpuTest, PushBindsAndPopRestoresThenUnbinds)
{
    LogCapture log;
    RenderTargetStack& stack = m_device->GetRenderTargetStack();
    RenderTarget* outer = MakeTarget(64, 64);
    DepthStencil* depth = MakeDepth(64, 64);
    RenderTarget* inner = MakeTarget(16, 16);

    ASSERT_TRUE(m_device->PushRenderTargets(&outer, 1, depth, false));
    EXPECT_EQ(Bound().first, outer->GetView());
    EXPECT_EQ(Bound().second, depth->GetView());
    ASSERT_TRUE(m_device->PushRenderTargets(&inner, 1, nullptr, false));
    EXPECT_EQ(Bound().first, inner->GetView());
    // The inner push names no depth stencil, so the outer one must not stay bound: it is 64 x 64
    // and would not fit the 16 x 16 target.
    EXPECT_EQ(Bound().second, nullptr);
    EXPECT_EQ(BoundViewport().Width, 16.0f);

    ASSERT_TRUE(m_device->PopRenderTargets());
    EXPECT_EQ(Bound().first, outer->GetView());
    EXPECT_EQ(Bound().second, depth->GetView());
    EXPECT_EQ(BoundViewport().Width, 64.0f);

    ASSERT_TRUE(m_device->PopRenderTargets());
    EXPECT_EQ(Bound().first, nullptr);
    EXPECT_EQ(Bound().second, nullptr);
    // Popping down to empty is normal use. The error belongs to the next pop, which finds no
    // entry.
    EXPECT_FALSE(log.Contains(kUnderflow));

    EXPECT_FALSE(m_device->PopRenderTargets());
    EXPECT_TRUE(HasRecord(log, "RenderTargetStack", 1, "", kUnderflow));
    // The count is unsigned, so a pop that still decremented would wrap to a huge number.
    EXPECT_EQ(stack.GetCount(), 0u);
}

TEST_F(RenderTargetStackGpuTest, ReadOnlyDepthBindsTheReadOnlyView)
{
    RenderTarget* target = MakeTarget(8, 8);
    DepthStencil* depth = MakeDepth(8, 8);
    // Checked first because the comparison below would also hold if the view were null and nothing
    // were bound.
    ASSERT_NE(depth->GetReadOnlyView(), nullptr);
    m_device->PushRenderTargets(&target, 1, depth, true);
    EXPECT_EQ(Bound().second, depth->GetReadOnlyView());
    m_device->PopRenderTargets();
}

TEST_F(RenderTargetStackGpuTest, ScissorStartsAtTheOriginWhateverTheViewport)
{
    RenderTargetStack& stack = m_device->GetRenderTargetStack();
    RenderTarget* target = MakeTarget(256, 128);
    m_device->PushRenderTargets(&target, 1, nullptr, false);
    Gpu::Viewport viewport{100.0f, 10.0f, 200.5f, 50.9f, 0.0f, 1.0f};
    // Binds the viewport at once and also stores it in the top entry, so that a later Apply uses
    // it and not the target's size.
    stack.SetViewport(viewport);
    EXPECT_EQ(BoundViewport().TopLeftX, 100.0f);
    ASSERT_TRUE(stack.Apply());
    const Gpu::Rect scissor = BoundScissor();
    EXPECT_EQ(scissor.left, 0);
    EXPECT_EQ(scissor.top, 0);
    // The scissor is the viewport's width and height cut to whole pixels, 200.5 to 200 and 50.9 to
    // 50. The offset of 100 and 10 is not added.
    EXPECT_EQ(scissor.right, 200);
    EXPECT_EQ(scissor.bottom, 50);
    EXPECT_EQ(stack.GetTop()->m_viewport.TopLeftX, 100.0f);
    m_device->PopRenderTargets();

    // On an empty stack SetViewport changes nothing and says nothing.
    LogCapture log;
    stack.SetViewport(Gpu::Viewport{1, 2, 3, 4, 0, 1});
    EXPECT_NE(BoundViewport().Width, 3.0f);
    EXPECT_TRUE(log.Records().empty());
}

// Storage starts at 16 entries and doubles to 32 on the seventeenth push.
TEST_F(RenderTargetStackGpuTest, SeventeenthPushGrowsTheStorageAndKeepsEntries)
{
    RenderTargetStack& stack = m_device->GetRenderTargetStack();
    std::vector<RenderTarget*> targets;
    for (uint32_t i = 0; i < 17; ++i) {
        // Every target gets its own width, 4 to 20, so an entry lost or moved while the storage is
        // copied shows in its viewport as well as in its pointer.
        targets.push_back(MakeTarget(4 + i, 4));
        RenderTargetStack::Entry entry;
        entry.Set(&targets.back(), nullptr, 1, false);
        stack.Push(entry);
        EXPECT_EQ(stack.GetCapacity(), i < 16 ? 16u : 32u);
    }
    ASSERT_EQ(stack.GetCount(), 17u);
    for (uint32_t i = 0; i < 17; ++i) {
        EXPECT_EQ(stack.GetEntry(i).m_renderTargets[0], targets[i]);
        EXPECT_EQ(stack.GetEntry(i).m_viewport.Width, float(4 + i));
    }
    // Reserving below the count keeps the first entries only.
    stack.Reserve(2);
    EXPECT_EQ(stack.GetCapacity(), 2u);
    EXPECT_EQ(stack.GetCount(), 2u);
    EXPECT_EQ(stack.GetEntry(1).m_renderTargets[0], targets[1]);
    while (stack.GetCount()) stack.Pop();
}

// Two kinds of miss differ. With no entry at all, asking for a target is an underflow and is
// logged; with an entry on top, an index past its count just gives null.
TEST_F(RenderTargetStackGpuTest, GetRenderTargetPastTheCountIsNullWithoutMessage)
{
    RenderTarget* targets[2] = {MakeTarget(8, 8), MakeTarget(8, 8)};
    LogCapture log;
    RenderTargetStack& stack = m_device->GetRenderTargetStack();
    EXPECT_EQ(stack.GetRenderTarget(0), nullptr);
    EXPECT_TRUE(log.Contains(kUnderflow));
    log.Clear();

    m_device->PushRenderTargets(targets, 2, nullptr, false);
    EXPECT_EQ(stack.GetRenderTarget(1), targets[1]);
    EXPECT_EQ(stack.GetRenderTarget(3), nullptr);
    EXPECT_TRUE(log.Records().empty());
    m_device->PopRenderTargets();
}

TEST_F(RenderTargetStackGpuTest, ClearFillsEveryTargetAndTheDepth)
{
    LogCapture log;
    RenderTargetStack& stack = m_device->GetRenderTargetStack();
    const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(stack.Clear(colour, 0.5f));
    EXPECT_TRUE(log.Contains(kUnderflow));

    // The gap in slot 1 must be skipped without ending the loop, so the target after it is checked
    // too.
    RenderTarget* targets[3] = {MakeTarget(8, 8), nullptr, MakeTarget(8, 8)};
    DepthStencil* depth = MakeDepth(8, 8);
    m_device->PushRenderTargets(targets, 3, depth, false);
    ASSERT_TRUE(stack.Clear(colour, 0.5f));
    // Opaque red is stored as the bytes FF 00 00 FF. Read as a little-endian word, red is in the
    // low byte and alpha in the high one.
    EXPECT_TRUE(AllWords(Read(targets[0]->GetTexture()->GetTexture()), 0xFF0000FFu));
    EXPECT_TRUE(AllWords(Read(targets[2]->GetTexture()->GetTexture()), 0xFF0000FFu));
    // 24 bits of depth and 8 of stencil 0, in Direct3D's layout: depth in the
    // low 24 bits, stencil in the high 8.
    const std::vector<uint8_t> depthBytes = Read(depth->GetTexture()->GetTexture());
    ASSERT_FALSE(depthBytes.empty());
    // 0.5 * 16777215 = 8388607.5 has no exact 24-bit value, so the result may be rounded either
    // way. One step is about 6e-8, well inside the tolerance.
    EXPECT_NEAR(double(Word(depthBytes, 0) & 0xFFFFFFu) / 16777215.0, 0.5, 1e-6);
    EXPECT_EQ(Word(depthBytes, 0) >> 24, 0u);
    m_device->PopRenderTargets();
}

// A refused binding returns false, logs its reason and leaves the context as it was, so drawing
// goes on into the earlier target.
TEST_F(RenderTargetStackGpuTest, RefusedBindingsKeepThePreviousOne)
{
    RenderTarget* big = MakeTarget(64, 64);
    RenderTarget* small = MakeTarget(32, 32);
    DepthStencil* smallDepth = MakeDepth(32, 32);
    // Gives the context a known binding that the refused calls must not disturb.
    m_device->PushRenderTargets(&small, 1, nullptr, false);

    RenderTarget* nine[9];
    // One target is repeated nine times, so the sizes agree and the count is all that can be
    // refused.
    for (RenderTarget*& target : nine) target = big;
    RenderTarget* mixed[2] = {big, small};
    struct Case {
        RenderTarget* const* targets;
        uint32_t count;
        DepthStencil* depth;
        const char* message;
    };
    const Case cases[] = {
        {nine, 9, nullptr, "Error: number of render targets exceeds max simultaneous render target count."},
        {mixed, 2, nullptr, "Error: render targets have mismatched sizes."},
        {&big, 1, smallDepth, "Error: depth stencil has mismatched size with render targets."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        // Called directly and not through a push, so the stack's entries are not touched.
        EXPECT_FALSE(RenderDevice::SetRenderTargets(c.targets, c.count, c.depth, false));
        EXPECT_TRUE(HasRecord(log, "RenderDevice", 1, "", c.message));
        EXPECT_EQ(Bound().first, small->GetView());
    }
    // A refused entry on the stack is not reported by Push.
    EXPECT_TRUE(m_device->PushRenderTargets(mixed, 2, nullptr, false));
    // The push succeeded although its binding was refused, so the top entry and what the context
    // has bound now differ.
    EXPECT_EQ(Bound().first, small->GetView());
    // Two pops are needed: the refused entry is on the stack as well as the first one.
    m_device->PopRenderTargets();
    m_device->PopRenderTargets();
}

} // namespace
