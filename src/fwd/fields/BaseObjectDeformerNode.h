#pragma once
// The base of the run-time deformers: nodes that reshape what their owner
// draws. Below an object node an enabled deformer moves the object's
// working positions in place on the GPU (see ObjectNode::DeformObject),
// before subdivision or, when set to, after the subdivision level it names;
// below a particle system it moves the particles' displacement; texture
// owners (the fields) hand it a 2D texture or a volume to warp.
//
// What every deformer shares lives here:
//   - the falloff: a sphere around the deformer or around the node linked
//     to "Falloff Node", with inner range, range, curve power and inversion,
//     scaled by "Blend Amount";
//   - the clock: "Animation Rate" times the frame steps ("Running /
//     Loopable", reset on a rising edge of "Reset Time" through 0.5) or
//     times the timecode ("Locked To Timecode");
//   - the deformer space (local or world transform), weight maps and rigid
//     chunks, passed to the effects by BindCommonParameters;
//   - the common operations: one compute dispatch of 64 threads per group
//     over the vertices (or from an indirect argument buffer) or over the
//     particles, and the 2D and volume passes drawn with the shared
//     full-screen quad into targets borrowed from the render-target cache.
//
// A new deformer derives from this class and provides:
//   - its class's shared effect: UseClassEffect in its constructor;
//   - BindParameters: its own variables, calling BindCommonParameters;
//   - DeformMesh and DeformMeshIndirect (usually RunMeshOperation with its
//     technique), and, where it has those forms, DeformParticles, Deform2D
//     and Deform3D through RunParticleOperation, Run2DOperation and
//     Run3DOperation;
//   - NeedsNormals when it moves points along their normals.
// Its effect includes "DeformerCommon.fxh", which declares the shared
// variables and buffers and evaluates falloff, weight maps, chunks, the
// point hash and the particles' half-float displacement.

#include "core/system/Ref.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/PropertyRow.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class MappingNode;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class ClassEffectHolder;
class ParticleGPUBufferSet;
class RenderContext;

// The buffers a deformer is handed, in order: the positions it moves (read
// and written in place), the point normals, point UVs and point colours of
// this frame, and the layer's chunk index per point, chunk centres and
// neighbour lists (the last four null when it runs at a subdivision level).
// Null where absent; none is owned.
struct DeformerBuffers {
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_chunkIndex = nullptr;
    D3D11::StructuredBuffer* m_chunkCentres = nullptr;
    D3D11::StructuredBuffer* m_neighbourOffsets = nullptr;
    D3D11::StructuredBuffer* m_neighbourIndices = nullptr;

    void Clear() { *this = DeformerBuffers(); }
};

