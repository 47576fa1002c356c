// The generator base and the flat colour generator on the headless device:
// when the output is drawn (only once somebody asked, then every frame; once
// under the static-image rule), its size, what the pattern looks like under
// each blend mode and blend amount, the volume emit, and how image inputs,
// material texture slots and a video node's chain take the image.
#include "FwdTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/ClearGeneratorNode.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/cameras/CylindricalCameraNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Texel = std::array<float, 4>;

class GeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.04f;
        m_owned = std::make_unique<Fwd::ClearGeneratorNode>();
        m_generator = m_owned.get();
        m_generator->m_endTime = 1000;
        m_generator->m_width = 8;
        m_generator->m_height = 4;
    }
    void TearDown() override
    {
        m_owned.reset();
        FwdGpuFixture::TearDown();
    }

    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Every texel of a half-float target, row by row.
    std::vector<Texel> ReadHalfTexels(D3D11::RenderTarget* target)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()));
    }

    // The output's texels, all of which must be alike; the first one.
    Texel UniformOutput()
    {
        D3D11::RenderTarget* output = m_generator->GetOutputTarget();
        if (!output) return {-1, -1, -1, -1};
        const std::vector<Texel> texels = ReadHalfTexels(output);
        for (const Texel& t : texels)
            for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(t[c], texels[0][c], 1e-3) << "texel " << (&t - &texels[0]);
        return texels.empty() ? Texel{-1, -1, -1, -1} : texels[0];
    }

    static void ExpectTexel(const Texel& actual, const Texel& expected, const std::string& what)
    {
        for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 2e-3) << what << " channel " << c;
    }

    // Made once the device is up and gone before it closes.
    std::unique_ptr<Fwd::ClearGeneratorNode> m_owned;
    Fwd::ClearGeneratorNode* m_generator = nullptr;
};

TEST_F(GeneratorGpuTest, OutputSidesAreClampedAsUnsignedNumbers)
{
    const struct {
        int32_t side;
        uint32_t clamped;
    } cases[] = {{0, 4}, {3, 4}, {4, 4}, {37, 37}, {8192, 8192}, {10000, 8192}, {-1, 8192}, {-5000, 8192}};
    for (const auto& c : cases) EXPECT_EQ(Fwd::BaseGeneratorNode::ClampSize(c.side), c.clamped) << c.side;

    m_generator->m_width = 0;
    m_generator->m_height = 6;
    m_generator->Generate(m_context.get());
    ASSERT_NE(m_generator->GetOutputTarget(), nullptr);
    EXPECT_EQ(m_generator->GetOutputTarget()->GetWidth(), 4u);
    EXPECT_EQ(m_generator->GetOutputTarget()->GetHeight(), 6u);
    EXPECT_EQ(m_generator->GetOutputTarget()->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);
}

