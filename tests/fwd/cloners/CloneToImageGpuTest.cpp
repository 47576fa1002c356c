// The image cloner's generation kernel over small images, against a CPU
// evaluation of the same grid: which cells get a clone (threshold and
// brightness channel), where (plane or sphere, offset image), how large
// (brightness per axis, pixel size, fade of the first rows and columns) and
// in which colour. Records are appended in any order, so both sides are
// sorted by clone index. The buffer sizing and cell limits of the node are
// checked on their own.

#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/CloneToImageNode.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
namespace OC = Fwd::ObjectCompute;
using CloneInstance = Fwd::ShaderShared::CloneInstance;
using CloneTexel = std::array<uint8_t, 4>;

// An image of w x h texels, row 0 at the top.
struct CloneImage {
    // The texels are stored row by row without padding, w times h of them, which is why Run can
    // hand the array to the texture with a row pitch of w * 4 bytes.
    uint32_t w = 1, h = 1;
    std::vector<CloneTexel> texels;
    CloneTexel At(uint32_t col, uint32_t row) const { return texels[size_t(row) * w + col]; }
};

// One grid and image to try. Run binds these fields to the kernel and CloneImageReference reads
// the same ones, so a new field has to be added to both or the two sides compute different grids.
struct CloneImageCase {
    const char* name;
    CloneImage image;
    uint32_t nx = 4, ny = 4;
    // Compared with >=, so the default of 0 keeps every cell, even one that samples black.
    float threshold = 0.0f;
    // 0 tests the luminance, 1 the alpha, and any other value the product of the two.
    uint32_t luminanceMode = 0;
    uint32_t shape = 0;
    // Bit a stands for axis a: 7 lets brightness scale x, y and z, while 5 (bits 0 and 2) leaves y
    // at the plain clone scale.
    uint32_t axisMask = 7;
    uint32_t scaleByPixelSize = 0;
    uint32_t colourClones = 1;
    float cloneScale = 1.0f;
    float scaleByBrightness = 0.0f;
    float offsetByBrightness = 0.0f;
    float firstX = 0.0f, firstY = 0.0f;
    // Half-extents of the plane. The sphere branch of the reference does not use them.
    float imageScale[2] = {1.0f, 1.0f};
    bool noImage = false; // no picture bound at all
};

// The weight 0.3333 puts pure white at 0.9999 rather than 1, so a luminance threshold of exactly 1
// would reject white. Alpha has no such loss: 255 gives exactly 1.
float CloneImageBrightness(const std::array<float, 4>& c, uint32_t mode)
{
    const float luminance = (c[0] + c[1] + c[2]) * 0.3333f;
    return mode == 0 ? luminance : (mode == 1 ? c[3] : luminance * c[3]);
}

