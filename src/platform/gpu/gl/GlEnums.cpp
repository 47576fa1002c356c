/*
 * Translates Direct3D 11 state values into the OpenGL enums that stand for them. The functions are
 * pure: they keep no state, need no current context and can be called in any order from any
 * thread. None reports a failure, since a value without a counterpart falls back to a fixed
 * default, so a wrong input shows up as wrong rendering rather than as an error.
 */
#include "platform/gpu/gl/GlEnums.h"

#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

uint32_t GlBlend(Blend b)
{
    switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DEST_COLOR: return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    // Serves the alpha equation too: there OpenGL takes the constant's alpha for
    // GL_CONSTANT_COLOR.
    case BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case BLEND_SRC1_COLOR: return GL_SRC1_COLOR;
    case BLEND_INV_SRC1_COLOR: return GL_ONE_MINUS_SRC1_COLOR;
    case BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
    case BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    }
    // Reached by values without a case, such as a zeroed description; the factor then leaves its
    // operand unscaled.
    return GL_ONE;
}

uint32_t GlBlendOp(BlendOp op)
{
    switch (op) {
    case BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLEND_OP_MIN: return GL_MIN;
    case BLEND_OP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

uint32_t GlCompare(ComparisonFunc f)
{
    // Indexed by the Direct3D value itself, which runs from 1 to 8: 4 gives GL_LEQUAL. Slot 0 is
    // the fallback that values above 8 are sent to as well, so the order must not change.
    static const GLenum kCompare[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return kCompare[uint32_t(f) <= 8 ? uint32_t(f) : 0u];
}

uint32_t GlStencilOp(StencilOp op)
{
    // Same scheme as in GlCompare, with KEEP as the fallback in slot 0. GL_INCR and GL_DECR clamp
    // at the ends of the range, so they stand at the saturating values 4 and 5; the wrapping forms
    // stand at 7 and 8.
    static const GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR,
                                  GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return kOps[uint32_t(op) <= 8 ? uint32_t(op) : 0u];
}

uint32_t GlTopology(PrimitiveTopology t)
{
    switch (t) {
    case PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
    case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
    default:
        // All 32 patch lists become one enum, so the control point count is lost here; OpenGL
        // takes it separately, as GL_PATCH_VERTICES. Anything else, triangle lists included, draws
        // as triangles.
        return t >= PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST && t <= PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST
                   ? GL_PATCHES
                   : GL_TRIANGLES;
    }
}

uint32_t GlAddress(TextureAddressMode mode)
{
    switch (mode) {
    case TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_CLAMP_TO_EDGE;
    }
}

bool IsLayeredTarget(uint32_t target)
{
    // A plain cube map counts as layered because its six faces are addressed as layers, and a 3D
    // texture because its depth slices are.
    return target == GL_TEXTURE_1D_ARRAY || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP ||
           target == GL_TEXTURE_CUBE_MAP_ARRAY || target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}

} // namespace Tessarine::Platform::Gpu
