#pragma once
// The run-time base of the nodes that change a field in place: the field
// node calls Apply2D / Apply3D every update with the addresses of its
// colour (or density) and velocity resources, so that an affector may
// return one to the render-target cache and store a replacement. Pre-solver
// affectors see the simulation state before the fluid step; post-affectors
// (IsPostAffector true) see only the output copy. The last argument is 1
// when a level-set root calls, the first slot then holding a level set.

#include "fwd/fields/FluidSolverChild.h"
#include "fwd/images/ImageAffector.h"
#include "scenegraph/Node.h"

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Scenegraph {
class RenderContext;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class EditorObjectRenderer;
class RenderContext;

class FieldAffectorNode : public Scenegraph::Node, public FluidSolverChild, public ImageAffector {
public:
    static constexpr uint32_t kPrime = 1493;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    FieldAffectorNode();
    ~FieldAffectorNode() override;
    FieldAffectorNode(const FieldAffectorNode&) = delete;
    FieldAffectorNode& operator=(const FieldAffectorNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Also answers FluidSolverChild::kPrime.
    bool IsKindOf(uint32_t typeId) const override;

    // A pre-solver affector runs Apply3D on the solver's velocity with its
    // placement carried into the solver's grid space; post-affectors leave
    // the solver alone.
    void ActOnFluidSolver(Fluid3DSolver& solver, RenderContext* context, const Core::Matrix44& worldToGrid,
                          float localTime) override;

    virtual void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                         int32_t levelSet) = 0;
    virtual void Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture** velocity,
                         int32_t levelSet) = 0;
    virtual bool IsPostAffector() { return false; }
    // Below an image node: a post-affector works on its finished image in
    // place (one that replaces it gives the old one back itself, as in a
    // field); another leaves it.
    void AffectFinishedImage(RenderContext* context, D3D11::RenderTarget*& image,
                             D3D11::RenderTarget*& scratch) override;

    // The falloff gizmo at the affector's world matrix; affectors call it
    // from DrawInViewport.
    void DrawAffectorGizmo(Scenegraph::RenderContext* context, float inner, float outer);

protected:
    // The shared quad (made with the first affector that draws on a device).
    BaseGeometry* GetQuad();

private:
    BaseGeometry* m_quad = nullptr; // one reference on the shared quad
    Core::Ref<EditorObjectRenderer> m_editorRenderer;
};

} // namespace Tessarine::Fwd
