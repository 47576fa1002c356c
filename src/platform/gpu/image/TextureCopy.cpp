// Texture to texture, scaled and converted: a full-screen triangle samples
// one level and item of the source (through a single-level 2D-array view of
// its storage, which covers plain textures, arrays and cube faces alike) into
// a framebuffer on the destination. The draw uses its own GL objects and
// state; the context re-applies its own state at its next command.

#include "platform/gpu/image/TextureFile.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatInfo.h"
#include "platform/gpu/GpuLog.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/gl/GlAccess.h"
#include "platform/gpu/gl/GlFormat.h"
#include "platform/gpu/gl/GlFunctions.h"
#include "platform/gpu/image/Image.h"
#include "platform/gpu/image/PixelConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Platform::Gpu {

namespace {

// Three vertices without any buffer: gl_VertexID 0, 1, 2 give p = (0,0), (2,0), (0,2), so clip
// positions (-1,-1), (3,-1), (-1,3), one triangle that covers the whole viewport. v falls as clip
// y rises: clip y +1 reads the rectangle's first row, Rect.y, and clip y -1 its far edge, Rect.y +
// Rect.w. With the clip origin at the upper left that puts the first source row in framebuffer row
// 0.
const char* kVertexSource = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 uv;
uniform vec4 Rect; // source rectangle: origin and size in texture coordinates
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
    uv = Rect.xy + vec2(p.x, 1.0 - p.y) * Rect.zw;
}
)";

// Averages taps x taps bilinear samples over each destination texel's
// footprint, so that shrinking by large factors does not skip texels.
const char* kFragmentSource = R"(#version 450
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
layout(binding = 0) uniform sampler2DArray Source;
uniform vec4 Step; // xy: distance between taps, z: taps per axis
void main() {
    int taps = int(Step.z);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < taps; ++j)
        for (int i = 0; i < taps; ++i)
            sum += textureLod(Source, vec3(uv + (vec2(i, j) - 0.5 * float(taps - 1)) * Step.xy, 0.0), 0.0);
    color = sum / float(taps * taps);
}
)";

// The GL objects of one copy, deleted when it ends.
class Blitter {
public:
    // Also runs after a Start that failed half way, so names still 0 are skipped. Deleting the
    // bound pipeline resets that binding to 0, which is why the one found by Start is bound again
    // last, and only if there was one. The other state Start changed is not put back here; the
    // caller has the context do that.
    ~Blitter()
    {
        if (m_vertex) gl.DeleteProgram(m_vertex);
        if (m_fragment) gl.DeleteProgram(m_fragment);
        if (m_pipeline) gl.DeleteProgramPipelines(1, &m_pipeline);
        if (m_vao) gl.DeleteVertexArrays(1, &m_vao);
        if (m_framebuffer) gl.DeleteFramebuffers(1, &m_framebuffer);
        if (m_sampler) gl.DeleteSamplers(1, &m_sampler);
        if (m_view) gl.DeleteTextures(1, &m_view);
        if (m_previousPipeline) gl.BindProgramPipeline(m_previousPipeline);
    }

