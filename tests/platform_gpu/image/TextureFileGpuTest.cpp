// Texture files on the device (EGL, llvmpipe): textures made from files with
// load information, textures saved and read again, and texture-to-texture
// loads that scale and convert.

#include "platform/gpu/image/ImageCodecs.h"
#include "platform/gpu/image/PixelConvert.h"
#include "platform/gpu/image/TextureFile.h"
#include "support/gpu/GpuFixture.h"

#include "ImageTestSupport.h"

using namespace Tessarine::Platform::Gpu;
using namespace TessTest;

namespace {

// Tests here build pictures in memory, turn them into textures, and read them back as RGBA8 bytes
// to compare. The helpers check with EXPECT, so a failed step is recorded but does not stop the
// test. A helper can then return a null texture or an empty vector, which the caller has to
// expect.
class TextureFileGpuTest : public GpuFixture {
protected:
    // Decodes a whole file held in memory; a null load asks for the defaults. The result is cast
    // to Texture2D without looking at its dimension, so pass only files that make 2D textures.
    Ref<Texture2D> Load(const std::vector<uint8_t>& file, const ImageLoadInfo* load = nullptr)
    {
        Resource* resource = nullptr;
        EXPECT_EQ(CreateTextureFromMemory(m_device, file.data(), file.size(), load, &resource), S_OK);
        Ref<Texture2D> texture;
        texture.Reset(static_cast<Texture2D*>(resource));
        return texture;
    }

    // Converts the RGBA8 picture to the wanted format on the CPU before the texture is created, so
    // the texture starts from known texels and the creation step has no format to change.
    Ref<Texture2D> FromPicture(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, Format format,
                               uint32_t bind = BIND_SHADER_RESOURCE)
    {
        Image image;
        EXPECT_TRUE(ConvertImage(ImageOf(rgba, w, h), format, image));
        ImageLoadInfo load;
        // Left at its default, this would add a full mip chain. One level keeps the texture to
        // exactly the picture given.
        load.MipLevels = 1;
        load.BindFlags = bind;
        Resource* resource = nullptr;
        EXPECT_EQ(CreateTextureFromImage(m_device, image, &load, &resource), S_OK);
        Ref<Texture2D> texture;
        texture.Reset(static_cast<Texture2D*>(resource));
        return texture;
    }

    // Captures the whole texture, cuts out one mip of one array item and converts that to RGBA8.
    // The result has four bytes per texel, whatever the texture's own format. A failed capture
    // gives an empty vector.
    std::vector<uint8_t> Rgba8Of(Resource* texture, uint32_t mip = 0, uint32_t item = 0)
    {
        Image image, top, rgba;
        EXPECT_EQ(CaptureTexture(m_context, texture, image), S_OK);
        if (image.Empty()) return {};
        // The one-level image takes the format and size of the chosen subresource, so both have
        // the same byte size and a single memcpy moves the level, for block-compressed formats
        // too.
        EXPECT_TRUE(top.Allocate2D("test", image.format, image.Sub(mip, item).width, image.Sub(mip, item).height));
        std::memcpy(top.Data(0), image.Data(mip, item), top.Sub(0).size);
        EXPECT_TRUE(ConvertImage(top, FORMAT_R8G8B8A8_UNORM, rgba));
        return rgba.Pixels();
    }
};

std::vector<uint8_t> Encoded(const Image& image, ImageFileFormat format)
{
    std::vector<uint8_t> file;
    EXPECT_TRUE(EncodeImage(image, format, file));
    return file;
}

} // namespace

