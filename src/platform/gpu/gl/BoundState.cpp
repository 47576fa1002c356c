/*
 * Reads what a dispatch or draw has bound on the current GL context into flat lists of 32-bit
 * numbers, and builds tiny objects of the same description from such lists. The Describe functions
 * push numbers in a fixed order; StandIns picks them out by the Field enum, while StandInDraw
 * walks its list with a pointer, so reader and writer must change together. Encode and Decode
 * carry the bindings between the two sides as text. The GL context is the shared state: a StandIns
 * object has to be alive while the program it serves is dispatched or drawn, and destroyed with
 * the same context current.
 */
#include "platform/gpu/gl/BoundState.h"

#include "platform/gpu/gl/GlFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Tessarine::Platform::Gpu {

namespace {

// These follow from the enum: 17 texture fields (Target to MaxLevel), 29 for a sampled texture and
// 22 for an image. Sampler and image fields both start at index 17, so the kind decides what a
// number from there on means.
constexpr size_t kTextureFields = BoundBinding::MaxLevel + 1;
constexpr size_t kSampledFields = BoundBinding::SamplerObject + 1;
constexpr size_t kImageFields = BoundBinding::ImageFormat + 1;

// The sampler's fields, in their order from MinFilter: integers, then floats.
constexpr GLenum kSamplerInts[] = {GL_TEXTURE_MIN_FILTER,  GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                   GL_TEXTURE_WRAP_T,      GL_TEXTURE_WRAP_R,     GL_TEXTURE_COMPARE_MODE,
                                   GL_TEXTURE_COMPARE_FUNC};
// Kept apart from the integers because these need the float calls of GL and are stored as their
// bits.
constexpr GLenum kSamplerFloats[] = {GL_TEXTURE_MIN_LOD, GL_TEXTURE_MAX_LOD, GL_TEXTURE_LOD_BIAS,
                                     GL_TEXTURE_MAX_ANISOTROPY};
// Holds the tables to the enum: 17 + 7 integers reach MinLod at 24, and 4 floats more reach
// SamplerObject at 28. It checks the counts alone; the order within a table has to be kept by
// hand.
static_assert(BoundBinding::MinFilter + std::size(kSamplerInts) == BoundBinding::MinLod
              && BoundBinding::MinLod + std::size(kSamplerFloats) == BoundBinding::SamplerObject);

// Copies the bits instead of converting, so the value survives the text exactly: 1.0 becomes
// 3f800000 and comes back as 1.0 through BitsFloat.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A power of two has one bit set, so clearing the lowest leaves 0: 8 & 7 is 0, but 6 & 5 is 4. The
// first test keeps out 0 and negative sides; 1 passes.
bool PowerOfTwo(GLint side) { return side > 0 && (side & (side - 1)) == 0; }

bool Multisampled(GLint target)
{
    return target == GL_TEXTURE_2D_MULTISAMPLE || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

bool Layered(uint32_t target)
{
    return target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// The storage and view fields of a texture (the first kTextureFields).
bool DescribeTexture(uint32_t texture, uint32_t storage, BoundBinding& out)
{
    // Names are checked before the queries, which would otherwise raise GL errors for a name that
    // is no texture.
    if (!texture || !gl.IsTexture(texture)) return false;
    GLint target = 0, storageTarget = 0, format = 0, width = 0, height = 0, depth = 0, levels = 0;
    // A buffer's texels (no storage texture) are not described: the
    // driver answers no texture parameter of them, and a buffer texture of
    // the same format bound in their place made other code.
    if (!storage) return false;
    if (!gl.IsTexture(storage)) return false;
    gl.GetTextureParameteriv(texture, GL_TEXTURE_TARGET, &target);
    gl.GetTextureParameteriv(storage, GL_TEXTURE_TARGET, &storageTarget);
    // A failed query leaves its variable as it was, so a target still 0 means the driver gave no
    // answer.
    if (!target || Multisampled(target) || target == GL_TEXTURE_BUFFER || !storageTarget || Multisampled(storageTarget))
        return false;
    // The format is that of the texture bound, which for a view can differ from its storage's; the
    // sides, depth and level count are the storage's.
    gl.GetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    gl.GetTextureLevelParameteriv(storage, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTextureLevelParameteriv(storage, 0, GL_TEXTURE_HEIGHT, &height);
    gl.GetTextureLevelParameteriv(storage, 0, GL_TEXTURE_DEPTH, &depth);
    gl.GetTextureParameteriv(storage, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    // GL reports 0 immutable levels for a texture whose storage is not fixed.
    if (levels < 1) return false; // stand-ins are made with storage of fixed levels
    GLint view[4] = {}, swizzle[4] = {}, depthMode = 0, base = 0, max = 0;
    // For a texture that is no view these four stay 0. A ViewLevels of 0 is how StandIns later
    // knows that the storage itself is to be bound.
    if (texture != storage) {
        gl.GetTextureParameteriv(texture, GL_TEXTURE_VIEW_MIN_LEVEL, &view[0]);
        gl.GetTextureParameteriv(texture, GL_TEXTURE_VIEW_NUM_LEVELS, &view[1]);
        gl.GetTextureParameteriv(texture, GL_TEXTURE_VIEW_MIN_LAYER, &view[2]);
        gl.GetTextureParameteriv(texture, GL_TEXTURE_VIEW_NUM_LAYERS, &view[3]);
    }
    gl.GetTextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    gl.GetTextureParameteriv(texture, GL_DEPTH_STENCIL_TEXTURE_MODE, &depthMode);
    gl.GetTextureParameteriv(texture, GL_TEXTURE_BASE_LEVEL, &base);
    gl.GetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &max);
    // A 256 by 100 2D texture gives 1, a 64 by 64 by 32 3D one gives 7. Depth counts for 3D alone,
    // since in an array it is a number of layers and not a side.
    const uint32_t power = (PowerOfTwo(width) ? 1u : 0u) | (PowerOfTwo(height) ? 2u : 0u)
                           | (storageTarget == GL_TEXTURE_3D && PowerOfTwo(depth) ? 4u : 0u);
    // Replaces whatever the list held, in the order of Field from Target to MaxLevel. The callers
    // append their own fields right after, so the count here must stay kTextureFields.
    out.values = {uint32_t(target),
                  uint32_t(format),
                  uint32_t(storageTarget),
                  power,
                  uint32_t(levels),
                  uint32_t(Layered(uint32_t(storageTarget)) ? depth : 1),
                  uint32_t(view[0]),
                  uint32_t(view[1]),
                  uint32_t(view[2]),
                  uint32_t(view[3]),
                  uint32_t(swizzle[0]),
                  uint32_t(swizzle[1]),
                  uint32_t(swizzle[2]),
                  uint32_t(swizzle[3]),
                  uint32_t(depthMode),
                  uint32_t(base),
                  uint32_t(max)};
    return true;
}

// The side of a stand-in of `levels` levels (8 at most) whose side is (or
// is not) a power of two: the smallest that has that many.
GLsizei StandInSide(uint32_t levels, bool powerOfTwo)
{
    // Four levels need a side of 8, or 9 when it must not be a power of two. One level gives 1 or
    // 3, because 1 + 1 would be a power of two again. The caller keeps levels between 1 and 8,
    // without which the shift would be undefined for 0.
    const GLsizei pot = GLsizei(1) << (levels - 1);
    return powerOfTwo ? pot : (levels > 1 ? pot + 1 : 3);
}

} // namespace

// The 0 for an unknown kind is what makes Decode refuse a token.
size_t BoundState::FieldCount(char kind)
{
    switch (kind) {
    case BoundBinding::Sampled:
        return kSampledFields;
    case BoundBinding::Image:
        return kImageFields;
    default:
        return 0;
    }
}

// Appends the sampler's fields to the texture's, so that a successful result has 29 numbers
// whichever way it goes. After a false result the contents of out.values are not to be used.
bool BoundState::DescribeSampled(uint32_t texture, uint32_t storage, uint32_t sampler, BoundBinding& out)
{
    // With no texture the first 17 fields are zeros, Target among them. A sampler object bound
    // there is still described; with neither, the remaining 12 fields are zeros too.
    if (!texture) {
        out.values.assign(kTextureFields, 0);
        if (!sampler) {
            out.values.resize(kSampledFields, 0);
            return true;
        }
    } else if (!DescribeTexture(texture, storage, out)) {
        return false;
    }
    for (const GLenum name : kSamplerInts) {
        GLint value = 0;
        // The texture is asked only when there is no sampler object, and then it is not 0: the
        // case of neither has returned above.
        sampler ? gl.GetSamplerParameteriv(sampler, name, &value) : gl.GetTextureParameteriv(texture, name, &value);
        out.values.push_back(uint32_t(value));
    }
    for (const GLenum name : kSamplerFloats) {
        GLfloat value = 0;
        sampler ? gl.GetSamplerParameterfv(sampler, name, &value) : gl.GetTextureParameterfv(texture, name, &value);
        out.values.push_back(FloatBits(value));
    }
    out.values.push_back(sampler ? 1 : 0);
    return true;
}

// Needs out.unit set beforehand, as the texture is looked up from the image unit. Unlike a sampled
// unit, an image unit with no texture makes this false, since DescribeTexture refuses the name 0.
bool BoundState::DescribeImage(uint32_t storage, BoundBinding& out)
{
    GLint texture = 0;
    gl.GetIntegeri_v(GL_IMAGE_BINDING_NAME, out.unit, &texture);
    if (!DescribeTexture(uint32_t(texture), storage, out)) return false;
    // In the order of ImageLevel to ImageFormat, which brings the list to 22 numbers.
    static const GLenum kImage[] = {GL_IMAGE_BINDING_LEVEL, GL_IMAGE_BINDING_LAYERED, GL_IMAGE_BINDING_LAYER,
                                    GL_IMAGE_BINDING_ACCESS, GL_IMAGE_BINDING_FORMAT};
    for (const GLenum name : kImage) {
        GLint value = 0;
        gl.GetIntegeri_v(name, out.unit, &value);
        out.values.push_back(uint32_t(value));
    }
    return true;
}

// An image at unit 10 with the uniform name u starts as "ia.u:", its fields following with commas
// between. No bindings give an empty text, which Decode takes as a valid empty list.
std::string BoundState::Encode(const std::vector<BoundBinding>& bindings)
{
    std::string text;
    // The longest piece is a kind, eight digits, a point and the closing null, 11 characters in
    // all.
    char number[16];
    for (const BoundBinding& b : bindings) {
        if (!text.empty()) text += ' ';
        std::snprintf(number, sizeof number, "%c%x.", b.kind, b.unit);
        text += number + b.name + ':';
        for (size_t i = 0; i < b.values.size(); ++i) {
            std::snprintf(number, sizeof number, i ? ",%x" : "%x", b.values[i]);
            text += number;
        }
    }
    return text;
}

// Reads strictly from left to right and stops at the first mismatch. The list is cleared first,
// but after a failure it can hold the tokens read before the bad one, so callers must heed the
// result.
bool BoundState::Decode(const std::string& text, std::vector<BoundBinding>& bindings)
{
    bindings.clear();
    const char* at = text.c_str();
    auto hex = [&at](uint32_t& value) {
        // strtoull would skip spaces and take a sign, so the first character has to be a digit
        // already.
        if (!std::isxdigit(static_cast<unsigned char>(*at))) return false;
        char* end = nullptr;
        const unsigned long long read = std::strtoull(at, &end, 16);
        // More than 8 characters are refused even when they are leading zeros. The position moves
        // on only after a number is accepted.
        if (end - at > 8 || read > 0xffffffffull) return false;
        value = uint32_t(read);
        at = end;
        return true;
    };
    while (*at) {
        BoundBinding b;
        b.kind = *at++;
        const size_t fields = FieldCount(b.kind);
        // The order of these tests matters: at the end of the text the comparison fails and
        // returns at once, so the pointer just moved past the closing null is never read.
        if (!fields || !hex(b.unit) || *at++ != '.') return false;
        while (std::isalnum(static_cast<unsigned char>(*at)) || *at == '_') b.name += *at++;
        // The name ends at the first character that is not a letter, digit or underscore, so an
        // array element such as a[0] fails here at its bracket.
        if (b.name.empty() || *at++ != ':') return false;
        for (size_t i = 0; i < fields; ++i) {
            uint32_t value = 0;
            if ((i && *at++ != ',') || !hex(value)) return false;
            b.values.push_back(value);
        }
        // One space has to be followed by another token. A trailing space fails here, and a
        // doubled one on the next turn, because a space is no known kind.
        if (*at == ' ') {
            ++at;
            if (!*at) return false;
        } else if (*at) {
            return false;
        }
        bindings.push_back(std::move(b));
    }
    return true;
}

// GetString can return null, which must not reach std::string; such a part reads "unknown".
std::string BoundState::DriverTag()
{
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    return std::string(renderer ? renderer : "unknown") + "; " + (version ? version : "unknown");
}

// Expects lists of the full length for their kind, as the Describe functions and Decode produce
// them, since fields are indexed without a check. On a refusal the loop is left early and what was
// made so far stays recorded for the destructor.
StandIns::StandIns(uint32_t program, const std::vector<BoundBinding>& bindings)
{
    // Errors left by earlier calls are drained, so that the check at the end answers for this
    // constructor's calls.
    while (gl.GetError() != GL_NO_ERROR) {}
    for (const BoundBinding& b : bindings) {
        // The location is -1 for a name that is not an active uniform of the program.
        const GLint location = gl.GetUniformLocation(program, b.name.c_str());
        if (location < 0) {
            m_made = false;
            break;
        }
        // Sets the value on the named program directly, so the program need not be the current
        // one.
        gl.ProgramUniform1i(program, location, GLint(b.unit));
        const std::vector<uint32_t>& v = b.values;
        const GLenum target = v[BoundBinding::Target], format = v[BoundBinding::Format];
        GLuint texture = 0;
        if (target == 0) {
            // Nothing bound (the driver's own texture).
            gl.BindTextureUnit(b.unit, 0);
            m_textureUnits.push_back(b.unit);
            // Without a sampler object the sampler fields of such a unit are zeros from
            // DescribeSampled, which are no filters or wraps to set.
            if (v[BoundBinding::SamplerObject]) BindSampler(b);
            continue;
        }
        // One level or more keys the code, not how many: as few as the view
        // needs. Textures of more than a few texels are not made.
        const bool viewed = v[BoundBinding::ViewLevels] != 0;
        // For a storage of 10 levels viewed from level 2 for 3 levels, the view ends at 5, so 5
        // levels are made. With no view the end is 0 and is raised to 2. A storage of one level
        // keeps one, which also keeps the clamp's lower bound from passing its upper.
        const uint32_t viewEnd = viewed ? v[BoundBinding::ViewLevel] + v[BoundBinding::ViewLevels] : 0;
        const uint32_t levels = v[BoundBinding::Levels] > 1 ? std::clamp<uint32_t>(viewEnd, 2, v[BoundBinding::Levels])
                                                            : v[BoundBinding::Levels];
        const uint32_t power = v[BoundBinding::PowerOfTwo];
        // Tested after the reduction above, so a long chain passes if its view ends by level 8.
        // The largest side is then 129 texels.
        if (levels < 1 || levels > 8 || v[BoundBinding::Layers] > 256) {
            m_made = false;
            break;
        }
        GLuint storage = 0;
        const GLenum storageTarget = v[BoundBinding::StorageTarget];
        // Only a view can have another target than its storage.
        if (!viewed && storageTarget != target) {
            m_made = false;
            break;
        }
        gl.CreateTextures(storageTarget, 1, &storage);
        // Recorded at once, so the destructor deletes it whichever way the loop is left.
        m_textures.push_back(storage);
        const GLsizei w = StandInSide(levels, power & 1), h = StandInSide(levels, power & 2);
        const GLsizei layers = GLsizei(std::max<uint32_t>(1, v[BoundBinding::Layers]));
        switch (storageTarget) {
        case GL_TEXTURE_1D:
            gl.TextureStorage1D(storage, GLsizei(levels), format, w);
            break;
        case GL_TEXTURE_1D_ARRAY:
            gl.TextureStorage2D(storage, GLsizei(levels), format, w, layers);
            break;
        case GL_TEXTURE_2D:
        case GL_TEXTURE_RECTANGLE:
            gl.TextureStorage2D(storage, GLsizei(levels), format, w, h);
            break;
        // The faces of a cube are square, so the width's bit decides both sides.
        case GL_TEXTURE_CUBE_MAP:
            gl.TextureStorage2D(storage, GLsizei(levels), format, w, w);
            break;
        case GL_TEXTURE_3D:
            gl.TextureStorage3D(storage, GLsizei(levels), format, w, h, StandInSide(levels, power & 4));
            break;
        case GL_TEXTURE_2D_ARRAY:
            gl.TextureStorage3D(storage, GLsizei(levels), format, w, h, layers);
            break;
        // GL counts the layers of a cube array in faces, both when asked for the depth and here:
        // three cubes are 18.
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            gl.TextureStorage3D(storage, GLsizei(levels), format, w, w, layers);
            break;
        default:
            m_made = false;
            break;
        }
        // The break in the default case leaves just the switch; this one leaves the loop.
        if (!m_made) break;
        texture = storage;
        if (viewed) {
            // TextureView needs a name that has no target yet. CreateTextures would give it one
            // and the view would be refused.
            gl.GenTextures(1, &texture);
            m_textures.push_back(texture);
            gl.TextureView(texture, target, storage, format, v[BoundBinding::ViewLevel], v[BoundBinding::ViewLevels],
                           v[BoundBinding::ViewLayer], v[BoundBinding::ViewLayers]);
        }
        // These go to the texture that will be bound, the view if there is one, because a view has
        // parameters of its own.
        const GLint swizzle[4] = {GLint(v[BoundBinding::SwizzleR]), GLint(v[BoundBinding::SwizzleG]),
                                  GLint(v[BoundBinding::SwizzleB]), GLint(v[BoundBinding::SwizzleA])};
        gl.TextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        gl.TextureParameteri(texture, GL_DEPTH_STENCIL_TEXTURE_MODE, GLint(v[BoundBinding::DepthMode]));
        gl.TextureParameteri(texture, GL_TEXTURE_BASE_LEVEL, GLint(v[BoundBinding::BaseLevel]));
        gl.TextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, GLint(v[BoundBinding::MaxLevel]));
        // Must leave before BindSampler: in an image's list the numbers from MinFilter on are the
        // image unit's.
        if (b.kind == BoundBinding::Image) {
            gl.BindImageTexture(b.unit, texture, GLint(v[BoundBinding::ImageLevel]),
                                v[BoundBinding::ImageLayered] ? GL_TRUE : GL_FALSE, GLint(v[BoundBinding::ImageLayer]),
                                v[BoundBinding::ImageAccess], v[BoundBinding::ImageFormat]);
            m_imageUnits.push_back(b.unit);
            continue;
        }
        gl.BindTextureUnit(b.unit, texture);
        m_textureUnits.push_back(b.unit);
        // A sampler object is made even when the texture's own parameters were recorded. They are
        // in the same fields, and a bound sampler object takes precedence over the texture's.
        BindSampler(b);
    }
    // One pending error is enough to refuse the whole set, as the driver's code would be for some
    // other state.
    if (gl.GetError() != GL_NO_ERROR) m_made = false;
}

// Each table's position is added to its first field, so the sampler gets back what DescribeSampled
// read from the same tables.
void StandIns::BindSampler(const BoundBinding& b)
{
    const std::vector<uint32_t>& v = b.values;
    GLuint sampler = 0;
    gl.CreateSamplers(1, &sampler);
    m_samplers.push_back(sampler);
    for (size_t i = 0; i < std::size(kSamplerInts); ++i)
        gl.SamplerParameteri(sampler, kSamplerInts[i], GLint(v[BoundBinding::MinFilter + i]));
    for (size_t i = 0; i < std::size(kSamplerFloats); ++i)
        gl.SamplerParameterf(sampler, kSamplerFloats[i], BitsFloat(v[BoundBinding::MinLod + i]));
    gl.BindSampler(b.unit, sampler);
    m_samplerUnits.push_back(b.unit);
}

// Leaves the units empty and does not restore what they held before the constructor. The program's
// uniforms keep their units.
StandIns::~StandIns()
{
    for (const uint32_t unit : m_textureUnits) gl.BindTextureUnit(unit, 0);
    for (const uint32_t unit : m_samplerUnits) gl.BindSampler(unit, 0);
    for (const uint32_t unit : m_imageUnits) gl.BindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R8);
    if (!m_samplers.empty()) gl.DeleteSamplers(GLsizei(m_samplers.size()), m_samplers.data());
    if (!m_textures.empty()) gl.DeleteTextures(GLsizei(m_textures.size()), m_textures.data());
}

namespace {

// Both the describing and the rebuilding loops run to these limits, so changing one changes the
// length of a description.
constexpr uint32_t kTargets = 8, kAttributes = 16;
// The draw's fields, in turn: the primitive; for each of 8 draw buffers
// the target's format (0: none); the depth target's format; the samples;
// for each draw buffer blending on, its source and destination factors
// and equations of colour and alpha and its write mask; then kGlobal's
// switches and values; then for each of 16 attributes whether it is
// enabled, its size, type, normalized, integer, relative offset, binding,
// the binding's stride and divisor.
constexpr GLenum kSwitches[] = {GL_SAMPLE_ALPHA_TO_COVERAGE, GL_MULTISAMPLE, GL_SAMPLE_MASK, GL_DEPTH_TEST,
                                GL_DEPTH_CLAMP, GL_STENCIL_TEST, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                                GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_SCISSOR_TEST, GL_FRAMEBUFFER_SRGB,
                                GL_PRIMITIVE_RESTART_FIXED_INDEX, GL_PROGRAM_POINT_SIZE, GL_LINE_SMOOTH,
                                GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2, GL_CLIP_DISTANCE3,
                                GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5, GL_CLIP_DISTANCE6, GL_CLIP_DISTANCE7};
// StandInDraw reads these by position, from values[0] for the depth function to values[18] for the
// clip depth mode; a new entry in the middle shifts the ones after it.
constexpr GLenum kValues[] = {GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_STENCIL_FUNC, GL_STENCIL_VALUE_MASK,
                              GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
                              GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_VALUE_MASK,
                              GL_STENCIL_BACK_WRITEMASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                              GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_POLYGON_MODE,
                              GL_CLIP_ORIGIN, GL_CLIP_DEPTH_MODE};
// The order is that of the arguments of BlendFuncSeparatei, then of BlendEquationSeparatei.
constexpr GLenum kBlend[] = {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                             GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
// Read back as v[0] to v[8] for each attribute.
constexpr GLenum kAttribute[] = {GL_VERTEX_ATTRIB_ARRAY_ENABLED,    GL_VERTEX_ATTRIB_ARRAY_SIZE,
                                 GL_VERTEX_ATTRIB_ARRAY_TYPE,       GL_VERTEX_ATTRIB_ARRAY_NORMALIZED,
                                 GL_VERTEX_ATTRIB_ARRAY_INTEGER,    GL_VERTEX_ATTRIB_RELATIVE_OFFSET,
                                 GL_VERTEX_ATTRIB_BINDING,          GL_VERTEX_ATTRIB_ARRAY_STRIDE,
                                 GL_VERTEX_ATTRIB_ARRAY_DIVISOR};
// The 8 colour formats, the depth format and the samples.
constexpr size_t kTargetFields = kTargets + 2;
// Eight numbers for each draw buffer: the blend switch, the six of kBlend and the write mask.
constexpr size_t kBlendFields = kTargets * (2 + std::size(kBlend));
constexpr size_t kAttributeFields = kAttributes * std::size(kAttribute);

// The format and samples of a framebuffer's attachment; false when it is
// not a texture (or nothing).
bool AttachmentFormat(GLuint framebuffer, GLenum attachment, uint32_t& format, uint32_t& samples)
{
    // The type is asked first because a renderbuffer's name would mean nothing to the texture
    // queries. The format is then taken at the attached level; both outputs are left alone unless
    // the attachment is a texture.
    GLint type = GL_NONE, name = 0, level = 0;
    gl.GetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE) return false;
    gl.GetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    gl.GetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL,
                                                &level);
    GLint internal = 0, count = 0;
    gl.GetTextureLevelParameteriv(GLuint(name), level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    gl.GetTextureLevelParameteriv(GLuint(name), level, GL_TEXTURE_SAMPLES, &count);
    format = uint32_t(internal);
    samples = uint32_t(count);
    return internal != 0;
}

// Decides the attachment point in StandInDraw: a packed format such as GL_DEPTH24_STENCIL8 has to
// serve the stencil test as well as the depth test.
bool DepthAndStencil(uint32_t format)
{
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 || format == GL_STENCIL_INDEX8;
}

} // namespace

// 1 + 10 + 64 + 23 + 19 + 144, which is 261 numbers.
const size_t BoundState::kDrawFields =
        1 + kTargetFields + kBlendFields + std::size(kSwitches) + std::size(kValues) + kAttributeFields;

// The result is either empty or exactly kDrawFields long; StandInDraw refuses an empty one by its
// size.
std::vector<uint32_t> BoundState::DescribeDraw(uint32_t mode)
{
    GLint framebuffer = 0;
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (!framebuffer) return {};
    std::vector<uint32_t> v = {mode};
    uint32_t samples = 0;
    for (uint32_t i = 0; i < kTargets; ++i) {
        GLint buffer = GL_NONE;
        // The answer is the attachment this output writes to, such as GL_COLOR_ATTACHMENT2, or
        // GL_NONE. An output of none is recorded as format 0, so later ones keep their place.
        gl.GetIntegerv(GL_DRAW_BUFFER0 + i, &buffer);
        uint32_t format = 0, count = 0;
        if (buffer != GL_NONE && !AttachmentFormat(GLuint(framebuffer), GLenum(buffer), format, count)) return {};
        v.push_back(format);
        // GL reports 0 samples for a texture that is not multisampled, so the largest count
        // describes the framebuffer.
        samples = std::max(samples, count);
    }
    uint32_t depth = 0, count = 0;
    GLint type = GL_NONE;
    gl.GetNamedFramebufferAttachmentParameteriv(GLuint(framebuffer), GL_DEPTH_ATTACHMENT,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE && !AttachmentFormat(GLuint(framebuffer), GL_DEPTH_ATTACHMENT, depth, count)) return {};
    v.push_back(depth);
    v.push_back(std::max(samples, count));
    for (uint32_t i = 0; i < kTargets; ++i) {
        v.push_back(gl.IsEnabledi(GL_BLEND, i) ? 1 : 0);
        for (const GLenum name : kBlend) {
            GLint value = 0;
            gl.GetIntegeri_v(name, i, &value);
            v.push_back(uint32_t(value));
        }
        GLboolean mask[4] = {};
        gl.GetBooleani_v(GL_COLOR_WRITEMASK, i, mask);
        // Red is bit 0 and alpha bit 3: colour written without alpha gives 7.
        v.push_back(uint32_t(mask[0]) | uint32_t(mask[1]) << 1 | uint32_t(mask[2]) << 2 | uint32_t(mask[3]) << 3);
    }
    for (const GLenum name : kSwitches) v.push_back(gl.IsEnabled(name) ? 1 : 0);
    for (const GLenum name : kValues) {
        // Room for two, since GL_POLYGON_MODE can be answered with a front and a back value; the
        // first is kept.
        GLint value[2] = {};
        if (name == GL_DEPTH_WRITEMASK) {
            GLboolean on = GL_FALSE;
            gl.GetBooleanv(name, &on);
            value[0] = on;
        } else {
            gl.GetIntegerv(name, value);
        }
        v.push_back(uint32_t(value[0]));
    }
    // Disabled attributes are recorded too, which keeps the length fixed.
    for (uint32_t i = 0; i < kAttributes; ++i)
        for (const GLenum name : kAttribute) {
            GLint value = 0;
            gl.GetVertexAttribiv(i, name, &value);
            v.push_back(uint32_t(value));
        }
    return v;
}

bool StandInDraw(const std::vector<uint32_t>& state, uint32_t vertexProgram, uint32_t pixelProgram)
{
    // This one check is what lets the pointer below walk the list without further bounds tests.
    if (state.size() != BoundState::kDrawFields) return false;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    const uint32_t* v = state.data();
    const GLenum mode = *v++;
    const uint32_t* formats = v;
    v += kTargets;
    const uint32_t depth = *v++, samples = *v++;
    // Refused before any object is made, so returning here leaves nothing to delete.
    if (samples > 16) return false;
    std::vector<GLuint> textures;
    // Makes a 4 by 4 texture and notes it for deletion at the end. Fixed sample locations are
    // asked for throughout, as attachments that differ in this make a framebuffer incomplete.
    auto target = [&](uint32_t format) {
        GLuint texture = 0;
        gl.CreateTextures(samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, 1, &texture);
        if (samples > 1)
            gl.TextureStorage2DMultisample(texture, GLsizei(samples), format, 4, 4, GL_TRUE);
        else
            gl.TextureStorage2D(texture, 1, format, 4, 4);
        textures.push_back(texture);
        return texture;
    };
    GLuint framebuffer = 0, pipeline = 0, vao = 0, buffer = 0;
    gl.CreateFramebuffers(1, &framebuffer);
    GLenum buffers[kTargets];
    for (uint32_t i = 0; i < kTargets; ++i) {
        // Output i uses attachment i here, whichever attachment the recorded draw had it write to;
        // the format belonging to each output is what is kept.
        buffers[i] = formats[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (formats[i]) gl.NamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0 + i, target(formats[i]), 0);
    }
    if (depth)
        gl.NamedFramebufferTexture(framebuffer, DepthAndStencil(depth) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   target(depth), 0);
    gl.NamedFramebufferDrawBuffers(framebuffer, GLsizei(kTargets), buffers);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // The step of 8 numbers has to match what DescribeDraw pushes for each draw buffer.
    for (uint32_t i = 0; i < kTargets; ++i, v += 2 + std::size(kBlend)) {
        v[0] ? gl.Enablei(GL_BLEND, i) : gl.Disablei(GL_BLEND, i);
        gl.BlendFuncSeparatei(i, v[1], v[2], v[3], v[4]);
        gl.BlendEquationSeparatei(i, v[5], v[6]);
        const uint32_t mask = v[7];
        gl.ColorMaski(i, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    }
    for (const GLenum name : kSwitches) *v++ ? gl.Enable(name) : gl.Disable(name);
    const uint32_t* values = v;
    v += std::size(kValues);
    gl.DepthFunc(values[0]);
    gl.DepthMask(values[1] ? GL_TRUE : GL_FALSE);
    // The stencil reference is not among the recorded values, so 0 is given for both faces.
    gl.StencilFuncSeparate(GL_FRONT, values[2], 0, values[3]);
    gl.StencilMaskSeparate(GL_FRONT, values[4]);
    gl.StencilOpSeparate(GL_FRONT, values[5], values[6], values[7]);
    gl.StencilFuncSeparate(GL_BACK, values[8], 0, values[9]);
    gl.StencilMaskSeparate(GL_BACK, values[10]);
    gl.StencilOpSeparate(GL_BACK, values[11], values[12], values[13]);
    gl.CullFace(values[14]);
    gl.FrontFace(values[15]);
    gl.PolygonMode(GL_FRONT_AND_BACK, values[16]);
    gl.ClipControl(values[17], values[18]);
    gl.CreateVertexArrays(1, &vao);
    // Room for the triangle's vertices at any stride and offset the driver
    // allows (2048 bytes each at most).
    gl.CreateBuffers(1, &buffer);
    // Three vertices at a stride of 2048 and an offset as large again end near 8192 bytes, within
    // this size. The contents are left undefined, as nothing drawn from them is kept.
    gl.NamedBufferStorage(buffer, 16384, nullptr, 0);
    for (uint32_t i = 0; i < kAttributes; ++i, v += std::size(kAttribute)) {
        if (!v[0]) continue;
        const GLuint binding = v[6];
        if (binding >= kAttributes) continue;
        gl.EnableVertexArrayAttrib(vao, i);
        if (v[4])
            gl.VertexArrayAttribIFormat(vao, i, GLint(v[1]), v[2], v[5]);
        else
            gl.VertexArrayAttribFormat(vao, i, GLint(v[1]), v[2], v[3] ? GL_TRUE : GL_FALSE, v[5]);
        gl.VertexArrayAttribBinding(vao, i, binding);
        // Attributes that share a binding set it again with their own recorded stride and divisor.
        gl.VertexArrayVertexBuffer(vao, binding, buffer, 0, GLsizei(v[7]));
        gl.VertexArrayBindingDivisor(vao, binding, v[8]);
    }
    gl.CreateProgramPipelines(1, &pipeline);
    gl.UseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertexProgram);
    gl.UseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, pixelProgram);
    // A program made current by UseProgram would take precedence over the pipeline.
    gl.UseProgram(0);
    gl.BindProgramPipeline(pipeline);
    gl.BindVertexArray(vao);
    gl.Viewport(0, 0, 4, 4);
    gl.Enable(GL_RASTERIZER_DISCARD);
    // After an error some of the state was not applied, and a draw would make code for a different
    // one, so it is skipped.
    const bool made = gl.GetError() == GL_NO_ERROR;
    if (made) gl.DrawArrays(mode, 0, 3);
    // Waits until the driver is done with the draw before its objects are unbound and deleted.
    gl.Finish();
    gl.Disable(GL_RASTERIZER_DISCARD);
    gl.BindVertexArray(0);
    gl.BindProgramPipeline(0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.DeleteProgramPipelines(1, &pipeline);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteTextures(GLsizei(textures.size()), textures.data());
    return made;
}

} // namespace Tessarine::Platform::Gpu
