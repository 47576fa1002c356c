/*
 * Reduces a desktop snapshot to per-pixel images and a mesh of boxes, then draws the mesh with the
 * node's effect. Analyse does the CPU work in a fixed order: window records, pixel ownership,
 * backgrounds, foreground, marked halo, regions, boxes; each stage reads images filled by the
 * earlier ones. BuildFromSnapshot uploads the resulting DesktopRelief as four textures and one
 * geometry, and works without a GPU device as far as the analysis. At draw time Render queues an
 * element on the shared quad, whose callback reaches DrawExtruded, where the boxes are drawn.
 */
#include "fwd/geometry/DesktopWindowGrabber.h"

#include "core/system/LogMessage.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kDesktopWindowGrabberSource = "Fwd\\DesktopWindowGrabber";
BaseGeometry* g_grabberQuad = nullptr;

// Starting depth of a pixel no window has claimed. Window depths are list index x 0.01, so they
// stay below this for lists shorter than 100 million entries.
constexpr float kNoDepth = 1000000.0f;
// 64 x 64 x 64, one bin for each colour at 6 bits a channel.
constexpr uint32_t kBins = 262144;
// Summed over the three channels. Cutting a colour to 6 bits loses at most 3 a channel, 9 in all,
// so a plain window stays background against its own rounded colour.
constexpr uint32_t kMaxForegroundDifference = 16;
// A window owning this many pixels or fewer gets no panel and no background colour of its own.
constexpr uint32_t kMinPanelPixels = 100;

// True for any alpha above zero, so the half-alpha halo in the marked image passes as well as the
// full-alpha foreground.
bool Alpha(uint32_t colour) { return (colour >> 24) != 0; }
uint32_t Red(uint32_t c) { return (c >> 16) & 255; }
uint32_t Green(uint32_t c) { return (c >> 8) & 255; }
uint32_t Blue(uint32_t c) { return c & 255; }
uint32_t Difference(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Rectangles that do not overlap, or merely touch, give the all-zero rectangle. Intersecting that
// again leaves it empty, so a chain over several ancestors cannot bring area back.
DesktopRect Intersect(const DesktopRect& a, const DesktopRect& b)
{
    DesktopRect r{std::max(a.m_left, b.m_left), std::max(a.m_top, b.m_top), std::min(a.m_right, b.m_right),
                  std::min(a.m_bottom, b.m_bottom)};
    return r.m_left < r.m_right && r.m_top < r.m_bottom ? r : DesktopRect{};
}

// The labels' scatter: a 32-bit hash of the label's number.
uint32_t LabelHash(uint32_t i)
{
    const uint32_t x = i ^ 0xBC602Fu;
    const uint32_t a = x * 0x9E3779B9u;
    const uint32_t b = a ^ (a >> 26) ^ (a << 6);
    const uint32_t c = b * 0x9E3779B9u;
    return c + ((c >> 12) ^ (c << 5));
}

// Appends one box: its eight corners and 36 indices.
void AddBox(DesktopRelief& out, float x0, float x1, float y0, float y1, uint32_t colour, float u, float v)
{
    // Index of the box's first vertex, at three floats a vertex: with one box stored, 24 floats
    // give 8. It has to be read before the positions grow.
    const uint32_t base = uint32_t(out.m_positions.size() / 3);
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int corner = 0; corner < 8; ++corner) {
        // The corner number is three bits: bit 0 picks the z face, bit 1 the x side, bit 2 the y
        // side. Corner 6 is therefore (x1, y1, 1). The index table relies on this numbering.
        const bool front = (corner & 1) != 0; // z = 0
        out.m_positions.insert(out.m_positions.end(),
                               {xs[(corner >> 1) & 1], ys[(corner >> 2) & 1], front ? 0.0f : 1.0f});
        out.m_colours.push_back((colour & 0x00FFFFFFu) | (front ? 0xFF000000u : 0u));
        out.m_texCoords.insert(out.m_texCoords.end(), {u, v});
    }
    // Six indices a face, in the order y0, y1, x0, x1, z = 1, z = 0. The first six use corners 0
    // to 3, which all have bit 2 clear.
    static const uint32_t kBoxIndices[36] = {0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 5, 6, 4, 1, 0, 5, 1, 4,
                                             2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 5, 3, 1, 7, 3, 5};
    for (uint32_t index : kBoxIndices) out.m_indices.push_back(base + index);
}

