// The one table of formats: DXGI number -> sizes, kinds and OpenGL forms.
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/gl/GlFormat.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <array>
#include <cstddef>

namespace Tessarine::Platform::Gpu {

namespace {

// Bits that combine: FORMAT_R24G8_TYPELESS is T | D | S = 7. A kind of 0 is a plain colour format,
// float or normalised.
enum Kind : uint32_t { T = 1, D = 2, S = 4, I = 8, G = 16, C = 32 }; // typeless, depth, stencil, integer, sRGB, compressed

// One format as written in the table below; the Tables constructor spreads it over a FormatInfo
// and a GlFormat.
struct Row {
    Format format;
    // Size of one texel, or of a whole 4x4 block when the C bit is set.
    uint32_t bytes;
    uint32_t kind;
    // The transfer pair is 0 for compressed formats, whose uploads OpenGL describes by the
    // internal format alone.
    uint32_t internalFormat, transferFormat, transferType;
    // The GLSL layout qualifier for image access, or null where GLSL has none for the format, as
    // with sRGB, depth and three-component 32-bit formats.
    const char* qualifier;
    // Component count for a vertex attribute, or 0 where the table gives no vertex form. The
    // B8G8R8 rows hold the enum GL_BGRA instead of a count, which OpenGL accepts as a size to swap
    // red and blue, and only for normalised attributes; those rows must therefore keep normalized
    // true.
    int vertexSize;
    bool normalized;
};

// GL_COMPRESSED_* values of S3TC, RGTC and BPTC.
constexpr uint32_t kDxt1 = 0x83F1, kDxt3 = 0x83F2, kDxt5 = 0x83F3;
constexpr uint32_t kDxt1Srgb = 0x8C4D, kDxt3Srgb = 0x8C4E, kDxt5Srgb = 0x8C4F;

// The order of rows is free, as each is filed under its own format number; with two rows for one
// format the later would win. Typeless formats need a concrete storage type: the 32-bit ones take
// unsigned integers, and those of 16 bits or fewer per channel take UNORM. The depth and stencil
// views of a combined format repeat its internal format and differ in the transfer format, so
// FORMAT_R24_UNORM_X8_TYPELESS moves depth and FORMAT_X24_TYPELESS_G8_UINT stencil, both out of
// GL_DEPTH24_STENCIL8.
const Row kRows[] = {
    {FORMAT_R32G32B32A32_TYPELESS, 16, T, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, "rgba32ui", 4, false},
    {FORMAT_R32G32B32A32_FLOAT, 16, 0, GL_RGBA32F, GL_RGBA, GL_FLOAT, "rgba32f", 4, false},
    {FORMAT_R32G32B32A32_UINT, 16, I, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, "rgba32ui", 4, false},
    {FORMAT_R32G32B32A32_SINT, 16, I, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, "rgba32i", 4, false},
    {FORMAT_R32G32B32_TYPELESS, 12, T, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, nullptr, 3, false},
    {FORMAT_R32G32B32_FLOAT, 12, 0, GL_RGB32F, GL_RGB, GL_FLOAT, nullptr, 3, false},
    {FORMAT_R32G32B32_UINT, 12, I, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, nullptr, 3, false},
    {FORMAT_R32G32B32_SINT, 12, I, GL_RGB32I, GL_RGB_INTEGER, GL_INT, nullptr, 3, false},
    {FORMAT_R16G16B16A16_TYPELESS, 8, T, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, "rgba16", 4, true},
    {FORMAT_R16G16B16A16_FLOAT, 8, 0, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, "rgba16f", 4, false},
    {FORMAT_R16G16B16A16_UNORM, 8, 0, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, "rgba16", 4, true},
    {FORMAT_R16G16B16A16_UINT, 8, I, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, "rgba16ui", 4, false},
    {FORMAT_R16G16B16A16_SNORM, 8, 0, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, "rgba16_snorm", 4, true},
    {FORMAT_R16G16B16A16_SINT, 8, I, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, "rgba16i", 4, false},
    {FORMAT_R32G32_TYPELESS, 8, T, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, "rg32ui", 2, false},
    {FORMAT_R32G32_FLOAT, 8, 0, GL_RG32F, GL_RG, GL_FLOAT, "rg32f", 2, false},
    {FORMAT_R32G32_UINT, 8, I, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, "rg32ui", 2, false},
    {FORMAT_R32G32_SINT, 8, I, GL_RG32I, GL_RG_INTEGER, GL_INT, "rg32i", 2, false},
    {FORMAT_R32G8X24_TYPELESS, 8, T | D | S, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, nullptr, 0, false},
    {FORMAT_D32_FLOAT_S8X24_UINT, 8, D | S, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, nullptr, 0, false},
    {FORMAT_R32_FLOAT_X8X24_TYPELESS, 8, D, GL_DEPTH32F_STENCIL8, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr, 0, false},
    {FORMAT_X32_TYPELESS_G8X24_UINT, 8, S | I, GL_DEPTH32F_STENCIL8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, nullptr, 0, false},
    {FORMAT_R10G10B10A2_TYPELESS, 4, T, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, "rgb10_a2", 4, true},
    {FORMAT_R10G10B10A2_UNORM, 4, 0, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, "rgb10_a2", 4, true},
    {FORMAT_R10G10B10A2_UINT, 4, I, GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV, "rgb10_a2ui", 4, false},
    {FORMAT_R11G11B10_FLOAT, 4, 0, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, "r11f_g11f_b10f", 0, false},
    {FORMAT_R8G8B8A8_TYPELESS, 4, T, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, "rgba8", 4, true},
    {FORMAT_R8G8B8A8_UNORM, 4, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, "rgba8", 4, true},
    {FORMAT_R8G8B8A8_UNORM_SRGB, 4, G, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, 4, true},
    {FORMAT_R8G8B8A8_UINT, 4, I, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, "rgba8ui", 4, false},
    {FORMAT_R8G8B8A8_SNORM, 4, 0, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, "rgba8_snorm", 4, true},
    {FORMAT_R8G8B8A8_SINT, 4, I, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, "rgba8i", 4, false},
    {FORMAT_R16G16_TYPELESS, 4, T, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, "rg16", 2, true},
    {FORMAT_R16G16_FLOAT, 4, 0, GL_RG16F, GL_RG, GL_HALF_FLOAT, "rg16f", 2, false},
    {FORMAT_R16G16_UNORM, 4, 0, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, "rg16", 2, true},
    {FORMAT_R16G16_UINT, 4, I, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, "rg16ui", 2, false},
    {FORMAT_R16G16_SNORM, 4, 0, GL_RG16_SNORM, GL_RG, GL_SHORT, "rg16_snorm", 2, true},
    {FORMAT_R16G16_SINT, 4, I, GL_RG16I, GL_RG_INTEGER, GL_SHORT, "rg16i", 2, false},
    {FORMAT_R32_TYPELESS, 4, T, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, "r32ui", 1, false},
    {FORMAT_D32_FLOAT, 4, D, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr, 0, false},
    {FORMAT_R32_FLOAT, 4, 0, GL_R32F, GL_RED, GL_FLOAT, "r32f", 1, false},
    {FORMAT_R32_UINT, 4, I, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, "r32ui", 1, false},
    {FORMAT_R32_SINT, 4, I, GL_R32I, GL_RED_INTEGER, GL_INT, "r32i", 1, false},
    {FORMAT_R24G8_TYPELESS, 4, T | D | S, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr, 0, false},
    {FORMAT_D24_UNORM_S8_UINT, 4, D | S, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr, 0, false},
    {FORMAT_R24_UNORM_X8_TYPELESS, 4, D, GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr, 0, false},
    {FORMAT_X24_TYPELESS_G8_UINT, 4, S | I, GL_DEPTH24_STENCIL8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, nullptr, 0, false},
    {FORMAT_R8G8_TYPELESS, 2, T, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, "rg8", 2, true},
    {FORMAT_R8G8_UNORM, 2, 0, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, "rg8", 2, true},
    {FORMAT_R8G8_UINT, 2, I, GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, "rg8ui", 2, false},
    {FORMAT_R8G8_SNORM, 2, 0, GL_RG8_SNORM, GL_RG, GL_BYTE, "rg8_snorm", 2, true},
    {FORMAT_R8G8_SINT, 2, I, GL_RG8I, GL_RG_INTEGER, GL_BYTE, "rg8i", 2, false},
    {FORMAT_R16_TYPELESS, 2, T, GL_R16, GL_RED, GL_UNSIGNED_SHORT, "r16", 1, true},
    {FORMAT_R16_FLOAT, 2, 0, GL_R16F, GL_RED, GL_HALF_FLOAT, "r16f", 1, false},
    {FORMAT_D16_UNORM, 2, D, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr, 0, false},
    {FORMAT_R16_UNORM, 2, 0, GL_R16, GL_RED, GL_UNSIGNED_SHORT, "r16", 1, true},
    {FORMAT_R16_UINT, 2, I, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, "r16ui", 1, false},
    {FORMAT_R16_SNORM, 2, 0, GL_R16_SNORM, GL_RED, GL_SHORT, "r16_snorm", 1, true},
    {FORMAT_R16_SINT, 2, I, GL_R16I, GL_RED_INTEGER, GL_SHORT, "r16i", 1, false},
    {FORMAT_R8_TYPELESS, 1, T, GL_R8, GL_RED, GL_UNSIGNED_BYTE, "r8", 1, true},
    {FORMAT_R8_UNORM, 1, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, "r8", 1, true},
    {FORMAT_R8_UINT, 1, I, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, "r8ui", 1, false},
    {FORMAT_R8_SNORM, 1, 0, GL_R8_SNORM, GL_RED, GL_BYTE, "r8_snorm", 1, true},
    {FORMAT_R8_SINT, 1, I, GL_R8I, GL_RED_INTEGER, GL_BYTE, "r8i", 1, false},
    {FORMAT_A8_UNORM, 1, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, "r8", 0, false},
    {FORMAT_R9G9B9E5_SHAREDEXP, 4, 0, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, nullptr, 0, false},
    {FORMAT_BC1_TYPELESS, 8, T | C, kDxt1, 0, 0, nullptr, 0, false},
    {FORMAT_BC1_UNORM, 8, C, kDxt1, 0, 0, nullptr, 0, false},
    {FORMAT_BC1_UNORM_SRGB, 8, C | G, kDxt1Srgb, 0, 0, nullptr, 0, false},
    {FORMAT_BC2_TYPELESS, 16, T | C, kDxt3, 0, 0, nullptr, 0, false},
    {FORMAT_BC2_UNORM, 16, C, kDxt3, 0, 0, nullptr, 0, false},
    {FORMAT_BC2_UNORM_SRGB, 16, C | G, kDxt3Srgb, 0, 0, nullptr, 0, false},
    {FORMAT_BC3_TYPELESS, 16, T | C, kDxt5, 0, 0, nullptr, 0, false},
    {FORMAT_BC3_UNORM, 16, C, kDxt5, 0, 0, nullptr, 0, false},
    {FORMAT_BC3_UNORM_SRGB, 16, C | G, kDxt5Srgb, 0, 0, nullptr, 0, false},
    {FORMAT_BC4_TYPELESS, 8, T | C, GL_COMPRESSED_RED_RGTC1, 0, 0, nullptr, 0, false},
    {FORMAT_BC4_UNORM, 8, C, GL_COMPRESSED_RED_RGTC1, 0, 0, nullptr, 0, false},
    {FORMAT_BC4_SNORM, 8, C, GL_COMPRESSED_SIGNED_RED_RGTC1, 0, 0, nullptr, 0, false},
    {FORMAT_BC5_TYPELESS, 16, T | C, GL_COMPRESSED_RG_RGTC2, 0, 0, nullptr, 0, false},
    {FORMAT_BC5_UNORM, 16, C, GL_COMPRESSED_RG_RGTC2, 0, 0, nullptr, 0, false},
    {FORMAT_BC5_SNORM, 16, C, GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0, nullptr, 0, false},
    {FORMAT_B5G6R5_UNORM, 2, 0, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr, 0, false},
    {FORMAT_B5G5R5A1_UNORM, 2, 0, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, nullptr, 0, false},
    {FORMAT_B8G8R8A8_UNORM, 4, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, "rgba8", GL_BGRA, true},
    {FORMAT_B8G8R8X8_UNORM, 4, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, "rgba8", GL_BGRA, true},
    {FORMAT_B8G8R8A8_TYPELESS, 4, T, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, "rgba8", GL_BGRA, true},
    {FORMAT_B8G8R8A8_UNORM_SRGB, 4, G, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, nullptr, GL_BGRA, true},
    {FORMAT_B8G8R8X8_TYPELESS, 4, T, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, "rgba8", GL_BGRA, true},
    {FORMAT_B8G8R8X8_UNORM_SRGB, 4, G, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, nullptr, GL_BGRA, true},
    {FORMAT_BC6H_TYPELESS, 16, T | C, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, nullptr, 0, false},
    {FORMAT_BC6H_UF16, 16, C, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0, nullptr, 0, false},
    {FORMAT_BC6H_SF16, 16, C, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 0, 0, nullptr, 0, false},
    {FORMAT_BC7_TYPELESS, 16, T | C, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, nullptr, 0, false},
    {FORMAT_BC7_UNORM, 16, C, GL_COMPRESSED_RGBA_BPTC_UNORM, 0, 0, nullptr, 0, false},
    {FORMAT_BC7_UNORM_SRGB, 16, C | G, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0, nullptr, 0, false},
};

// One more than the highest format number in the table, FORMAT_BC7_UNORM_SRGB at 99. A row with a
// higher number needs this raised first, because the constructor indexes the arrays without a
// bounds check.
constexpr size_t kFormatCount = 100;

// The rows unpacked into two arrays indexed by format number, so that a lookup is one array access
// instead of a search. Both arrays are value-initialised, and a number without a row keeps that
// initial entry.
struct Tables {
    std::array<FormatInfo, kFormatCount> info{};
    std::array<GlFormat, kFormatCount> glForms{};
    Tables()
    {
        for (const Row& row : kRows) {
            FormatInfo& f = info[row.format];
            f.bytesPerBlock = row.bytes;
            // Only block-compressed formats have 4x4 blocks; for the rest a block is one texel,
            // which lets the pitch and row count code treat both alike.
            f.blockSize = (row.kind & C) ? 4 : 1;
            f.typeless = row.kind & T;
            f.depth = row.kind & D;
            f.stencil = row.kind & S;
            f.integer = row.kind & I;
            f.srgb = row.kind & G;
            // Set for each format that has a row, whatever its kind; it does not say that the
            // format can be rendered to or used as an image.
            f.supported = true;
            GlFormat& g = glForms[row.format];
            g.internalFormat = row.internalFormat;
            g.format = row.transferFormat;
            g.type = row.transferType;
            g.imageQualifier = row.qualifier;
            g.vertexSize = row.vertexSize;
            // Vertex data has the same memory layout as texel data, so the transfer type serves
            // for both: FORMAT_R16G16_FLOAT is read as two GL_HALF_FLOAT values either way.
            g.vertexType = row.transferType;
            g.vertexNormalized = row.normalized;
            g.vertexInteger = (row.kind & I) || row.format == FORMAT_R32_TYPELESS ||
                              row.format == FORMAT_R32G32_TYPELESS || row.format == FORMAT_R32G32B32_TYPELESS ||
                              row.format == FORMAT_R32G32B32A32_TYPELESS;
        }
        // Views that read a constant alpha or move red into alpha.
        for (Format f : {FORMAT_B8G8R8X8_UNORM, FORMAT_B8G8R8X8_UNORM_SRGB, FORMAT_B8G8R8X8_TYPELESS}) {
            // These formats share GL_RGBA8 or GL_SRGB8_ALPHA8 storage with their alpha-carrying
            // relatives, so the unused fourth byte does get stored. Forcing alpha to one hides
            // whatever it holds.
            glForms[f].swizzle[0] = GL_RED; glForms[f].swizzle[1] = GL_GREEN; glForms[f].swizzle[2] = GL_BLUE; glForms[f].swizzle[3] = GL_ONE;
        }
        // Core OpenGL has no alpha-only format, so the value is stored in red and moved on
        // reading: a stored byte of 255 reads as (0, 0, 0, 1).
        glForms[FORMAT_A8_UNORM].swizzle[0] = GL_ZERO; glForms[FORMAT_A8_UNORM].swizzle[1] = GL_ZERO;
        glForms[FORMAT_A8_UNORM].swizzle[2] = GL_ZERO; glForms[FORMAT_A8_UNORM].swizzle[3] = GL_RED;
        // Stencil reads come in the green channel.
        for (Format f : {FORMAT_X24_TYPELESS_G8_UINT, FORMAT_X32_TYPELESS_G8X24_UINT}) {
            // OpenGL returns the stencil index in red, while shaders written for Direct3D look for
            // it in green. A stencil value of 5 therefore reads as (0, 5, 0, 1).
            glForms[f].swizzle[0] = GL_ZERO; glForms[f].swizzle[1] = GL_RED; glForms[f].swizzle[2] = GL_ZERO; glForms[f].swizzle[3] = GL_ONE;
        }
    }
};

// Built on the first call and constant from then on. The language makes the initialisation of a
// local static thread-safe, so lookups need no lock, and references into the tables stay good
// until the process exits.
const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

} // namespace

const FormatInfo& GetFormatInfo(Format format)
{
    const Tables& t = GetTables();
    // A number past the table falls back to entry 0, which no row fills. The cast to size_t turns
    // a negative number into a huge one, so a single comparison covers both ends.
    return t.info[size_t(format) < kFormatCount ? size_t(format) : 0];
}

// Bytes in one tightly packed row of blocks, with no alignment padding added.
uint32_t FormatRowPitch(Format format, uint32_t width)
{
    const FormatInfo& f = GetFormatInfo(format);
    // Rounds up to whole blocks before multiplying, as a partly covered block is stored in full.
    // For FORMAT_BC1_UNORM at width 5 this is (5 + 3) / 4 = 2 blocks of 8 bytes, so 16; for
    // FORMAT_R8G8B8A8_UNORM it is 5 * 4 = 20. The arithmetic is 32-bit and wraps for extreme
    // widths.
    return (width + f.blockSize - 1) / f.blockSize * f.bytesPerBlock;
}

// Counts rows of blocks, not of texels, so that the row pitch times this is the size of a tightly
// packed slice. A BC format of height 6 has (6 + 3) / 4 = 2 rows, and a mip level of height 1
// still has one.
uint32_t FormatRowCount(Format format, uint32_t height)
{
    const FormatInfo& f = GetFormatInfo(format);
    return (height + f.blockSize - 1) / f.blockSize;
}

const GlFormat& GetGlFormat(Format format)
{
    const Tables& t = GetTables();
    // Same fallback to entry 0 as in GetFormatInfo.
    return t.glForms[size_t(format) < kFormatCount ? size_t(format) : 0];
}

// The internal format to allocate a texture with, which can depend on its use as well as on its
// format.
uint32_t GlStorageFormat(Format format, uint32_t bindFlags)
{
    // OpenGL cannot attach a colour format as depth, and the table stores these two typeless
    // formats as GL_R32UI and GL_R16. With the depth flag, FORMAT_R32_TYPELESS becomes
    // GL_DEPTH_COMPONENT32F instead. The typeless formats that include stencil need no case, since
    // their rows already name depth-stencil storage.
    if (bindFlags & BIND_DEPTH_STENCIL) {
        switch (format) {
        case FORMAT_R32_TYPELESS: return GL_DEPTH_COMPONENT32F;
        case FORMAT_R16_TYPELESS: return GL_DEPTH_COMPONENT16;
        default: break;
        }
    }
    return GetGlFormat(format).internalFormat;
}

// Asks about the OpenGL storage and not the Direct3D format, because the format alone does not
// settle it: GlStorageFormat gives FORMAT_R16_TYPELESS either depth or colour storage, depending
// on the bind flags.
bool GlIsDepthInternal(uint32_t internalFormat)
{
    // GL_DEPTH_COMPONENT24 appears in no row of the table but is a depth format all the same. A
    // depth format added to the table or to GlStorageFormat has to be added here too, or its
    // textures would be taken for colour.
    return internalFormat == GL_DEPTH_COMPONENT32F || internalFormat == GL_DEPTH_COMPONENT16 ||
           internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8 ||
           internalFormat == GL_DEPTH_COMPONENT24;
}

} // namespace Tessarine::Platform::Gpu
