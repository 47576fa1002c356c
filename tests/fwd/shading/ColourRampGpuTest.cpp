// Colour ramps: the ramp texture against its CPU reference and known
// texels, the palette texture, refilling only when dirty, the colour each
// selection mode picks for a time, and what image inputs and material
// texture slots take from ramps and 2D images.

#include "FwdTestSupport.h"

#include "core/system/NodeInput.h"
#include "d3d11/Texture.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/modifiers/ColourCorrectModifierNode.h"
#include "platform/gpu/Resource.h"
#include "support/gpu/ReadBack.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

using Tessarine::Core::Matrix44;

// Wraps the four floats, red to alpha, in a struct because a raw array cannot be the element type
// of a std::vector or be copied by assignment.
struct Colour {
    float c[4];
};

// Fills the node's fields directly. The count is separate from the number of colours copied, so a
// test can store one colour and claim 0 or 40 of them; entries past those given keep what the node
// already held. The list must not be longer than m_colours.
void SetColours(Fwd::ColourRampNode& ramp, const std::vector<Colour>& colours, uint32_t count)
{
    for (size_t i = 0; i < colours.size(); ++i) std::memcpy(ramp.m_colours[i], colours[i].c, sizeof(colours[i].c));
    ramp.m_numColours = count;
    // Writing the fields does not raise the flag by itself, and without it the next Update would
    // leave the textures as they are.
    ramp.m_texturesDirty = true;
}

