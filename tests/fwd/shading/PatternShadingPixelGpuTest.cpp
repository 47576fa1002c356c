// The pattern nodes drawn: a plane filling the frame through the
// orthographic camera, an unlit material whose one shading node writes its
// value into the colour, read back and compared per pixel with the CPU
// twins of the shader helpers.
#include "PrimitiveFrameSupport.h"
#include "ProceduralShadingReference.h"

#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwd/shading/GradientShadingNode.h"
#include "fwd/shading/GridShadingNode.h"
#include "fwd/shading/NoiseShadingNode.h"

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace TessTest;
namespace Mirror = TessTest::ProceduralReference;
using Tessarine::Fwd::ShadingBaseNode;
using Tessarine::Scenegraph::Envelope;
using Tessarine::Scenegraph::Node;

namespace {

class PatternPixelGpuTest : public PrimitiveFrameGpuFixture {
protected:
    // The frame of the plane (-1..1 on x and y) with the node's value as
    // the material's colour (alpha stays 1).
    std::vector<Rgba> Draw(ShadingBaseNode& node)
    {
        Fwd::Primitive3DNode plane;
        plane.m_primitiveType = Fwd::Primitive3DNode::kPlane;
        plane.m_axis = 2;
        plane.m_sizeX = plane.m_sizeY = 1.0f;
        Fwd::MaterialNode material;
        material.SetEndTime(100000);
        plane.m_materialInput.AddLink(&material);
        node.m_outputChannel = ShadingBaseNode::kColourRGB;
        node.m_codeDirty = 1;
        material.AddChild(&node);
        material.Initialise(nullptr);
        const float background[4] = {0, 0, 1, 1};
        std::vector<Rgba> pixels = PrimitiveFrame(plane, material, background);
        material.RemoveChild(&node);
        return pixels;
    }