class BaseObjectDeformerNode : public Scenegraph::WithParameters<BaseObjectDeformerNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 499;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    // The technique names of the common operations.
    static constexpr const char* kMeshTechnique = "ApplyDisplacement";
    static constexpr const char* kParticleTechnique = "ApplyParticleDisplacement";
    static constexpr const char* k2DTechnique = "ApplyDisplacement2D";
    static constexpr const char* k3DTechnique = "ApplyDisplacement3D";
    // The smallest span between inner range and range, and the smallest
    // curve power, the effects are given.
    static constexpr float kMinimumFalloffSpan = 0.001f;
    static constexpr float kMinimumFalloffPower = 0.001f;
    // "Update Time Mode".
    static constexpr int32_t kLockedToTimecode = 0;
    static constexpr int32_t kRunning = 1;

    BaseObjectDeformerNode();
    ~BaseObjectDeformerNode() override;
    BaseObjectDeformerNode(const BaseObjectDeformerNode&) = delete;
    BaseObjectDeformerNode& operator=(const BaseObjectDeformerNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Falloff Node", then Node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Node's update, then the clock (see AdvanceTime).
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;

    // --- what owners call
    // Moves the positions of the buffers in place; nothing without them.
    virtual void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) = 0;
    // The same for owners whose vertex count exists only on the GPU: the
    // indirect buffer holds the thread-group counts. Nothing by default.
    virtual void DeformMeshIndirect(RenderContext* /*context*/, const DeformerBuffers& /*buffers*/,
                                    D3D11::DrawIndirectArgumentBuffer* /*indirect*/)
    {
    }
    // Placed directly below a particle system, the deformer moves the
    // particles as the system's displacement step runs; nothing by default.
    virtual void DeformParticles(RenderContext* /*context*/, ParticleGPUBufferSet* /*buffers*/) {}
    // Warps a 2D texture: on return the pointer holds the result (a target
    // borrowed from the cache; the source went back to it), or the source
    // unchanged. Nothing by default.
    virtual void Deform2D(RenderContext* /*context*/, D3D11::RenderTarget*& /*texture*/) {}
    // The same for a volume.
    virtual void Deform3D(RenderContext* /*context*/, D3D11::VolumeTexture*& /*volume*/) {}
    // True when the pipeline must make the point normals again from the
    // current positions before this deformer runs.
    virtual bool NeedsNormals() const { return false; }

    // Run after the subdivision level numbered by m_subdivisionLevel
    // instead of before subdivision.
    bool AppliesAfterSubdivision() const { return m_subdivisionOrder != 0; }

    // --- the clock
    // "Running / Loopable": time += "Animation Rate" x the frame step, and a
    // "Reset Time" value reaching 0.5 from below sets it to 0 (once per
    // crossing). "Locked To Timecode": "Animation Rate" x the context's time.
    void AdvanceTime(const Scenegraph::RenderContext* context);
    double GetAnimationTime() const { return m_animationTime; }
    void SetAnimationTime(double time) { m_animationTime = time; }

    // False while an envelope of the deformer holds a value that is not a
    // number or infinite: the operations then leave everything as it is.
    // The first such frame logs one warning naming the envelope; the next
    // after the values are whole again may log again.
    bool HasUsableSettings();

    // --- the effect
    // A document's "Shader" effect used instead of the class's (one
    // reference held); null: the class's.
    void SetEffect(BaseShader* effect);
    // The document's effect, else the class's default (made on first use);
    // null when neither exists.
    BaseShader* EffectInUse();

    // --- helpers for the binding step
    // The world matrix that centres the falloff: the last "Falloff Node"
    // link in its time range at the context's time, else the deformer's own.
    Core::Matrix44 GetFalloffCentre(const RenderContext* context) const;
    // FALLOFFTRANSFORM, FALLOFFENABLED, FALLOFFINNERRANGE, FALLOFFOUTERRANGE,
    // FALLOFFRANGE, FALLOFFPOWER, INVERTFALLOFF, DEFORMERSPACETRANSFORM,
    // INVDEFORMERSPACETRANSFORM, BLENDAMOUNT, the two weight-map buffers of
    // the context's object deform context, WEIGHTMAPINDEX (0 with chunks),
    // ANIMATIONTIME and ANIMATIONRATE.
    void BindCommonParameters(RenderContext* context, BaseShader* effect);
    // The range the effects get: never closer than kMinimumFalloffSpan to
    // the inner range (a NaN range counts as the inner range).
    float GetEffectiveFalloffRange() const;
    float GetEffectivePower() const;
    // The transform the deformer computes in: its world matrix ("World")
    // or its local transform ("Local").
    Core::Matrix44 GetDeformerSpaceTransform() const;

    // MAPPING* from a mapping node, or the mapping switched off without one.
    static void BindMapping(Scenegraph::MappingNode* mapping, RenderContext* context, BaseShader* effect);
    // MAPPINGIMAGETYPE, MAPPINGIMAGETEXTURE, MAPPINGIMAGETHRESHOLD and
    // MAPPINGIMAGERAMP (1): an image texture gives type 4; an enabled node
    // then decides: a fractal-noise shading node type 2 (its octaves, scale,
    // animation times the context's time, world matrix and threshold), a
    // "Noise" post process type 1 (its amount and scale),
    // an image-producing node (video processing, render to texture, field,
    // image plane, 2D image, generator) type 4 with its texture when it
    // has one. Type 0 (no image) otherwise.
    static void BindMappingImage(Scenegraph::BaseNode* image, RenderContext* context, BaseShader* effect,
                                 D3D11::Texture* imageTexture);
    // The texture coordinates of a mesh: pairs as UVBUFFER, four-float
    // records (the primitives') as UVRECORDBUFFER, the other one unbound.
    static void BindVertexUVs(BaseShader* effect, D3D11::StructuredBuffer* uvs);
    // The texture of the last link of the input that is enabled, in its
    // time range and offers one; null when none does.
    static D3D11::Texture* FindInputTexture(const RenderContext* context, const Scenegraph::NodeInput& input);

    int32_t m_subdivisionOrder = 0; // 0 before subdivision, 1 after
    int32_t m_subdivisionLevel = 100;
    Scenegraph::Envelope m_blendAmount;

    // What every deformer shares and each reads as far as it needs: the
    // falloff around the deformer, the weight map (0 none, else map i + 1
    // of the object's current layer) that limits it, where its points come
    // from (0 vertex positions, 1 chunks), its space (0 local, 1 world)
    // and its clock (0 locked to the timecode, 1 running).
    Scenegraph::Envelope m_falloffRange, m_falloffInnerRange, m_falloffCurvePower, m_animationRate;
    // Not a row: no document reaches it, and it is not listed.
    Scenegraph::Envelope m_resetTime{"Reset Time", 0.0f};
    Scenegraph::NodeInput m_falloffNode{"Falloff Node", 1};
    int32_t m_falloffEnabled = 0;
    int32_t m_invertFalloff = 0;
    int32_t m_weightMap = 0;
    int32_t m_vertexSourceMode = 0;
    int32_t m_transformSpace = 1;
    int32_t m_updateTimeMode = 1;