// Point sampling with clamped addressing at (u, 1 - v).
std::array<float, 4> CloneImageSample(const CloneImage& image, float u, float v)
{
    // Image rows run down while v runs up. With v = 0, t is 1 and floor(1 * h) is h, one past the
    // end; the clamp below brings it back to h - 1, the bottom row.
    const float s = u, t = 1.0f - v;
    const uint32_t col = uint32_t(std::clamp(int(std::floor(s * float(image.w))), 0, int(image.w) - 1));
    const uint32_t row = uint32_t(std::clamp(int(std::floor(t * float(image.h))), 0, int(image.h) - 1));
    const CloneTexel c = image.At(col, row);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

// Works out the expected records cell by cell. Rows are the outer loop, so the output is already
// in rising clone index, the order into which Run sorts the kernel's records; the test can then
// compare them position by position.
std::vector<CloneInstance> CloneImageReference(const CloneImageCase& k)
{
    std::vector<CloneInstance> out;
    const float pi = 3.14159265358979f;
    for (uint32_t y = 0; y < k.ny; ++y) {
        for (uint32_t x = 0; x < k.nx; ++x) {
            // Samples sit at the lower edge of each cell, not its centre, and never reach 1: four
            // columns give u = 0, 0.25, 0.5 and 0.75. The grid is therefore not symmetric about
            // the origin.
            const float u = float(x) / float(k.nx), v = float(y) / float(k.ny);
            // Without a picture every sample reads 0, alpha too.
            const std::array<float, 4> sample = k.noImage ? std::array<float, 4>{} : CloneImageSample(k.image, u, v);
            const float b = CloneImageBrightness(sample, k.luminanceMode);
            // A rejected cell adds no record but still uses up its index, since m_index comes from
            // x and y and not from the number of records so far.
            if (!(b >= k.threshold)) continue;
            const float o = b; // the image is its own offset image
            CloneInstance r{};
            if (k.shape == 1) {
                // Longitude runs from -pi and latitude from -pi / 2, so y = 0 is the south pole,
                // where cos(lat) is nearly 0 and the whole row gathers on the axis.
                const float lon = (2 * u - 1) * pi, lat = (2 * v - 1) * pi * 0.5f;
                // The base sphere has radius 1 and brightness pushes the clone outwards: a
                // brightness of 0.3333 with an offset of 1 gives a radius of 1.3333.
                const float d = 1 + o * k.offsetByBrightness;
                r.m_position = {-std::sin(lon) * std::cos(lat) * d, std::sin(lat) * d, std::cos(lon) * std::cos(lat) * d};
                r.m_rotation = {-lat, lon, 0};
            } else {
                // Four columns at scale 1 land at x = -1, -0.5, 0 and 0.5. Brighter cells move
                // towards negative z.
                r.m_position = {(2 * u - 1) * k.imageScale[0], (2 * v - 1) * k.imageScale[1], -o * k.offsetByBrightness};
            }
            float s[3];
            for (int a = 0; a < 3; ++a)
                s[a] = (k.axisMask & (1u << a)) ? k.cloneScale + b * k.scaleByBrightness : k.cloneScale;
            if (k.scaleByPixelSize) {
                // On a 6 x 3 grid x shrinks to 1/6 and y to 1/3; z has no cell size of its own and
                // takes the smaller, 1/6.
                const float cx = 1.0f / float(k.nx), cy = 1.0f / float(k.ny);
                s[0] *= cx;
                s[1] *= cy;
                s[2] *= std::min(cx, cy);
            }
            // Each factor rises from 0 to 1 over one column or row, so a fractional first clone
            // gives a partly grown one. A cell faded to 0 is still emitted with zero scale, so
            // fading does not change the record count.
            const float fade = std::clamp(float(x) + 1 - k.firstX, 0.0f, 1.0f) *
                               std::clamp(float(y) + 1 - k.firstY, 0.0f, 1.0f);
            r.m_scale = {s[0] * fade, s[1] * fade, s[2] * fade};
            r.m_index = y * k.nx + x;
            r.m_colour = k.colourClones ? Fwd::ShaderShared::float4{sample[0], sample[1], sample[2], sample[3]}
                                        : Fwd::ShaderShared::float4{1, 1, 1, 1};
            // The generated transform is a copy of the current one. This must follow the last
            // change to position, rotation and scale, or the two sets would differ.
            r.m_origPosition = r.m_position;
            r.m_origRotation = r.m_rotation;
            r.m_origScale = r.m_scale;
            out.push_back(r);
        }
    }
    return out;
}

// Texels whose row and column add up to an odd number are white, so the top-left one is black.
// Alpha is the same throughout, which separates the alpha mode from the luminance mode.
CloneImage CloneImageChecker(uint32_t side, uint8_t alpha = 255)
{
    CloneImage image;
    image.w = image.h = side;
    for (uint32_t row = 0; row < side; ++row)
        for (uint32_t col = 0; col < side; ++col) {
            const uint8_t v = ((row + col) & 1) ? 255 : 0;
            image.texels.push_back({v, v, v, alpha});
        }
    return image;
}

// Four texels of different colours and alphas (a 2 x 2 image).
CloneImage CloneImageQuad()
{
    CloneImage image;
    image.w = image.h = 2;
    // In order: red at the top left, green at the top right, blue at the bottom left, white at the
    // bottom right. Luminance times alpha then gives about 0.333, 0.167, 0.084 and 1.0, four
    // distinct values, so a flipped or swapped lookup shows.
    image.texels = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}, {255, 255, 255, 255}};
    return image;
}

class CloneToImageGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_effect = Fwd::BaseShader::CreateFromEmbedded(Fwd::CloneToImageNode::kEffectName);
    }
    void TearDown() override
    {
        m_effect.Reset();
        FwdGpuFixture::TearDown();
    }

    // Runs the kernel over the case; returns the appended records sorted by
    // clone index and the counter.
    std::vector<CloneInstance> Run(const CloneImageCase& k, uint32_t& counter)
    {
        Fwd::BaseShader* e = m_effect.Get();
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(k.image.w, k.image.h, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, k.image.texels.data(),
                                    k.image.w * 4, Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        // The picture and the offset image are the same texture, which is what lets the reference
        // use the brightness of the sample as its offset as well.
        for (const char* semantic : {"IMAGETEXTURE", "OFFSETIMAGETEXTURE"})
            e->GetVariableBySemantic(semantic)->SetTexture(k.noImage ? nullptr : texture.Get());
        OC::BindUInt(e, "HASIMAGE", k.noImage ? 0u : 1u);
        OC::BindUInt(e, "HASOFFSETIMAGE", k.noImage ? 0u : 1u);
        // The sampler is looked up by name and may be absent, so it is tested for null before use.
        if (D3D11::ShaderParam* p = e->GetVariableByName("CloneImageSamplerState"))
            p->SetSampler(m_manager->GetSamplerState(0, 1, 1));
        OC::BindUInt(e, "NUMCLONESX", k.nx);
        OC::BindUInt(e, "NUMCLONESY", k.ny);
        OC::BindFloat(e, "CLONESCALE", k.cloneScale);
        OC::BindFloat(e, "CLONESCALEBYBRIGHTNESS", k.scaleByBrightness);
        OC::BindFloat(e, "CLONEOFFSETBYBRIGHTNESS", k.offsetByBrightness);
        OC::BindFloat(e, "FIRSTCLONEX", k.firstX);
        OC::BindFloat(e, "FIRSTCLONEY", k.firstY);
        OC::BindFloat(e, "LUMINANCETHRESHOLD", k.threshold);
        OC::BindUInt(e, "CLONESCALEBYBRIGHTNESSAXISMASK", k.axisMask);
        OC::BindUInt(e, "SCALEAFFECTSCLONES", k.scaleByPixelSize);
        OC::BindUInt(e, "LUMINANCEMODE", k.luminanceMode);
        OC::BindUInt(e, "IMAGEOUTPUTMAPSHAPE", k.shape);
        OC::BindUInt(e, "COLOURCLONES", k.colourClones);
        Core::Matrix44 identity;
        identity.SetIdentity();
        // The reference applies no child transform, so the kernel gets the identity.
        e->GetVariableBySemantic("CHILDCLONERTRANSFORM")->SetMatrix(identity);
        e->GetVariableBySemantic("IMAGESCALE")->SetFloat2(k.imageScale);

        const uint32_t size = Fwd::CloneToImageNode::InstanceBufferSize(k.nx, k.ny);
        D3D11::StructuredBuffer* buffer = Fwd::CloneSetRendering::BorrowRecords(size, true);
        EXPECT_NE(buffer, nullptr);
        // EXPECT_NE records the failure but carries on, and an ASSERT cannot be used in a function
        // that returns a value, so the null buffer needs its own way out.
        if (!buffer) return {};
        // The buffer is borrowed and may hold an earlier case's records. Clearing the contents
        // does not touch the append counter, which is reset separately so that this case's records
        // start at 0.
        buffer->ClearUnorderedAccessView(0u);
        buffer->ResetCounter();
        OC::Bind(e, "RWCLONEINSTANCEBUFFER", buffer);
        // One group for each started block of 8 x 8 cells, rounded up: 5 columns take one group
        // and 9 would take two. Rounding down would dispatch nothing for these small grids.
        EXPECT_TRUE(Fwd::CloneSetRendering::RunGroups(e, "GenerateImageClones", (k.nx + 7) / 8, (k.ny + 7) / 8, 1,
                                                      m_context.get()));
        OC::Bind(e, "RWCLONEINSTANCEBUFFER", nullptr);
        D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
        // The number of appended records lives in the buffer's hidden counter, not among its
        // records, so it is copied to a small buffer that can be read back.
        buffer->CopyCountTo(count);
        counter = ReadBack<uint32_t>(count)[0];
        std::vector<CloneInstance> records = ReadBack<CloneInstance>(buffer);
        OC::GiveBack(count);
        OC::GiveBack(buffer);
        // The read-back covers the whole buffer, so the tail beyond the counter is cut off. The
        // minimum matters because an append counter can pass the capacity, and resizing to it
        // would invent empty records.
        records.resize(std::min<size_t>(counter, records.size()));
        std::sort(records.begin(), records.end(),
                  [](const CloneInstance& a, const CloneInstance& b) { return a.m_index < b.m_index; });
        return records;
    }

    Core::Ref<Fwd::BaseShader> m_effect;
};

