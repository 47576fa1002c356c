// The lines-from-image node on a device: the contour of a disc image lies
// on the CPU circle (before and after smoothing) and forms one closed
// chain; images narrower or lower than 8 pixels give no lines; without a
// source the node queues nothing; noise that yields more than the buffers
// hold stays within them (counts, indices, draw size); the drawn lines
// light the pixels along the circle only.
#include "FwdTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/LinesFromImageGeometryNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>

using namespace TessTest;
using Tessarine::Fwd::LinesFromImageGeometryNode;

namespace {

// A linked video showing a texture.
class LfiVideoSource final : public Fwd::VideoProcessingBaseNode {
public:
    // The Ref keeps the ownership and callers get a plain pointer, so SetImage can swap the
    // picture without touching the link to the node.
    D3D11::Texture* GetOutputTexture() override { return m_texture.Get(); }
    Tessarine::Core::Ref<D3D11::Texture> m_texture;
};

// With cx = 32 the centre lies on the border between pixels 31 and 32 (centres 31.5 and 32.5), so
// the disc is symmetric in a 64-pixel image.
struct LfiDisc {
    float cx, cy, r; // pixels, pixel centres at +0.5
};

// Gives tightly packed RGBA rows of w * 4 bytes, the pitch SetImage passes on. The edge is a hard
// step from 255 to 0 without blending, so a contour can only follow the ideal circle to about a
// pixel.
std::vector<uint8_t> LfiDiscImage(uint32_t w, uint32_t h, const LfiDisc& d)
{
    std::vector<uint8_t> texels(size_t(w) * h * 4, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = float(x) + 0.5f - d.cx, dy = float(y) + 0.5f - d.cy;
            // A pixel belongs to the disc if its centre does. For cx = cy = 32, r = 20 and y = 32,
            // x = 51 gives 19.5² + 0.5² = 380.5 <= 400 (white) and x = 52 gives 420.5 (black), so
            // the edge falls at about x = 52.
            const uint8_t v = dx * dx + dy * dy <= d.r * d.r ? 255 : 0;
            uint8_t* t = &texels[(size_t(y) * w + x) * 4];
            t[0] = t[1] = t[2] = v;
            t[3] = 255;
        }
    return texels;
}

class LinesFromImageGeometryNodeGpuTest : public FwdGpuFixture {
protected:
    // Releases the nodes, and the texture the source holds, before the base fixture tears down;
    // left to the member's destructor they would go only after it.
    void TearDown() override
    {
        m_nodes.reset();
        FwdGpuFixture::TearDown();
    }
    // Also records the size, which ReadLines needs to turn positions into pixels, so the image
    // must be set before lines are read. A failed ASSERT leaves only this helper, with the old
    // size still in place.
    void SetImage(uint32_t w, uint32_t h, const std::vector<uint8_t>& texels)
    {
        Source().m_texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
        ASSERT_TRUE(Source().m_texture->Create(w, h, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), w * 4,
                                               Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        m_width = w;
        m_height = h;
    }
    void Link()
    {
        Source().SetEndTime(100000);
        Node().m_videoSource.AddLink(&Source());
    }
    void BeginTestFrame()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
    }
    // The generated lines as image pixels: vertices appended, the vertices
    // (pixel coordinates) and the line index pairs drawn.
    struct Lines {
        // The raw append counter, which may exceed vertices.size() when the buffer has overflowed.
        uint32_t appended = 0;
        std::vector<std::array<float, 2>> vertices;
        std::vector<std::array<uint32_t, 2>> lines;
    };
    // Reads back what the last GenerateLines left in the node's buffers, so that call has to come
    // first. If the counter cannot be read, the result is empty and the test is marked as failed.
    Lines ReadLines()
    {
        Lines out;
        const std::vector<uint32_t> count = ReadBack<uint32_t>(Node().GetVertexCountBuffer());
        EXPECT_FALSE(count.empty());
        if (count.empty()) return out;
        out.appended = count[0];
        const std::vector<float> p = ReadBack<float>(Node().GetPositionBuffer());
        // The counter runs on past the buffer's end, so it is clamped to the vertices that fit, at
        // four floats each.
        const uint32_t kept = std::min(out.appended, uint32_t(p.size() / 4));
        // Positions span -1..1 with y upwards, while image rows run downwards. In a 64 x 64 image
        // (0.625, 0.625) becomes x = 1.625 * 32 = 52 and y = 0.375 * 32 = 12.
        for (uint32_t i = 0; i < kept; ++i)
            out.vertices.push_back({(p[4 * i] + 1.0f) * 0.5f * float(m_width),
                                    (1.0f - p[4 * i + 1]) * 0.5f * float(m_height)});
        const std::vector<uint32_t> words = ReadBack<uint32_t>(Node().GetDrawArguments()->GetTwin());
        EXPECT_GE(words.size(), 2u);
        const std::vector<uint32_t> indices = ReadBack<uint32_t>(Node().GetIndexBuffer());
        // The first argument word is the number of indices to draw, two for each line.
        const uint32_t drawn = words.empty() ? 0 : words[0];
        EXPECT_EQ(drawn % 2, 0u);
        EXPECT_LE(drawn, indices.size()) << "the draw stays within the index buffer";
        // Testing i + 1 keeps both ends of a pair inside the buffer, even for an odd count, and a
        // count of 0 reads nothing.
        for (uint32_t i = 0; i + 1 < std::min<size_t>(drawn, indices.size()); i += 2)
            out.lines.push_back({indices[i], indices[i + 1]});
        return out;
    }

