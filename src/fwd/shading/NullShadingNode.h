#pragma once
// A shading node whose value is its transformed coordinate itself, swizzled
// or moved into the colour range: it shows coordinates as colours, or
// offsets texture coordinates, positions and normals by them.

#include "fwd/familybase/ShadingBaseNode.h"

#include <string>

namespace Tessarine::Fwd {

class NullShadingNode : public ShadingBaseNode {
public:
    enum SwizzleMask : int32_t { kXYZW, kXXXX, kYYYY, kZZZZ, kWWWW, kBiased, kNormalisedBiased };

    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    // The value expression of the node's current settings.
    std::string ValueExpression() const;

    int32_t m_swizzleMask = kXYZW;
    std::string m_transformName, m_amountName;
};

} // namespace Tessarine::Fwd
