// The tile sheet generator on the headless device: flat-colour generators
// linked to "Tile Images" land in the cells of a square grid in link order,
// cells are whole pixels (the rest of the target stays empty), a link that
// yields nothing leaves its cell empty without moving the others, "Blend
// Amount" scales the alpha, the node's scale zooms every image, and there is
// no volume form.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/ClearGeneratorNode.h"
#include "fwd/generators/TileSheetGeneratorNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

const Rgba kTileColours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},     {0, 0, 255, 255},
                             {255, 255, 0, 255}, {0, 255, 255, 255},   {255, 0, 255, 255}};

class TileSheetGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_sheet = std::make_unique<Fwd::TileSheetGeneratorNode>();
        m_sheet->m_endTime = 1000;
        m_sheet->m_blendMode = 0;
        for (const Rgba& c : kTileColours) {
            auto source = std::make_unique<Fwd::ClearGeneratorNode>();
            source->m_endTime = 1000;
            source->m_blendMode = 0;
            source->m_width = source->m_height = 8;
            source->m_baseColour[0] = float(c.r) / 255.0f;
            source->m_baseColour[1] = float(c.g) / 255.0f;
            source->m_baseColour[2] = float(c.b) / 255.0f;
            source->Generate(m_context.get());
            m_sources.push_back(std::move(source));
        }
    }
    void TearDown() override
    {
        m_sheet.reset();
        m_sources.clear();
        FwdGpuFixture::TearDown();
    }

    // The sheet drawn into a fresh target of the size, read back.
    std::vector<Rgba> DrawSheet(uint32_t width, uint32_t height)
    {
        Tessarine::Core::Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
        EXPECT_TRUE(target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        target->Clear(0.5f, 0.5f, 0.5f, 1);
        D3D11::RenderTarget* slot = target.Get();
        m_sheet->Emit2D(m_context.get(), &slot);
        return ReadPixels(target.Get());
    }

    std::unique_ptr<Fwd::TileSheetGeneratorNode> m_sheet;
    std::vector<std::unique_ptr<Fwd::ClearGeneratorNode>> m_sources;
};

TEST_F(TileSheetGpuTest, ImagesFillTheCellsOfASquareGridInLinkOrder)
{
    const Rgba none{0, 0, 0, 0};
    const struct {
        const char* what;
        uint32_t links;
        uint32_t width, height;
        // Expected colour at the centre of each cell, row by row, then the
        // pixel column left over on the right (none when cells fit exactly).
        std::vector<Rgba> cells;
    } cases[] = {
        {"no link", 0, 8, 8, {}},
        {"one link fills the target", 1, 8, 8, {kTileColours[0]}},
        {"two links: the top row of 2 x 2", 2, 8, 8, {kTileColours[0], kTileColours[1], none, none}},
        {"five links: 3 x 3",
         5,
         9,
         9,
         {kTileColours[0], kTileColours[1], kTileColours[2], kTileColours[3], kTileColours[4], none, none, none, none}},
        {"three columns of 3 px in 10", 5, 10, 9,
         {kTileColours[0], kTileColours[1], kTileColours[2], kTileColours[3], kTileColours[4], none, none, none, none}},
    };
    for (const auto& c : cases) {
        m_sheet->m_tileImages.ClearLinks();
        for (uint32_t i = 0; i < c.links; ++i) m_sheet->m_tileImages.AddLink(m_sources[i].get());
        const std::vector<Rgba> pixels = DrawSheet(c.width, c.height);
        const uint32_t columns = Fwd::TileSheetGeneratorNode::ColumnsFor(c.links);
        ASSERT_EQ(c.cells.size(), size_t(columns) * columns) << c.what;
        if (columns == 0) {
            for (const Rgba& p : pixels) ASSERT_TRUE(NearBy(p, none, 0)) << c.what << ": " << p;
            continue;
        }
        const uint32_t cw = c.width / columns, ch = c.height / columns;
        for (uint32_t k = 0; k < c.cells.size(); ++k) {
            const uint32_t x = (k % columns) * cw + cw / 2, y = (k / columns) * ch + ch / 2;
            const Rgba p = Pixel(pixels, x, y, c.width);
            EXPECT_TRUE(NearBy(p, c.cells[k], 1)) << c.what << ": cell " << k << " " << p;
        }
        // The pixels right of the last whole cell stay empty.
        for (uint32_t x = cw * columns; x < c.width; ++x)
            EXPECT_TRUE(NearBy(Pixel(pixels, x, 0, c.width), none, 0)) << c.what << ": column " << x;
    }
}

