#pragma once
// "Particle Mesh Deformer": a particle simulation bends the object, shape
// or text it hangs below. The run-time node is a GPU particle system that
// seeds one particle per vertex, lets the affectors below it move them and
// writes their positions back into the vertices. The node type registers
// the simulation and deformation settings, drives the simulation's time
// from the document's events and pushes the values into the run-time node.

#include "fwd/particles/ParticleMeshDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleDeformerTypeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ParticleMeshDeformerValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_emitterShader = nullptr;
};

// A class of its own: answers and an apply step of its own.
class FwdParticleMeshDeformerNode
    : public ParticleDeformerTypeOf<FwdParticleMeshDeformerNode, Fwd::ParticleMeshDeformerNode,
                                    ParticleMeshDeformerValues> {
public:
    using N = Fwd::ParticleMeshDeformerNode;
    using V = ParticleMeshDeformerValues;
    static constexpr const char* kClassId = "CD94CC6D-2A53-44E0-98D9-20CA08BDC61B";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr bool kSimulationFirst = true;
    static constexpr const char* kWeightmap = "Weightmap";
    // The weight maps are listed from the linked object's mesh.
    static constexpr Row kDeformerRows[] = {
            Row::Of(kDeformer, Fwd::kParticleMeshDeformerNodeParameters, &N::m_deformerAmount),
            Row::Of(kDeformer, Fwd::kParticleMeshDeformerNodeParameters, &N::m_deformerVelocityAmount),
            Row{kDeformer, "Apply After Subdivision", "0"}
                    .Copies(&N::m_applyAfterSubdivision)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kDeformer, "Subdivision Level", "100"}.Copies(&N::m_subdivisionLevel),
            // A number that names no weight map of the mesh is kept as it is.
            Row{kDeformer, kWeightmap, "0"}
                    .Copies(&N::m_weightMapIndex)
                    .Widget(FXBase::PropertyRequest::WIDGET_DROPDOWN),
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Emitter Shader", "0"}.Keeps(&V::m_emitterShader).Accepts(kShaderResourceTypes),
    };

    // The rows' values, then the two shaders.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // "Weightmap" lists the linked object's weight maps.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