TEST_F(GeneratorGpuTest, NothingIsDrawnUntilAConsumerAsksThenEveryFrame)
{
    const int lent = CountLent(Cache());
    m_generator->Render(m_context.get(), m_manager);
    m_generator->ProcessFrame(m_context.get(), m_manager);
    EXPECT_EQ(m_generator->GetOutputTexture(), nullptr);

    // A material's image input links it: the input marks it as used.
    Fwd::ImageNodeInput input("Colour Texture");
    input.AddLink(m_generator);
    input.Resolve();
    EXPECT_TRUE(m_generator->m_outputRequested);
    m_generator->Render(m_context.get(), m_manager);
    ASSERT_NE(m_generator->GetOutputTexture(), nullptr);
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    EXPECT_EQ(input.GetTexture(), m_generator->GetOutputTexture());

    // Drawn again on every later frame, without being asked again, until
    // it leaves its time range (a scene-level node sees its local time);
    // a disabled node draws nothing.
    m_generator->m_startTime = 500;
    m_generator->m_generatedThisFrame = false;
    m_context->m_time = 0.5f;
    m_generator->ProcessFrame(m_context.get(), m_manager);
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    m_generator->m_generatedThisFrame = false;
    m_context->m_time = 5.5f;
    m_generator->ProcessFrame(m_context.get(), m_manager);
    EXPECT_FALSE(m_generator->m_generatedThisFrame);
    m_generator->m_enabled = 0;
    m_context->m_time = 0.0f;
    m_generator->Render(m_context.get(), m_manager);
    EXPECT_FALSE(m_generator->m_generatedThisFrame);

    m_generator->ReleaseFrameResources();
    EXPECT_EQ(m_generator->GetOutputTexture(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(GeneratorGpuTest, AStaticImageIsDrawnOnceUntilItsSizeOrValuesChange)
{
    m_generator->m_staticImage = 1;
    m_generator->m_blendMode = 0;
    m_generator->m_baseColour[0] = 0.0f;
    m_generator->Generate(m_context.get());
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    D3D11::RenderTarget* first = m_generator->GetOutputTarget();
    ExpectTexel(UniformOutput(), {0, 1, 1, 1}, "first image");

    // Another colour alone, without the document's change mark, keeps the image.
    m_generator->m_baseColour[1] = 0.0f;
    m_generator->Generate(m_context.get());
    EXPECT_FALSE(m_generator->m_generatedThisFrame);
    EXPECT_EQ(m_generator->GetOutputTarget(), first);
    ExpectTexel(UniformOutput(), {0, 1, 1, 1}, "kept image");

    m_generator->m_parametersChanged = true;
    m_generator->Generate(m_context.get());
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    EXPECT_FALSE(m_generator->m_parametersChanged);
    ExpectTexel(UniformOutput(), {0, 0, 1, 1}, "pushed values");

    m_generator->m_width = 16;
    m_generator->Generate(m_context.get());
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    EXPECT_EQ(m_generator->GetOutputTarget()->GetWidth(), 16u);
}

TEST_F(GeneratorGpuTest, TheFlatColourFollowsTheBlendModeAndTheClampedBlendAmount)
{
    const struct {
        const char* what;
        int32_t mode;
        Texel colour;
        float amount;
        Texel expected; // over the cleared (transparent black) output
    } cases[] = {
        {"blend: the pattern in alpha", 1, {1, 0, 0, 1}, 0.5f, {0.5f, 0, 0, 0.25f}},
        {"solid: the pattern in the colour", 0, {0, 1, 0, 1}, 0.25f, {0, 0.25f, 0, 1}},
        {"amount above 1 is 1", 0, {0.2f, 0.4f, 0.6f, 1}, 1.5f, {0.2f, 0.4f, 0.6f, 1}},
        {"amount below 0 is 0", 0, {0.2f, 0.4f, 0.6f, 1}, -0.2f, {0, 0, 0, 1}},
        {"additive", 2, {0, 0, 1, 1}, 0.5f, {0, 0, 0.5f, 0.5f}},
        {"mode 12 takes the state of 10 and blends by alpha", 12, {1, 0, 0, 1}, 1.0f, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        m_generator->m_blendMode = c.mode;
        std::memcpy(m_generator->m_baseColour, c.colour.data(), sizeof(float) * 4);
        m_generator->m_blendAmount.SetValue(c.amount);
        m_generator->Generate(m_context.get());
        ExpectTexel(UniformOutput(), c.expected, c.what);
    }

    // "Active" below its threshold draws nothing: the output stays cleared,
    // and the running time still advances.
    m_generator->m_active.SetValue(0.0f);
    const double before = m_generator->GetGenerationTime();
    m_generator->Generate(m_context.get());
    ASSERT_NE(m_generator->GetOutputTarget(), nullptr);
    ExpectTexel(UniformOutput(), {0, 0, 0, 0}, "inactive");
    EXPECT_NEAR(m_generator->GetGenerationTime() - before, 0.04, 1e-6);
    m_generator->ResetTime();
    EXPECT_EQ(m_generator->GetGenerationTime(), 0.0);
}

TEST_F(GeneratorGpuTest, TheCommonParametersDependOnTheBlendMode)
{
    const struct {
        int32_t mode, usesAlpha, state;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 0, 4}, {9, 0, 9}, {10, 1, 10}, {12, 1, 10}, {-1, 1, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(Fwd::BaseGeneratorNode::BlendModeUsesAlpha(c.mode), c.usesAlpha) << c.mode;
        EXPECT_EQ(Fwd::BaseGeneratorNode::BlendStateIndex(c.mode), c.state) << c.mode;
    }
    // What the node offers, in order.
    Tessarine::Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(m_generator->GetEnvelopes(envelopes), 11);
    EXPECT_STREQ(envelopes[9]->GetName(), "Active");
    EXPECT_STREQ(envelopes[10]->GetName(), "Blend Amount");
    Tessarine::Scenegraph::NodeInputList inputs;
    m_generator->GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 4u);
    EXPECT_STREQ(inputs[0]->GetName(), "Colour Ramp");
    EXPECT_STREQ(inputs[1]->GetName(), "Transform Modifiers");
    // A link to something other than a colour ramp gives no ramp.
    Tessarine::Scenegraph::Node other;
    m_generator->m_colourRamp.AddLink(&other);
    EXPECT_EQ(m_generator->GetColourRampTexture(), nullptr);
}

TEST_F(GeneratorGpuTest, TheVolumeEmitFillsEverySlice)
{
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(4, 4, 3, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM));
    m_generator->m_blendMode = 0;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(m_generator->m_baseColour, colour, sizeof(colour));
    D3D11::VolumeTexture* slot = volume.Get();
    m_generator->Emit3D(m_context.get(), &slot);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), size_t(4 * 4 * 3 * 4));
    for (size_t i = 0; i < bytes.size(); i += 4)
        ASSERT_TRUE(NearBy({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]}, {64, 128, 191, 255}, 1))
            << "texel " << i / 4 << " of slice " << i / 64;
}

