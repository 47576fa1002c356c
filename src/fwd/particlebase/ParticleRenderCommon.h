#pragma once
// Small steps the point, line, trail and geometry connection renderers
// share: borrowing cleared buffers from the render-target cache and giving
// them back, one compute pass by group count or from GPU-written dispatch
// words (unordered views unbound afterwards), the render context's focus
// values, the context's matrices kept over a draw, and the layer's depth
// read by soft-depth draws, the view loop of culled draws.

#include "core/math/Matrix44.h"

#include <cstdint>
#include <functional>

namespace Tessarine::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class IndexBuffer;
class RawBuffer;
class RenderTargetCache;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
struct MultiViewState;

namespace ParticleRender {

// The render device's render-target cache, or null.
D3D11::RenderTargetCache* Cache();
// A writable cache buffer with every 32-bit word set to the value; null
// when the cache has none.
D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value);
// Back to the cache (the kind's list); the pointer is emptied. Nothing for null.
void GiveBack(D3D11::StructuredBuffer*& buffer);
void GiveBack(D3D11::RawBuffer*& buffer);
void GiveBack(D3D11::IndexBuffer*& buffer);
void GiveBack(D3D11::VolumeTexture*& volume);
void GiveBack(D3D11::Texture*& texture);
// A volume by the semantic: its unordered view for an "RW..." semantic,
// else its shader view; null unbinds. Absent variables are skipped.
void BindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume);

// Selects the technique and dispatches x by y by z groups of it; false when
// the effect lacks it (the step is skipped).
bool Run(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y,
         uint32_t z = 1);
// x by y by z groups of the technique, views left bound; false when the
// effect lacks it or a count is 0 (the step is skipped).
bool RunGroups(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y,
               uint32_t z);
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

// The opaque depth a soft-depth draw reads: the depth buffer of the
// context's render layer (else the render manager's first), when the
// context draws a single view and that depth is a single-sampled texture;
// null otherwise.
D3D11::DepthStencil* ReadableLayerDepth(RenderContext* context);

// While it lives, the targets bound now stay bound without their depth
// buffer, so that a draw without depth testing can read that depth as a
// texture (a depth buffer bound as a target may not show its latest
// contents to a shader). Nothing happens on an empty target stack.
class DepthDetached {
public:
    DepthDetached();
    ~DepthDetached();
    DepthDetached(const DepthDetached&) = delete;
    DepthDetached& operator=(const DepthDetached&) = delete;

private:
    bool m_pushed = false;
};

// True for the views of a two-eye camera (stereo or headset): two views,
// the left eye's first.
bool IsEyePair(const MultiViewState& views);

// The view loop of the renderers that cull on the GPU before they draw.
// The two eyes of a two-eye camera count as one view: `cull` runs once with
// the left eye's matrices and PROJECTION2 the right eye's (whatever lies
// outside both frusta goes), then `draw` runs for each eye with its own
// matrices and viewport. Otherwise each view of the camera (or the single
// view) takes its matrices, PROJECTION2 its own projection, then `cull` and
// `draw`. The context's matrices are restored afterwards.
void CullAndDrawViews(RenderContext* context, BaseShader* effect, const std::function<void()>& cull,
                      const std::function<void()>& draw);

} // namespace ParticleRender
} // namespace Tessarine::Fwd
