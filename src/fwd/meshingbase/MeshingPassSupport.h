#pragma once
// The small steps the meshing nodes' GPU passes share: binding volumes and
// buffers by semantic (a semantic starting "RW" takes the unordered-access
// view, others the shader view; null unbinds; nothing when the effect lacks
// the variable), setting values by semantic, running a technique, and
// borrowing from and giving back to the render-target cache; and the slot
// of the effect a node runs.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class BaseNode;
class NodeInput;
} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class BaseShader;
class EffectRenderElement;
class ProceduralShaderGenerator;
class RenderContext;
class RenderJob;
class RenderLayer;
class RenderManager;
using EffectDrawCallback = bool (*)(void* user, EffectRenderElement* element, RenderContext* context,
                                    RenderManager* manager, int32_t passType, BaseShader* effect);

// The effect a node runs: one the document put in the "in use" slot (not
// owned), else the class's own, made from its embedded source by the first
// instance that needs it on a device and shared by reference count (the
// last holder's release frees it, and a later node makes it again). Main
// thread only.
class MeshingEffectSlot {
public:
    MeshingEffectSlot(BaseShader*& classEffect, const char* effectName) : m_classEffect(classEffect), m_name(effectName) {}
    ~MeshingEffectSlot() { Release(); }
    MeshingEffectSlot(const MeshingEffectSlot&) = delete;
    MeshingEffectSlot& operator=(const MeshingEffectSlot&) = delete;

    // The effect in use, else the class effect (then put in the slot); null
    // without a device or when the source does not compile.
    BaseShader* InUse();
    // The document's effect when not null, else the class effect; the slot
    // is left as it is (for nodes that keep the document's effect apart).
    BaseShader* Get(BaseShader* document) { return document ? document : ClassEffect(); }
    // Gives back this instance's reference on the class effect.
    void Release();

    BaseShader* m_inUse = nullptr;

private:
    // This instance's reference on the class effect, taken on first use.
    BaseShader* ClassEffect();

    BaseShader*& m_classEffect;
    const char* m_name;
    BaseShader* m_own = nullptr; // one reference on the class effect
};

// The values the voxel and volume roots' techniques share.
struct MeshingVolumeShading {
    uint32_t grid[3] = {1, 1, 1};
    float previousFrameFeedback = 0.0f;
    float shadowAbsorb = 0.0f;
    float aoDistance = 0.0f;
    float aoAmount = 0.0f;
    float lightingBrightness = 0.0f;
    float distanceAlphaScale = 0.0f;
    float visible = 0.0f;
    const float* hemisphereColour0 = nullptr;
    const float* hemisphereColour1 = nullptr;
    const float* voxelColour = nullptr;
    // The node whose unit box bounds the volume; null: unbounded.
    const Scenegraph::BaseNode* boundingBox = nullptr;
};

namespace MeshingPass {

// A root's reference on its class effect, made from the embedded source by
// the first instance on a device and shared by reference count (nothing
// without a device); the release clears the shared pointer with the last.
void TakeClassEffect(Core::Ref<BaseShader>& slot, BaseShader*& shared, const char* effectName);
void ReleaseClassEffect(Core::Ref<BaseShader>& slot, BaseShader*& shared);

// T: scale 2, translate -1, taking the [0, 1] cube onto [-1, 1].
Core::Matrix44 UnitToSigned();
// The dispatch-kind argument buffer in the slot, made on first use (null
// without a device).
D3D11::DrawIndirectArgumentBuffer* DispatchArguments(Core::Ref<D3D11::DrawIndirectArgumentBuffer>& slot);

void BindVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume);
void BindBuffer(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer);
void SetFloat(BaseShader* effect, const char* semantic, float value);
void SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z);
void SetInt(BaseShader* effect, const char* semantic, int32_t value);
void SetUInt(BaseShader* effect, const char* semantic, uint32_t value);
// False when there is no context, no group or no such technique.
// GRIDWIDTH, GRIDHEIGHT, GRIDDEPTH (integers), GRIDSIZE and INVGRIDSIZE.
void SetGrid(BaseShader* effect, uint32_t width, uint32_t height, uint32_t depth);
// OCTREELEVELOFFSETFROMLEAF 0, the grid, PREVIOUSFRAMEFEEDBACK, SHADOWABSORB,
// AODISTANCE (at least 0.005), AOAMOUNT, LIGHTINGBRIGHTNESS,
// DISTANCEALPHASCALE, VISIBLE, MINIMUMDISTANCETHRESHOLD (the length of two
// cells), HEMISPHERECOL0/1, VOXELCOLOUR and VOXELBOUNDSMIN/MAX (the bounding
// node's box in the world, else +-10000).
void SetVolumeShading(BaseShader* effect, const MeshingVolumeShading& values);
bool Run(RenderContext* context, BaseShader* effect, const char* technique, uint32_t x, uint32_t y, uint32_t z);
// The viewport of the targets drawn into now (the render-target stack's
// top, else the device's), at least 1 x 1.
void TargetViewport(float size[2]);
// SCREENPASSVIEWPORTSIZE: width, height and their inverses, for passes
// whose rays stand for another target's pixels than the one drawn into.
void SetViewportSize(BaseShader* effect, const float size[2]);
// The target holding a render layer's lit colour: its composition buffer,
// else its colour target; null without either.
D3D11::RenderTarget* LitTarget(RenderLayer* layer);
// The technique over one full-screen triangle with the standard
// parameters bound; false without it.
bool DrawFullScreen(RenderContext* context, BaseShader* effect, const char* technique);
bool RunIndirect(RenderContext* context, BaseShader* effect, const char* technique,
                 D3D11::DrawIndirectArgumentBuffer* arguments);

// A volume with an unordered-access view (null without a device).
D3D11::VolumeTexture* BorrowVolume(uint32_t width, uint32_t height, uint32_t depth, Platform::Gpu::Format format);
D3D11::StructuredBuffer* BorrowBuffer(uint32_t count, uint32_t elementSize, bool append);
void GiveBack(D3D11::VolumeTexture*& volume);
void GiveBack(D3D11::StructuredBuffer*& buffer);

// ---- what the volumetric roots (generator and tracer) share

// The root whose children form the tree: the enabled procedural root
// linked to the input, else the node itself.
Scenegraph::BaseNode* EffectiveRoot(const Scenegraph::NodeInput& proceduralRoot, Scenegraph::BaseNode* self);
// The grid-to-world matrix: the world of the node linked to the input,
// else the node's own.
Core::Matrix44 GridMatrix(const Scenegraph::NodeInput& boundingBox, const Scenegraph::BaseNode& self);
// The per-frame step of a volumetric root's Render: the tree recompiled
// when it changed, the pre job queued as a pre-render operation and the
// post job into the colour pass's post list (once a frame), and an effect
// element of the render shader over the grid's -1..1 cube whose drawing is
// the hook. False when there is nothing to draw.
bool QueueVolumetricRoot(RenderContext* context, RenderManager* manager, Scenegraph::BaseNode* node,
                         ProceduralShaderGenerator& generator, BaseShader* templateShader,
                         const Scenegraph::NodeInput& proceduralRoot, const Scenegraph::NodeInput& boundingBox,
                         RenderJob* pre, RenderJob* post, BaseShader* renderShader, EffectDrawCallback hook);
// The passes in which a volumetric root below the visibility threshold
// draws nothing.
bool HiddenBelowVisibility(int32_t passType, float visible);

} // namespace MeshingPass

} // namespace Tessarine::Fwd
