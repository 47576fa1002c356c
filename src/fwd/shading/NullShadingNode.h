#pragma once
// A shading node whose value is its transformed coordinate itself, swizzled
// or moved into the colour range: it shows coordinates as colours, or
// offsets texture coordinates, positions and normals by them.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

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

struct NullShadingNodeType : Scenegraph::NodeTypeDeclaration<NullShadingNode> {
    using N = NullShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"FE997FDB-14E0-4BEA-8A59-C91851CB460B",
                                                            "Null Shading Node",
                                                            "Null Shading Node",
                                                            "Shading Nodes",
                                                            0x808080,
                                                            "FwdNullShadingNode"};
    static constexpr const char* kTypeName = "Null";
    static constexpr const char* kAttributes = "Null Attributes";
    static constexpr Scenegraph::PropertyChoice kSwizzles[] = {
            {0, "xyzw"}, {1, "x"}, {2, "y"}, {3, "z"}, {4, "w"}, {5, "xyz (biased)"}, {6, "xyz (normalised biased)"},
    };
    static constexpr Row kRows[] = {
            Row{kAttributes, "Swizzle Mask", "0"}.Copies(&N::m_swizzleMask).NumberedChoices(kSwizzles),
    };
};

} // namespace Tessarine::Fwd
