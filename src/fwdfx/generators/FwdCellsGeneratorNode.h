#pragma once
// "Cells": the node type of the cells generator. Adds the point counts,
// "Hardness", "Palette Animation Rate" and "Wrap" to the generator base's
// properties.

#include "fwd/generators/CellsGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdCellsGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdCellsGeneratorNode();
    ~FwdCellsGeneratorNode() override;

    const char* GetTypeName() const override { return "Cells"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::CellsGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    float m_numPoints[3] = {10.0f, 10.0f, 10.0f};
    float m_hardness = 1.0f;
    float m_paletteAnimationRate = 0.0f;
    int32_t m_wrap = 0;
    Fwd::CellsGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