TEST_F(CloneToImageGpuTest, GenerateImageClonesMatchesTheReferenceGrid)
{
    ASSERT_TRUE(m_effect);
    // Each case starts from the defaults and a 4 x 4 checker; the edit changes just what the case
    // is about.
    const auto make = [](const char* name, auto edit) {
        CloneImageCase k;
        k.name = name;
        k.image = CloneImageChecker(4);
        edit(k);
        return k;
    };
    const CloneImageCase cases[] = {
        make("one cell sits at the lower-left corner", [](CloneImageCase& k) {
            // The only cell has u = v = 0, so it sits at (-2, -3), a corner of the plane and not
            // its middle.
            k.nx = k.ny = 1;
            k.imageScale[0] = 2.0f;
            k.imageScale[1] = 3.0f;
        }),
        make("checker above a threshold", [](CloneImageCase& k) {
            // The three columns read texel columns 0, 1 and 2 and the three rows read texel rows
            // 3, 2 and 1. White falls on cells 0, 2, 4, 6 and 8, so five clones are expected, with
            // gaps in their indices.
            k.nx = k.ny = 3;
            k.threshold = 0.5f;
        }),
        make("alpha of an opaque image keeps every cell", [](CloneImageCase& k) {
            k.luminanceMode = 1;
            k.threshold = 0.5f;
        }),
        make("luminance times alpha, brightness scale on x and z, offset", [](CloneImageCase& k) {
            k.image = CloneImageQuad();
            // Five cells over two texels split 3 and 2: the first three columns read the left
            // texel and the lowest three rows the bottom one.
            k.nx = k.ny = 5;
            k.luminanceMode = 2;
            k.axisMask = 5;
            k.scaleByBrightness = 2.0f;
            k.offsetByBrightness = 0.5f;
        }),
        make("pixel size and the fade of the first columns and rows", [](CloneImageCase& k) {
            k.image = CloneImageQuad();
            k.nx = 6;
            k.ny = 3;
            k.scaleByPixelSize = 1;
            // Columns 0 and 1 fade to 0, column 2 to 0.5 (2 + 1 - 2.5) and the rest are full. With
            // firstY at 1, row 0 vanishes and row 1 is already full size.
            k.firstX = 2.5f;
            k.firstY = 1.0f;
            k.colourClones = 0;
        }),
        make("without a picture the alpha reads 0 and keeps no cell", [](CloneImageCase& k) {
            k.noImage = true;
            k.luminanceMode = 1;
            k.threshold = 0.5f;
        }),
        make("without a picture a threshold of 0 keeps every cell, unscaled and unmoved", [](CloneImageCase& k) {
            k.noImage = true;
            k.luminanceMode = 2;
            k.scaleByBrightness = 2.0f;
            k.offsetByBrightness = 0.5f;
        }),
        make("sphere with offset, row 0 at the south pole", [](CloneImageCase& k) {
            // In row 0 the first two columns read blue and the last two white, so the pole clones
            // lie at y = -1.3333 and y = -1.9999.
            k.image = CloneImageQuad();
            k.nx = 4;
            k.ny = 3;
            k.shape = 1;
            k.offsetByBrightness = 1.0f;
        }),
    };
    for (const CloneImageCase& k : cases) {
        SCOPED_TRACE(k.name);
        uint32_t counter = 0;
        const std::vector<CloneInstance> actual = Run(k, counter);
        const std::vector<CloneInstance> expected = CloneImageReference(k);
        // Both sizes are asserted before the loop, since it indexes actual by the expected count.
        ASSERT_EQ(counter, expected.size());
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const CloneInstance& a = actual[i];
            const CloneInstance& e = expected[i];
            const std::string at = "clone " + std::to_string(e.m_index);
            EXPECT_EQ(a.m_index, e.m_index) << at;
            EXPECT_EQ(a.m_parentIndex, 0u) << at;
            EXPECT_EQ(a.m_clonedObjectIndexAndFlags, 0u) << at;
            // Reads nine floats on from m_position, which relies on position, rotation and scale
            // lying next to each other without padding: words 0 to 2, 3 to 5 and 6 to 8. The same
            // layout gives the 36 bytes compared further down.
            const float* av = &a.m_position.x;
            const float* ev = &e.m_position.x;
            for (int w = 0; w < 9; ++w) EXPECT_NEAR(av[w], ev[w], 2e-5f) << at << " word " << w;
            EXPECT_NEAR(a.m_colour.x, e.m_colour.x, 1e-3f) << at;
            EXPECT_NEAR(a.m_colour.w, e.m_colour.w, 1e-3f) << at;
            EXPECT_EQ(std::memcmp(&a.m_origPosition, &a.m_position, 36), 0) << at << ": generated = current";
            EXPECT_EQ(a.m_parentTransform.m[3][3], 1.0f) << at;
        }
    }
}

