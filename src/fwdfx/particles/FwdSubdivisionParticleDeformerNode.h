#pragma once
// "Subdivision Particle Deformer": under a subdivided object, snaps the
// points of a subdivision level onto the live particles of the particle
// system linked to its "Particle Node" input. The node type pushes its
// shader, order, level and distance into its embedded run-time deformer.

#include "fwd/particles/SubdivisionParticleDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct SubdivisionParticleDeformerValues {
    FXBase::Resource* m_shader = nullptr;
};

// A class of its own: its own apply step for the values it keeps.
class FwdSubdivisionParticleDeformerNode
    : public NodeTypeOf<FwdSubdivisionParticleDeformerNode, FwdBaseModifier, Fwd::SubdivisionParticleDeformerNode,
                        SubdivisionParticleDeformerValues> {
public:
    using N = Fwd::SubdivisionParticleDeformerNode;
    using V = SubdivisionParticleDeformerValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "D6FAF39A-98BB-46AD-A922-CEA7D32B3C8B";
    static constexpr FXBase::PropertyChoice kSubdivisionOrders[] = {{0, "Before Subdivision"},
                                                                    {1, "After Subdivision"}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Subdivision Order", "0"}
                    .Copies(&N::m_subdivisionOrder)
                    .NumberedChoices(kSubdivisionOrders),
            Row{"Attributes", "Subdivision Level", "100"}.Copies(&N::m_subdivisionLevel),
            Row::Of("Attributes", Fwd::kSubdivisionParticleDeformerNodeParameters, &N::m_maxParticlePolygonDistance),
    };

    // Base values, then the shader into the given run-time node when it is
    // a subdivision particle deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override
    {
        FwdBaseModifier::ApplyProperties(target);
        FXBase::ApplyTargetOf<N>(target, m_node).SetShaderOverride(ShaderResource::GetShaderOf(m_shader));
    }

    N& GetDeformerNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