    // Builds the programs, sampler and framebuffer that the Draw calls share and sets the fixed
    // state for them. It must have returned true before Draw is called. On false no binding has
    // been changed yet, and the destructor clears up what was made.
    bool Start(bool point)
    {
        GLint previous = 0;
        gl.GetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &previous);
        m_previousPipeline = GLuint(previous);
        m_vertex = gl.CreateShaderProgramv(GL_VERTEX_SHADER, 1, &kVertexSource);
        m_fragment = gl.CreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &kFragmentSource);
        GLint linkedV = 0, linkedF = 0;
        // A program name of 0 means it could not be created at all. It is not queried, and its
        // link flag stays 0, so both kinds of failure end in the same test.
        if (m_vertex) gl.GetProgramiv(m_vertex, GL_LINK_STATUS, &linkedV);
        if (m_fragment) gl.GetProgramiv(m_fragment, GL_LINK_STATUS, &linkedF);
        if (!linkedV || !linkedF) {
            GpuLog(2, "LoadTextureFromTexture: the copy shaders do not build");
            return false;
        }
        gl.CreateProgramPipelines(1, &m_pipeline);
        gl.UseProgramStages(m_pipeline, GL_VERTEX_SHADER_BIT, m_vertex);
        gl.UseProgramStages(m_pipeline, GL_FRAGMENT_SHADER_BIT, m_fragment);
        m_rect = gl.GetUniformLocation(m_vertex, "Rect");
        m_step = gl.GetUniformLocation(m_fragment, "Step");
        gl.CreateVertexArrays(1, &m_vao);
        gl.CreateFramebuffers(1, &m_framebuffer);
        gl.CreateSamplers(1, &m_sampler);
        // The view that Draw makes has a single level, so neither filter names mipmaps. Clamping
        // matters at the borders of the texture, where a bilinear tap would otherwise blend in
        // texels from the opposite side. It does not hold taps inside a smaller source box: near
        // the box's edge they may blend in the texels next to it.
        GLint filter = point ? GL_NEAREST : GL_LINEAR;
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, filter);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, filter);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.SamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_point = point;
        // Plain output: no blending, tests, culling or masks.
        gl.UseProgram(0);
        // A program made current with glUseProgram takes precedence over a bound pipeline, hence
        // the reset to 0 just before.
        gl.BindProgramPipeline(m_pipeline);
        // The vertex array has no attributes, but a core profile draw needs one bound all the
        // same.
        gl.BindVertexArray(m_vao);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_STENCIL_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        gl.Disable(GL_SAMPLE_MASK);
        gl.Disable(GL_RASTERIZER_DISCARD);
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        gl.ColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return true;
    }

    // One level and layer of the source into one level and layer of the
    // destination, within the given texel rectangles.
    void Draw(const Texture& src, uint32_t srcLevel, uint32_t srcLayer, const Box& srcBox, Texture& dst,
              uint32_t dstLevel, uint32_t dstLayer, const Box& dstBox)
    {
        // A view is fixed to its level and layer once made, so each draw makes a new one; the last
        // is left to the destructor. The name has to come from glGenTextures: glTextureView wants
        // one without a target, and glCreateTextures would already have given it one.
        if (m_view) gl.DeleteTextures(1, &m_view);
        gl.GenTextures(1, &m_view);
        gl.TextureView(m_view, GL_TEXTURE_2D_ARRAY, GlAccess::TextureName(src), GlAccess::StorageFormat(src), srcLevel,
                       1, srcLayer, 1);
        // Swizzles belong to a texture object and not to its storage, so the format's swizzle is
        // set on the view itself. A first entry of 0 leaves the view as it is.
        const GlFormat& form = GetGlFormat(src.m_format);
        if (form.swizzle[0]) {
            GLint swizzle[4] = {GLint(form.swizzle[0]), GLint(form.swizzle[1]), GLint(form.swizzle[2]),
                                GLint(form.swizzle[3])};
            if (form.swizzle[0] == GL_BGRA) { // stored in RGBA order already
                // GL_BGRA is a pixel layout and not a legal swizzle value, so the plain order
                // takes its place.
                swizzle[0] = GL_RED, swizzle[1] = GL_GREEN, swizzle[2] = GL_BLUE, swizzle[3] = GL_ALPHA;
            }
            gl.TextureParameteriv(m_view, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        // For arrays and cubes one layer has to be picked, a cube's layer being its face. Attached
        // without a layer, such a texture would become a layered attachment, and the draw would
        // land in layer 0 whatever dstLayer says. Other targets ignore dstLayer.
        const uint32_t target = GlAccess::Target(dst);
        bool layered = target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY;
        if (layered)
            gl.NamedFramebufferTextureLayer(m_framebuffer, GL_COLOR_ATTACHMENT0, GlAccess::TextureName(dst),
                                            GLint(dstLevel), GLint(dstLayer));
        else
            gl.NamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, GlAccess::TextureName(dst),
                                       GLint(dstLevel));
        gl.NamedFramebufferDrawBuffer(m_framebuffer, GL_COLOR_ATTACHMENT0);
        // The rectangle is relative to the chosen source level and not to level 0, since the view
        // shows that level alone. Texels 64 to 192 of a level 256 wide give an origin of 0.25 and
        // a size of 0.5.
        float sw = float(src.LevelWidth(srcLevel)), sh = float(src.LevelHeight(srcLevel));
        float rect[4] = {srcBox.left / sw, srcBox.top / sh, (srcBox.right - srcBox.left) / sw,
                         (srcBox.bottom - srcBox.top) / sh};
        gl.ProgramUniform4fv(m_vertex, m_rect, 1, rect);
        // Source texels per destination texel; above 1 the picture shrinks. The divisors cannot be
        // 0, as the boxes come either from WholeLevel or from a caller whose box passed BoxInside.
        float scaleX = float(srcBox.right - srcBox.left) / float(dstBox.right - dstBox.left);
        float scaleY = float(srcBox.bottom - srcBox.top) / float(dstBox.bottom - dstBox.top);
        // A bilinear tap blends two texels per axis, so half the scale, rounded up, covers the
        // footprint. A scale of 5 gives ceil(2.5) = 3 taps, 5/3 texels apart and centred on uv.
        // The larger scale decides for both axes. The limit of 8 keeps a pixel to 64 reads; at a
        // scale of 32 the taps are then 4 texels apart. Point filtering takes one tap, so that no
        // values are mixed.
        float taps = m_point ? 1.0f : std::clamp(std::ceil(std::max(scaleX, scaleY) / 2.0f), 1.0f, 8.0f);
        float step[4] = {scaleX / sw / taps, scaleY / sh / taps, taps, 0.0f};
        gl.ProgramUniform4fv(m_fragment, m_step, 1, step);
        gl.BindTextureUnit(0, m_view);
        gl.BindSampler(0, m_sampler);
        // The viewport alone confines the draw to the destination box: the oversized triangle is
        // clipped to it, so the scissor test can stay off.
        gl.ViewportIndexedf(0, float(dstBox.left), float(dstBox.top), float(dstBox.right - dstBox.left),
                            float(dstBox.bottom - dstBox.top));
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
    }

private:
    // 0 stands for not created, which the destructor relies on. m_view is replaced by each Draw;
    // the others last as long as the object.
    GLuint m_vertex = 0, m_fragment = 0, m_pipeline = 0, m_vao = 0, m_framebuffer = 0, m_sampler = 0, m_view = 0;
    GLuint m_previousPipeline = 0;
    GLint m_rect = -1, m_step = -1;
    bool m_point = false;
};

