#pragma once
// What the screen-space particle renderers (dot matrix, blob, 2D shapes,
// 2D gradient, render to surfaces) share beyond the renderer base:
//   - the capture of live particle indices into a borrowed append buffer
//     with draw arguments refreshed from its hidden counter;
//   - a draw of one point per particle (no input layout; the effect reads
//     its particle from SV_VertexID), plain or from indirect arguments;
//   - giving borrowed targets and buffers back to the render-target cache;
//   - the parameters several of them bind the same way (time step, depth
//     of field, sprite-sheet animation);
//   - the job classes named after each renderer.
// Everything borrowed goes back to the cache; nothing here owns GPU memory
// beyond the draw-argument buffer.

#include "core/system/Ref.h"
#include "fwd/particles/ParticleGPURenderNode.h"

#include <cstdint>
#include <initializer_list>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class RenderContext;

// The three jobs of a renderer, named after it (ParticleGPUDotMatrixPreRender
// and so on); each forwards to the renderer's operation of its phase.
#define TESS_PARTICLE_RENDER_JOBS(Word)                                                                                \
    class ParticleGPU##Word##PreRender final : public ParticleGPURenderJob {                                           \
    public:                                                                                                            \
        explicit ParticleGPU##Word##PreRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPreRender) {}       \
    };                                                                                                                 \
    class ParticleGPU##Word##PostLightingRender final : public ParticleGPURenderJob {                                  \
    public:                                                                                                            \
        explicit ParticleGPU##Word##PostLightingRender(ParticleGPURenderNode* r)                                       \
            : ParticleGPURenderJob(r, kPostLighting)                                                                   \
        {                                                                                                              \
        }                                                                                                              \
    };                                                                                                                 \
    class ParticleGPU##Word##PostRender final : public ParticleGPURenderJob {                                          \
    public:                                                                                                            \
        explicit ParticleGPU##Word##PostRender(ParticleGPURenderNode* r) : ParticleGPURenderJob(r, kPostRender) {}     \
    }

// The base of the screen-space renderers: the class-wide effect, made on
// first use from the class's embedded effect file and shared by every
// instance by reference count, and the parameters they all bind alike.
class ParticleGPUScreenRenderNode : public ParticleGPURenderNode {
public:
    ~ParticleGPUScreenRenderNode() override;

protected:
    // The class's process-wide effect slot and its embedded effect file.
    ParticleGPUScreenRenderNode(BaseShader*& classEffect, const char* effectFile);
    BaseShader* GetOwnShader() override;
    // The emitter mask, the particle buffers, SORTINDEXBUFFER, PARTICLEALPHA,
    // PARTICLESIZE, NUMPARTICLES and TIMEDELTA (the frame's step, clamped).
    void BindScreenParameters(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* sortIndices,
                              float alpha, float size) const;
    // The sprite's shape: PARTICLESCALE (x, y), SIZERANDOMISATION and
    // ROTATIONRANDOMNESS.
    static void BindSpriteShape(BaseShader* effect, float scaleX, float scaleY, float sizeRandomness,
                                float rotationRandomness);
    // The envelopes hold their defaults until the node's first evaluation.
    static void ResetEnvelopes(std::initializer_list<Scenegraph::Envelope*> envelopes);

private:
    BaseShader*& m_classEffect;
    const char* m_effectFile;
    BaseShader* m_ownShader = nullptr; // one reference on the class's effect
};

// The live particle slots of a frame: an append buffer of one index per
// slot, borrowed from the cache, and its draw arguments (kind 0, vertex
// count from the buffer's hidden counter).
class ParticleActiveIndexCapture {
public:
    ParticleActiveIndexCapture();
    ~ParticleActiveIndexCapture();
    ParticleActiveIndexCapture(const ParticleActiveIndexCapture&) = delete;
    ParticleActiveIndexCapture& operator=(const ParticleActiveIndexCapture&) = delete;

    // Gives back the previous buffer, borrows one for the set's capacity
    // and runs the effect's "CaptureActiveParticles" over every slot (the
    // caller has bound the particle buffers, the mask and PARTICLEALPHA).
    // False (nothing held) without a technique, a buffer or a device.
    bool Capture(RenderContext* context, BaseShader* effect, const ParticleGPUBufferSet* buffers);
    // The index buffer back to the cache.
    void Release();

    D3D11::StructuredBuffer* GetIndexBuffer() const { return m_indices; }
    // Null until the first capture made them.
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_arguments; }

private:
    D3D11::StructuredBuffer* m_indices = nullptr; // borrowed
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_arguments;
};

namespace ParticleScreen {

// The effect's technique selected, the standard parameters bound, and per
// pass one point per particle: from the arguments when given (an indirect
// instanced draw), else `count` points. False without the technique.
bool DrawPoints(RenderContext* context, BaseShader* effect, const char* technique, uint32_t count,
                D3D11::DrawIndirectArgumentBuffer* arguments);
// The technique over one full-screen triangle with the standard
// parameters bound; false without it.
bool DrawFullScreen(RenderContext* context, BaseShader* effect, const char* technique);

// Unbinds every unordered view of the compute stage (after a dispatch
// whose output a later pass reads).
void UnbindComputeViews();

// Borrowed resources back to the render-target cache; the pointer is
// cleared. Nothing for null.
void GiveBack(D3D11::RenderTarget*& target);
void GiveBack(D3D11::StructuredBuffer*& buffer);
void GiveBack(D3D11::Texture*& texture);
void GiveBack(D3D11::VolumeTexture*& volume);

// The viewport of the render device: its width and height, at least 1.
void GetViewportSize(uint32_t& width, uint32_t& height);

// The frame's time step clamped to [1/300, 1/10] s.
float ClampedTimeDelta(const RenderContext* context);
void BindFloat2(BaseShader* effect, const char* semantic, float x, float y);
// BLURFOCUSPLANEDEPTH, BLURFOCUSRANGE, BLURINVFOCUSRANGE, BLURINFOCUSRANGE
// and DOFBLURPIXELSIZE from the context.
void BindDepthOfField(BaseShader* effect, const RenderContext* context);

// The sprite-sheet animation of the sprite renderers. Frame counts below 1
// count as 1.
struct TextureAnimation {
    int32_t m_enabled = 0;
    int32_t m_randomiseStartFrame = 1;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;

    uint32_t GetFramesX() const { return m_framesX > 1 ? uint32_t(m_framesX) : 1u; }
    uint32_t GetFramesY() const { return m_framesY > 1 ? uint32_t(m_framesY) : 1u; }
    // frames x x frames y when enabled with a texture and 2 or more, else 1.
    uint32_t GetFrameCount(bool hasTexture) const;
    // PARTICLETEXTURENUMFRAMES, RANDOMISETEXTUREFRAME, TEXTUREANIMATIONRATE,
    // TEXTURENUMFRAMESX/Y and TEXTUREFRAMESCALE.
    void Bind(BaseShader* effect, bool hasTexture, float rate) const;
};

} // namespace ParticleScreen
} // namespace Tessarine::Fwd
