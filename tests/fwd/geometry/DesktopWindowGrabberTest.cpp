// The desktop grabber: its analysis of a snapshot (records in list order,
// ownership by the window listed first, panel colours, foreground boxes and
// their extrusion) on drawn snapshots; real X windows of known colours with
// small marks captured under Xvfb and the same facts checked; no display
// is reported once and builds nothing; a window that does not exist is
// walked past without ending the program.
#include "fwd/geometry/DesktopCapture.h"
#include "fwd/geometry/DesktopWindowGrabber.h"

#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::DesktopRect;
using Tessarine::Fwd::DesktopRelief;
using Tessarine::Fwd::DesktopSnapshot;
using Tessarine::Fwd::DesktopWindow;
using Tessarine::Fwd::DesktopWindowGrabber;

namespace {

// One window of a drawn desktop: where it is, its colour and an optional
// solid mark of another colour (in screen pixels).
struct DskWindow {
    DesktopRect rect;
    uint32_t colour;
    int32_t parent = -1;
    bool viewable = true;
    DesktopRect mark{};
    uint32_t markColour = 0;
};

// The layout both kinds of test use, in list order (topmost first,
// children before parents): a hidden window, a tiny window, a child of the
// green window, the green window over the blue one, and a grey window
// filling the screen.
std::vector<DskWindow> DskLayout()
{
    return {
        {{200, 20, 250, 70}, 0x904060, -1, false},                               // 0 hidden
        {{250, 200, 258, 208}, 0x102030},                                         // 1 tiny: 64 pixels
        {{105, 95, 125, 110}, 0xC0C0FF, 3},                                      // 2 child of 3
        {{100, 90, 200, 150}, 0x30A050, -1, true, {150, 120, 162, 130}, 0xE01010}, // 3 green
        {{20, 30, 140, 110}, 0x2040C0, -1, true, {50, 50, 60, 62}, 0xF0E020},     // 4 blue
        {{0, 0, 320, 240}, 0x808080},                                             // 5 grey
    };
}

// The snapshot the layout shows: windows painted from the bottom up.
DesktopSnapshot DskSnapshot(const std::vector<DskWindow>& layout, uint32_t width = 320, uint32_t height = 240)
{
    DesktopSnapshot s;
    s.m_width = width;
    s.m_height = height;
    s.m_pixels.assign(size_t(width) * height, 0x000000);
    auto paint = [&](const DesktopRect& r, uint32_t colour) {
        for (int32_t y = std::max(0, r.m_top); y < std::min(int32_t(height), r.m_bottom); ++y)
            for (int32_t x = std::max(0, r.m_left); x < std::min(int32_t(width), r.m_right); ++x)
                s.m_pixels[size_t(height - 1 - y) * width + x] = colour;
    };
    for (size_t i = layout.size(); i-- > 0;) {
        const DskWindow& w = layout[i];
        s.m_windows.push_back({w.rect, w.parent, w.viewable, "window " + std::to_string(i), 0, 0});
        if (!w.viewable) continue;
        paint(w.rect, w.colour);
        if (w.mark.Width() > 0) paint(w.mark, w.markColour);
    }
    std::reverse(s.m_windows.begin(), s.m_windows.end());
    return s;
}

uint32_t DskQuantised(uint32_t colour)
{
    return colour & 0xFCFCFCu;
}

// The facts the layout fixes, checked on an analysis.
void DskExpectLayout(const DesktopRelief& r)
{
    const std::vector<DskWindow> layout = DskLayout();
    // Records: the viewable windows in list order.
    ASSERT_EQ(r.m_records.size(), 5u);
    const int32_t listed[] = {1, 2, 3, 4, 5};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(r.m_records[k].m_index, listed[k]) << k;
        EXPECT_EQ(r.m_records[k].m_visible, layout[size_t(listed[k])].rect) << k;
    }
    // Ownership at probe points: the child over its parent, the upper
    // window over the lower, the screen's window under all.
    struct Probe {
        int32_t x, y, record;
    } probes[] = {{110, 100, 1}, {130, 100, 2}, {30, 40, 3}, {300, 10, 4}, {254, 204, 0}, {225, 45, 4}};
    for (const Probe& p : probes)
        EXPECT_EQ(r.m_owner[size_t(r.m_height - 1 - p.y) * r.m_width + p.x], p.record) << p.x << "," << p.y;
    // Panels: every window of more than 100 pixels, in record order, in
    // its colour at six bits a channel.
    const std::vector<uint32_t> colours = {DskQuantised(0xC0C0FF), DskQuantised(0x30A050), DskQuantised(0x2040C0),
                                           DskQuantised(0x808080)};
    EXPECT_EQ(r.m_panelColours, colours);
    // Boxes: the four panels, the two marks' pixels and every pixel of the
    // tiny window (it has no panel, so all of it is foreground).
    EXPECT_EQ(r.BoxCount(), 4u + 120u + 120u + 64u);
    std::map<uint32_t, std::set<float>> extrusions; // per colour
    for (uint32_t b = 4; b < r.BoxCount(); ++b) extrusions[r.m_colours[b * 8 + 1] & 0xFFFFFFu].insert(r.m_texCoords[b * 16 + 1]);
    ASSERT_EQ(extrusions.size(), 3u);
    // A dense mark of 8 to 59 pixels each way: 20 (capped pixels / 5) and
    // a multiple of 30 chosen by its label; the 8 x 8 window is too small.
    for (uint32_t mark : {0xF0E020u, 0xE01010u}) {
        ASSERT_EQ(extrusions[mark].size(), 1u) << std::hex << mark;
        const float e = *extrusions[mark].begin();
        EXPECT_GE(e, 20.0f) << std::hex << mark;
        EXPECT_EQ(int(e - 20.0f) % 30, 0) << std::hex << mark;
    }
    EXPECT_EQ(extrusions[0x102030u], std::set<float>{2.0f});
    // The grey window's pixels far from any mark: depth = its list place
    // x 0.01, background its colour, not marked.
    const size_t far = size_t(r.m_height - 1 - 10) * r.m_width + 300;
    EXPECT_FLOAT_EQ(r.m_depth[far], 0.05f);
    EXPECT_EQ(r.m_background[far], 0x808080u);
    EXPECT_EQ(r.m_marked[far], 0u);
    // Beside a mark, inside its window: marked at half alpha, no box.
    const size_t beside = size_t(r.m_height - 1 - 56) * r.m_width + 61;
    EXPECT_EQ(r.m_marked[beside], 0x80000000u);
}