// Says whether the copy shader can draw into the format. It writes floats, which rules out depth
// and integer formats, and block-compressed ones cannot be drawn to at all. A false here does not
// refuse the copy but sends it through the float twin and the CPU.
bool Renderable(Format format)
{
    const FormatInfo& info = GetFormatInfo(format);
    return info.supported && info.blockSize == 1 && !info.depth && !info.integer && format != FORMAT_A8_UNORM &&
           format != FORMAT_R9G9B9E5_SHAREDEXP && format != FORMAT_R8G8_B8G8_UNORM && format != FORMAT_G8R8_G8B8_UNORM;
}

// The source is read through a float sampler, so depth and integer formats are out, and typeless
// ones do not say how to read their bits. Block-compressed formats pass: SaveTextureToMemory
// relies on that to have the GPU decode them.
bool Sampleable(Format format)
{
    const FormatInfo& info = GetFormatInfo(format);
    return info.supported && !info.depth && !info.integer && !info.typeless;
}

Box WholeLevel(const Texture& t, uint32_t level)
{
    Box b;
    b.right = t.LevelWidth(level);
    b.bottom = t.LevelHeight(level);
    b.back = 1;
    return b;
}

// Boxes are half open: on a level 64 wide, right may be 64 but not 65. Empty and reversed boxes
// fail, which keeps Draw from dividing by 0. front and back are not looked at.
bool BoxInside(const Box& b, const Texture& t, uint32_t level)
{
    return b.left < b.right && b.top < b.bottom && b.right <= t.LevelWidth(level) && b.bottom <= t.LevelHeight(level);
}

// Writes one subresource of an image into a texture from the CPU.
void Upload(Context* context, Texture* dst, uint32_t subresource, const Image& image, uint32_t mip, uint32_t item)
{
    const ImageSubresource& s = image.Sub(mip, item);
    if (dst->m_usage == USAGE_DEFAULT) {
        context->UpdateSubresource(dst, subresource, nullptr, image.Data(mip, item), s.rowPitch, s.slicePitch);
        return;
    }
    MappedSubresource mapped;
    // A dynamic texture is mapped for writing by discarding its old contents. That fits here,
    // since the whole subresource is written anew.
    Map type = dst->m_usage == USAGE_DYNAMIC ? MAP_WRITE_DISCARD : MAP_WRITE;
    if (FAILED(context->Map(dst, subresource, type, 0, &mapped)) || !mapped.pData) {
        GpuLog(2, "LoadTextureFromTexture: cannot write the destination");
        return;
    }
    // Goes row by row because the mapped pitch may exceed the image's: rows of 400 bytes may start
    // 512 bytes apart, and the bytes between are left alone.
    for (uint32_t y = 0; y < s.rowCount; ++y)
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    image.Data(mip, item) + size_t(y) * s.rowPitch, s.rowPitch);
    context->Unmap(dst, subresource);
}

} // namespace

