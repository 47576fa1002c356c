#pragma once
// Internal: how each DXGI format is stored, uploaded and read in OpenGL.

#include "platform/gpu/GpuTypes.h"

namespace Tessarine::Platform::Gpu {

struct GlFormat {
    uint32_t internalFormat = 0; // sized internal format of storage and views
    uint32_t format = 0;         // pixel transfer format
    uint32_t type = 0;           // pixel transfer type (0 when compressed)
    // Texture swizzle of views (BGRX, A8, stencil in green), all zero for
    // none. GL_ZERO is 0 too, so a swizzle may begin with a zero: ask
    // Swizzled(), never swizzle[0].
    uint32_t swizzle[4] = {0, 0, 0, 0};
    bool Swizzled() const { return (swizzle[0] | swizzle[1] | swizzle[2] | swizzle[3]) != 0; }
    // Vertex attribute form: component count (or GL_BGRA), type, normalised.
    int vertexSize = 0;
    uint32_t vertexType = 0;
    bool vertexNormalized = false;
    bool vertexInteger = false;
    // The GLSL image format qualifier ("rgba8", "r32ui"...), or null.
    const char* imageQualifier = nullptr;
};

const GlFormat& GetGlFormat(Format format);

// Storage of a texture created in the format with the bind flags: typeless
// depth families become depth formats when bound as depth stencil.
uint32_t GlStorageFormat(Format format, uint32_t bindFlags);

// The pixel transfer format and type that read the depth or stencil aspect.
bool GlIsDepthInternal(uint32_t internalFormat);

} // namespace Tessarine::Platform::Gpu