TEST_F(TileSheetGpuTest, AnEmptyLinkKeepsItsCellAndBlendAmountScalesTheAlpha)
{
    for (int i = 0; i < 3; ++i) m_sheet->m_tileImages.AddLink(m_sources[size_t(i)].get());
    m_sources[1]->m_enabled = 0;
    m_sheet->m_blendAmount.SetValue(0.5f);
    const std::vector<Rgba> pixels = DrawSheet(8, 8);
    EXPECT_TRUE(NearBy(Pixel(pixels, 2, 2, 8), Rgba{255, 0, 0, 128}, 1)) << Pixel(pixels, 2, 2, 8);
    EXPECT_TRUE(NearBy(Pixel(pixels, 6, 2, 8), Rgba{0, 0, 0, 0}, 0)) << "the disabled link's cell";
    EXPECT_TRUE(NearBy(Pixel(pixels, 2, 6, 8), Rgba{0, 0, 255, 128}, 1)) << "the third image in the third cell";

    // No volume form: a volume is left as it is.
    Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(4, 4, 2, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM));
    volume->ClearUnorderedAccessViewFloat(0.0f);
    D3D11::VolumeTexture* slot = volume.Get();
    m_sheet->Emit3D(m_context.get(), &slot);
    const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0);
}

TEST_F(TileSheetGpuTest, TheNodesScaleZoomsEveryImage)
{
    // A sheet of five images (3 x 3 cells of 3 px) as the image of a
    // second sheet with one link.
    Fwd::TileSheetGeneratorNode inner;
    inner.m_endTime = 1000;
    inner.m_blendMode = 0;
    inner.m_width = inner.m_height = 9;
    for (int i = 0; i < 5; ++i) inner.m_tileImages.AddLink(m_sources[size_t(i)].get());
    inner.Generate(m_context.get());
    ASSERT_NE(inner.GetOutputTexture(), nullptr);
    m_sheet->m_tileImages.AddLink(&inner);
    // Texel 2 of 9 (the first cell) unzoomed; scaled by 2 the middle half
    // shows, so the same pixel reads texel 3.5 / 9 of the image: the cell
    // in the middle.
    const struct {
        const char* what;
        float scale;
        Rgba atTwoTwo, atZeroZero;
    } cases[] = {
        {"identity", 1.0f, kTileColours[0], kTileColours[0]},
        {"scaled by 2", 2.0f, kTileColours[4], kTileColours[0]},
    };
    for (const auto& c : cases) {
        m_sheet->m_worldMatrix.m[0][0] = m_sheet->m_worldMatrix.m[1][1] = c.scale;
        const std::vector<Rgba> pixels = DrawSheet(9, 9);
        EXPECT_TRUE(NearBy(Pixel(pixels, 2, 2, 9), c.atTwoTwo, 2)) << c.what << " " << Pixel(pixels, 2, 2, 9);
        EXPECT_TRUE(NearBy(Pixel(pixels, 0, 0, 9), c.atZeroZero, 2)) << c.what << " " << Pixel(pixels, 0, 0, 9);
    }
    m_sheet->m_tileImages.ClearLinks();
    const struct {
        uint32_t images, columns;
    } grid[] = {{0, 0}, {1, 1}, {2, 2}, {4, 2}, {5, 3}, {16, 4}, {17, 5}, {1000, 32}};
    for (const auto& g : grid) EXPECT_EQ(Fwd::TileSheetGeneratorNode::ColumnsFor(g.images), g.columns) << g.images;
}

} // namespace