// Checks the request, swaps in temporary textures where source or destination cannot take part in
// a draw, draws each item and level, then brings the pixels back if they went to a temporary.
// Source and destination may differ in size, format and level count. Temporaries are released
// here; the caller's references are untouched.
HRESULT LoadTextureFromTexture(Context* context, Resource* source, const TextureLoadInfo* loadInfo,
                               Resource* destination)
{
    if (!context || !source || !destination) return E_INVALIDARG;
    // Its draws read and write the textures' storage outside the context.
    context->IssuePendingClears(source);
    context->IssuePendingClears(destination);
    if (source->GetType() != RESOURCE_DIMENSION_TEXTURE2D || destination->GetType() != RESOURCE_DIMENSION_TEXTURE2D) {
        GpuLog(2, "LoadTextureFromTexture: only 2D textures are supported");
        return E_NOTIMPL;
    }
    TextureLoadInfo load = loadInfo ? *loadInfo : TextureLoadInfo{};
    auto* src = static_cast<Texture2D*>(source);
    auto* dst = static_cast<Texture2D*>(destination);
    Device* device = context->GetDeviceNoRef();
    // The destination's format only has to be supported at this point; whether it can be drawn to
    // is settled further down and picks the route. A multisampled source cannot be viewed as the
    // plain 2D array the shader samples.
    if (src->m_sampleCount > 1 || dst->m_sampleCount > 1 || !Sampleable(src->m_format) ||
        dst->m_usage == USAGE_IMMUTABLE || !GetFormatInfo(dst->m_format).supported) {
        GpuLog(2, "LoadTextureFromTexture: cannot copy format %u into format %u", uint32_t(src->m_format),
               uint32_t(dst->m_format));
        return E_INVALIDARG;
    }
    // 0 and IMAGE_DEFAULT both mean all levels from DstFirstMip on: 7 for a destination of 10
    // levels starting at 3. A start beyond the last level gives 0 instead of wrapping round, and
    // the range check below refuses 0.
    uint32_t mips = load.NumMips == IMAGE_DEFAULT || load.NumMips == 0
                        ? (dst->m_mipLevels > load.DstFirstMip ? dst->m_mipLevels - load.DstFirstMip : 0)
                        : load.NumMips;
    // By default as many items as both sides have left: 4 in the source and 3 in the destination
    // give 3. The inner min keeps the subtraction from wrapping: first item 8 of 6 leaves 6 - 6 =
    // 0, which is refused below.
    uint32_t elements = load.NumElements == IMAGE_DEFAULT || load.NumElements == 0
                            ? std::min(src->m_arraySize - std::min(load.SrcFirstElement, src->m_arraySize),
                                       dst->m_arraySize - std::min(load.DstFirstElement, dst->m_arraySize))
                            : load.NumElements;
    // Only the first source level has to exist. The source may have fewer levels than are written,
    // because the loop below falls back on its smallest.
    if (load.SrcFirstMip >= src->m_mipLevels || mips == 0 || load.DstFirstMip + mips > dst->m_mipLevels ||
        elements == 0 || load.SrcFirstElement + elements > src->m_arraySize ||
        load.DstFirstElement + elements > dst->m_arraySize) {
        GpuLog(2, "LoadTextureFromTexture: levels or items out of range");
        return E_INVALIDARG;
    }
    // Each box is checked against its first level alone, the only one it is applied to.
    if ((load.pSrcBox && !BoxInside(*load.pSrcBox, *src, load.SrcFirstMip)) ||
        (load.pDstBox && !BoxInside(*load.pDstBox, *dst, load.DstFirstMip))) {
        GpuLog(2, "LoadTextureFromTexture: box outside the texture");
        return E_INVALIDARG;
    }
    // The other route uploads whole levels from the twin, which would overwrite the texels around
    // a destination box with pixels never drawn. Hence a box is accepted only when drawing
    // straight into the destination.
    bool direct = dst->m_usage == USAGE_DEFAULT && Renderable(dst->m_format);
    if (!direct && load.pDstBox) {
        GpuLog(2, "LoadTextureFromTexture: a destination box needs a destination the GPU renders to");
        return E_NOTIMPL;
    }
    if (!device->MakeCurrent()) return DXGI_ERROR_DEVICE_REMOVED;

    // A staging source is sampled through a copy on the GPU.
    Texture2D* sampled = src;
    if (src->m_usage == USAGE_STAGING) {
        Texture2DDesc desc;
        // The copy keeps size, format, levels and items, so the level and item numbers worked out
        // for src hold for it too.
        src->GetDesc(&desc);
        desc.Usage = USAGE_DEFAULT;
        desc.BindFlags = BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        sampled = nullptr;
        HRESULT hr = device->CreateTexture2D(&desc, nullptr, &sampled);
        if (FAILED(hr)) return hr;
        context->CopyResource(sampled, src);
    }
    // Destinations the GPU cannot render to get their pixels through a float
    // twin of the same shape and the CPU.
    Texture2D* target = dst;
    if (!direct) {
        Texture2DDesc desc;
        // The twin has all levels and items of the destination, so the same numbers address both.
        // Without the misc flags a cube becomes a plain array with its faces as items.
        dst->GetDesc(&desc);
        desc.Format = FORMAT_R32G32B32A32_FLOAT;
        desc.Usage = USAGE_DEFAULT;
        desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        target = nullptr;
        HRESULT hr = device->CreateTexture2D(&desc, nullptr, &target);
        if (FAILED(hr)) {
            if (sampled != src) sampled->Release();
            return hr;
        }
    }
    context->Flush();
    {
        // The inner scope matters: the Blitter's destructor makes GL calls of its own, and they
        // have to be over before InvalidateGlState tells the context that its idea of the GL state
        // is out of date.
        Blitter blitter;
        // Only the low byte of Filter names the filter. IMAGE_DEFAULT is tested first, so that its
        // bits are not taken for one.
        bool point = load.Filter != IMAGE_DEFAULT && (load.Filter & 0xFF) <= IMAGE_FILTER_POINT;
        if (blitter.Start(point)) {
            for (uint32_t e = 0; e < elements; ++e) {
                for (uint32_t k = 0; k < mips; ++k) {
                    // Each destination level from the source level of the same
                    // rank, or the smallest the source has.
                    uint32_t srcLevel = std::min(load.SrcFirstMip + k, src->m_mipLevels - 1);
                    uint32_t dstLevel = load.DstFirstMip + k;
                    // Sizes are taken from src and dst even when temporaries are drawn, as these
                    // have the same shape. Boxes count for the first level only; further levels
                    // are copied whole. A source of 3 levels read from level 1 into 5 destination
                    // levels supplies levels 1, 2, 2, 2, 2.
                    Box srcBox = k == 0 && load.pSrcBox ? *load.pSrcBox : WholeLevel(*src, srcLevel);
                    Box dstBox = k == 0 && load.pDstBox ? *load.pDstBox : WholeLevel(*dst, dstLevel);
                    blitter.Draw(*sampled, srcLevel, load.SrcFirstElement + e, srcBox, *target, dstLevel,
                                 load.DstFirstElement + e, dstBox);
                }
            }
        }
    }
    context->InvalidateGlState();

    HRESULT hr = S_OK;
    if (!direct) {
        Image rendered, converted;
        hr = CaptureTexture(context, target, rendered);
        if (SUCCEEDED(hr) && !ConvertImage(rendered, dst->m_format, converted)) hr = E_FAIL;
        // Uploads just the levels and items that were drawn. The twin's others were never filled,
        // and the destination keeps its own there. Subresources are numbered item by item: with 10
        // levels, level 3 of item 2 is number 23.
        for (uint32_t e = 0; SUCCEEDED(hr) && e < elements; ++e)
            for (uint32_t k = 0; k < mips; ++k) {
                uint32_t item = load.DstFirstElement + e, mip = load.DstFirstMip + k;
                Upload(context, dst, item * dst->m_mipLevels + mip, converted, mip, item);
            }
        target->Release();
    }
    if (sampled != src) sampled->Release();
    if (FAILED(hr)) GpuLog(2, "LoadTextureFromTexture: the copy into format %u failed", uint32_t(dst->m_format));
    return hr;
}

} // namespace Tessarine::Platform::Gpu