// The connected regions of marked pixels of one owner: labels from 1, each
// grown downward through the image rows from its seed, merges recorded in
// the parent table and resolved at the end. Returns the highest label.
uint32_t LabelRegions(const DesktopRelief& r, std::vector<uint32_t>& labels)
{
    const int32_t w = int32_t(r.m_width), h = int32_t(r.m_height);
    // Slot 0 stands for the unlabelled pixels; -1 marks a label that has not been merged into
    // another.
    std::vector<int64_t> parent(1, -1);
    auto at = [w](int32_t x, int32_t y) { return size_t(y) * size_t(w) + size_t(x); };
    uint32_t n = 0;
    for (int32_t sy = 0; sy < h; ++sy)
        for (int32_t sx = 0; sx < w; ++sx) {
            if (!Alpha(r.m_marked[at(sx, sy)]) || labels[at(sx, sy)] != 0) continue;
            const uint32_t label = ++n;
            parent.push_back(-1);
            labels[at(sx, sy)] = label;
            const int32_t owner = r.m_owner[at(sx, sy)];
            // One past the furthest column reached so far. Later rows are searched up to here even
            // across gaps, and beyond it only while pixels keep joining.
            int32_t limit = sx;
            for (int32_t y = sy; y < h; ++y) {
                bool joinedRow = y == sy; // the seed itself
                bool joined = true;
                // Rows below the seed start again at the seed's column, so a region does not grow
                // to the left of it; pixels there get a label from a seed of their own.
                int32_t x = y == sy ? sx + 1 : sx;
                for (; x < w && (joined || x < limit); ++x) {
                    const size_t p = at(x, y);
                    joined = false;
                    if (r.m_owner[p] != owner || !Alpha(r.m_marked[p])) continue;
                    if (labels[p] == 0) {
                        // A pixel joins through its left, upper or upper-left neighbour in image
                        // rows, provided that neighbour already carries this label.
                        joined = (x > 0 && labels[at(x - 1, y)] == label) || (y > 0 && labels[at(x, y - 1)] == label) ||
                                 (y > 0 && x > 0 && labels[at(x - 1, y - 1)] == label);
                        if (joined) labels[p] = label;
                    } else if (labels[p] != label) {
                        // The region has met an earlier one of the same owner. The earlier label
                        // is pointed at the current, higher one; the pixel itself keeps its old
                        // label until the final pass.
                        parent[labels[p]] = label;
                    }
                    joinedRow = joinedRow || joined;
                }
                limit = std::max(limit, x);
                // A row that adds no pixel ends the growth, as nothing further down could touch
                // the region.
                if (!joinedRow) break;
            }
        }
    // Labels point only to later labels, so each walk ends.
    for (uint32_t& label : labels) {
        uint32_t l = label;
        while (l != 0 && parent[l] != -1 && parent[l] != int64_t(l)) l = uint32_t(parent[l]);
        label = l;
    }
    // This counts merged labels too, so tables indexed by label need n + 1 entries, and those of
    // merged labels stay empty.
    return n;
}

