#pragma once
// Small steps the line and trail renderers share: giving borrowed buffers
// back to the render-target cache, one compute pass by group count or from
// GPU-written dispatch words (unordered views unbound afterwards), the
// render context's focus values, and the context's matrices kept over a
// draw.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RawBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

namespace ParticleRender {

// Back to the cache (structured list); the pointer is emptied. Nothing for null.
void GiveBack(D3D11::StructuredBuffer*& buffer);
void GiveBack(D3D11::RawBuffer*& buffer);

// Selects the technique and dispatches x by y groups of it; false when the
// effect lacks it (the step is skipped).
bool Run(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y);
// The same with the dispatch words of an argument buffer.
bool RunIndirect(RenderContext* context, BaseShader* effect, const char* technique,
                 D3D11::DrawIndirectArgumentBuffer* arguments);

// BLURFOCUSPLANEDEPTH, BLURFOCUSRANGE, BLURINVFOCUSRANGE, BLURINFOCUSRANGE
// and DOFBLURPIXELSIZE from the context's depth-of-field values.
void BindFocus(RenderContext* context, BaseShader* effect);

// The context's world, view and projection, put back (with the derived
// matrices) when it goes.
class SavedMatrices {
public:
    explicit SavedMatrices(RenderContext& context);
    ~SavedMatrices();
    SavedMatrices(const SavedMatrices&) = delete;
    SavedMatrices& operator=(const SavedMatrices&) = delete;

private:
    RenderContext& m_context;
    Core::Matrix44 m_world;
    Core::Matrix44 m_view;
    Core::Matrix44 m_projection;
};

} // namespace ParticleRender
} // namespace Tessarine::Fwd