    // The world position of a pixel's centre.
    static Mirror::Float3 World(int x, int y)
    {
        return {(float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f, 1.0f - (float(y) + 0.5f) / float(kSize) * 2.0f, 5.0f};
    }
    // The texture coordinate of a pixel's centre.
    static Mirror::Float3 Uv(int x, int y)
    {
        const Mirror::Float3 w = World(x, y);
        return {(w[0] + 1.0f) * 0.5f, (w[1] + 1.0f) * 0.5f, 0.0f};
    }

    // Pixels whose red is off the expected value by more than 2 of 255 (or
    // whose green, blue or alpha differ from red, 1), listed for the
    // message; empty when all agree.
    std::string Mismatches(const std::vector<Rgba>& pixels, const std::function<float(int, int)>& expected)
    {
        std::ostringstream out;
        int count = 0;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const Rgba p = Pixel(pixels, uint32_t(x), uint32_t(y));
                const int e = int(std::lround(std::clamp(expected(x, y), 0.0f, 1.0f) * 255.0f));
                if (std::abs(p.r - e) <= 2 && std::abs(p.g - p.r) <= 1 && std::abs(p.b - p.r) <= 1 && p.a == 255)
                    continue;
                if (count++ < 8) out << " (" << x << "," << y << ") " << p << " expected " << e << ";";
            }
        if (count) out << " " << count << " pixels differ";
        return out.str();
    }
};

void SetEnvelope(Envelope& envelope, float value)
{
    envelope.SetDefault(value);
    envelope.Evaluate(0.0f);
}

// A grid's value at a pixel, its screen-space rate taken within the pixel's
// 2 x 2 quad as the rasteriser does. axes maps a pixel to the per-axis
// coordinates.
template <size_t N>
float MirrorGrid(int x, int y, const std::function<std::array<float, N>(int, int)>& axes, float width, float contrast,
                 float hardness)
{
    auto a = [&](int px, int py) {
        std::array<float, N> v = axes(px, py);
        for (float& c : v) c = Mirror::GridAxis(c, width);
        return v;
    };
    auto length = [&](const std::array<float, N>& p, const std::array<float, N>& q) {
        float sum = 0.0f;
        for (size_t i = 0; i < N; ++i) sum += (p[i] - q[i]) * (p[i] - q[i]);
        return std::sqrt(sum);
    };
    const int x0 = x & ~1, y0 = y & ~1;
    const float rate = length(a(x0 + 1, y), a(x0, y)) + length(a(x, y0 + 1), a(x, y0));
    return Mirror::Grid<N>(a(x, y), rate, width, contrast, hardness);
}

TEST_F(PatternPixelGpuTest, GridLinesFollowContrastWidthAndHardnessAndStayFiniteWhenDegenerate)
{
    // One axis of world x, twice as dense through the node's scale: lines
    // at x = -1, -0.5, 0, 0.5 and 1.
    Fwd::GridShadingNode grid;
    grid.GetTransformEnvelope(Node::kScaleX)->SetDefault(2.0f);
    const struct {
        const char* what;
        float width, contrast, hardness;
    } cases[] = {
        {"contrast 0 gives 1 everywhere", 0.2f, 0.0f, 1.0f},
        {"contrast 1 gives 0 on the lines", 0.2f, 1.0f, 1.0f},
        {"a softer, wider edge", 0.3f, 0.75f, 0.3f},
        {"width 1 puts every point on a line", 1.0f, 0.6f, 1.0f},
        {"width 0 draws no line instead of dividing by zero", 0.0f, 1.0f, 1.0f},
        {"a negative width is floored too", -0.5f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SetEnvelope(grid.m_lineWidth, c.width);
        SetEnvelope(grid.m_contrast, c.contrast);
        SetEnvelope(grid.m_hardness, c.hardness);
        const std::vector<Rgba> pixels = Draw(grid);
        const std::function<std::array<float, 1>(int, int)> axes = [](int x, int y) {
            return std::array<float, 1>{World(x, y)[0] * 2.0f};
        };
        EXPECT_EQ(Mismatches(pixels, [&](int x, int y) {
                      return MirrorGrid<1>(x, y, axes, c.width, c.contrast, c.hardness);
                  }),
                  "")
            << c.what;
        if (c.width >= 1.0f) {
            EXPECT_TRUE(NearBy(Pixel(pixels, 20, 20), Rgba{102, 102, 102, 255}, 1)) << c.what;
        }
    }
    // Contrast 1: 0 on the line at x = 0 (the frame's middle), 1 between.
    SetEnvelope(grid.m_lineWidth, 0.2f);
    SetEnvelope(grid.m_contrast, 1.0f);
    SetEnvelope(grid.m_hardness, 1.0f);
    std::vector<Rgba> pixels = Draw(grid);
    EXPECT_TRUE(NearBy(Pixel(pixels, 32, 10), Rgba{0, 0, 0, 255}, 1)) << Pixel(pixels, 32, 10);
    EXPECT_TRUE(NearBy(Pixel(pixels, 24, 10), Rgba{255, 255, 255, 255}, 1)) << Pixel(pixels, 24, 10);

    // A coordinate that does not change across the pixels (scale 0) on a
    // line's edge: the rate is 0 and so is the distance to the edge; the
    // result is the line's 1 - contrast, not 0 / 0.
    grid.GetTransformEnvelope(Node::kScaleX)->SetDefault(0.0f);
    grid.GetTransformEnvelope(Node::kPositionX)->SetDefault(0.25f);
    SetEnvelope(grid.m_lineWidth, 0.5f);
    SetEnvelope(grid.m_contrast, 0.5f);
    pixels = Draw(grid);
    EXPECT_EQ(Mismatches(pixels, [](int, int) { return 0.5f; }), "") << "a flat coordinate";
}

TEST_F(PatternPixelGpuTest, TwoAxisGridOfTheTextureCoordinate)
{
    // Dimension 3 with the texture coordinate draws the two-axis grid.
    Fwd::GridShadingNode grid;
    grid.m_mappingType = ShadingBaseNode::kTextureCoordinate;
    grid.m_dimension = 3;
    grid.GetTransformEnvelope(Node::kScaleX)->SetDefault(3.0f);
    grid.GetTransformEnvelope(Node::kScaleY)->SetDefault(2.0f);
    SetEnvelope(grid.m_lineWidth, 0.15f);
    SetEnvelope(grid.m_contrast, 0.8f);
    SetEnvelope(grid.m_hardness, 2.0f);
    const std::vector<Rgba> pixels = Draw(grid);
    const std::function<std::array<float, 2>(int, int)> axes = [](int x, int y) {
        const Mirror::Float3 uv = Uv(x, y);
        return std::array<float, 2>{uv[0] * 3.0f, uv[1] * 2.0f};
    };
    EXPECT_EQ(Mismatches(pixels, [&](int x, int y) { return MirrorGrid<2>(x, y, axes, 0.15f, 0.8f, 2.0f); }), "");
}

TEST_F(PatternPixelGpuTest, GradientRampsInvertsWhenSwappedAndStepsWhenItsEndsMeet)
{
    Fwd::GradientShadingNode gradient;
    const struct {
        const char* what;
        float minPos, maxPos, power;
    } cases[] = {
        {"a ramp across the middle", -0.5f, 0.5f, 1.0f},
        {"swapped ends invert it", 0.5f, -0.5f, 1.0f},
        {"a power curve", -1.0f, 1.0f, 2.0f},
        {"equal ends step at the minimum", 0.25f, 0.25f, 1.0f},
    };
    for (const auto& c : cases) {
        SetEnvelope(gradient.m_minPosition, c.minPos);
        SetEnvelope(gradient.m_maxPosition, c.maxPos);
        SetEnvelope(gradient.m_power, c.power);
        const std::vector<Rgba> pixels = Draw(gradient);
        EXPECT_EQ(Mismatches(pixels, [&](int x, int y) {
                      return Mirror::Gradient(World(x, y)[0], c.minPos, c.maxPos, c.power);
                  }),
                  "")
            << c.what;
    }
}

TEST_F(PatternPixelGpuTest, NoiseCellsLightByAmountWithinTheirBrightnessRange)
{
    Fwd::NoiseShadingNode noise;
    SetEnvelope(noise.m_noiseScale, 0.05f); // five cells per unit
    const struct {
        const char* what;
        float amount, intensity;
    } cases[] = {
        {"amount 0 lights nothing", 0.0f, 1.0f},
        {"amount 1 lights every cell", 1.0f, 1.0f},
        {"half the cells at half brightness", 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SetEnvelope(noise.m_amount, c.amount);
        SetEnvelope(noise.m_intensity, c.intensity);
        const std::vector<Rgba> pixels = Draw(noise);
        int lit = 0, below = 0, above = 0;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const int r = Pixel(pixels, uint32_t(x), uint32_t(y)).r;
                lit += r > 0;
                below += r > 0 && r < int(std::floor(0.1f * c.intensity * 255.0f)) - 1;
                above += r > int(std::ceil(c.intensity * 255.0f)) + 1;
            }
        EXPECT_EQ(below + above, 0) << c.what;
        const int expectedLit[2] = {0, int(kSize * kSize)};
        if (c.amount == 0.5f) {
            EXPECT_TRUE(lit > 400 && lit < 3700) << c.what << ": " << lit;
        } else {
            EXPECT_EQ(lit, expectedLit[int(c.amount)]) << c.what;
        }
        // Where the GPU's arithmetic agrees bit for bit, the hashed cells
        // agree with the CPU's.
        int agree = 0;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x) {
                const float e = Mirror::Noise(World(x, y), c.amount, c.intensity, 5.0f);
                agree += std::abs(Pixel(pixels, uint32_t(x), uint32_t(y)).r - int(std::lround(e * 255.0f))) <= 2;
            }
        EXPECT_GT(agree, int(kSize * kSize) * 3 / 4) << c.what;
    }
}

TEST_F(PatternPixelGpuTest, FractalNoiseMatchesTheMirrorAboveItsThreshold)
{
    Fwd::FractalNoiseShadingNode fractal;
    fractal.m_octaves = 3;
    SetEnvelope(fractal.m_noiseScale, 4.0f);
    SetEnvelope(fractal.m_offsetScale, 2.0f);
    const struct {
        const char* what;
        int type;
        float threshold, power;
    } cases[] = {
        {"Brownian motion, absolute", 0, 0.0f, 1.0f},
        {"a threshold stretches the rest", 0, 0.2f, 1.0f},
        {"threshold 1 is 0, not 0 / 0", 0, 1.0f, 1.0f},
        {"marble with a power ramp", 3, 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        fractal.m_noiseType = c.type;
        SetEnvelope(fractal.m_threshold, c.threshold);
        SetEnvelope(fractal.m_rampPower, c.power);
        const std::vector<Rgba> pixels = Draw(fractal);
        EXPECT_EQ(Mismatches(pixels, [&](int x, int y) {
                      return Mirror::FractalNoise(c.type, World(x, y), c.threshold, c.power, 4.0f, 2.0f, 3);
                  }),
                  "")
            << c.what;
    }
    // A threshold of 0.5 maps 0.5 to 0 and 1 to 1; threshold 0 and power
    // 1 leave the absolute value.
    EXPECT_FLOAT_EQ(Mirror::FractalRamp(0.5f, 0.5f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mirror::FractalRamp(1.0f, 0.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mirror::FractalRamp(-0.3f, 0.0f, 1.0f), 0.3f);
}

} // namespace