TEST_F(CloneToImageGpuTest, ARenderedNodeClonesFromItsFallbackImageStretchedByItsAspect)
{
    // A frame of the node itself: its fallback image (4 x 2, every texel
    // white but the lower-left one) is twice as wide as high, so with
    // "Scale Image By Aspect" the plane's half-width doubles. The job
    // generates the records and the clone set gets one matrix per clone:
    // the clone's scale and position, its index in the corner. Both grid
    // rows sample the image's bottom row (at 1 - v = 1 and 0.5).
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    std::vector<CloneTexel> texels(8, CloneTexel{255, 255, 255, 255});
    texels[4] = {0, 0, 0, 255}; // row 1 (the bottom), column 0
    Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    ASSERT_TRUE(image->Create(4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 16, Gpu::FORMAT_UNKNOWN, false,
                              Gpu::FORMAT_UNKNOWN));
    Fwd::CloneToImageNode node;
    Tessarine::Scenegraph::Node child;
    node.AddChild(&child);
    node.SetEndTime(100000);
    node.m_worldMatrix.SetIdentity();
    node.m_fallbackTexture = image.Get();
    node.m_scaleImageByAspect = 1;
    node.m_numClonesX.SetValue(4);
    node.m_numClonesY.SetValue(2);
    // Envelopes hold their values once evaluated: set them as a frame would.
    node.m_imageScaleX.SetValue(0.5f);
    node.m_imageScaleY.SetValue(1.0f);
    node.m_cloneScale.SetValue(1.0f);
    node.m_brightnessThreshold.SetValue(0.5f);
    node.RenderChildren(nullptr, m_context.get(), m_manager);
    // Recording the node has to register exactly one clone set before RunFrame carries out the
    // recorded work.
    ASSERT_EQ(node.GetCloneHelpers().GetNumContexts(), 1u);
    RunFrame();
    // The clean-up has made this frame's set the previous one.
    const Fwd::CloneInstanceContext* set = node.GetCloneHelpers().GetPreviousContext(0);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->m_transformBuffer, nullptr);
    const uint32_t count = ReadBack<uint32_t>(set->m_argumentBuffer)[0];
    ASSERT_EQ(count, 6u) << "every cell but those of the dark lower-left texel";
    std::vector<Fwd::ShaderShared::float4x4> matrices = ReadBack<Fwd::ShaderShared::float4x4>(set->m_transformBuffer);
    matrices.resize(count);
    // Records may be appended in any order, so the matrices are sorted by the clone index held in
    // their corner element before they are matched with the list below.
    std::sort(matrices.begin(), matrices.end(), [](const auto& a, const auto& b) { return a.m[3][3] < b.m[3][3]; });
    // Column 0 reads the dark texel in both grid rows, which removes cells 0 and 4 of the eight.
    const uint32_t indices[6] = {1, 2, 3, 5, 6, 7};
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t index = indices[k], x = index % 4, y = index / 4;
        EXPECT_EQ(matrices[k].m[3][3], float(index));
        // The half-width is 0.5 times the aspect of 2, that is 1, so clone 1 is expected at x =
        // -0.5.
        EXPECT_NEAR(matrices[k].m[3][0], (2.0f * x / 4 - 1) * 0.5f * 2.0f, 1e-5f) << index;
        EXPECT_NEAR(matrices[k].m[3][1], (2.0f * y / 2 - 1), 1e-5f) << index;
        // Scale by pixel size (the run-time default is off): scale 1.
        EXPECT_NEAR(matrices[k].m[0][0], 1.0f, 1e-5f) << index;
    }
    // child is declared after node and so is destroyed first; it must leave the node's list while
    // both still exist.
    node.RemoveChild(&child);
    node.ReleaseFrameResources();
}

