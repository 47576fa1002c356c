#pragma once
// "Procedural Shading Node": the shading node that uses the signed distance
// of a procedural meshing tree (linked in the document graph to its
// "Procedural Root") as its value. Its settings are the fractal-noise
// type's ("Fractal Noise Attributes"); the run-time node keeps them.

#include "fwd/shading/ProceduralShadingNode.h"
#include "fwdfx/shading/FwdFractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdProceduralShadingNode : public FwdShadingBaseNode {
public:
    static constexpr const char* kAttributes = FractalNoiseRows<Fwd::ProceduralShadingNode>::kAttributes;

    FwdProceduralShadingNode();
    ~FwdProceduralShadingNode() override;

    const char* GetTypeName() const override { return "Procedural"; }

    Fwd::ProceduralShadingNode& GetShadingNode() { return m_node; }

private:
    Fwd::ProceduralShadingNode m_node;
};

} // namespace Tessarine::FwdFX
