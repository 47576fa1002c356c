// The field renderer on the headless device: which technique each kind of
// field and switch draws with (ray marching a velocity or level-set view
// draws the slices instead of naming a technique the effect lacks), what a
// 2D field, its velocities and its level set look like on the screen, the
// slices and the ray march through a volume, a linked "Field Source" that
// overrides the field root's resources, and "Visible" and a missing field
// that draw nothing; the ray march stopping at an opaque surface in the
// scene, in single- and multisampled layers.
#include "fields/FieldTestSupport.h"

#include "fwd/fields/FieldRenderNode.h"
#include "fwd/fields/FieldResources.h"
#include "core/renderer/ExrWriter.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GpuTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// What the ray march of a volume whose slices each hold one colour gives
// for the ray from the field-space camera through the box's back-face point
// at (x, y, 1), stopped where the ray reaches field depth zStop: the steps,
// their grid and the linear filtering between slice centres (zero beyond
// the border) as the effect does them; premultiplied (rgb, alpha).
std::array<float, 4> FieldRenderMarchReference(const std::vector<std::array<float, 4>>& slices, float cameraZ,
                                               float x, float y, float zStop)
{
    const int n = int(slices.size());
    const float camera[3] = {0.0f, 0.0f, cameraZ};
    float direction[3] = {x - camera[0], y - camera[1], 1.0f - camera[2]};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    for (float& d : direction) d /= length;
    float origin[3], dir[3], tNear = 0.0f, tFar = 3.0e38f;
    for (int k = 0; k < 3; ++k) {
        origin[k] = 0.5f * camera[k] + 0.5f;
        dir[k] = 0.5f * direction[k];
        const float safe = std::fabs(dir[k]) > 1e-8f ? dir[k] : 1e-8f;
        const float t0 = (0.0f - origin[k]) / safe, t1 = (1.0f - origin[k]) / safe;
        tNear = std::max(tNear, std::min(t0, t1));
        tFar = std::min(tFar, std::max(t0, t1));
    }
    tFar = std::min(tFar, (zStop - camera[2]) / direction[2]);
    const float tStep = (1.0f / (1.5f * float(n))) / 0.5f;
    std::array<float, 4> out{0, 0, 0, 0};
    float t = std::ceil(tNear / tStep) * tStep;
    for (int i = 0; i < int(1.5f * float(n)) && t <= tFar && out[3] < 1.0f; ++i, t += tStep) {
        const float s = (origin[2] + dir[2] * t) * float(n) - 0.5f;
        const int i0 = int(std::floor(s));
        const float f = s - float(i0);
        auto slice = [&](int k, int c) { return k >= 0 && k < n ? slices[size_t(k)][size_t(c)] : 0.0f; };
        float c[4];
        for (int k = 0; k < 4; ++k) c[k] = std::max((1.0f - f) * slice(i0, k) + f * slice(i0 + 1, k), 0.0f);
        const float a = std::clamp(c[3] / 1.5f, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) out[size_t(k)] += c[k] * a * (1.0f - out[3]);
        out[3] += a * (1.0f - out[3]);
    }
    return out;
}

class FieldRenderNodeGpuTest : public FieldGpuFixture {
protected:
    void SetUp() override
    {
        FieldGpuFixture::SetUp();
        m_renderer = std::make_unique<Fwd::FieldRenderNode>();
        m_renderer->m_endTime = 100000;
        // In front of the orthographic camera, whose depth runs 0..10.
        m_renderer->m_worldMatrix.SetIdentity();
        m_renderer->m_worldMatrix.m[3][2] = 5.0f;
        m_colour = Fwd::BorrowFieldTarget(8, 8, Gpu::FORMAT_R16G16B16A16_FLOAT);
        m_velocity = Fwd::BorrowFieldTarget(8, 8, Gpu::FORMAT_R16G16_FLOAT);
        m_volume = Fwd::BorrowFieldVolume(4, 4, 4, Gpu::FORMAT_R16G16B16A16_FLOAT);
        m_density = Fwd::BorrowFieldVolume(4, 4, 4, Gpu::FORMAT_R16_FLOAT);
    }
    void TearDown() override
    {
        Fwd::ReturnFieldTarget(m_colour);
        Fwd::ReturnFieldTarget(m_velocity);
        Fwd::ReturnFieldVolume(m_volume);
        Fwd::ReturnFieldVolume(m_density);
        m_renderer.reset();
        FieldGpuFixture::TearDown();
    }