    // Members are destroyed in reverse order, so the node goes first, while the source it links to
    // still exists.
    struct Nodes {
        LfiVideoSource source;
        LinesFromImageGeometryNode node;
    };
    std::unique_ptr<Nodes> m_nodes = std::make_unique<Nodes>();
    LinesFromImageGeometryNode& Node() { return m_nodes->node; }
    LfiVideoSource& Source() { return m_nodes->source; }
    uint32_t m_width = 0, m_height = 0;
};

TEST_F(LinesFromImageGeometryNodeGpuTest, ADiscGivesOneClosedChainOnItsCircle)
{
    const LfiDisc disc{32.0f, 32.0f, 20.0f};
    SetImage(64, 64, LfiDiscImage(64, 64, disc));
    Link();
    // The image stays the same and only the smoothing changes, so each pass must meet the same
    // limits: smoothing may move vertices slightly but must not shrink the circle or break the
    // chain.
    for (int32_t smoothing : {0, 1, 4}) {
        SCOPED_TRACE(smoothing);
        Node().m_smoothIterations = smoothing;
        BeginTestFrame();
        ASSERT_TRUE(Node().GenerateLines(m_context.get()));
        const Lines l = ReadLines();
        // About one crossing per pixel of the circumference (2 pi 20).
        EXPECT_GT(l.appended, 100u);
        // In this image 40 rows and 40 columns each change between black and white twice, 160
        // steps in all, which lies well inside the range.
        EXPECT_LT(l.appended, 200u);
        // Equal only if no vertex was dropped for lack of room; the checks below rely on having
        // them all.
        ASSERT_EQ(l.vertices.size(), l.appended);
        for (size_t i = 0; i < l.vertices.size(); ++i) {
            const float d = std::hypot(l.vertices[i][0] - disc.cx, l.vertices[i][1] - disc.cy);
            EXPECT_NEAR(d, disc.r, 1.5f) << "vertex " << i;
        }
        // A closed chain: as many lines as vertices, every vertex on two of
        // them, each line joining neighbours about a pixel apart.
        EXPECT_EQ(l.lines.size(), l.vertices.size());
        std::map<uint32_t, int> uses;
        for (const auto& line : l.lines) {
            ASSERT_LT(line[0], l.vertices.size());
            ASSERT_LT(line[1], l.vertices.size());
            EXPECT_NE(line[0], line[1]);
            ++uses[line[0]];
            ++uses[line[1]];
            const float length = std::hypot(l.vertices[line[0]][0] - l.vertices[line[1]][0],
                                            l.vertices[line[0]][1] - l.vertices[line[1]][1]);
            // Just above the diagonal of one pixel, about 1.41, so a line that skips a neighbour
            // is caught.
            EXPECT_LT(length, 1.5f);
        }
        // The map holds only vertices that some line uses, so its size reveals unused ones, which
        // the loop below could not see.
        EXPECT_EQ(uses.size(), l.vertices.size());
        for (const auto& [vertex, n] : uses) EXPECT_EQ(n, 2) << "vertex " << vertex;
        RunFrame();
    }
}

TEST_F(LinesFromImageGeometryNodeGpuTest, ImagesUnderEightPixelsGiveNoLines)
{
    const struct {
        uint32_t w, h;
        // Zero stands for exactly no lines, not for "any number": the checks below branch on it.
        uint32_t minimum; // crossings at least
    } cases[] = {{7, 64, 0}, {64, 7, 0}, {1, 1, 0}, {8, 8, 4}};
    // One link serves all the cases, since SetImage replaces the texture inside the linked source.
    Link();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // A bright square in the middle: its contour is inside every case
        // of 8 pixels or more.
        std::vector<uint8_t> texels(size_t(c.w) * c.h * 4, 0);
        // For 8 x 8 this fills rows and columns 2 to 5; for a side of 7 it fills 1 to 5, and for 1
        // x 1 the single pixel. Alpha stays 0 here, unlike in the disc image.
        for (uint32_t y = c.h / 4; y < c.h - c.h / 4; ++y)
            for (uint32_t x = c.w / 4; x < c.w - c.w / 4; ++x)
                for (int k = 0; k < 3; ++k) texels[(size_t(y) * c.w + x) * 4 + k] = 255;
        SetImage(c.w, c.h, texels);
        BeginTestFrame();
        // An image that is too small is still a success; only the counts are zero.
        ASSERT_TRUE(Node().GenerateLines(m_context.get()));
        const Lines l = ReadLines();
        if (c.minimum == 0) {
            EXPECT_EQ(l.appended, 0u);
            EXPECT_TRUE(l.lines.empty());
        } else {
            EXPECT_GE(l.appended, c.minimum);
            EXPECT_FALSE(l.lines.empty());
        }
        RunFrame();
    }
}