TEST_F(TextureFileGpuTest, FileInMemoryBecomesATextureWithItsLoadInformation)
{
    std::vector<uint8_t> rgba = Pattern(16, 8, true);
    std::vector<uint8_t> png = Encoded(ImageOf(rgba, 16, 8), IFF_PNG);
    // Every default: the file's size and format, a full mip chain.
    Ref<Texture2D> full = Load(png);
    ASSERT_TRUE(full.Get());
    Texture2DDesc desc;
    full->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    // 16x8 halves to 8x4, 4x2, 2x1 and 1x1, which makes five levels with the top one.
    EXPECT_EQ(desc.MipLevels, 5u);
    EXPECT_EQ(desc.Format, FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.BindFlags, uint32_t(BIND_SHADER_RESOURCE));
    // PNG is lossless and the format is unchanged, so the top level must match byte for byte, with
    // no tolerance.
    EXPECT_EQ(Rgba8Of(full), rgba);
    EXPECT_EQ(Rgba8Of(full, 4).size(), 4u); // 1x1 at the bottom
    // One level, the source information filled in, as the engine asks.
    ImageInfo info;
    ImageLoadInfo one;
    one.MipLevels = 1;
    // The load writes through this pointer, so info must outlive the call. It describes the file,
    // not the texture made from it.
    one.pSrcInfo = &info;
    Ref<Texture2D> top = Load(png, &one);
    top->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(info.Width, 16u);
    EXPECT_EQ(info.ImageFileFormat, IFF_PNG);
    // Another size and format.
    ImageLoadInfo other;
    // Half the size on both axes, so each target texel covers two source columns. The BGRA order
    // also makes the load convert, and Rgba8Of turns it back before the comparison.
    other.Width = 8;
    other.Height = 4;
    other.MipLevels = 1;
    other.Format = FORMAT_B8G8R8A8_UNORM;
    Ref<Texture2D> small = Load(png, &other);
    small->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Format, FORMAT_B8G8R8A8_UNORM);
    std::vector<uint8_t> texels = Rgba8Of(small);
    ASSERT_EQ(texels.size(), 8u * 4 * 4);
    // Only red is compared. Target texel x covers source columns 2x and 2x+1, so texel 3 is the
    // mean of columns 6 and 7. The integer division can drop a half, which the tolerance absorbs.
    EXPECT_NEAR(texels[4 * 3 + 0], (rgba[4 * 6] + rgba[4 * 7]) / 2, 2); // texel 3 of row 0 from texels 6 and 7

    // The capture has to exist before the failing calls below, since it is their message that the
    // last check looks for.
    GpuLogCapture log;
    Resource* none = nullptr;
    const char junk[] = "not an image at all";
    EXPECT_EQ(CreateTextureFromMemory(m_device, junk, sizeof(junk), nullptr, &none), E_FAIL);
    // A failed creation must leave no resource behind for the caller to release.
    EXPECT_EQ(none, nullptr);
    ImageInfo ignored;
    EXPECT_EQ(GetImageInfoFromMemory(junk, sizeof(junk), &ignored), E_FAIL);
    EXPECT_TRUE(log.Contains("unknown image file format"));
}

TEST_F(TextureFileGpuTest, DdsCubeWithMipsLoadsAndSavesUnchanged)
{
    Image cube;
    ASSERT_TRUE(cube.Allocate("test", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_BC3_UNORM, 16, 16, 1, 6, 3, true));
    // Arbitrary bytes stand in for BC3 blocks, as nothing here needs to decode them. i * 13 alone
    // repeats every 256 bytes; i / 97 breaks the repeat, so byte 256 is 2 where byte 0 is 0, and
    // misplaced data shows up.
    for (size_t i = 0; i < cube.Pixels().size(); ++i) cube.Pixels()[i] = uint8_t(i * 13 + i / 97);
    TempFolder folder;
    WriteFile(folder.Disk("cube.dds"), Encoded(cube, IFF_DDS));
    Resource* resource = nullptr;
    ImageLoadInfo fromFile;
    // Keeps the level count stored in the file. A full chain for 16x16 would have five levels,
    // while this file holds three.
    fromFile.MipLevels = IMAGE_FROM_FILE;
    ASSERT_EQ(CreateTextureFromFile(m_device, folder.Disk("cube.dds").c_str(), &fromFile, &resource), S_OK);
    Ref<Texture2D> texture;
    texture.Reset(static_cast<Texture2D*>(resource));
    Texture2DDesc desc;
    texture->GetDesc(&desc);
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_EQ(desc.MipLevels, 3u);
    // Masking with the flag ignores other misc flags the texture may carry.
    EXPECT_EQ(desc.MiscFlags & RESOURCE_MISC_TEXTURECUBE, uint32_t(RESOURCE_MISC_TEXTURECUBE));
    ASSERT_EQ(SaveTextureToFile(m_context, texture, IFF_DDS, folder.Disk("again.dds").c_str()), S_OK);
    std::vector<uint8_t> again = ReadFile(folder.Disk("again.dds"));
    Image back;
    ASSERT_TRUE(DecodeImage(again.data(), again.size(), back));
    EXPECT_TRUE(back.cube);
    // Exact equality over six faces of three levels holds only if the blocks pass through loading,
    // capturing and saving without being decoded and compressed again.
    EXPECT_TRUE(back.Pixels() == cube.Pixels());
    ShaderResourceView* view = nullptr;
    EXPECT_EQ(CreateShaderResourceViewFromFile(m_device, folder.Disk("cube.dds").c_str(), nullptr, &view), S_OK);
    ASSERT_NE(view, nullptr);
    // The view is held by a raw pointer, not a Ref, so its reference has to be given back by hand.
    view->Release();
}