TEST(DesktopReliefTest, DrawnLayoutGivesItsRecordsPanelsAndBoxes)
{
    DesktopRelief relief;
    ASSERT_TRUE(DesktopWindowGrabber::AnalyseDesktop(DskSnapshot(DskLayout()), relief));
    DskExpectLayout(relief);
    // Each box: 8 corners, 36 indices within its own corners.
    ASSERT_EQ(relief.m_indices.size(), size_t(relief.BoxCount()) * 36);
    for (size_t i = 0; i < relief.m_indices.size(); ++i) ASSERT_EQ(relief.m_indices[i] / 8, i / 36) << i;
    // The first panel (the child window) spans its rectangle, rows bottom-up.
    EXPECT_FLOAT_EQ(relief.m_positions[0], 105.0f);
    EXPECT_FLOAT_EQ(relief.m_positions[1], float(240 - 110 - 1));
    EXPECT_FLOAT_EQ(relief.m_positions[2], 1.0f);
    EXPECT_FLOAT_EQ(relief.m_positions[7 * 3], 125.0f);
    EXPECT_FLOAT_EQ(relief.m_positions[7 * 3 + 1], float(240 - 110 - 1 + 15));
    EXPECT_FLOAT_EQ(relief.m_positions[7 * 3 + 2], 0.0f);
    EXPECT_EQ(relief.m_colours[0] >> 24, 0u);
    EXPECT_EQ(relief.m_colours[1] >> 24, 255u);
}

TEST(DesktopReliefTest, ScreensTooSmallOrTooLargeBuildNothing)
{
    for (uint32_t side : {2u, 1u, 16385u}) {
        DesktopSnapshot s;
        s.m_width = side;
        s.m_height = 64;
        DesktopRelief relief;
        EXPECT_FALSE(DesktopWindowGrabber::AnalyseDesktop(s, relief)) << side;
        EXPECT_EQ(relief.BoxCount(), 0u);
    }
}

// The process's address space in bytes, as the kernel counts it.
size_t DskAddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