TEST_F(LinesFromImageGeometryNodeGpuTest, WithoutASourceNothingIsQueued)
{
    // Before any image, with one, and after the source is unlinked.
    SetImage(64, 64, LfiDiscImage(64, 64, {32.0f, 32.0f, 10.0f}));
    // The order matters: the last case follows a linked one, so it shows that buffers already made
    // are given up again. The source has its image throughout, so the link alone makes the
    // difference.
    const struct {
        const char* name;
        bool linked;
        int elements;
    } cases[] = {{"never linked", false, 0}, {"linked", true, 1}, {"unlinked", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node().m_videoSource.ClearLinks();
        if (c.linked) Link();
        BeginTestFrame();
        Node().Update(nullptr, m_context.get(), m_manager);
        Node().m_worldMatrix.SetIdentity();
        Node().Render(m_context.get(), m_manager);
        EXPECT_EQ(m_manager->GetEffectElementCount(), c.elements);
        EXPECT_EQ(Node().GetPositionBuffer() != nullptr, c.linked);
        EXPECT_EQ(Node().GetIndexBuffer() != nullptr, c.linked);
        if (c.elements == 1) {
            const Tessarine::Fwd::EffectRenderElement* element = m_manager->GetEffectElement(0);
            EXPECT_EQ(element->m_techniqueName, "LinesDefault");
            // The element refers to the node's own argument buffer, the one ReadLines takes the
            // index count from.
            EXPECT_EQ(element->m_drawArguments, Node().GetDrawArguments());
        }
        RunFrame();
    }
}

TEST_F(LinesFromImageGeometryNodeGpuTest, NoiseStaysWithinTheCapacities)
{
    // 512 x 512 random pixels: far more segments and crossings than the
    // buffers hold.
    const uint32_t n = 512;
    // A fixed seed gives the same noise in every run.
    std::mt19937 random(51);
    std::vector<uint8_t> texels(size_t(n) * n * 4, 255);
    for (size_t i = 0; i < size_t(n) * n; ++i) {
        const uint8_t v = (random() & 1) ? 255 : 0;
        texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = v;
    }
    SetImage(n, n, texels);
    Link();
    Node().m_smoothIterations = 2;
    BeginTestFrame();
    ASSERT_TRUE(Node().GenerateLines(m_context.get()));
    const Lines l = ReadLines();
    EXPECT_GT(l.appended, LinesFromImageGeometryNode::kMaxVertices) << "the noise overflows the vertices";
    EXPECT_EQ(l.vertices.size(), LinesFromImageGeometryNode::kMaxVertices);
    // Without a lower limit an empty draw would pass the range checks below.
    EXPECT_GT(l.lines.size(), 1000u);
    EXPECT_LE(l.lines.size(), LinesFromImageGeometryNode::kMaxLines);
    for (const auto& line : l.lines) {
        ASSERT_LT(line[0], LinesFromImageGeometryNode::kMaxVertices - 1) << "0xFFFF is never a vertex";
        ASSERT_LT(line[1], LinesFromImageGeometryNode::kMaxVertices - 1);
    }
    RunFrame();
}

TEST_F(LinesFromImageGeometryNodeGpuTest, TheDrawnLinesFollowTheCircle)
{
    // The disc's image coordinates are compared directly with target pixels below, so the image
    // side of 64 has to match kSize.
    const LfiDisc disc{32.0f, 32.0f, 20.0f};
    SetImage(64, 64, LfiDiscImage(64, 64, disc));
    Link();
    using P = Tessarine::TessarineResource::MaterialParameters;
    // Full colour and alpha put the lines far above the threshold of 64 used for a lit pixel.
    for (P::EnvelopeIndex channel : {P::kColourR, P::kColourG, P::kColourB, P::kColourA}) {
        Node().m_ownMaterial.GetEnvelope(channel).SetDefault(1.0f);
        Node().m_ownMaterial.GetEnvelope(channel).Evaluate(0.0f);
    }
    BeginTestFrame();
    Node().Update(nullptr, m_context.get(), m_manager);
    Node().m_worldMatrix.SetIdentity();
    // The lines at z = 0 lie on the camera's near plane: moved into view.
    Node().m_worldMatrix.m[3][2] = 1.0f;
    Node().Render(m_context.get(), m_manager);
    ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
    RunFrame();
    // Render only queues the element, so the pixels are read after RunFrame.
    const std::vector<Rgba> pixels = ReadPixels();
    // Lit pixels lie on the circle, all round it (each of 16 sectors; short
    // diagonal pieces may leave single pixels out as lines are rasterised).
    size_t onCircle = 0, elsewhere = 0;
    std::array<int, 16> sectors{};
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool lit = Pixel(pixels, x, y).r > 64;
            const float dx = float(x) + 0.5f - disc.cx, dy = float(y) + 0.5f - disc.cy;
            if (std::fabs(std::hypot(dx, dy) - disc.r) <= 1.5f) {
                onCircle += lit;
                // Maps the angle from -pi..pi to 0..1: a pixel straight to the right gives 0.5,
                // sector 8. A full turn of 1 would give sector 16, hence the clamp to 15.
                const double turn = (std::atan2(dy, dx) + 3.141592653589793) / (2 * 3.141592653589793);
                if (lit) ++sectors[std::min<size_t>(size_t(turn * 16), 15)];
            } else {
                elsewhere += lit;
            }
        }
    EXPECT_GT(onCircle, 80u);
    for (size_t i = 0; i < sectors.size(); ++i) EXPECT_GT(sectors[i], 0) << "sector " << i;
    EXPECT_EQ(elsewhere, 0u);
}

} // namespace

namespace {

// Calls DrawInViewport directly instead of going through RunFrame, so the test binds the target
// itself and has to pop it at the end.
TEST_F(LinesFromImageGeometryNodeGpuTest, TheEditorBoxIsDrawnOnceThereIsGeometry)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    D3D11::RenderTarget* output = m_target;
    m_device->PushRenderTargets(&output, 1, nullptr, false);
    Node().m_worldMatrix.SetIdentity();
    Node().DrawInViewport(m_context.get());
    EXPECT_EQ(Node().GetBoxDrawer().GetDrawCount(), 0u) << "no picture yet";
    SetImage(64, 64, LfiDiscImage(64, 64, {32.0f, 32.0f, 10.0f}));
    Link();
    ASSERT_TRUE(Node().GenerateLines(m_context.get()));
    Node().DrawInViewport(m_context.get());
    // The count runs over both calls, so 1 also confirms that the first call drew nothing.
    EXPECT_EQ(Node().GetBoxDrawer().GetDrawCount(), 1u);
    m_device->PopRenderTargets();
}

} // namespace