// Fills r, which the caller has emptied. The caller must also have checked that both sides exceed
// 2 and that the pixels fill the size: the loops below index without testing. Running out of
// memory surfaces as std::bad_alloc.
bool Analyse(const DesktopSnapshot& s, DesktopRelief& r)
{
    const uint32_t w = s.m_width, h = s.m_height;
    const size_t count = size_t(w) * h;
    r.m_width = w;
    r.m_height = h;
    auto at = [w](uint32_t x, uint32_t y) { return size_t(y) * w + x; };

    // Window records: the viewable windows' rectangles within their
    // ancestors'.
    for (size_t i = 0; i < s.m_windows.size(); ++i) {
        const DesktopWindow& window = s.m_windows[i];
        if (!window.m_viewable) continue;
        DesktopRect own{std::max(0, window.m_rect.m_left), std::max(0, window.m_rect.m_top),
                        std::max(0, window.m_rect.m_right), std::max(0, window.m_rect.m_bottom)};
        DesktopRect visible = own;
        // The step count bounds the walk up the parents, so that a list whose parent indices form
        // a loop still ends.
        for (int32_t a = window.m_parent, steps = 0; a >= 0 && size_t(a) < s.m_windows.size() &&
                                                      steps < int32_t(s.m_windows.size());
             a = s.m_windows[size_t(a)].m_parent, ++steps)
            visible = Intersect(visible, s.m_windows[size_t(a)].m_rect);
        if (visible.Width() <= 2 || visible.Height() <= 2) continue;
        TESS_LOG(Core::LogLevel::Info, kDesktopWindowGrabberSource, "")
            << window.m_name << " : " << visible.m_left << " " << visible.m_top << " " << visible.m_right << " "
            << visible.m_bottom;
        // m_index keeps the place in the snapshot's list, whereas m_owner holds the place in
        // m_records. The two differ as soon as a window has been skipped.
        r.m_records.push_back({visible, own, int32_t(i), 0});
    }

    r.m_owner.assign(count, -1);
    r.m_depth.assign(count, kNoDepth);
    r.m_background.assign(count, 0xFFFFFFFFu);
    r.m_marked.assign(count, 0);
    r.m_labels.assign(count, 0);
    std::vector<uint32_t> foreground(count, 0), histogram(kBins);

    // Ownership: the visible window listed first owns the pixel.
    auto onScreen = [w, h](const DesktopRect& c, uint32_t& x0, uint32_t& x1, uint32_t& y0, uint32_t& y1) {
        // A window may reach past the screen, so its rectangle is clamped before it is used to
        // index pixels. One lying wholly outside gives an empty loop.
        x0 = uint32_t(std::clamp(c.m_left, 0, int32_t(w)));
        x1 = uint32_t(std::clamp(c.m_right, 0, int32_t(w)));
        y0 = uint32_t(std::clamp(c.m_top, 0, int32_t(h)));
        y1 = uint32_t(std::clamp(c.m_bottom, 0, int32_t(h)));
    };
    for (size_t k = 0; k < r.m_records.size(); ++k) {
        // Earlier in the list means nearer: index 3 gives 0.03 and beats index 7 at 0.07. As
        // children are listed before their parents, a child takes its pixels from the parent.
        const float z = float(r.m_records[k].m_index) * 0.01f;
        uint32_t x0, x1, y0, y1;
        onScreen(r.m_records[k].m_visible, x0, x1, y0, y1);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                // Window rectangles count rows from the top and the images from the bottom. On a
                // screen 100 high, screen row 0 is image row 99.
                const size_t p = at(x, h - 1 - y);
                if (z < r.m_depth[p]) {
                    r.m_depth[p] = z;
                    r.m_owner[p] = int32_t(k);
                }
            }
    }
    // Counted in a second pass, because a pixel's owner is settled once every window has been
    // drawn.
    for (size_t k = 0; k < r.m_records.size(); ++k) {
        uint32_t x0, x1, y0, y1, owned = 0;
        onScreen(r.m_records[k].m_visible, x0, x1, y0, y1);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) owned += r.m_owner[at(x, h - 1 - y)] == int32_t(k);
        r.m_records[k].m_ownedPixels = owned;
    }

    // Backgrounds: each large enough window's most frequent colour (in
    // 6 bits a channel; the lowest bin on ties).
    for (size_t k = 0; k < r.m_records.size(); ++k) {
        if (r.m_records[k].m_ownedPixels <= kMinPanelPixels) continue;
        std::fill(histogram.begin(), histogram.end(), 0u);
        uint32_t x0, x1, y0, y1;
        onScreen(r.m_records[k].m_visible, x0, x1, y0, y1);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const size_t p = at(x, h - 1 - y);
                if (r.m_owner[p] != int32_t(k)) continue;
                const uint32_t c = s.m_pixels[p];
                // Red 200, green 100, blue 50 become 50, 25 and 12, which is bin 50 x 4096 + 25 x
                // 64 + 12 = 206412. Line by line below, that bin turns back into 200, 100, 48.
                ++histogram[(Red(c) >> 2) << 12 | (Green(c) >> 2) << 6 | (Blue(c) >> 2)];
            }
        const uint32_t bin = uint32_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
        const uint32_t colour = ((bin >> 12) & 63) * 4 << 16 | ((bin >> 6) & 63) * 4 << 8 | (bin & 63) * 4;
        // The panel covers the window's whole visible rectangle, including parts that other
        // windows own, while the background image below is written just where this window is the
        // owner.
        r.m_panels.push_back(r.m_records[k].m_visible);
        r.m_panelColours.push_back(colour);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const size_t p = at(x, h - 1 - y);
                if (r.m_owner[p] == int32_t(k)) r.m_background[p] = colour;
            }
    }

    // Foreground: what differs from its window's background.
    for (size_t p = 0; p < count; ++p) {
        // Pixels without a window, and those of windows too small for a panel, are compared with
        // the white that the background image was filled with.
        const uint32_t c = s.m_pixels[p], b = r.m_background[p];
        const uint32_t d = Difference(Red(c), Red(b)) + Difference(Green(c), Green(b)) + Difference(Blue(c), Blue(b));
        foreground[p] = d > kMaxForegroundDifference ? (c | 0xFF000000u) : 0u;
    }
    // Marked: the foreground and, at half alpha, the pixels of the same
    // window within two pixels of it.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t p = at(x, y);
            if (Alpha(foreground[p])) {
                r.m_marked[p] = foreground[p];
                continue;
            }
            // The halo bridges small gaps so that letters of a word can form one region: two
            // foreground pixels with up to four pixels between them become connected. Requiring
            // the same owner keeps it from crossing a window's edge.
            bool near = false;
            for (uint32_t ny = y > 2 ? y - 2 : 0; ny <= std::min(h - 1, y + 2) && !near; ++ny)
                for (uint32_t nx = x > 2 ? x - 2 : 0; nx <= std::min(w - 1, x + 2) && !near; ++nx)
                    near = r.m_owner[at(nx, ny)] == r.m_owner[p] && Alpha(foreground[at(nx, ny)]);
            r.m_marked[p] = near ? 0x80000000u : 0u;
        }

    const uint32_t labels = LabelRegions(r, r.m_labels);
    struct Region {
        uint32_t pixels = 0;
        uint32_t minX = 10000, minY = 10000, maxX = 0, maxY = 0;
    };
    // Entry 0 gathers the unlabelled pixels and is not used for boxes.
    std::vector<Region> regions(size_t(labels) + 1);
    std::vector<float> scatter(size_t(labels) + 1);
    std::vector<uint32_t> band(size_t(labels) + 1);
    for (uint32_t l = 0; l <= labels; ++l) {
        // Even hash inputs feed the scatter, from 0 up to about 1, and odd ones the band from 0 to
        // 99, so no input serves both. Both depend on the label alone, so the same snapshot gives
        // the same relief.
        scatter[l] = float(double(LabelHash(2 * l)) / 4294967296.0);
        band[l] = LabelHash(2 * l + 1) % 100;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            Region& region = regions[r.m_labels[at(x, y)]];
            ++region.pixels;
            region.minX = std::min(region.minX, x);
            region.minY = std::min(region.minY, y);
            region.maxX = std::max(region.maxX, x);
            region.maxY = std::max(region.maxY, y);
        }
    // This has to follow the ownership pass, which compares the plain depths. List index 7 with
    // scatter 0.5 becomes 2 x 0.07 + 125 = 125.14. A region has one owner, so all its pixels end
    // at the same depth.
    for (size_t p = 0; p < count; ++p)
        if (r.m_labels[p] != 0) r.m_depth[p] = 2.0f * r.m_depth[p] + 250.0f * scatter[r.m_labels[p]];

    // Boxes: the panels, then one per foreground pixel of a region.
    for (size_t j = 0; j < r.m_panels.size(); ++j) {
        // The rectangle is turned over into the bottom-up rows of the images, so its bottom edge
        // gives the lower y.
        const DesktopRect& c = r.m_panels[j];
        const float y0 = float(int32_t(h) - c.m_bottom - 1);
        AddBox(r, float(c.m_left), float(c.m_right), y0, y0 + float(c.m_bottom - c.m_top), r.m_panelColours[j],
               5000.0f + 100.0f * float(j), 100.0f);
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const size_t p = at(x, y);
            const uint32_t label = r.m_labels[p];
            // Halo pixels have alpha 128 and get no box; they served to connect and measure the
            // region.
            if ((r.m_marked[p] >> 24) != 255 || label == 0) continue;
            const Region& region = regions[label];
            const uint32_t rw = region.maxX - region.minX, rh = region.maxY - region.minY;
            float e = 0.0f;
            // Raised are regions of moderate size that fill their bounds well. A span of 20 by 10
            // with 100 pixels has ratio 2 and, in band 3, gets 20 + 90 = 110. Thin, sparse or
            // large regions stay flat. A region that passes has more than 16 pixels, so its value
            // is at least 3 and 0 can stand for flat.
            if (!(rw < 8 || rh < 8 || (rw * rh) / region.pixels >= 4 || (rw >= 60 && rh >= 60)))
                e = float(std::min(20u, region.pixels / 5) + 30 * band[label]);
            AddBox(r, float(x), float(x + 1), float(y), float(y + 1), s.m_pixels[p], e == 0.0f ? 5000.0f : 15.0f * r.m_depth[p],
                   e == 0.0f ? 2.0f : e);
        }
    return true;
}

