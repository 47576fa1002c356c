#pragma once
// "Turbulence Effector": moves, turns and scales clones by animated
// fractal simplex noise ("Num Octaves", "Lacunarity", "Gain", read at the
// clone's position times "Noise Scale" and at the animation time).
// Declared by its catalogue row, its rows (which drive any turbulence
// effector, the embedded GPU one's base), the shape of its shared
// properties and the row after them (EffectorTypeOf).

#include "fwd/cloners/TurbulenceMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct TurbulenceEffectorValues {
    int32_t m_uniformRandomScale = 0;
};

// A document-side class for an apply step of its own.
class FwdTurbulenceMoEffectorNode
    : public EffectorTypeOf<FwdTurbulenceMoEffectorNode, Fwd::TurbulenceMoEffectorNode, TurbulenceEffectorValues> {
public:
    using N = Scenegraph::TurbulenceMoEffectorNode;
    using V = TurbulenceEffectorValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "17455FB8-CFF8-4791-B4F8-C0E442ABE014";
    using ApplyClass = Scenegraph::TurbulenceMoEffectorNode;
    static constexpr const char* kTransformDefaults[9] = {"0", "1", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults, .m_uniformScale = true};
    static const Row kRows[];

    FwdTurbulenceMoEffectorNode();
    static constexpr Row kLaterRows[] = {
            Row{"Effector Transform", "Uniform Random Scale", "0"}.Keeps(&V::m_uniformRandomScale),
    };

    // The shared values, then either uniform switch into the effector.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
