#pragma once
// "Baked Meshing": plays a baked meshing animation (".mba", a "Meshing
// Animation" resource) through its embedded run-time node, drawn with the
// chosen shader resource or the run-time node's class effect, declared by
// its catalogue row and rows (MeshingTypeOf). No modelling tree and no
// generated shader; drawn in the graph in a colour of its own.

#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"
#include "fwdfx/resources/BakedAnimationResources.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct BakedSurfaceNetValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_animation = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdBakedSurfaceNetNode
    : public MeshingTypeOf<FwdBakedSurfaceNetNode, FwdBaseNode, Fwd::BakedSurfaceNetNode, BakedSurfaceNetValues> {
public:
    using N = Fwd::BakedSurfaceNetNode;
    using V = BakedSurfaceNetValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "674DC802-F9A5-4808-8429-8EDAA57AB2FE";
    static constexpr const char* kTypeName = "Baked Meshing";
    static constexpr const char* kGroup = "Attributes";
    static constexpr int32_t kOwnColour = 0x969696;
    static inline const char* const kAnimationTypes[] = {FXBase::BakedMeshingAnimation::kKind.m_typeId, nullptr};
    static inline const Row kRows[] = {
            Row{kGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row{kGroup, "Meshing Animation", "0"}.Keeps(&V::m_animation).Accepts(kAnimationTypes),
    };

    FwdBakedSurfaceNetNode() { SetColour(kOwnColour); }

    // The shader and the animation's data (none when no resource is chosen
    // or its file did not load) into the run-time node.
    void ApplyOwn(N& node);
};

} // namespace Tessarine::FwdFX