// The row pitch of width x 4 holds because every format passed in has four bytes a pixel. Returns
// null if creation fails; otherwise the caller owns the reference.
D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, Gpu::Format format, const void* data)
{
    auto* texture = new D3D11::Texture();
    if (texture->Create(width, height, 1, format, false, data, width * 4, Gpu::FORMAT_UNKNOWN, false,
                        Gpu::FORMAT_UNKNOWN))
        return texture;
    texture->Release();
    return nullptr;
}

// Puts one vertex attribute in a buffer of its own. If the buffer cannot be created, the geometry
// goes without that stream.
template <class T> void AddStream(BaseGeometry* geometry, const std::vector<T>& data, const char* semantic,
                                  Gpu::Format format, uint32_t stride)
{
    auto* buffer = new D3D11::VertexBuffer();
    if (buffer->Create(uint32_t(data.size() * sizeof(T)), false, data.data())) {
        VertexStreamDesc desc;
        desc.m_element.SemanticName = semantic;
        desc.m_element.SemanticIndex = 0;
        desc.m_element.Format = format;
        desc.m_element.AlignedByteOffset = 0;
        desc.m_stride = stride;
        geometry->AddVertexStream(buffer, desc);
    }
    // Gives up the creating reference on both paths.
    buffer->Release();
}

} // namespace

