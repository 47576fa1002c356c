#pragma once
// Internal: what a compute program had bound at its first dispatch, and a
// pair of programs at its first draw, that a software rasterizer keys the
// programs' machine code by, and stand-ins of the same key made on another
// context.
//
// llvmpipe makes a compute program's code at its first dispatch for the
// textures, samplers and images bound (found by probing Mesa 22.3): each
// texture's target, format, swizzle, whether each side of its storage's
// level 0 is a power of two (1 is one), whether it has one level or more,
// the view's first level, and the sampler's filters, wraps, level-of-detail
// range and bias, compare mode; an image's format (and its storage's: a
// stand-in's storage is of the format of the texture bound). Sizes beyond
// the power-of-two-ness, and level counts beyond one, do not key the code.
// Samplers and images reach their units through the program's uniforms,
// which the device sets after the link. So a start records each such
// binding (Describe..., on the main thread, after the dispatch's resources
// are bound) with its uniform's name as a line of text (Encode), and the
// linking contexts give their program's uniforms the same units and bind
// textures of a few texels of the same description there (StandIns)
// before they dispatch the program with an empty grid: the driver makes
// the code the main context's first dispatch then finds in its shader
// cache. Nothing of it runs.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

struct BoundBinding {
    enum Kind : char { Sampled = 't', Image = 'i' };
    char kind = Sampled;
    uint32_t unit = 0;
    std::string name; // the program's uniform the unit is given to
    // The fields, in the order the line writes them (FieldCount of each kind): for
    // every kind the target and the format; textures and images their
    // storage and view; sampled textures the sampler; images the image
    // unit's own.
    enum Field {
        Target,
        Format,
        StorageTarget,
        PowerOfTwo, // bit 0 the width of the storage's level 0, bit 1 its height, bit 2 its depth
        Levels,
        Layers,
        ViewLevel,
        ViewLevels,
        ViewLayer,
        ViewLayers,
        SwizzleR,
        SwizzleG,
        SwizzleB,
        SwizzleA,
        DepthMode,
        BaseLevel,
        MaxLevel,
        MinFilter,
        MagFilter,
        WrapS,
        WrapT,
        WrapR,
        CompareMode,
        CompareFunc,
        MinLod,
        MaxLod,
        LodBias,
        Anisotropy,
        SamplerObject, // 1 when a sampler object was bound (its fields above), 0 the texture's own
        ImageLevel = MinFilter,
        ImageLayered,
        ImageLayer,
        ImageAccess,
        ImageFormat,
    };
    std::vector<uint32_t> values; // floats as their bits
};

class BoundState {
public:
    // The number of fields of each kind; 0 for a kind not known.
    static size_t FieldCount(char kind);
    // What is bound to the units of one dispatch: `texture` the bound name,
    // `storage` the texture whose storage it views (itself when it is no
    // view), `sampler` the sampler object bound (0: the texture's own
    // parameters). False when a binding cannot be stood in for (nothing
    // bound, multisampled).
    // `out` holds the kind, the unit and the uniform's name when called. A
    // unit of no texture is described as one of target 0 (the driver
    // samples a texture of its own there).
    static bool DescribeSampled(uint32_t texture, uint32_t storage, uint32_t sampler, BoundBinding& out);
    static bool DescribeImage(uint32_t storage, BoundBinding& out);

    // One line's text and back: tokens "<kind><unit>.<name>:<field>,<field>..."
    // (numbers in hexadecimal), apart by spaces. Decode is false for a text
    // of a token not of that form (a name of other characters than GLSL's),
    // of another count of fields or of a kind not known.
    static std::string Encode(const std::vector<BoundBinding>& bindings);
    static bool Decode(const std::string& text, std::vector<BoundBinding>& bindings);

    // The driver the descriptions hold for (its renderer and version).
    static std::string DriverTag();

    // A draw's code is keyed besides by its targets' formats, blend, depth,
    // stencil and rasterizer state and vertex layout: those of the current
    // context for a draw of the GL primitive `mode` (kDrawFields numbers,
    // the same order StandInDraw reads), empty when the draw framebuffer
    // cannot be stood in for (the default one, or a target not a texture).
    static std::vector<uint32_t> DescribeDraw(uint32_t mode);
    static const size_t kDrawFields;
};

// A draw of the two programs (linked, stand-ins bound) on a framebuffer of
// a few texels of the described formats, with the described state and a
// vertex layout of the same formats, the rasterizer discarding: the driver
// makes the programs' code for that state and draws nothing. False when
// the driver refused any of it. Leaves the state of the current context
// as the draw needed it; the objects it made are deleted.
bool StandInDraw(const std::vector<uint32_t>& state, uint32_t vertexProgram, uint32_t pixelProgram);

// Stand-ins of the bindings, bound on the current context until the
// object leaves (it deletes them), their units given to the program's
// uniforms. Made() is false when the driver refused any of them or the
// program has no such uniform: the dispatch would make other code.
class StandIns {
public:
    StandIns(uint32_t program, const std::vector<BoundBinding>& bindings);
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;
    bool Made() const { return m_made; }

private:
    // A sampler object of the binding's sampler fields, bound to its unit.
    void BindSampler(const BoundBinding& b);
    std::vector<uint32_t> m_textures, m_samplers, m_samplerUnits, m_imageUnits, m_textureUnits;
    bool m_made = true;
};

} // namespace Tessarine::Platform::Gpu