class ColourRampGpuTest : public FwdGpuFixture {
protected:
    // Returns the ramp's texels as bytes, four to a texel. A ramp without a texture gives an empty
    // vector, so callers must check the size before indexing.
    std::vector<uint8_t> ReadRamp(Fwd::ColourRampNode& ramp)
    {
        D3D11::Texture* texture = ramp.GetRampTexture();
        if (!texture) return {};
        return ReadTexture(D3D11::RenderDevice::GetInstance()->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                           texture->GetTexture());
    }
    // Same path as ReadRamp, but the palette holds floats, so the bytes are copied into a float
    // vector: 16 texels x 4 channels x 4 bytes = 256 bytes, giving 64 values. It is empty when
    // there is no texture.
    std::vector<float> ReadPalette(Fwd::ColourRampNode& ramp)
    {
        D3D11::Texture* texture = ramp.GetPaletteTexture();
        if (!texture) return {};
        const std::vector<uint8_t> bytes =
            ReadTexture(D3D11::RenderDevice::GetInstance()->GetDevice(), D3D11::RenderDevice::GetGpuContext(),
                           texture->GetTexture());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
};

// Checks each texture twice: every texel byte for byte against RampTexel, then a few texels
// against fixed values, since an error shared by the GPU fill and the CPU reference would pass the
// first check alone.
TEST_F(ColourRampGpuTest, TheRampTextureBlendsItsControlPointsWithTheSmoothStep)
{
    const Colour black{{0, 0, 0, 1}}, white{{1, 1, 1, 1}}, red{{1, 0, 0, 1}}, green{{0, 1, 0, 1}}, blue{{0, 0, 1, 1}};
    struct Texel {
        uint32_t x;
        uint8_t rgba[4];
    };
    // The count set and the count stored differ where Update brings it into 1 to 16: 0 becomes 1
    // and 40 becomes 16. Channel values are cut, not rounded: 0.5 x 255 = 127.5 is expected as
    // 127. For black to white, texel 255 is at 255 / 511 = 0.499, whose smooth step 0.4985 x 255 =
    // 127.1 also gives 127.
    const struct {
        const char* what;
        std::vector<Colour> colours;
        uint32_t count;
        uint32_t storedCount;
        std::vector<Texel> texels;
    } cases[] = {
        // Texel 255 lies just before the middle: the smooth step of 0.499.
        {"black to white", {black, white}, 2, 2, {{0, {0, 0, 0, 255}}, {255, {127, 127, 127, 255}}, {511, {255, 255, 255, 255}}}},
        {"one colour", {green}, 1, 1, {{0, {0, 255, 0, 255}}, {300, {0, 255, 0, 255}}, {511, {0, 255, 0, 255}}}},
        {"no colours count as one", {blue}, 0, 1, {{0, {0, 0, 255, 255}}, {511, {0, 0, 255, 255}}}},
        {"three", {red, green, blue}, 3, 3, {{0, {255, 0, 0, 255}}, {511, {0, 0, 255, 255}}}},
        {"outside [0, 1] clamped", {Colour{{2, -1, 0.5f, 1}}}, 1, 1, {{0, {255, 0, 127, 255}}, {511, {255, 0, 127, 255}}}},
        {"more than sixteen count as sixteen", {red}, 40, 16, {{0, {255, 0, 0, 255}}}},
    };
    for (const auto& c : cases) {
        Fwd::ColourRampNode ramp;
        SetColours(ramp, c.colours, c.count);
        // The qualified name calls the ColourRampTexture version itself, without virtual dispatch,
        // so no override in the node takes part.
        ramp.ColourRampTexture::Update();
        EXPECT_EQ(ramp.m_numColours, c.storedCount) << c.what;
        EXPECT_FALSE(ramp.m_texturesDirty) << c.what;
        const std::vector<uint8_t> gpu = ReadRamp(ramp);
        // Must stop the test on failure, because the loops below index up to byte 2047 and a
        // missing texture would have given an empty vector.
        ASSERT_EQ(gpu.size(), 512u * 4) << c.what;
        for (uint32_t x = 0; x < 512; ++x) {
            uint8_t reference[4];
            ramp.RampTexel(x, reference);
            ASSERT_EQ(std::memcmp(reference, &gpu[x * 4], 4), 0) << c.what << ": texel " << x;
        }
        for (const Texel& t : c.texels)
            for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(gpu[t.x * 4 + ch], t.rgba[ch]) << c.what << ": texel " << t.x;
    }
}

// The first colour has 2 and -1 in it, which the ramp texture would clamp to 1 and 0; here they
// must come back unchanged. Three colours do not divide 16 evenly, so the repeat is cut off: texel
// 4 holds colour 1 and texel 15 holds colour 0 again.
TEST_F(ColourRampGpuTest, ThePaletteKeepsColoursUnclampedAndRepeatsThem)
{
    Fwd::ColourRampNode ramp;
    SetColours(ramp, {Colour{{2, -1, 0.5f, 1}}, Colour{{0, 0.25f, 0.75f, 0.5f}}, Colour{{1, 1, 1, 0}}}, 3);
    ramp.ColourRampTexture::Update();
    const std::vector<float> palette = ReadPalette(ramp);
    ASSERT_EQ(palette.size(), 16u * 4);
    for (uint32_t t = 0; t < 16; ++t)
        for (int ch = 0; ch < 4; ++ch) EXPECT_FLOAT_EQ(palette[t * 4 + ch], ramp.m_colours[t % 3][ch]) << "texel " << t;
}

TEST_F(ColourRampGpuTest, TexturesAreMadeOnceAndRefilledOnlyWhenDirty)
{
    Fwd::ColourRampNode ramp;
    SetColours(ramp, {Colour{{1, 0, 0, 1}}}, 1);
    ramp.ColourRampTexture::Update();
    D3D11::Texture* texture = ramp.GetRampTexture();
    ASSERT_NE(texture, nullptr);
    // Turns the only colour from red to blue behind the node's back, so byte 2 of texel 0, its
    // blue channel, tells whether the texture was refilled: 0 before, 255 after.
    std::memcpy(ramp.m_colours[0], Colour{{0, 0, 1, 1}}.c, 16);
    ramp.ColourRampTexture::Update();
    EXPECT_EQ(ReadRamp(ramp)[2], 0) << "a change without the dirty flag is not written";
    ramp.m_texturesDirty = true;
    ramp.ColourRampTexture::Update();
    EXPECT_EQ(ReadRamp(ramp)[2], 255);
    // Whoever keeps the pointer from an earlier GetRampTexture sees the new colours without asking
    // again.
    EXPECT_EQ(ramp.GetRampTexture(), texture) << "the same texture is refilled";
}

TEST_F(ColourRampGpuTest, EachSelectionModePicksItsColourForTheTime)
{
    const Colour c0{{1, 0, 0, 1}}, c1{{0, 1, 0, 1}}, c2{{0, 0, 1, 0.5f}}, c3{{0.5f, 0.5f, 0.5f, 1}};
    // Individual mode takes the whole seconds modulo the count: 4.5 gives 4, and 4 % 3 = 1, so c1.
    // Gradient mode blends linearly, not with the ramp's smooth step: 0.25 is a quarter of c1 over
    // three quarters of c0, and 2.5 is halfway from c2 back to c0. Single selection ignores the
    // time: 2.6 rounds up to 3, 5 wraps to 5 % 4 = 1, and negative indices give 0.
    const struct {
        const char* what;
        int32_t mode;
        uint32_t count;
        float time;
        float index;
        Colour expected;
    } cases[] = {
        {"individual, one a second", 0, 3, 4.5f, 0, c1},
        {"individual, negative time as 0", 0, 3, -7.0f, 0, c0},
        {"gradient between the last and the first", 1, 3, 2.5f, 0, Colour{{0.5f, 0, 0.5f, 0.75f}}},
        {"gradient a quarter of the way", 1, 3, 0.25f, 0, Colour{{0.75f, 0.25f, 0, 1}}},
        {"mode 2 as gradient", 2, 3, 1.5f, 0, Colour{{0, 0.5f, 0.5f, 0.75f}}},
        {"single selection rounds up", 3, 4, 0, 2.6f, c3},
        {"single selection below 0", 3, 4, 0, -3.0f, c0},
        {"single selection wraps", 3, 4, 0, 5.0f, c1},
        {"another mode", 7, 4, 1.0f, 2.0f, c0},
        {"one colour, individual", 0, 1, 3.3f, 0, c0},
        {"one colour, gradient", 1, 1, 3.3f, 0, c0},
    };
    for (const auto& c : cases) {
        Fwd::ColourRampNode ramp;
        // All four colours are stored whatever the count, so a selection that ignored the count
        // would show: with 3 counted, the gradient at 2.5 must blend c2 with c0 and not with the
        // grey c3.
        SetColours(ramp, {c0, c1, c2, c3}, c.count);
        ramp.m_selectionMode = c.mode;
        ramp.m_singleColourIndex.SetValue(c.index);
        float colour[4];
        ramp.GetColourAtTime(c.time, colour);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(colour[ch], c.expected.c[ch], 1e-5f) << c.what << " channel " << ch;
        // The colour-modifier output: the selection in mode 3, else colour 0.
        ramp.GetColour(colour);
        // GetColour is given no time, so the modes that depend on one fall back to the first
        // colour, while the index of mode 3 is enough to select by.
        const Colour& output = c.mode == 3 ? c.expected : c0;
        for (int ch = 0; ch < 4; ++ch) EXPECT_FLOAT_EQ(colour[ch], output.c[ch]) << c.what << " output " << ch;
    }
}

TEST_F(ColourRampGpuTest, ImageInputsAndTextureSlotsTakeRampsAnd2DImages)
{
    Fwd::ColourRampNode ramp;
    SetColours(ramp, {Colour{{1, 0, 0, 1}}, Colour{{0, 0, 1, 1}}}, 2);
    // A world matrix that leaked into the texture transform would show up as this 4 in the
    // identity comparison below.
    ramp.m_worldMatrix.m[3][0] = 4.0f; // not the ramp's transform
    Tessarine::Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    const uint8_t texel[4] = {9, 8, 7, 255};
    ASSERT_TRUE(picture->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texel, 4, Gpu::FORMAT_UNKNOWN, false,
                                Gpu::FORMAT_UNKNOWN));
    Fwd::ColourTextureRampNode imageRamp;
    imageRamp.SetRampTexture(picture.Get());
    auto image2D = std::make_unique<Fwd::Image2DNode>();
    image2D->SetOwnTexture(picture.Get());
    auto empty2D = std::make_unique<Fwd::Image2DNode>();
    // Node times count hundredths of a second, as the start time of 500 for 5 s further down
    // shows, so this end keeps the nodes in range until 1000 s, far past the context's time of 1
    // s.
    for (Tessarine::Scenegraph::BaseNode* node :
         std::initializer_list<Tessarine::Scenegraph::BaseNode*>{&ramp, &imageRamp, image2D.get(), empty2D.get()})
        node->SetEndTime(100000);
    m_context->m_time = 1.0f;

