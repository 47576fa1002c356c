#pragma once
// What the cube-face cameras (panorama and fish-eye) share: the views of
// the six faces written into the context's multi-view record, one tile of
// the layer each, and the resolve's first half: the tiles copied into a
// colour cube and a depth cube (six slices each) that a conversion then
// reads into the layer's final image.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DepthStencil;
class RenderTarget;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseRenderManager;
class CameraNode;
class RenderContext;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;

namespace CubeFaces {

// The layer a camera's resolve works on: the context's current layer, else
// the manager's first; null when there is none.
RenderLayer* ResolvedLayer(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager);

// Writes eyes x 6 views (face f of eye e is view 6e + f) of res x res into
// the context's multi-view record, four tiles a row; every view keeps the
// camera's position, the projection is the camera's own.
void WriteViews(Scenegraph::RenderContext* context, Scenegraph::CameraNode& camera, int32_t res, int32_t eyes,
                float interocularDistance);

// The context's 360-degree flag: its camera draws the six cube faces
// around it (a panorama or a fish-eye camera).
bool Renders360(const Scenegraph::RenderContext* context);

// The targets one resolve borrows from the render-target cache; whatever
// was not handed to the layer goes back when it is destroyed.
class ResolveTargets {
public:
    ResolveTargets() = default;
    ~ResolveTargets();
    ResolveTargets(const ResolveTargets&) = delete;
    ResolveTargets& operator=(const ResolveTargets&) = delete;

    // The output (W x H, the layer's colour format, cleared to transparent
    // black), with a depth stencil (cleared to 1) when withDepth, and the
    // colour cube (and the depth cube when withDepth) of res. False when
    // the output could not be borrowed.
    bool Borrow(uint32_t width, uint32_t height, Platform::Gpu::Format colourFormat, int32_t res, bool withDepth);
    // Draws the copy techniques for the faces of eye `eye` (view 6e + f
    // from its tile) into the cubes; false when "CopyTargetToFace" is
    // missing. The layer's inputs must be bound (BindLayerInputs).
    bool CopyFaces(BaseShader& effect, int32_t res, int32_t eye);
    // The cubes set on the effect for the conversion (none with null).
    void BindCubes(BaseShader& effect, bool bind) const;
    // The output becomes the layer's image (and its depth stencil, when the
    // layer holds one of its own); the replaced targets go back.
    void HandToLayer(RenderLayer& layer);

    D3D11::RenderTarget* m_output = nullptr;
    D3D11::DepthStencil* m_outputDepth = nullptr;
    D3D11::TextureArray* m_colourCube = nullptr;
    D3D11::TextureArray* m_depthCube = nullptr;
};

// Binds the layer's resolved colour and its depth (when withDepth) to the
// effect's "INPUTTARGET" / "INPUTDEPTHTARGET" variables and their
// multisampled twins.
void BindLayerInputs(BaseShader& effect, RenderLayer& layer, RenderContext& context, bool withDepth);
void UnbindLayerInputs(BaseShader& effect);

} // namespace CubeFaces

} // namespace Tessarine::Fwd