DesktopWindowGrabber::DesktopWindowGrabber()
{
    // Identity serves until Render has seen a frame early enough to supply a camera.
    m_initialView.SetIdentity();
    m_initialProjection.SetIdentity();
    m_quadGeometry = TakeShared(g_grabberQuad, [] { return CreateQuadGeometry(false, false, false); });
}

DesktopWindowGrabber::~DesktopWindowGrabber()
{
    ReleaseCapture();
    ReleaseShared(m_quadGeometry, g_grabberQuad);
}

// Also empties the relief, so the reported width and height fall to 0. The pointers are cleared
// because this runs before each rebuild and again in the destructor.
void DesktopWindowGrabber::ReleaseCapture()
{
    for (D3D11::Texture** texture : {&m_desktopTexture, &m_depthTexture, &m_backgroundTexture, &m_foregroundTexture})
        if (*texture) {
            (*texture)->Release();
            *texture = nullptr;
        }
    if (m_geometry) m_geometry->Release();
    m_geometry = nullptr;
    m_windows.clear();
    m_relief = DesktopRelief();
}

bool DesktopWindowGrabber::AnalyseDesktop(const DesktopSnapshot& snapshot, DesktopRelief& out)
{
    out = DesktopRelief();
    const uint32_t w = snapshot.m_width, h = snapshot.m_height;
    TESS_GUARD_FALSE(w > 2 && h > 2 && w <= kMaxSide && h <= kMaxSide, Warning, kDesktopWindowGrabberSource, "size",
                     "a desktop of " << w << " x " << h << " pixels is not captured");
    // Analyse indexes m_pixels up to width x height, so a shorter array must be stopped here.
    TESS_GUARD_FALSE(snapshot.m_pixels.size() == size_t(w) * h, Warning, kDesktopWindowGrabberSource, "pixels",
                     "the desktop snapshot's pixels do not fill its size");
    // The images are a few bytes a pixel each; a desktop too large for the
    // memory at hand is reported and nothing is built.
    bool ok = false;
    try {
        ok = Analyse(snapshot, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        // An allocation can fail halfway through, so the partly filled images are dropped and the
        // caller sees an empty result.
        out = DesktopRelief();
        TESS_LOG(Core::LogLevel::Error, kDesktopWindowGrabberSource, "memory")
            << "unable to allocate the images of a " << w << " x " << h << " desktop";
    }
    return ok;
}

bool DesktopWindowGrabber::BuildFromSnapshot(const DesktopSnapshot& snapshot)
{
    ReleaseCapture();
    if (!AnalyseDesktop(snapshot, m_relief)) return false;
    m_windows = m_relief.m_records;
    const uint32_t w = m_relief.m_width, h = m_relief.m_height;
    // Without a device the analysis remains readable through GetRelief, and the call still counts
    // as a success.
    if (!D3D11::RenderDevice::GetGpuDevice()) return true;
    m_desktopTexture = MakeTexture(w, h, Gpu::FORMAT_B8G8R8A8_UNORM, snapshot.m_pixels.data());
    m_depthTexture = MakeTexture(w, h, Gpu::FORMAT_R32_FLOAT, m_relief.m_depth.data());
    m_backgroundTexture = MakeTexture(w, h, Gpu::FORMAT_B8G8R8A8_UNORM, m_relief.m_background.data());
    m_foregroundTexture = MakeTexture(w, h, Gpu::FORMAT_B8G8R8A8_UNORM, m_relief.m_marked.data());
    const uint32_t boxes = m_relief.BoxCount();
    // A desktop without panels or foreground keeps its textures but has no geometry, and
    // DrawExtruded then returns at once.
    if (boxes == 0) return true;
    m_geometry = new BaseGeometry();
    AddStream(m_geometry, m_relief.m_positions, "POSITION", Gpu::FORMAT_R32G32B32_FLOAT, 12);
    AddStream(m_geometry, m_relief.m_colours, "COLOR", Gpu::FORMAT_B8G8R8A8_UNORM, 4);
    AddStream(m_geometry, m_relief.m_texCoords, "TEXCOORD", Gpu::FORMAT_R32G32_FLOAT, 8);
    auto* indices = new D3D11::IndexBuffer();
    if (indices->Create(uint32_t(m_relief.m_indices.size() * 4), false, m_relief.m_indices.data(), false))
        m_geometry->SetIndexBuffer(indices);
    indices->Release();
    // Eight corners a box, and 36 indices make 12 triangles.
    m_geometry->m_vertexCount = boxes * 8;
    m_geometry->m_primitiveCount = boxes * 12;
    const float lo[3] = {0, 0, 0}, hi[3] = {float(w), float(h), 1};
    m_geometry->SetBounds(lo, hi);
    return true;
}

void DesktopWindowGrabber::CaptureDesktop()
{
    // The old capture goes first, so after a failed one nothing stale is left to draw.
    ReleaseCapture();
    DesktopSnapshot snapshot;
    if (!CaptureDesktopSnapshot(snapshot) || snapshot.m_pixels.empty()) return;
    BuildFromSnapshot(snapshot);
}

void DesktopWindowGrabber::Render(Scenegraph::RenderContext* sceneContext,
                                  Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_shader || !context || !manager || !m_quadGeometry) return;
    // The camera of the node's first tenth of a second, by its own time.
    if (context->m_time - float(m_startTime) * 0.01f < 0.1f) {
        m_initialView = context->m_view;
        m_initialProjection = context->m_projection;
    }
    // The quad serves to get an element into the queue; the callback is handed the node itself and
    // draws m_geometry.
    EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, m_shader);
    if (!element) return;
    element->m_callback = &DrawCallback;
    element->m_callbackUser = this;
    element->m_node = this;
}

