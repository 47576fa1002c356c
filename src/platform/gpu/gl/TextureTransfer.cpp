/*
 * Copies boxes of texels into GL textures from CPU memory or a buffer, and out of them into a
 * buffer. Each copy first turns its box and layer into the offsets and extents GL expects for the
 * texture's target. Data from memory is repacked when its pitches are not tight or its depth and
 * stencil bits must be turned; data in a buffer stays where it is, and pixel-store state tells GL
 * its pitches. The buffer copies do not turn those bits, so SetStagingLayout has to run on the
 * subresource before them.
 */
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/TextureTransfer.h"

#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/gl/GlFormat.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// The transfer format and type of a texture's storage (depth aspects read
// through their depth or depth-stencil form).
void TransferOf(const Texture& t, GLenum& format, GLenum& type)
{
    const GlFormat& glf = GetGlFormat(t.m_format);
    format = glf.format;
    type = glf.type;
    // From here on the storage format overrules the table's entry: a texture stored as
    // GL_DEPTH_COMPONENT16 moves as 16-bit depth, whatever its own format names.
    if (GlAccess::StorageFormat(t) == GL_DEPTH_COMPONENT32F) { format = GL_DEPTH_COMPONENT; type = GL_FLOAT; }
    if (GlAccess::StorageFormat(t) == GL_DEPTH_COMPONENT16) { format = GL_DEPTH_COMPONENT; type = GL_UNSIGNED_SHORT; }
    // Depth with stencil moves whole texels, whichever aspect the format names.
    if (GlAccess::StorageFormat(t) == GL_DEPTH24_STENCIL8) { format = GL_DEPTH_STENCIL; type = GL_UNSIGNED_INT_24_8; }
    // Each texel takes 64 bits here, a float depth and then a word with the stencil in its low 8
    // bits.
    if (GlAccess::StorageFormat(t) == GL_DEPTH32F_STENCIL8) {
        format = GL_DEPTH_STENCIL;
        type = GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
    }
}

// GL's origin and extent of a box within one level and layer.
struct GlRegion {
    GLint x, y, z;
    GLsizei w, h, d;
};

// Starts from a plain 2D box one slice deep, then puts the layer or the slices on the axis the
// target uses. Layer 3 of a 1D array with left 8 and right 24 gives x 8, y 3, w 16, h 1.
GlRegion RegionOf(const Texture& t, uint32_t layer, const Box& b)
{
    GlRegion r{GLint(b.left), GLint(b.top), 0, GLsizei(b.right - b.left), GLsizei(b.bottom - b.top), 1};
    switch (GlAccess::Target(t)) {
    // The box's top and bottom count for nothing in 1D textures; the height must be 1 for the
    // region to hold one row.
    case GL_TEXTURE_1D: r.y = 0; r.h = 1; break;
    case GL_TEXTURE_1D_ARRAY: r.y = GLint(layer); r.h = 1; break;
    // Slices come from the box here, and the layer is ignored.
    case GL_TEXTURE_3D: r.z = GLint(b.front); r.d = GLsizei(b.back - b.front); break;
    case GL_TEXTURE_2D_ARRAY:
    case GL_TEXTURE_CUBE_MAP:
    // The calls that name their texture directly address a cube map's faces as layers along z, so
    // no face target is needed.
    case GL_TEXTURE_CUBE_MAP_ARRAY: r.z = GLint(layer); break;
    default: break;
    }
    return r;
}

