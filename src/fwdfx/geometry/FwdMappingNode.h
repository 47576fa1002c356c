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

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Mapping"; }

    Fwd::MappingNode& GetMappingNode() { return m_node; }

private:
    Fwd::MappingNode m_node;
    int32_t m_mappingType = 1;
    int32_t m_sourceChannel = 1;
    int32_t m_dimension = 3;
    int32_t m_generatePerPixel = 0;
    int32_t m_showGuides = 1;
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_uvOffset[2] = {0.0f, 0.0f};
};

} // namespace Tessarine::FwdFX