TEST_F(TextureFileGpuTest, SavedTexturesReadBackInEveryFormat)
{
    std::vector<uint8_t> rgba = Pattern(16, 8, false);
    // A format without alpha puts JPEG, which cannot store any, on the same footing as the other
    // file types.
    Ref<Texture2D> texture = FromPicture(rgba, 16, 8, FORMAT_B8G8R8X8_UNORM);
    // JPEG is lossy and gets a wide tolerance; the other types must return the exact texels. Only
    // the first entry spells out std::pair, which fixes the element type for the braced ones after
    // it.
    for (auto [format, tolerance] : {std::pair{IFF_PNG, 0}, {IFF_BMP, 0}, {IFF_TGA, 0}, {IFF_TIFF, 0},
                                     {IFF_DDS, 0}, {IFF_JPG, 80}}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        std::vector<uint8_t> file;
        ASSERT_EQ(SaveTextureToMemory(m_context, texture, format, file), S_OK);
        Image back, rgbaBack;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), back));
        EXPECT_EQ(back.fileFormat, format);
        // Decoders may return different pixel formats, so the top level is brought to RGBA8 before
        // it is compared with the source bytes.
        ASSERT_TRUE(TopLevelAs(back, FORMAT_R8G8B8A8_UNORM, rgbaBack));
        EXPECT_LE(MaxDifference(rgbaBack.Pixels(), rgba), tolerance);
    }
    // BC7 is decoded by the GPU only: one mode-6 block of a single colour.
    uint8_t block[16] = {};
    // Writes value into the block lowest bit first, crossing byte borders where needed: put(63, 2,
    // 3) sets the top bit of byte 7 and the bottom bit of byte 8. It only sets bits, so the block
    // must start as zeros and no field may be written twice.
    auto put = [&](uint32_t bit, uint32_t count, uint32_t value) {
        for (uint32_t i = 0; i < count; ++i)
            if (value >> i & 1) block[(bit + i) / 8] |= uint8_t(1u << ((bit + i) % 8));
    };
    // A BC7 block names its mode by the position of its lowest set bit, so bit 6 with zeros below
    // it means mode 6.
    put(6, 1, 1);
    const uint32_t colour[4] = {201, 101, 51, 255};
    // Mode 6 stores two 7-bit endpoints per channel, one channel after another: red at bits 7 and
    // 14, green at 21 and 28, up to alpha at 49 and 56. Equal endpoints make the index bits
    // irrelevant, so those can stay zero.
    for (uint32_t c = 0; c < 4; ++c) {
        put(7 + c * 14, 7, colour[c] >> 1);
        put(14 + c * 14, 7, colour[c] >> 1);
    }
    // The shared low bit completes each 7-bit value: 201 >> 1 is 100, and 100 * 2 + 1 is 201
    // again. That is why all four channel values are odd; an even one would come back one too
    // high.
    put(63, 2, 3); // both endpoints' low bits 1
    Texture2DDesc desc;
    desc.Width = desc.Height = 4;
    desc.Format = FORMAT_BC7_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    // The 4x4 texture is a single 16-byte block, so the row pitch and the slice pitch are both 16.
    SubresourceData data{block, 16, 16};
    Ref<Texture2D> bc7;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &data, bc7.Put()), S_OK);
    std::vector<uint8_t> png;
    ASSERT_EQ(SaveTextureToMemory(m_context, bc7, IFF_PNG, png), S_OK);
    Image decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), decoded));
    EXPECT_EQ(std::vector<uint8_t>(decoded.Data(0), decoded.Data(0) + 4), (std::vector<uint8_t>{201, 101, 51, 255}));
}

