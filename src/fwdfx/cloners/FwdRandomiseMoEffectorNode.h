#pragma once
// "Randomise Effector": the plain effector's values times a random fraction
// per clone, stable from frame to frame for a given "Seed". "Apply To
// Position", "Apply To Rotation" and "Apply To Scale" choose the channels.
// Declared by its catalogue row, the shape of its shared properties and the
// two rows after them (EffectorTypeOf).

#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct RandomiseEffectorValues {
    int32_t m_uniformRandomScale = 0;
    int32_t m_seed = 0;
};

// A document-side class for an apply step of its own.
class FwdRandomiseMoEffectorNode
    : public EffectorTypeOf<FwdRandomiseMoEffectorNode, Fwd::RandomiseMoEffectorNode, RandomiseEffectorValues> {
public:
    using V = RandomiseEffectorValues;
    using Row = FXBase::PropertyRow<Fwd::RandomiseMoEffectorNode, V>;
    static constexpr const char* kClassId = "57F5E6B2-1059-4281-A63F-F401617CEAEF";
    using ApplyClass = Scenegraph::RandomiseMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults,
                                          .m_uniformScale = true,
                                          .m_transformAlias = false,
                                          .m_applyModesFirst = true};
    static constexpr Row kLaterRows[] = {
            Row{"Effector Transform", "Uniform Random Scale", "0"}.Keeps(&V::m_uniformRandomScale),
            Row{"Effector Transform", "Seed", "0"}.Keeps(&V::m_seed),
    };

    // The shared values, then the uniform scale and the seed into a GPU
    // randomise effector.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