protected:
    // The class's shared effect, taken by the first call: the one named by
    // UseClassEffect, null without one.
    virtual BaseShader* AcquireDefaultEffect();
    // Names the class's effect: an embedded effect file, shared through the
    // class's process-wide pointer (see ClassEffectHolder). Called by the
    // derived constructor.
    void UseClassEffect(BaseShader*& shared, const char* effectName);
    // The deformer's own variables and the shared ones; the context's world
    // matrix is the deformer's while it runs. The base binds the shared ones.
    virtual void BindParameters(RenderContext* context, BaseShader* effect);

    // The common operations with a technique of the effect in use. Each
    // sets the context's world matrix to the deformer's for the binding
    // and the work and puts it back; a missing effect, technique, buffer or
    // texture makes it a no-op. False when nothing ran.
    // Mesh: NORMALBUFFER, UVBUFFER, RWVERTEXBUFFER, POINTCOUNT, and with
    // "Chunks" (both chunk buffers given) VERTEXCHUNKINDEXBUFFER,
    // CHUNKPOSITIONBUFFER and USECHUNKS 1; ceil(count / 64) groups, or the
    // indirect arguments.
    bool RunMeshOperation(RenderContext* context, const DeformerBuffers& buffers,
                          D3D11::DrawIndirectArgumentBuffer* indirect, const char* technique = kMeshTechnique);
    // Runs the technique over count points (ceil(count / 64) groups), or
    // by the indirect arguments when given; no unordered view stays bound.
    static bool DispatchPoints(RenderContext* context, BaseShader* effect, const char* technique, uint32_t count,
                               D3D11::DrawIndirectArgumentBuffer* indirect);
    // Particles: PARTICLEPOSITIONLIFEBUFFER, PARTICLEVELOCITYTIMEBUFFER,
    // PARTICLEPROPERTYBUFFER, RWPARTICLEDISPLACEMENTBUFFER and POINTCOUNT
    // (the particle count); ceil(count / 64) groups.
    bool RunParticleOperation(RenderContext* context, ParticleGPUBufferSet* buffers,
                              const char* technique = kParticleTechnique);
    // 2D: SOURCETEXTURE; the technique drawn into a target of the source's
    // size and format; the source goes back to the cache.
    bool Run2DOperation(RenderContext* context, D3D11::RenderTarget*& texture, const char* technique = k2DTechnique);
    // Volume: SOURCE3DTEXTURE and INV3DTEXTURESIZE; the quad drawn once per
    // slice into a volume of the source's size and format.
    bool Run3DOperation(RenderContext* context, D3D11::VolumeTexture*& volume, const char* technique = k3DTechnique);
    // The shared full-screen quad (taken on first use), or null.
    BaseGeometry* GetScreenGeometry();

    // Sets the context's world matrix to the deformer's (and its derived
    // matrices); the destructor puts back world and time.
    using WorldScope = RenderContextWorldScope;

private:
    double m_animationTime = 0.0;
    float m_previousReset = 0.0f;
    bool m_reportedBadSetting = false;
    Core::Ref<BaseShader> m_effect; // the document's effect
    std::unique_ptr<ClassEffectHolder> m_classEffect;
    BaseGeometry* m_screenGeometry = nullptr; // one reference on the shared quad
};

// Listed after Node's: "Blend Amount", the three falloff envelopes and
// "Animation Rate". The common binding sends them itself: each deformer's
// effect reads a different few of them.
using BaseObjectDeformerParameter = Scenegraph::Parameter<BaseObjectDeformerNode>;
inline constexpr BaseObjectDeformerParameter kBaseObjectDeformerNodeParameters[] = {
        {&BaseObjectDeformerNode::m_blendAmount, "Blend Amount", "1"},
        {&BaseObjectDeformerNode::m_falloffRange, "Falloff Range", "10"},
        {&BaseObjectDeformerNode::m_falloffInnerRange, "Falloff Inner Range"},
        {&BaseObjectDeformerNode::m_falloffCurvePower, "Falloff Curve Power", "1"},
        {&BaseObjectDeformerNode::m_animationRate, "Animation Rate", "1"},
};
constexpr const auto& ParametersOf(const BaseObjectDeformerNode*) { return kBaseObjectDeformerNodeParameters; }

// The directions a deformer displaces along ("Displacment Direction", so
// spelled in documents, or "Displacement Direction").
inline constexpr Scenegraph::PropertyChoice kDisplacementDirections[] = {
        {0, "Normal"}, {1, "Spherical"}, {2, "Planar"}};

} // namespace Tessarine::Fwd