// A CPU-readable copy is written from its mapped rows; the file is the one
// the captured picture makes, byte for byte, and only its top level is in it.
TEST_F(TextureFileGpuTest, StagingCopiesSaveAsPngFromTheirMappedRows)
{
    // bytesPerTexel must agree with format, because the level sizes and pitches below are computed
    // from it.
    struct Case {
        const char* name;
        Format format;
        uint32_t width, height, mips, bytesPerTexel;
    };
    // The odd widths give rows of 132, 56, 13 and 18 bytes. If mapped rows are padded to a larger
    // pitch, a writer that took the rows as tightly packed would produce a slanted picture.
    for (const Case& c : {Case{"rgba8", FORMAT_R8G8B8A8_UNORM, 33, 9, 1, 4},
                          Case{"rgba8 with mips", FORMAT_R8G8B8A8_UNORM, 16, 8, 3, 4},
                          Case{"rgba16", FORMAT_R16G16B16A16_UNORM, 7, 5, 1, 8},
                          Case{"grey8, odd rows", FORMAT_R8_UNORM, 13, 7, 1, 1},
                          Case{"grey16", FORMAT_R16_UNORM, 9, 4, 1, 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> levels;
        std::vector<SubresourceData> data;
        for (uint32_t m = 0; m < c.mips; ++m) {
            const uint32_t w = std::max(c.width >> m, 1u), h = std::max(c.height >> m, 1u);
            std::vector<uint8_t> level(size_t(w) * h * c.bytesPerTexel);
            // m * 11 gives every level different bytes, so a file written from the wrong level
            // cannot match by chance.
            for (size_t i = 0; i < level.size(); ++i) level[i] = uint8_t(i * 37 + m * 11 + (i >> 5));
            levels.push_back(std::move(level));
        }
        // The entries only point into levels, so those vectors must stay alive and unchanged until
        // the texture has been created.
        for (uint32_t m = 0; m < c.mips; ++m) {
            const uint32_t w = std::max(c.width >> m, 1u), h = std::max(c.height >> m, 1u);
            // Tightly packed pitches: for the 16x8 case with four bytes per texel, level 0 has
            // rows of 64 bytes and a slice of 512, and level 1 has 32 and 128.
            data.push_back(SubresourceData{levels[m].data(), w * c.bytesPerTexel, w * h * c.bytesPerTexel});
        }
        Texture2DDesc desc;
        desc.Width = c.width;
        desc.Height = c.height;
        desc.MipLevels = c.mips;
        desc.Format = c.format;
        // Staging with read access is what allows the rows to be mapped directly; such a texture
        // takes no bind flags.
        desc.Usage = USAGE_STAGING;
        desc.CPUAccessFlags = CPU_ACCESS_READ;
        desc.BindFlags = 0;
        Ref<Texture2D> staging;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, data.data(), staging.Put()), S_OK);
        std::vector<uint8_t> file;
        ASSERT_EQ(SaveTextureToMemory(m_context, staging, IFF_PNG, file), S_OK);
        Image captured;
        ASSERT_EQ(CaptureTexture(m_context, staging, captured), S_OK);
        EXPECT_EQ(file, Encoded(captured, IFF_PNG));
        Image back;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), back));
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.mipLevels, 1u);
    }
}