    // One frame with the renderer given the 2D or 3D resources after its
    // Render, as a field root does; the centre pixel of the result.
    Rgba DrawFrame(bool volume, D3D11::VolumeTexture* colourVolume = nullptr,
                   D3D11::VolumeTexture* velocityVolume = nullptr)
    {
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, black);
        m_renderer->Render(m_context.get(), m_manager);
        m_context->m_world.SetIdentity();
        if (volume) m_renderer->SetField3D(m_context.get(), m_manager, colourVolume, velocityVolume, m_levelSet);
        else m_renderer->SetField2D(m_context.get(), m_manager, m_colour->GetTexture(), m_velocity->GetTexture(), m_levelSet);
        RunFrame();
        return Pixel(ReadPixels(), kSize / 2, kSize / 2);
    }

    std::unique_ptr<Fwd::FieldRenderNode> m_renderer;
    D3D11::RenderTarget* m_colour = nullptr;
    D3D11::RenderTarget* m_velocity = nullptr;
    D3D11::VolumeTexture* m_volume = nullptr;
    D3D11::VolumeTexture* m_density = nullptr;
    int32_t m_levelSet = 0;
};

TEST_F(FieldRenderNodeGpuTest, ChoosesTheTechniqueByFieldAndSwitches)
{
    const struct {
        int volume; // 0 none, 1 colour, 2 density
        int raymarch, velocities, levelSet, volumetric, slices;
        const char* technique;
    } cases[] = {
        {0, 0, 0, 0, 0, 16, "RenderField2D"},
        {0, 1, 0, 0, 0, 16, "RenderField2D"},
        {0, 0, 1, 0, 0, 16, "RenderFieldVelocities2D"},
        {0, 0, 0, 1, 0, 16, "RenderFieldLevelSet2D"},
        {0, 0, 1, 0, 1, 16, "RenderFieldVolumetric"},
        {0, 0, 0, 0, 1, 1, "RenderField2D"},
        {1, 0, 0, 0, 0, 16, "RenderField3D"},
        {1, 1, 0, 0, 0, 16, "RaymarchField3D"},
        {2, 0, 0, 0, 0, 16, "RenderDensityField3D"},
        {2, 1, 0, 0, 0, 16, "RaymarchDensityField3D"},
        {1, 0, 1, 0, 0, 16, "RenderFieldVelocities3D"},
        {1, 0, 0, 1, 0, 16, "RenderLevelSet3D"},
        // No ray-marched form: the slices of the same kind.
        {1, 1, 1, 0, 0, 16, "RenderFieldVelocities3D"},
        {2, 1, 0, 1, 0, 16, "RenderLevelSet3D"},
    };
    for (const auto& c : cases) {
        m_renderer->m_colourVolume = c.volume == 1 ? m_volume : c.volume == 2 ? m_density : nullptr;
        m_renderer->m_raymarch = c.raymarch;
        m_renderer->m_showVelocities = c.velocities;
        m_renderer->m_levelSet = c.levelSet;
        m_renderer->m_volumetric = c.volumetric;
        m_renderer->m_numSlices = c.slices;
        EXPECT_STREQ(m_renderer->ChooseTechnique(), c.technique)
            << c.volume << c.raymarch << c.velocities << c.levelSet << c.volumetric;
    }
}

