#pragma once
// "Null Shading Node": the shading node that passes its coordinate on,
// swizzled or as a colour ("Null Attributes": "Swizzle Mask").

#include "fwd/shading/NullShadingNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdNullShadingNode : public ShadingTypeOf<FwdNullShadingNode, Fwd::NullShadingNode> {
public:
    using N = Fwd::NullShadingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "FE997FDB-14E0-4BEA-8A59-C91851CB460B";
    static constexpr const char* kTypeName = "Null";
    static constexpr const char* kAttributes = "Null Attributes";
    static constexpr PropertyChoice kSwizzles[] = {
            {0, "xyzw"}, {1, "x"}, {2, "y"}, {3, "z"}, {4, "w"}, {5, "xyz (biased)"}, {6, "xyz (normalised biased)"},
    };
    static constexpr Row kRows[] = {
            Row{kAttributes, "Swizzle Mask", "0"}.Copies(&N::m_swizzleMask).NumberedChoices(kSwizzles),
    };
};

} // namespace Tessarine::FwdFX