bool DesktopWindowGrabber::DrawCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                        int32_t, BaseShader*)
{
    return user && context ? static_cast<DesktopWindowGrabber*>(user)->DrawExtruded(context) : false;
}

// The result is false whether or not the boxes were drawn, so a caller cannot tell the cases apart
// by it.
bool DesktopWindowGrabber::DrawExtruded(RenderContext* context)
{
    if (!m_shader || !m_geometry) return false;
    D3D11::ShaderTechnique* technique = m_shader->GetTechnique("RenderExtruded");
    if (!technique || !m_desktopTexture || !m_depthTexture) return false;
    m_shader->SetTechnique(technique);
    m_shader->SetTexture("WINDOWTEXTURE", m_desktopTexture);
    m_shader->SetTexture("WINDOWDEPTHTEXTURE", m_depthTexture);
    m_shader->SetTexture("WINDOWBACKGROUNDTEXTURE", m_backgroundTexture);
    m_shader->SetTexture("WINDOWFOREGROUNDTEXTURE", m_foregroundTexture);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("WINDOWWIDTH")) p->SetUInt(m_relief.m_width);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("WINDOWHEIGHT")) p->SetUInt(m_relief.m_height);
    // View comes first because vectors are multiplied from the left. The effect gets this product
    // and its inverse, both from the stored camera and not from the current one.
    const Core::Matrix44 viewProjection = m_initialView * m_initialProjection;
    const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, viewProjection);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("INITIALVIEWPROJECTION")) p->SetMatrix(viewProjection);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("INITIALVIEWPROJECTIONINVERSE")) p->SetMatrix(inverse);
    m_geometry->Render(context, m_shader);
    return false;
}

} // namespace Tessarine::Fwd
