#pragma once
// The run-time base of everything that writes into a field by drawing: the
// field node calls Emit2D or Emit3D every update, the level-set root calls
// EmitLevelSet2D / EmitLevelSet3D. The base keeps the emit-once rule and the
// drawing conventions all emitters share:
//
// - the effect: the document's replacement when set, else the class's own;
//   a missing technique draws nothing and does not count as an emission;
// - emit once: with the flag set an emitter writes only while its emission
//   count is 0; the field resets the count whenever it was cleared;
// - the blend state "CurrentBlendState" of the effect is set to the render
//   manager's entry min(blend mode, 10);
// - 2D: the quad covers the whole target; 3D: INVGRIDSIZE is set and the
//   quad is drawn once per slice into the volume's all-slices view;
// - field space to emitter space: the context's world (the field transform
//   F on entry) becomes F x E^-1 while the emitter draws.

#include "fwd/fields/FluidSolverChild.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class NodeInput;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class FieldEmitterNode : public Scenegraph::Node, public FluidSolverChild {
public:
    static constexpr uint32_t kPrime = 1499;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    // Blend modes above this use its entry.
    static constexpr int32_t kLastBlendState = 10;

    FieldEmitterNode();
    ~FieldEmitterNode() override;
    FieldEmitterNode(const FieldEmitterNode&) = delete;
    FieldEmitterNode& operator=(const FieldEmitterNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Also answers FluidSolverChild::kPrime.
    bool IsKindOf(uint32_t typeId) const override;

    // Runs Emit3D with the grid-to-world matrix as the field transform, a
    // scratch colour volume of the grid's size (dropped afterwards) and the
    // solver's velocity as the second volume.
    void ActOnFluidSolver(Fluid3DSolver& solver, RenderContext* context, const Core::Matrix44& worldToGrid,
                          float localTime) override;

    // The field's colour (or density) target and its velocity target (the
    // second may be null). The slots let an emitter replace a resource.
    virtual void Emit2D(RenderContext* context, D3D11::RenderTarget** target, D3D11::RenderTarget** second);
    virtual void Emit3D(RenderContext* context, D3D11::VolumeTexture** target, D3D11::VolumeTexture** second);
    // The emitter's signed distance (negative inside), combined by minimum.
    virtual void EmitLevelSet2D(RenderContext* context, D3D11::RenderTarget** levelSet, D3D11::RenderTarget** second);
    virtual void EmitLevelSet3D(RenderContext* context, D3D11::VolumeTexture** levelSet,
                                D3D11::VolumeTexture** second);

    // The render manager's blend-state index of a blend mode.
    static int32_t BlendStateIndex(int32_t mode);

    int32_t m_emitOnce = 0;
    int32_t m_emissionCount = 0;

protected:
    // The first steps of every emit: the effect in use (or the default),
    // the emit-once rule and the technique, selected. Null: draw nothing.
    BaseShader* BeginEmit(BaseShader* effectInUse, BaseShader* defaultEffect, const char* technique);
    // Sets the effect's "CurrentBlendState" to the entry of the blend mode.
    static void SetBlendMode(BaseShader* effect, int32_t mode);
    // USECOLOURRAMP / COLOURRAMPTEXTURE from the first link of the input
    // when it is an enabled colour ramp (its texture refreshed).
    static void SetColourRamp(BaseShader* effect, Scenegraph::NodeInput& ramp);
    // The quad over the whole 2D target; false when nothing was drawn.
    bool DrawQuad2D(RenderContext* context, BaseShader* effect, D3D11::RenderTarget* target);
    // INVGRIDSIZE set, the quad drawn once per slice of the volume.
    bool DrawQuad3D(RenderContext* context, BaseShader* effect, D3D11::VolumeTexture* volume);
    // The shared quad (made with the first emitter that draws on a device).
    BaseGeometry* GetQuad();

    // Sets the context's world to (field transform) x (emitter world)^-1
    // for a scope and puts the field transform back.
    class FieldToEmitterScope {
    public:
        FieldToEmitterScope(RenderContext* context, const Scenegraph::Node& emitter);
        ~FieldToEmitterScope();
        FieldToEmitterScope(const FieldToEmitterScope&) = delete;
        FieldToEmitterScope& operator=(const FieldToEmitterScope&) = delete;

    private:
        RenderContext* m_context;
        Core::Matrix44 m_saved;
    };

private:
    BaseGeometry* m_quad = nullptr; // one reference on the shared quad
};

} // namespace Tessarine::Fwd