TEST(DesktopReliefTest, ImagesThatCannotBeAllocatedAreReportedAndNothingIsBuilt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves address space far beyond the limit";
#endif
    // A large desktop analysed in a child process whose address space
    // leaves no room for its per-pixel images.
    DesktopSnapshot s;
    s.m_width = s.m_height = 4096;
    s.m_pixels.assign(size_t(s.m_width) * s.m_height, 0x808080u);
    s.m_windows.push_back({{0, 0, 4096, 4096}, -1, true, "screen", 0, 0});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{DskAddressSpace() + (32u << 20), DskAddressSpace() + (32u << 20)};
        setrlimit(RLIMIT_AS, &limit);
        LogCapture log;
        DesktopRelief relief;
        const bool built = DesktopWindowGrabber::AnalyseDesktop(s, relief);
        bool reported = false;
        for (const LogRecord& record : log.Records())
            reported = reported || record.message.find("unable to allocate") != std::string::npos;
        _exit(!built && relief.BoxCount() == 0 && relief.m_owner.empty() && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the analysis did not survive the failed allocation";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DesktopReliefTest, WithoutADisplayNotAvailableIsLoggedOnceAndNothingBuilt)
{
    NoDisplay noDisplay;
    LogCapture log;
    DesktopWindowGrabber grabber;
    grabber.CaptureDesktop();
    grabber.CaptureDesktop();
    size_t reports = 0;
    for (const LogRecord& record : log.Records()) reports += record.message.find("not available") != std::string::npos;
    EXPECT_LE(reports, 1u); // once per process: an earlier test may have said it
    EXPECT_EQ(grabber.GetRelief().BoxCount(), 0u);
    EXPECT_EQ(grabber.m_geometry, nullptr);
    EXPECT_EQ(grabber.m_desktopTexture, nullptr);
}

// ---- the relief drawn

class DesktopReliefGpuTest : public FwdDirectDrawFixture {};

TEST_F(DesktopReliefGpuTest, TheEffectDrawsTheBoxesWithTheCapturedImagesSize)
{
    Ref<Fwd::BaseShader> effect = LoadTestEffect("fwd/desktop-extruded.fx");
    {
        DesktopWindowGrabber grabber;
        ASSERT_TRUE(grabber.BuildFromSnapshot(DskSnapshot(DskLayout())));
        ASSERT_NE(grabber.m_desktopTexture, nullptr);
        ASSERT_NE(grabber.m_depthTexture, nullptr);
        ASSERT_NE(grabber.m_geometry, nullptr);
        EXPECT_EQ(grabber.m_geometry->m_vertexCount, 8 * grabber.GetRelief().BoxCount());
        // Without a shader nothing is queued; with one, one element that
        // draws the boxes itself.
        m_manager->ResetFrame();
        grabber.Render(m_context.get(), m_manager);
        EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
        grabber.m_shader = effect.Get();
        grabber.Render(m_context.get(), m_manager);
        EXPECT_EQ(m_manager->GetEffectElementCount(), 1);
        // The camera is kept from the node's first tenth of a second only.
        grabber.m_startTime = 100;
        struct Step {
            float time, viewX;
            float kept;
        } steps[] = {{1.05f, 2, 2}, {1.5f, 3, 2}, {2.0f, 5, 2}, {1.0f, 4, 4}};
        for (const Step& step : steps) {
            m_context->m_time = step.time;
            m_context->m_view.SetIdentity();
            m_context->m_view.m[3][0] = step.viewX;
            grabber.Render(m_context.get(), m_manager);
            EXPECT_FLOAT_EQ(grabber.m_initialView.m[3][0], step.kept) << step.time;
        }
        m_target->Clear(0, 0, 0, 1);
        EXPECT_FALSE(grabber.DrawExtruded(m_context.get()));
    }
    const std::vector<Rgba> pixels = ReadPixels();
    // 320 x 240 screen pixels onto 64 x 64: the screen-filling panel is
    // drawn last of the panels, the blue window's mark and the tiny window
    // over it.
    EXPECT_TRUE(NearBy(Pixel(pixels, 11, 14), Rgba{240, 224, 32, 255}, 2)) << "the mark";
    EXPECT_TRUE(NearBy(Pixel(pixels, 50, 54), Rgba{16, 32, 48, 255}, 2)) << "the tiny window";
    EXPECT_TRUE(NearBy(Pixel(pixels, 60, 60), Rgba{128, 128, 128, 255}, 2)) << "the screen's panel";
    EXPECT_TRUE(NearBy(Pixel(pixels, 25, 25), Rgba{128, 128, 128, 255}, 2)) << "the green window under it";
}

// ---- real windows under Xvfb

class DesktopGrabberWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xvfb.Start("320x240x24")) << "Xvfb did not start";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override
    {
        if (m_display) XCloseDisplay(m_display);
        m_xvfb.Stop();
    }

    // The layout's windows, created bottom first so that the stacking order
    // is the list's; the marks drawn once each window shows.
    void DskCreate()
    {
        const std::vector<DskWindow> layout = DskLayout();
        std::vector<Window> made(layout.size(), 0);
        const Window root = DefaultRootWindow(m_display);
        for (size_t i = layout.size(); i-- > 0;) {
            const DskWindow& w = layout[i];
            const Window parent = w.parent < 0 ? root : made[size_t(w.parent)];
            const DesktopRect& p = w.parent < 0 ? DesktopRect{} : layout[size_t(w.parent)].rect;
            XSetWindowAttributes attributes;
            attributes.background_pixel = w.colour;
            attributes.override_redirect = True;
            made[i] = XCreateWindow(m_display, parent, w.rect.m_left - p.m_left, w.rect.m_top - p.m_top,
                                    unsigned(w.rect.Width()), unsigned(w.rect.Height()), 0, CopyFromParent,
                                    InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
            XStoreName(m_display, made[i], ("window " + std::to_string(i)).c_str());
            XSelectInput(m_display, made[i], ExposureMask);
        }
        // Children were made after their parents; map from the bottom up.
        for (size_t i = layout.size(); i-- > 0;)
            if (layout[i].viewable) XMapWindow(m_display, made[i]);
        XSync(m_display, False);
        for (size_t i = 0; i < layout.size(); ++i) {
            if (!layout[i].viewable) continue;
            XWindowAttributes a;
            for (int tries = 0; tries < 200; ++tries) {
                XGetWindowAttributes(m_display, made[i], &a);
                if (a.map_state == IsViewable) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        for (size_t i = 0; i < layout.size(); ++i) {
            const DskWindow& w = layout[i];
            if (w.mark.Width() == 0) continue;
            GC gc = XCreateGC(m_display, made[i], 0, nullptr);
            XSetForeground(m_display, gc, w.markColour);
            XFillRectangle(m_display, made[i], gc, w.mark.m_left - w.rect.m_left, w.mark.m_top - w.rect.m_top,
                           unsigned(w.mark.Width()), unsigned(w.mark.Height()));
            XFreeGC(m_display, gc);
        }
        XSync(m_display, False);
        m_windows = made;
    }

    XvfbDisplay m_xvfb;
    Display* m_display = nullptr;
    std::vector<Window> m_windows;
};

TEST_F(DesktopGrabberWindowTest, CapturedWindowsMatchTheirLayoutAndAnalyseAsDrawn)
{
    DskCreate();
    DesktopSnapshot snapshot;
    ASSERT_TRUE(Tessarine::Fwd::CaptureDesktopSnapshot(snapshot));
    ASSERT_EQ(snapshot.m_width, 320u);
    ASSERT_EQ(snapshot.m_height, 240u);
    const DesktopSnapshot drawn = DskSnapshot(DskLayout());
    // The window list: the same order, rectangles, parents and names.
    ASSERT_EQ(snapshot.m_windows.size(), drawn.m_windows.size());
    for (size_t i = 0; i < drawn.m_windows.size(); ++i) {
        EXPECT_EQ(snapshot.m_windows[i].m_rect, drawn.m_windows[i].m_rect) << i;
        EXPECT_EQ(snapshot.m_windows[i].m_parent, drawn.m_windows[i].m_parent) << i;
        EXPECT_EQ(snapshot.m_windows[i].m_viewable, drawn.m_windows[i].m_viewable) << i;
        EXPECT_EQ(snapshot.m_windows[i].m_name, drawn.m_windows[i].m_name) << i;
    }
    // The screen as drawn (the root's pattern lies under the grey window).
    size_t differing = 0;
    for (size_t p = 0; p < drawn.m_pixels.size(); ++p) differing += (snapshot.m_pixels[p] & 0xFFFFFF) != drawn.m_pixels[p];
    EXPECT_EQ(differing, 0u);

    DesktopWindowGrabber grabber;
    grabber.CaptureDesktop();
    DskExpectLayout(grabber.GetRelief());
}

TEST_F(DesktopGrabberWindowTest, AWindowThatIsGoneIsWalkedPast)
{
    DskCreate();
    const Window gone = m_windows[3];
    XDestroyWindow(m_display, gone);
    XSync(m_display, False);
    // Asked for the tree below a window that no longer exists: nothing, and
    // the program goes on.
    EXPECT_TRUE(Tessarine::Fwd::ListDesktopWindows(m_display, gone).empty());
    const std::vector<DesktopWindow> rest = Tessarine::Fwd::ListDesktopWindows(m_display, DefaultRootWindow(m_display));
    EXPECT_EQ(rest.size(), 4u); // the green window went with its child
}

} // namespace
