#pragma once
// "Procedural Shading Node": the shading node that uses the signed distance
// of a procedural meshing tree (linked in the document graph to its
// "Procedural Root") as its value. Its settings are the fractal-noise
// type's ("Fractal Noise Attributes"); the run-time node keeps them.

#include "fwd/shading/ProceduralShadingNode.h"
#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdProceduralShadingNode : public ShadingTypeOf<FwdProceduralShadingNode, Fwd::ProceduralShadingNode> {
public:
    static constexpr const char* kClassId = "A720A079-2B61-4506-928C-8C5F39607B6E";
    static constexpr const char* kTypeName = "Procedural";
    static constexpr const char* kAttributes = FractalNoiseRows<Fwd::ProceduralShadingNode>::kAttributes;
    static constexpr const auto& kRows = FractalNoiseRows<Fwd::ProceduralShadingNode>::kRows;
};

} // namespace Tessarine::FwdFX