TEST_F(TextureFileGpuTest, TextureLoadsIntoAnotherScaledAndConverted)
{
    std::vector<uint8_t> rgba = BlockPattern(16, 16, true);
    Ref<Texture2D> source = FromPicture(rgba, 16, 16, FORMAT_R8G8B8A8_UNORM);
    // One target to load into: size is both its width and its height, and tolerance is the largest
    // difference allowed per 8-bit channel.
    struct Case {
        const char* name;
        uint32_t size;
        Format format;
        Usage usage;
        uint32_t filter;
        int tolerance;
    };
    const Case cases[] = {
        {"same size, BGRA", 16, FORMAT_B8G8R8A8_UNORM, USAGE_DEFAULT, IMAGE_DEFAULT, 1},
        {"shrunk by four, box", 4, FORMAT_R8G8B8A8_UNORM, USAGE_DEFAULT, IMAGE_DEFAULT, 1},
        {"enlarged, point", 32, FORMAT_R16G16B16A16_FLOAT, USAGE_DEFAULT, IMAGE_FILTER_POINT, 1},
        {"staging BGRA (thumbnails)", 8, FORMAT_B8G8R8A8_UNORM, USAGE_STAGING, IMAGE_DEFAULT, 1},
        {"compressed to BC3", 16, FORMAT_BC3_UNORM, USAGE_DEFAULT, IMAGE_DEFAULT, 6},
        {"compressed to BC1, dynamic", 16, FORMAT_BC1_UNORM, USAGE_DYNAMIC, IMAGE_DEFAULT, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2DDesc desc;
        desc.Width = desc.Height = c.size;
        desc.Format = c.format;
        desc.Usage = c.usage;
        // Access follows usage: staging targets are not bound and can be read and written by the
        // CPU, dynamic ones are bound and only written, and default ones have no CPU access.
        desc.BindFlags = c.usage == USAGE_STAGING ? 0u : uint32_t(BIND_SHADER_RESOURCE);
        desc.CPUAccessFlags = c.usage == USAGE_STAGING   ? uint32_t(CPU_ACCESS_READ | CPU_ACCESS_WRITE)
                              : c.usage == USAGE_DYNAMIC ? uint32_t(CPU_ACCESS_WRITE)
                                                         : 0u;
        Ref<Texture2D> target;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, target.Put()), S_OK);
        TextureLoadInfo load;
        load.Filter = c.filter;
        ASSERT_EQ(LoadTextureFromTexture(m_context, source, &load, target), S_OK);
        // The expected picture: the CPU's own resampling of the source.
        Image expected = ImageOf(rgba, 16, 16);
        // At 16 the picture keeps its size, so the source itself is the expectation and only the
        // format conversion is tested.
        if (c.size != 16) {
            std::vector<float> in, out(size_t(c.size) * c.size * 4);
            // The texels must be read out before Allocate2D below, which gives expected a new size
            // and new storage.
            ASSERT_TRUE(ReadPixels(expected, 0, 0, in));
            // Works on four floats per texel. The last argument selects point sampling, so it has
            // to follow the case's filter or the two pictures would be scaled differently.
            ResampleRgba(in.data(), 16, 16, out.data(), c.size, c.size, c.filter == IMAGE_FILTER_POINT);
            ASSERT_TRUE(expected.Allocate2D("test", FORMAT_R8G8B8A8_UNORM, c.size, c.size));
            ASSERT_TRUE(WritePixels(expected, 0, 0, out.data()));
        }
        std::vector<uint8_t> got;
        if (c.usage == USAGE_DYNAMIC) {
            // Dynamic textures cannot be copied to staging here; load it again.
            Ref<Texture2D> copy = FromPicture(BlockPattern(16, 16, false), 16, 16, FORMAT_R8G8B8A8_UNORM);
            ASSERT_EQ(LoadTextureFromTexture(m_context, target, nullptr, copy), S_OK);
            got = Rgba8Of(copy);
            // Copying the expected alpha takes that channel out of the comparison; only red, green
            // and blue are judged for this case.
            for (size_t i = 3; i < got.size(); i += 4) got[i] = expected.Pixels()[i]; // BC1: binary alpha
        } else {
            got = Rgba8Of(target);
        }
        EXPECT_LE(MaxDifference(got, expected.Pixels()), c.tolerance);
    }
}