    {
        Fwd::ImageNodeInput input("Texture Node");
        EXPECT_TRUE(input.AcceptsType(ramp.GetTypeId()));
        EXPECT_TRUE(input.AcceptsType(imageRamp.GetTypeId()));
        input.AddLink(&ramp);
        Matrix44 transform;
        // Spoils the matrix first, so the identity check passes only if GetLinkTexture really
        // writes the transform and does not just leave it alone.
        transform.m[0][1] = 3.0f;
        D3D11::Texture* texture = input.GetLinkTexture(0, m_context.get(), &transform);
        ASSERT_NE(texture, nullptr) << "the ramp is made and filled on request";
        EXPECT_EQ(texture, ramp.GetRampTexture());
        EXPECT_FALSE(ramp.m_texturesDirty);
        const Matrix44 identity;
        // Compares the raw bytes, which is stricter than comparing floats: even a -0 in place of a
        // 0 would fail.
        EXPECT_EQ(std::memcmp(&transform, &identity, sizeof(Matrix44)), 0) << "ramps are mapped as they are";
        EXPECT_EQ(ReadRamp(ramp)[0], 255);
    }
    {
        Fwd::ImageNodeInput input("Texture Node");
        input.AddLink(&imageRamp);
        EXPECT_EQ(input.GetTexture(), picture.Get());
    }
    {
        // A 2D image answers for the whole input, even without a picture.
        Fwd::ImageNodeInput input("Texture Node");
        input.AddLink(empty2D.get());
        // The ramp linked second could supply a texture, so a null result shows that the search
        // ends at the 2D image. A material slot, further below, goes by the last link instead.
        input.AddLink(&ramp);
        EXPECT_EQ(input.GetTexture(), nullptr);
    }
    {
        // Its transform puts the screen-space quad into the camera's view:
        // inverse view x world x the projection's inverse scale.
        m_context->m_view.SetTranslation(0, 0, 5);
        // Clears the rest of the projection so that only the two scales matter; their inverses are
        // 1 / 2 = 0.5 across and 1 / 4 = 0.25 down.
        m_context->m_projection.SetIdentity();
        m_context->m_projection.m[0][0] = 2.0f;
        m_context->m_projection.m[1][1] = 4.0f;
        image2D->m_worldMatrix.SetTranslation(0.5f, 0.25f, 0);
        Fwd::ImageNodeInput input("Texture Node");
        input.AddLink(image2D.get());
        Matrix44 transform;
        EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &transform), picture.Get());
        EXPECT_FLOAT_EQ(transform.m[0][0], 0.5f);
        EXPECT_FLOAT_EQ(transform.m[1][1], 0.25f);
        // The inverse scale applies to the translation as well, because it is multiplied in last:
        // 0.5 x 0.5 = 0.25 across and 0.25 x 0.25 = 0.0625 down. The depth is not scaled and stays
        // at -5, the inverse of the view's 5.
        EXPECT_FLOAT_EQ(transform.m[3][0], 0.25f);
        EXPECT_FLOAT_EQ(transform.m[3][1], 0.0625f);
        EXPECT_FLOAT_EQ(transform.m[3][2], -5.0f);
    }
    {
        // A material slot takes the last link that yields a texture.
        Tessarine::Core::NodeInput slotInput("Colour Texture", 8);
        // Starts empty, so whatever the slot holds afterwards came from the links.
        D3D11::Texture* slot = nullptr;
        slotInput.AddLink(&imageRamp);
        slotInput.AddLink(&ramp);
        Fwd::ResolveTextureSlot(slot, &slotInput, false);
        EXPECT_EQ(slot, ramp.GetRampTexture());
        // Appended behind the ramp, the 2D image takes over the slot, which still holds the ramp's
        // texture from the call before.
        slotInput.AddLink(image2D.get());
        Fwd::ResolveTextureSlot(slot, &slotInput, false);
        EXPECT_EQ(slot, picture.Get());
    }
}

} // namespace