TEST(CloneToImageNodeTest, GridCountsAndBufferSizes)
{
    Fwd::CloneToImageNode node;
    // Fractions are cut off and not rounded, negative values and NaN give no cells, and 512 is the
    // most along one axis.
    const struct {
        float value;
        uint32_t cells;
    } counts[] = {{32.9f, 32}, {0.5f, 0}, {-3.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                  {1e9f, 512},  {512.0f, 512}};
    for (const auto& c : counts) {
        node.m_numClonesX.SetValue(c.value);
        EXPECT_EQ(node.GetCellsX(), c.cells) << c.value;
    }
    EXPECT_EQ(Fwd::CloneToImageNode::InstanceBufferSize(1, 1), 1024u);
    // 33 x 32 is 1,056 cells, just past the 1,024 records that the smallest buffer holds.
    EXPECT_EQ(Fwd::CloneToImageNode::InstanceBufferSize(33, 32), 2048u);
    EXPECT_EQ(Fwd::CloneToImageNode::InstanceBufferSize(512, 512), 262144u);

    // The clone sets' capacity: the cells rounded up to 16 and held to
    // 262,144; under a parent cloner times the parent's sets, at most
    // 1,048,576 (no 32-bit overflow on the way).
    const struct {
        // A parent of 0 means no parent cloner. With 9 cells under 16 parent sets, 9 is first
        // rounded up to 16 and then multiplied, giving 256 and not 144.
        uint64_t cells;
        uint32_t parent, capacity;
    } capacities[] = {{9, 0, 16},          {16, 0, 16},         {300000, 0, 262144}, {9, 16, 256},
                      {262144, 8, 1048576}, {512, 4000000000u, 1048576}};
    for (const auto& c : capacities)
        EXPECT_EQ(Fwd::CloneSetRendering::NestedCapacity(c.cells, c.parent), c.capacity) << c.cells << " " << c.parent;
}

} // namespace