TEST_F(TextureFileGpuTest, LoadKeepsTheContextsStateAndPicksCubeFaces)
{
    // The caller's target, viewport and shaders are in place after a load.
    Ref<Texture2D> frame = MakeTarget(8, 8);
    Ref<RenderTargetView> rtv;
    ASSERT_EQ(m_device->CreateRenderTargetView(frame, nullptr, rtv.Put()), S_OK);
    // Builds one triangle from the vertex index alone, so no vertex buffer or input layout is
    // needed. Indices 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), which covers the whole viewport.
    auto vs = MakeBlob(STAGE_VERTEX, R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.5, 1.0);
}
)");
    auto ps = MakeBlob(STAGE_PIXEL, R"(#version 450
layout(location = 0) out vec4 target;
void main() { target = vec4(0.0, 1.0, 0.0, 1.0); }
)");
    Ref<VertexShader> vertex;
    Ref<PixelShader> pixel;
    ASSERT_EQ(m_device->CreateVertexShader(vs.data(), vs.size(), vertex.Put()), S_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps.data(), ps.size(), pixel.Put()), S_OK);
    RenderTargetView* rtvs[] = {rtv};
    m_context->OMSetRenderTargets(1, rtvs, nullptr);
    // Covers only the left half of the 8x8 target, which lets the final probes tell this viewport
    // from any other.
    Viewport left{0, 0, 4, 8, 0, 1};
    m_context->RSSetViewports(1, &left);
    m_context->VSSetShader(vertex);
    m_context->PSSetShader(pixel);
    m_context->IASetPrimitiveTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    RasterizerDesc noCull;
    // With culling off, the triangle is drawn whichever way it winds.
    noCull.CullMode = CULL_NONE;
    Ref<RasterizerState> raster;
    ASSERT_EQ(m_device->CreateRasterizerState(&noCull, raster.Put()), S_OK);
    m_context->RSSetState(raster);

    // A cube whose faces are solid colours; face 3 goes into a 2D texture.
    Image cube;
    ASSERT_TRUE(cube.Allocate("test", RESOURCE_DIMENSION_TEXTURE2D, FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 6, 1, true));
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t i = 0; i < 16; ++i) {
            uint8_t* p = cube.Data(0, face) + 4 * i;
            // Every face gets its own red and blue: face 3 is 120, 7, 135, the colour expected
            // further down.
            p[0] = uint8_t(face * 40);
            p[1] = 7;
            p[2] = uint8_t(255 - face * 40);
            p[3] = 255;
        }
    Resource* resource = nullptr;
    ASSERT_EQ(CreateTextureFromImage(m_device, cube, nullptr, &resource), S_OK);
    Ref<Texture2D> cubeTexture;
    cubeTexture.Reset(static_cast<Texture2D*>(resource));
    // The 2x2 target also makes the load shrink the 4x4 face. Since a face is one solid colour,
    // filtering cannot change the expected value.
    Ref<Texture2D> face = MakeTarget(2, 2);
    TextureLoadInfo load;
    load.SrcFirstElement = 3;
    load.NumElements = 1;
    ASSERT_EQ(LoadTextureFromTexture(m_context, cubeTexture, &load, face), S_OK);
    EXPECT_TRUE(Near(Read(face), 2, 1, 1, {120, 7, 135, 255}));

    const float clear[4] = {0, 0, 0, 1};
    m_context->ClearRenderTargetView(rtv, clear);
    // Nothing has been bound again since the load, so this draw depends on the target, viewport,
    // shaders, topology and rasterizer state set before it.
    m_context->Draw(3, 0);
    std::vector<uint8_t> pixels = Read(frame);
    // x 1 lies inside the 4x8 viewport and x 6 outside it. A viewport left at the load's 2x2 size
    // would miss row 4 and keep the first probe black; one as wide as the frame would turn the
    // second green.
    EXPECT_TRUE(Near(pixels, 8, 1, 4, {0, 255, 0, 255}));
    EXPECT_TRUE(Near(pixels, 8, 6, 4, {0, 0, 0, 255}));
}