namespace {

// The 2D image's colour nodes, in link order: colour-correction matrices
// multiply, a ramp replaces the colour (its alpha times "Alpha"); disabled
// nodes and nodes out of their time range are skipped.
TEST(Image2DColourCorrectionTest, LinkedColourNodesChangeTheColourAndTheMatrix)
{
    Fwd::Image2DNode image;
    // Shows up only in the ramp's alpha at the end, 0.8 x 0.5 = 0.4; the matrix and the colour
    // before the ramp is linked are not affected by it.
    image.m_alpha.SetValue(0.5f);
    Tessarine::Scenegraph::ColourCorrectModifierNode halve, shift, disabled, later;
    halve.m_colourMatrix.SetScale(0.5f, 0.5f, 0.5f);
    shift.m_colourMatrix.SetTranslation(0.25f, 0, 0);
    // Large scales on the two nodes to be skipped, 9 here and 7 below, so that either one taking
    // part would throw the expected 0.5 far off.
    disabled.m_colourMatrix.SetScale(9, 9, 9);
    disabled.m_enabled = 0;
    later.m_colourMatrix.SetScale(7, 7, 7);
    later.SetStartTime(500); // from 5 s
    Fwd::ColourRampNode ramp;
    SetColours(ramp, {Colour{{0.2f, 0.4f, 0.6f, 0.8f}}}, 1);
    for (Tessarine::Scenegraph::BaseNode* node :
         std::initializer_list<Tessarine::Scenegraph::BaseNode*>{&halve, &shift, &disabled, &later, &ramp})
        node->SetEndTime(100000);
    Fwd::RenderContext context;
    context.m_time = 1.0f;
    // The disabled node stands between the two that count, so skipping it must not end the walk
    // through the links.
    for (Tessarine::Scenegraph::BaseNode* node :
         std::initializer_list<Tessarine::Scenegraph::BaseNode*>{&halve, &disabled, &shift, &later})
        image.m_colourCorrection.AddLink(node);

    float colour[4] = {1, 1, 1, 1};
    Matrix44 matrix;
    image.ApplyColourCorrection(&context, colour, matrix);
    // (1, 1, 1, 1) x halve x shift: (0.75, 0.5, 0.5).
    EXPECT_FLOAT_EQ(matrix.m[0][0], 0.5f);
    // Proves the link order: scaling first and shifting second leaves the shift whole at 0.25,
    // while the other order would halve it to 0.125.
    EXPECT_FLOAT_EQ(matrix.m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(matrix.m[1][1], 0.5f);
    for (float c : colour) EXPECT_FLOAT_EQ(c, 1.0f) << "colour-correction nodes leave the colour";

    // The ramp joins behind the four matrix nodes, and the colour passed in is still all ones, so
    // the values below can only come from the ramp.
    image.m_colourCorrection.AddLink(&ramp);
    image.ApplyColourCorrection(&context, colour, matrix);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.6f);
    EXPECT_FLOAT_EQ(colour[3], 0.4f) << "the ramp's alpha times Alpha (drawing multiplies by Alpha again)";
}

} // namespace