// Pixel-store state that steps over a buffer region's rows and slices.
void SetRegionStore(bool pack, const FormatInfo& info, const BufferRegion& region)
{
    // Zero is GL's default and means rows as wide as the region itself, so calling this with an
    // empty BufferRegion puts all of this state back.
    gl.PixelStorei(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, GLint(region.rowTexels));
    gl.PixelStorei(pack ? GL_PACK_IMAGE_HEIGHT : GL_UNPACK_IMAGE_HEIGHT, GLint(region.sliceRows));
    // GL applies the row length and image height to compressed data only when the block's measures
    // are set too; for other formats they stay zero.
    bool blocks = info.blockSize > 1 && region.rowTexels != 0;
    gl.PixelStorei(pack ? GL_PACK_COMPRESSED_BLOCK_WIDTH : GL_UNPACK_COMPRESSED_BLOCK_WIDTH,
                   blocks ? GLint(info.blockSize) : 0);
    gl.PixelStorei(pack ? GL_PACK_COMPRESSED_BLOCK_HEIGHT : GL_UNPACK_COMPRESSED_BLOCK_HEIGHT,
                   blocks ? GLint(info.blockSize) : 0);
    gl.PixelStorei(pack ? GL_PACK_COMPRESSED_BLOCK_DEPTH : GL_UNPACK_COMPRESSED_BLOCK_DEPTH, blocks ? 1 : 0);
    gl.PixelStorei(pack ? GL_PACK_COMPRESSED_BLOCK_SIZE : GL_UNPACK_COMPRESSED_BLOCK_SIZE,
                   blocks ? GLint(info.bytesPerBlock) : 0);
}

// Bytes from a region's first texel to the end of its last row in a buffer
// laid out as `region` says.
size_t RegionSpan(Format format, const GlRegion& r, const BufferRegion& region)
{
    // The last row counts only to the region's own width, so a region at the right edge does not
    // reach past the buffer's end. With 4-byte texels, 16 x 4 texels in rows of 256 span 3 * 1024
    // + 64 = 3136 bytes. The box must not be empty, as one is taken from both counts.
    uint64_t rowPitch = FormatRowPitch(format, region.rowTexels);
    uint64_t slicePitch = rowPitch * FormatRowCount(format, region.sliceRows);
    uint64_t rows = FormatRowCount(format, uint32_t(r.h));
    return size_t(uint64_t(r.d - 1) * slicePitch + (rows - 1) * rowPitch + FormatRowPitch(format, uint32_t(r.w)));
}

// Tells which targets need the 3D form of the compressed call; the others take the 2D form.
bool IsLayered(GLenum target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY ||
           target == GL_TEXTURE_3D;
}

// `data` is a memory address, or a byte offset while a pixel unpack buffer is bound; the same
// calls serve both. Only the compressed path passes `size` on to GL.
void SubImage(Texture& t, uint32_t level, uint32_t layer, const Box& b, const void* data, size_t size)
{
    const FormatInfo& info = GetFormatInfo(t.m_format);
    GlRegion r = RegionOf(t, layer, b);
    if (info.blockSize > 1) {
        if (IsLayered(GlAccess::Target(t)))
            gl.CompressedTextureSubImage3D(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.z, r.w, r.h, r.d,
                                           GlAccess::StorageFormat(t),
                                           GLsizei(size), data);
        else
            gl.CompressedTextureSubImage2D(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.w, r.h,
                                           GlAccess::StorageFormat(t),
                                           GLsizei(size), data);
        return;
    }
    GLenum format, type;
    TransferOf(t, format, type);
    switch (GlAccess::Target(t)) {
    case GL_TEXTURE_1D:
        gl.TextureSubImage1D(GlAccess::TextureName(t), GLint(level), r.x, r.w, format, type, data);
        break;
    // A 1D array goes through the 2D call, with the layer as y.
    case GL_TEXTURE_1D_ARRAY:
    case GL_TEXTURE_2D:
        gl.TextureSubImage2D(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.w, r.h, format, type, data);
        break;
    default:
        gl.TextureSubImage3D(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.z, r.w, r.h, r.d, format, type, data);
        break;
    }
}

} // namespace

