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
    if (t.m_storageFormat == GL_DEPTH_COMPONENT32F) { format = GL_DEPTH_COMPONENT; type = GL_FLOAT; }
    if (t.m_storageFormat == GL_DEPTH_COMPONENT16) { format = GL_DEPTH_COMPONENT; type = GL_UNSIGNED_SHORT; }
}

bool IsLayered(GLenum target)
{
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY ||
           target == GL_TEXTURE_3D;
}

void SubImage(Texture& t, uint32_t level, uint32_t layer, const Box& b, const void* data, size_t size)
{
    const FormatInfo& info = GetFormatInfo(t.m_format);
    GLsizei w = GLsizei(b.right - b.left), h = GLsizei(b.bottom - b.top), d = GLsizei(b.back - b.front);
    GLint z = t.m_target == GL_TEXTURE_3D ? GLint(b.front) : GLint(layer);
    GLsizei depth = t.m_target == GL_TEXTURE_3D ? d : 1;
    if (info.blockSize > 1) {
        if (IsLayered(t.m_target))
            gl.CompressedTextureSubImage3D(t.m_texture, GLint(level), GLint(b.left), GLint(b.top), z, w, h, depth,
                                           t.m_storageFormat, GLsizei(size), data);
        else
            gl.CompressedTextureSubImage2D(t.m_texture, GLint(level), GLint(b.left), GLint(b.top), w, h,
                                           t.m_storageFormat, GLsizei(size), data);
        return;
    }
    GLenum format, type;
    TransferOf(t, format, type);
    switch (t.m_target) {
    case GL_TEXTURE_1D: gl.TextureSubImage1D(t.m_texture, GLint(level), GLint(b.left), w, format, type, data); break;
    case GL_TEXTURE_1D_ARRAY:
        gl.TextureSubImage2D(t.m_texture, GLint(level), GLint(b.left), GLint(layer), w, 1, format, type, data);
        break;
    case GL_TEXTURE_2D:
        gl.TextureSubImage2D(t.m_texture, GLint(level), GLint(b.left), GLint(b.top), w, h, format, type, data);
        break;
    default:
        gl.TextureSubImage3D(t.m_texture, GLint(level), GLint(b.left), GLint(b.top), z, w, h, depth, format, type,
                             data);
        break;
    }
}

} // namespace

const void* PackTight(const Texture& t, uint32_t level, const SubresourceData& data, std::vector<uint8_t>& storage)
{
    uint32_t rowBytes = FormatRowPitch(t.m_format, t.LevelWidth(level));
    uint32_t rows = FormatRowCount(t.m_format, t.LevelHeight(level));
    uint32_t slices = t.GetType() == RESOURCE_DIMENSION_TEXTURE3D ? t.LevelDepth(level) : 1;
    uint32_t rowPitch = data.SysMemPitch ? data.SysMemPitch : rowBytes;
    uint32_t slicePitch = data.SysMemSlicePitch ? data.SysMemSlicePitch : rowPitch * rows;
    if (rowPitch == rowBytes && (slices == 1 || slicePitch == rowBytes * rows)) return data.pSysMem;
    storage.resize(size_t(rowBytes) * rows * slices);
    const auto* src = static_cast<const uint8_t*>(data.pSysMem);
    for (uint32_t s = 0; s < slices; ++s)
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(&storage[(size_t(s) * rows + r) * rowBytes], src + size_t(s) * slicePitch + size_t(r) * rowPitch,
                        rowBytes);
    return storage.data();
}

void UploadTextureRegion(Texture& t, uint32_t level, uint32_t layer, const Box& box, const void* data,
                         uint32_t rowPitch, uint32_t slicePitch)
{
    uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
    if (w == 0 || h == 0 || d == 0 || !data) return;
    uint32_t rowBytes = FormatRowPitch(t.m_format, w);
    uint32_t rows = FormatRowCount(t.m_format, h);
    if (!rowPitch) rowPitch = rowBytes;
    if (!slicePitch) slicePitch = rowPitch * rows;
    size_t tightSize = size_t(rowBytes) * rows * d;
    if (rowPitch == rowBytes && (d == 1 || slicePitch == rowBytes * rows)) {
        SubImage(t, level, layer, box, data, tightSize);
        return;
    }
    std::vector<uint8_t> tight(tightSize);
    const auto* src = static_cast<const uint8_t*>(data);
    for (uint32_t s = 0; s < d; ++s)
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(&tight[(size_t(s) * rows + r) * rowBytes], src + size_t(s) * slicePitch + size_t(r) * rowPitch,
                        rowBytes);
    SubImage(t, level, layer, box, tight.data(), tightSize);
}

void TextureToBuffer(const Texture& t, uint32_t level, uint32_t layer, uint32_t buffer, uint64_t offset)
{
    const FormatInfo& info = GetFormatInfo(t.m_format);
    bool is3D = t.m_target == GL_TEXTURE_3D;
    bool layered = IsLayered(t.m_target) || t.m_target == GL_TEXTURE_1D_ARRAY;
    GLint y = t.m_target == GL_TEXTURE_1D_ARRAY ? GLint(layer) : 0;
    GLint z = is3D || t.m_target == GL_TEXTURE_1D_ARRAY ? 0 : GLint(layer);
    GLsizei w = GLsizei(t.LevelWidth(level)), h = t.m_target == GL_TEXTURE_1D_ARRAY ? 1 : GLsizei(t.LevelHeight(level));
    GLsizei d = is3D ? GLsizei(t.LevelDepth(level)) : 1;
    if (!layered) z = 0;
    GLsizei size = GLsizei(t.SubresourceSize(level));
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    auto* at = reinterpret_cast<void*>(uintptr_t(offset));
    if (info.blockSize > 1) {
        gl.GetCompressedTextureSubImage(t.m_texture, GLint(level), 0, y, z, w, h, d, size, at);
    } else {
        GLenum format, type;
        TransferOf(t, format, type);
        gl.GetTextureSubImage(t.m_texture, GLint(level), 0, y, z, w, h, d, format, type, size, at);
    }
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void BufferToTexture(Texture& t, uint32_t level, uint32_t layer, uint32_t buffer, uint64_t offset)
{
    Box box{0, 0, 0, t.LevelWidth(level), t.LevelHeight(level),
            t.m_target == GL_TEXTURE_3D ? t.LevelDepth(level) : 1};
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    SubImage(t, level, layer, box, reinterpret_cast<const void*>(uintptr_t(offset)), size_t(t.SubresourceSize(level)));
    gl.BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

} // namespace Tessarine::Platform::Gpu