TEST_F(FieldRenderNodeGpuTest, Draws2DFieldsTheirVelocitiesAndLevelSets)
{
    const struct {
        const char* name;
        float colour[4];
        float velocity[2];
        int velocities, levelSet, blendMode, volumetric;
        Rgba expected;
    } cases[] = {
        {"colour, blended", {0.5f, 1.0f, 0.25f, 0.5f}, {0, 0}, 0, 0, 1, 0, {64, 128, 32, 255}},
        {"colour, blend mode 12 as 10", {0.5f, 1.0f, 0.25f, 0.5f}, {0, 0}, 0, 0, 12, 0, {64, 128, 32, 255}},
        {"colour, solid", {0.5f, 1.0f, 0.25f, 0.5f}, {0, 0}, 0, 0, 0, 0, {128, 255, 64, 128}},
        {"velocities", {0, 0, 0, 0}, {0.02f, -0.02f}, 1, 0, 0, 0, {191, 64, 0, 255}},
        {"level set inside", {-0.005f, 0, 0, 0}, {0, 0}, 0, 1, 0, 0, {128, 0, 0, 255}},
        {"level set outside", {0.0025f, 0, 0, 0}, {0, 0}, 0, 1, 0, 0, {0, 0, 64, 255}},
        // Four height slices at |z| 1, 0.5, 0, 0.5 under a field height of
        // 0.5 x (1 + 0.25 x mean colour) + 0.01 = 0.583: the last three cover.
        {"volumetric", {0.5f, 1.0f, 0.25f, 0.5f}, {0, 0}, 0, 0, 1, 1, {128, 255, 64, 255}},
    };
    for (const auto& c : cases) {
        m_colour->Clear(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
        m_velocity->Clear(c.velocity[0], c.velocity[1], 0, 0);
        m_renderer->m_showVelocities = c.velocities;
        m_levelSet = c.levelSet;
        m_renderer->m_blendMode = c.blendMode;
        m_renderer->m_volumetric = c.volumetric;
        m_renderer->m_numSlices = 4;
        const Rgba centre = DrawFrame(false);
        EXPECT_NEAR(centre.r, c.expected.r, 2) << c.name;
        EXPECT_NEAR(centre.g, c.expected.g, 2) << c.name;
        EXPECT_NEAR(centre.b, c.expected.b, 2) << c.name;
    }
}

TEST_F(FieldRenderNodeGpuTest, SlicesAndTheRayMarchAccumulateAVolume)
{
    const float a = 0.25f;
    FillFieldVolume(m_volume, 0.0f);
    const float colour[4] = {1.0f, 0.5f, 0.25f, a};
    Context()->ClearRenderTargetView(m_volume->GetRenderTargetView(), colour);
    m_renderer->m_blendMode = 1;
    // Four slices (the largest side), each blending colour x a over the last.
    const Rgba sliced = DrawFrame(true, m_volume);
    const float coverage = 1.0f - std::pow(1.0f - a, 4.0f);
    EXPECT_NEAR(sliced.r, int(std::lround(255 * coverage)), 3);
    EXPECT_NEAR(sliced.g, int(std::lround(255 * 0.5f * coverage)), 3);

    // The ray march crosses the box front to back: some of the colour, in its proportions.
    m_renderer->m_raymarch = 1;
    const Rgba marched = DrawFrame(true, m_volume);
    EXPECT_GT(marched.r, 20);
    EXPECT_LT(marched.r, 255);
    EXPECT_NEAR(float(marched.g) / float(std::max(marched.r, 1)), 0.5f, 0.05f);

    // A velocity view of a ray-marched field draws the slices (no such technique).
    m_renderer->m_showVelocities = 1;
    const Rgba velocities = DrawFrame(true, m_volume, m_volume);
    EXPECT_EQ(velocities.r, 255);
    EXPECT_EQ(velocities.g, 255);
}

TEST_F(FieldRenderNodeGpuTest, WhatAnEarlierNodeLeftInTheMaterialDoesNotReachTheField)
{
    // An effect that shows the material values it is given beside the colour.
    const std::string source = ReadTestData("fwd/fields/field-render-material-values.fx");
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> values(new Fwd::BaseShader());
    ASSERT_TRUE(values->CreateFromSource("field-render-material-values.fx", source.c_str(), source.size(), &include,
                                         nullptr, 0));
    m_renderer->m_shaderInUse = values.Get();
    m_renderer->m_brightness.SetValue(0.25f);
    m_colour->Clear(1, 1, 1, 1);
    const float black[4] = {0, 0, 0, 1};
    const struct {
        const char* name;
        bool leftovers;
    } cases[] = {{"drawn alone", false}, {"drawn after a node that set its material", true}};
    for (const auto& c : cases) {
        BeginFrame({0, 1}, black);
        if (c.leftovers) {
            Fwd::MaterialShadingState& material = m_context->m_materialState;
            material.m_luminosity = 0.5f;
            material.m_uvOffset[0] = 0.25f;
            material.m_uvOffset[1] = 0.5f;
            m_context->m_objectDeformContext.m_deformed = 1;
            m_context->m_objectDeformContext.m_tessellation = 1;
        }
        m_renderer->Render(m_context.get(), m_manager);
        m_context->m_world.SetIdentity();
        m_renderer->SetField2D(m_context.get(), m_manager, m_colour->GetTexture(), m_velocity->GetTexture(), 0);
        RunFrame();
        const Rgba centre = Pixel(ReadPixels(), kSize / 2, kSize / 2);
        EXPECT_NEAR(centre.r, 64, 2) << c.name;
        EXPECT_NEAR(centre.g, 64, 2) << c.name;
        EXPECT_NEAR(centre.b, 64, 2) << c.name;
        m_context->m_materialState.Reset();
        m_context->m_objectDeformContext.Reset();
    }
    m_renderer->m_shaderInUse = nullptr;
}

TEST_F(FieldRenderNodeGpuTest, ALinkedFieldWinsAndNoFieldOrNoVisibilityDrawsNothing)
{
    // No field at all: nothing over the background.
    m_colour->Clear(1, 1, 1, 1);
    const float black[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, black);
    m_renderer->Render(m_context.get(), m_manager);
    RunFrame();
    const Rgba empty = Pixel(ReadPixels(), kSize / 2, kSize / 2);
    EXPECT_EQ(empty.r + empty.g + empty.b, 0);

    // "Visible" at 0.01 queues no element.
    m_renderer->m_visible.SetValue(0.01f);
    BeginFrame({0, 1}, black);
    const int32_t before = m_manager->GetEffectElementCount();
    m_renderer->Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetEffectElementCount(), before);
    m_renderer->m_visible.SetValue(1.0f);

    // A linked field's output copy replaces what the root handed over.
    Fwd::FieldNode field;
    field.m_endTime = 100000;
    field.m_width = field.m_height = 4;
    UpdateField(field);
    ASSERT_NE(field.m_outputTarget2D, nullptr);
    field.m_outputTarget2D->Clear(0, 1, 0, 1);
    m_renderer->m_fieldSource.AddLink(&field);
    m_colour->Clear(1, 0, 0, 1);
    const Rgba centre = DrawFrame(false);
    EXPECT_NEAR(centre.r, 0, 2);
    EXPECT_NEAR(centre.g, 255, 2);
    m_renderer->m_fieldSource.RemoveLink(&field);
}