TEST_F(GeneratorGpuTest, MaterialSlotsAndImageInputsTakeTheOutputButNotACameraOfTheSamePrime)
{
    // A material slot asks even a disabled or out-of-range generator, marks
    // it as used and takes its texture once it has one.
    Tessarine::Scenegraph::NodeInput slot("Colour Texture");
    slot.AddLink(m_generator);
    D3D11::Texture* texture = nullptr;
    Fwd::ResolveTextureSlot(texture, &slot, false);
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(m_generator->m_outputRequested);
    m_generator->Generate(m_context.get());
    Fwd::ResolveTextureSlot(texture, &slot, false);
    EXPECT_EQ(texture, m_generator->GetOutputTexture());

    // An image input maps the generator's image with no transform.
    m_generator->m_worldMatrix.m[3][0] = 5.0f;
    Fwd::ImageNodeInput input("Image");
    input.AddLink(m_generator);
    Tessarine::Core::Matrix44 transform;
    transform.m[0][0] = 7.0f;
    EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &transform), m_generator->GetOutputTexture());
    EXPECT_EQ(transform.m[0][0], 1.0f);
    EXPECT_EQ(transform.m[3][0], 0.0f);

    // A cylindrical camera (which once carried the generators' prime in its
    // type id) is no generator and yields nothing.
    Tessarine::Scenegraph::CylindricalCameraNode camera;
    EXPECT_FALSE(camera.IsKindOf(Fwd::BaseGeneratorNode::kPrime));
    EXPECT_EQ(Fwd::BaseGeneratorNode::FromNode(&camera), nullptr);
    Fwd::ImageNodeInput cameraInput("Image");
    cameraInput.AddLink(&camera);
    cameraInput.Resolve();
    EXPECT_EQ(cameraInput.GetTexture(), nullptr);
    Tessarine::Scenegraph::NodeInput cameraSlot("Colour Texture");
    cameraSlot.AddLink(&camera);
    D3D11::Texture* kept = texture;
    Fwd::ResolveTextureSlot(kept, &cameraSlot, false);
    EXPECT_EQ(kept, texture);
}

// A video node whose image is a target of one colour.
class FillNode : public Fwd::VideoProcessingBaseNode {
public:
    FillNode() { m_endTime = 1000; }
    void ProcessImage(Fwd::RenderContext*, D3D11::RenderTarget*& out, D3D11::RenderTarget*) override
    {
        out = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()->GetRenderTarget(
            8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        out->Clear(0, 1, 0, 1);
    }
};

TEST_F(GeneratorGpuTest, AGeneratorChildDrawsIntoItsVideoParentsImage)
{
    const int lent = CountLent(Cache());
    FillNode source;
    source.AddChild(m_generator);
    const struct {
        const char* what;
        int32_t mode;
        float amount;
        bool enabled;
        Rgba expected;
    } cases[] = {
        {"blended half over the green", 1, 0.5f, true, {0, 128, 128, 255}},
        {"solid replaces it", 0, 1.0f, true, {0, 0, 255, 255}},
        {"a disabled generator leaves it", 0, 1.0f, false, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        m_generator->m_blendMode = c.mode;
        m_generator->m_baseColour[0] = m_generator->m_baseColour[1] = 0.0f;
        m_generator->m_blendAmount.SetValue(c.amount);
        m_generator->m_enabled = c.enabled ? 1 : 0;
        source.SetRootSource(&source);
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        source.Process(m_context.get(), colour, second, nullptr, nullptr);
        ASSERT_NE(colour, nullptr) << c.what;
        const Rgba first = ReadPixels(colour)[0];
        EXPECT_TRUE(NearBy(first, c.expected, 1)) << c.what << ": " << first;
        Cache().UnlockRenderTarget(colour);
        // The generator drew into the chain's image, not into an output of its own.
        EXPECT_EQ(m_generator->GetOutputTarget(), nullptr) << c.what;
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(GeneratorGpuTest, APostProcessChildWorksOnTheOutputAndItsChangeMarkRedrawsAStaticImage)
{
    Fwd::InvertPostProcess invert;
    invert.m_endTime = 1000;
    m_generator->AddChild(&invert);
    m_generator->m_staticImage = 1;
    m_generator->m_blendMode = 0;
    m_generator->m_baseColour[0] = 0.25f;
    m_generator->Generate(m_context.get());
    ExpectTexel(UniformOutput(), {0.75f, 0, 0, 0}, "the flat colour inverted");

    // The static image stays until the effect's settings change.
    invert.m_blendAmount.SetValue(0.0f);
    m_generator->Generate(m_context.get());
    EXPECT_FALSE(m_generator->m_generatedThisFrame);
    invert.m_changed = true;
    m_generator->Generate(m_context.get());
    EXPECT_TRUE(m_generator->m_generatedThisFrame);
    EXPECT_FALSE(invert.m_changed) << "drawing clears the effect's change mark";
    // (the alpha follows the effect's own alpha blend mode)
    Texel kept = UniformOutput();
    kept[3] = 1;
    ExpectTexel(kept, {0.25f, 1, 1, 1}, "no blend leaves the flat colour");

    // A disabled effect is passed over.
    invert.m_blendAmount.SetValue(1.0f);
    invert.m_enabled = 0;
    m_generator->m_parametersChanged = true;
    m_generator->Generate(m_context.get());
    ExpectTexel(UniformOutput(), {0.25f, 1, 1, 1}, "disabled effect");
    m_owned.reset();
}

} // namespace