// Only the pitches change here; depth and stencil bits stay in the order they came in. The result
// may point into `storage`, which must then live, unresized, as long as the result is used.
const void* PackTight(const Texture& t, uint32_t level, const SubresourceData& data, std::vector<uint8_t>& storage)
{
    uint32_t rowBytes = FormatRowPitch(t.m_format, t.LevelWidth(level));
    uint32_t rows = FormatRowCount(t.m_format, t.LevelHeight(level));
    uint32_t slices = t.GetType() == RESOURCE_DIMENSION_TEXTURE3D ? t.LevelDepth(level) : 1;
    // A pitch of zero means tight, and a missing slice pitch follows from the row pitch in force,
    // padding included.
    uint32_t rowPitch = data.SysMemPitch ? data.SysMemPitch : rowBytes;
    uint32_t slicePitch = data.SysMemSlicePitch ? data.SysMemSlicePitch : rowPitch * rows;
    // With a single slice the slice pitch is never stepped over, so an odd value there does not
    // force a copy.
    if (rowPitch == rowBytes && (slices == 1 || slicePitch == rowBytes * rows)) return data.pSysMem;
    storage.resize(size_t(rowBytes) * rows * slices);
    const auto* src = static_cast<const uint8_t*>(data.pSysMem);
    // With rows of 12 bytes at a pitch of 16, row 1 moves from byte 16 to byte 12.
    for (uint32_t s = 0; s < slices; ++s)
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(&storage[(size_t(s) * rows + r) * rowBytes], src + size_t(s) * slicePitch + size_t(r) * rowPitch,
                        rowBytes);
    return storage.data();
}

// Reads from CPU memory, so no pixel unpack buffer may be bound and the row length must be at its
// default; BufferToTextureRegion leaves both that way.
void UploadTextureRegion(Texture& t, uint32_t level, uint32_t layer, const Box& box, const void* data,
                         uint32_t rowPitch, uint32_t slicePitch)
{
    uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
    // An empty box or missing data leaves the texture as it is.
    if (w == 0 || h == 0 || d == 0 || !data) return;
    uint32_t rowBytes = FormatRowPitch(t.m_format, w);
    uint32_t rows = FormatRowCount(t.m_format, h);
    if (!rowPitch) rowPitch = rowBytes;
    if (!slicePitch) slicePitch = rowPitch * rows;
    size_t tightSize = size_t(rowBytes) * rows * d;
    bool swapped = HasSwappedDepthStencil(t.m_format);
    // Swapped formats take the copy even when tight, because their bits are turned in place and
    // the caller's data is const.
    if (rowPitch == rowBytes && (d == 1 || slicePitch == rowBytes * rows) && !swapped) {
        SubImage(t, level, layer, box, data, tightSize);
        return;
    }
    std::vector<uint8_t> tight(tightSize);
    const auto* src = static_cast<const uint8_t*>(data);
    for (uint32_t s = 0; s < d; ++s)
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(&tight[(size_t(s) * rows + r) * rowBytes], src + size_t(s) * slicePitch + size_t(r) * rowPitch,
                        rowBytes);
    if (swapped) DepthStencilToGl(reinterpret_cast<uint32_t*>(tight.data()), tightSize / 4);
    SubImage(t, level, layer, box, tight.data(), tightSize);
}

uint64_t RegionOffset(Format format, uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t z)
{
    const FormatInfo& info = GetFormatInfo(format);
    uint64_t rowPitch = FormatRowPitch(format, width);
    uint64_t slicePitch = rowPitch * FormatRowCount(format, height);
    // Whole blocks are counted: with 4 x 4 blocks of 8 bytes and a width of 64, a row of blocks
    // takes 128 bytes, so texel (8, 4, 0) lies at 1 * 128 + 2 * 8 = 144.
    return z * slicePitch + (y / info.blockSize) * rowPitch + uint64_t(x / info.blockSize) * info.bytesPerBlock;
}