TEST_F(FieldRenderNodeGpuTest, TheRayMarchStopsAtTheScenesDepth)
{
    // An 8-slice volume, red with alpha 0.15 in its near half (slices 0-3)
    // and blue in its far half, in front of the camera at field z -10 + 1/12
    // (the step grid then falls midway between the planes below). An opaque
    // green square over the left half of the screen cuts the box at field z
    // -1/3: in front of it only the near, red part of the field remains.
    constexpr int kSlices = 8;
    const float cameraZ = -10.0f + 1.0f / 12.0f, squareZ = -1.0f / 3.0f;
    D3D11::VolumeTexture* volume = Fwd::BorrowFieldVolume(kSlices, kSlices, kSlices, Gpu::FORMAT_R16G16B16A16_FLOAT);
    ASSERT_NE(volume, nullptr);
    std::vector<std::array<float, 4>> slices;
    std::vector<uint16_t> halfs;
    for (int z = 0; z < kSlices; ++z) {
        const std::array<float, 4> c = z < kSlices / 2 ? std::array<float, 4>{1, 0, 0, 0.15f}
                                                       : std::array<float, 4>{0, 0, 1, 0.15f};
        std::array<float, 4> stored{};
        for (int k = 0; k < 4; ++k) {
            const uint16_t h = Tessarine::Core::FloatToHalf(c[size_t(k)]);
            stored[size_t(k)] = Tessarine::Core::HalfToFloat(h);
        }
        slices.push_back(stored);
        for (int texel = 0; texel < kSlices * kSlices; ++texel)
            for (int k = 0; k < 4; ++k) halfs.push_back(Tessarine::Core::FloatToHalf(c[size_t(k)]));
    }
    Context()->UpdateSubresource(volume->GetTexture(), 0, nullptr, halfs.data(), kSlices * 8, kSlices * kSlices * 8);

    TestMesh square;
    // The renderer's box is centred at world z 5; the square sits at 5 + squareZ.
    const float z = 5.0f + squareZ;
    square.geometry.m_positions =
        square.Make({-1, 1, z, 1, 0, 1, z, 1, -1, -1, z, 1, -1, -1, z, 1, 0, 1, z, 1, 0, -1, z, 1});
    square.geometry.m_colours = square.Make({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    square.geometry.m_vertexCount = 6;
    Fwd::MaterialShadingState unlit;
    Fwd::MeshRenderData squareData;
    squareData.m_geometry = &square.geometry;
    squareData.m_material = &unlit;
    Tessarine::Scenegraph::Node squareNode;

    m_renderer->m_raymarch = 1;
    const int covered = kSize / 2 - 4, open = kSize / 2 + 3, row = kSize / 2;
    auto pixelX = [](int column) { return (float(column) + 0.5f) / float(kSize / 2) - 1.0f; };
    const float y = 1.0f - (float(row) + 0.5f) / float(kSize / 2);
    const std::array<float, 4> clipped = FieldRenderMarchReference(slices, cameraZ, pixelX(covered), y, squareZ);
    const std::array<float, 4> whole = FieldRenderMarchReference(slices, cameraZ, pixelX(open), y, 10.0f);
    ASSERT_LT(clipped[2], 1e-6f);
    ASSERT_GT(whole[2], 0.2f) << "the far half shows where nothing is in front";

    for (const bool multisampled : {false, true}) {
        SCOPED_TRACE(multisampled ? "multisampled layer" : "single-sampled layer");
        const float black[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, black);
        if (multisampled) {
            ASSERT_GE(m_manager->GetMSAASampleCount(), 2u) << "the device has no multisampling";
            m_manager->m_msaa = true;
        }
        m_layer->m_multisample = multisampled ? 1 : 0;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, 5.0f + cameraZ);
        m_context->m_currentNode = &squareNode;
        ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &squareData), nullptr);
        m_renderer->Render(m_context.get(), m_manager);
        m_context->m_world.SetIdentity();
        m_renderer->SetField3D(m_context.get(), m_manager, volume, nullptr, 0);
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        const struct {
            const char* name;
            int column;
            std::array<float, 4> expected;
        } cases[] = {{"in front of the square", covered, clipped}, {"beside the square", open, whole}};
        for (const auto& c : cases) {
            const Rgba p = Pixel(pixels, uint32_t(c.column), uint32_t(row));
            EXPECT_NEAR(p.r, std::lround(255 * c.expected[0]), 3) << c.name;
            EXPECT_NEAR(p.b, std::lround(255 * c.expected[2]), 3) << c.name;
        }
        // Nowhere in front of the square does the far half show.
        int blue = 0;
        for (int r = 4; r < int(kSize) - 4; ++r)
            for (int column = 2; column < int(kSize) / 2 - 2; ++column)
                blue += Pixel(pixels, uint32_t(column), uint32_t(r)).b > 1;
        EXPECT_EQ(blue, 0);
        m_manager->m_msaa = false;
        m_layer->m_multisample = 0;
    }
    m_context->m_currentNode = nullptr;
    Fwd::ReturnFieldVolume(volume);
}

} // namespace
