#pragma once
// A shading node for tests: a transform, one float "level" and the blend
// amount; its value is a colour whose red is the level and whose green is
// the x of the transformed coordinate.

#include "core/math/Matrix44.h"
#include "fwd/familybase/ShadingBaseNode.h"

#include <string>

namespace TessTest {

class ShadingTestNode : public Tessarine::Fwd::ShadingBaseNode {
public:
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override
    {
        DeclareVariable(text, counter, "TestTransform", "float4x4", m_transformName);
        DeclareVariable(text, counter, "TestLevel", "float", m_levelName);
        DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
    }
    void EmitNodeCode(std::string& text, int32_t) override
    {
        text += ComposeStatement("float4(" + m_levelName + ", " + TransformedCoordinate(m_mappingType, m_transformName) +
                                     ".x, 0.0f, 1.0f)",
                                 m_amountName);
    }
    void SetShaderParameters(Tessarine::Fwd::RenderContext* context, Tessarine::Fwd::BaseShader* effect) override
    {
        ++m_parameterWrites;
        SetMatrixVariable(effect, m_transformName, m_localMatrix);
        SetFloatVariable(effect, m_levelName, m_level);
        SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
        ShadingBaseNode::SetShaderParameters(context, effect);
    }

    float m_level = 0.0f;
    int m_parameterWrites = 0;
    std::string m_transformName, m_levelName, m_amountName;
};

} // namespace TessTest