void TextureRegionToBuffer(const Texture& t, uint32_t level, uint32_t layer, const Box& box, const BufferRegion& to)
{
    const FormatInfo& info = GetFormatInfo(t.m_format);
    GlRegion r = RegionOf(t, layer, box);
    // Passed to GL as the room it may write from the offset on; GL raises an error instead of
    // writing more.
    GLsizei size = GLsizei(RegionSpan(t.m_format, r, to));
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, to.buffer);
    SetRegionStore(true, info, to);
    // With a pack buffer bound, GL takes the pointer argument as a byte offset into it.
    auto* at = reinterpret_cast<void*>(uintptr_t(to.offset));
    if (info.blockSize > 1) {
        gl.GetCompressedTextureSubImage(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.z, r.w, r.h, r.d, size, at);
    } else {
        GLenum format, type;
        TransferOf(t, format, type);
        gl.GetTextureSubImage(GlAccess::TextureName(t), GLint(level), r.x, r.y, r.z, r.w, r.h, r.d, format, type, size,
                              at);
    }
    // Pixel-store state and the binding belong to the context, so leftovers would skew the next
    // transfer or turn its memory address into an offset.
    SetRegionStore(true, info, BufferRegion{});
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void BufferToTextureRegion(Texture& t, uint32_t level, uint32_t layer, const Box& box, const BufferRegion& from)
{
    const FormatInfo& info = GetFormatInfo(t.m_format);
    GlRegion r = RegionOf(t, layer, box);
    // The buffer has to be bound before SubImage runs, or the offset passed there would be read as
    // an address.
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, from.buffer);
    SetRegionStore(false, info, from);
    SubImage(t, level, layer, box, reinterpret_cast<const void*>(uintptr_t(from.offset)),
             RegionSpan(t.m_format, r, from));
    SetRegionStore(false, info, BufferRegion{});
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

bool HasSwappedDepthStencil(Format format)
{
    return format == FORMAT_R24G8_TYPELESS || format == FORMAT_D24_UNORM_S8_UINT ||
           format == FORMAT_R24_UNORM_X8_TYPELESS || format == FORMAT_X24_TYPELESS_G8_UINT;
}

// Rotates each texel left by 8 bits: 0x80FFFFFF (stencil 0x80, full depth) becomes 0xFFFFFF80.
void DepthStencilToGl(uint32_t* texels, size_t count)
{
    for (size_t i = 0; i < count; ++i) texels[i] = texels[i] << 8 | texels[i] >> 24;
}

// The exact inverse, a rotation right by 8 bits: 0xFFFFFF80 becomes 0x80FFFFFF again.
void DepthStencilToDirect3D(uint32_t* texels, size_t count)
{
    for (size_t i = 0; i < count; ++i) texels[i] = texels[i] >> 8 | texels[i] << 24;
}

void SetStagingLayout(Texture& t, uint32_t subresource, bool glLayout, uint8_t* mapped)
{
    if (!HasSwappedDepthStencil(t.m_format) || subresource >= t.SubresourceCount()) return;
    // The flags are made at first use and start at 0, which stands for Direct3D's layout.
    if (t.m_stagingGlLayout.size() != t.SubresourceCount()) t.m_stagingGlLayout.assign(t.SubresourceCount(), 0);
    // A second rotation would scramble the texels, so a subresource already in the wanted layout
    // is left alone and repeated calls are harmless.
    if (bool(t.m_stagingGlLayout[subresource]) == glLayout) return;
    uint64_t offset = t.m_subresourceOffsets[subresource];
    // The remainder is the mip level: with 5 levels, subresource 7 is level 2 of layer 1.
    uint64_t size = t.SubresourceSize(subresource % t.m_mipLevels);
    // `mapped` points at the start of the whole buffer, so the offset is added; the mapping made
    // here already starts at the subresource. GL does not map a mapped buffer again, so a caller
    // holding a mapping must pass it.
    uint8_t* bytes = mapped ? mapped + offset
                            : static_cast<uint8_t*>(gl.MapNamedBufferRange(GlAccess::StagingBuffer(t), GLintptr(offset),
                                                                           GLsizeiptr(size),
                                                                           GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
    // The flag is not changed when mapping fails, so the next call tries again.
    if (!bytes) return;
    // Subresources start on 16-byte offsets of the buffer.
    auto* texels = reinterpret_cast<uint32_t*>(bytes);
    if (glLayout) DepthStencilToGl(texels, size_t(size / 4));
    else DepthStencilToDirect3D(texels, size_t(size / 4));
    // Unmapped before returning, since GL refuses copies to or from a buffer that is mapped in
    // this way.
    if (!mapped) gl.UnmapNamedBuffer(GlAccess::StagingBuffer(t));
    t.m_stagingGlLayout[subresource] = glLayout;
}

} // namespace Tessarine::Platform::Gpu
