#pragma once
// "Image Effector": colours clones from the image of the node linked to the
// run-time effector's "Image Node" (mapped through the node linked to
// "Mapping") and moves, turns and scales them by its brightness.
// "Colour Blend Amount" says how much of the image's colour they take.
// Declared by its catalogue row, the shape of its shared properties and the
// row after them (EffectorTypeOf).

#include "fwd/cloners/ImageMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdImageMoEffectorNode : public EffectorTypeOf<FwdImageMoEffectorNode, Fwd::ImageMoEffectorNode> {
public:
    using N = Fwd::ImageMoEffectorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "3BD93074-CA3B-49F6-B620-BF7380BFDBB6";
    // The effector transform starts at nothing.
    static constexpr const char* kTransformDefaults[9] = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
    static constexpr EffectorShape kShape{.m_transformDefaults = kTransformDefaults, .m_uniformScale = true};
    static constexpr Row kLaterRows[] = {
            Row::Of("Attributes", Fwd::kImageMoEffectorNodeParameters, &N::m_colourBlendAmount),
    };
};

} // namespace Tessarine::FwdFX
