#pragma once
// "Mapping": a transformable texture-coordinate generator. Its page picks
// the projection ("Mapping Type"), where the coordinates come from
// ("Source Channel"), how many of them ("Dimension"), per-pixel generation
// and whether the editor shows the projection's guide; "UV Transform"
// scales and offsets the result (animatable). The values go unchanged into
// the run-time MappingNode.

#include "fwd/geometry/MappingNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdMappingNode : public FwdBaseNode {
public:
    FwdMappingNode();
    ~FwdMappingNode() override;

    const char* GetTypeName() const override { return "Mapping"; }

    Fwd::MappingNode& GetMappingNode() { return m_node; }

private:
    Fwd::MappingNode m_node;
};

} // namespace Tessarine::FwdFX
