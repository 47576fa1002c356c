#pragma once
// The renderer's material node: the model's material node whose shading-node
// children (the tree of its last shading child) make the material's
// generated shading code. Each frame, after its envelopes are evaluated, it
// regenerates the code of a changed tree and hands the text and the tree's
// root to its material parameters; geometry nodes linked to it write its
// values into the render context's material state when they draw.

#include "resource/MaterialNode.h"

namespace Tessarine::Fwd {

struct MaterialShadingState;
class ShadingBaseNode;

class MaterialNode : public TessarineResource::MaterialNode {
public:
    MaterialNode();
    ~MaterialNode() override;

    void Initialise(Scenegraph::BaseNode* parent) override;
    bool UpdateShadingCode() override;

    // The material's shading state (its evaluated values, mode words,
    // textures and linked inputs, mapping, shading code and shading root)
    // as a drawing state. Values that the shaders divide by are kept away
    // from zero here. A render context lets a linked mapping node build its
    // transform.
    void FillShadingState(MaterialShadingState& state, Scenegraph::RenderContext* context = nullptr) const;
    // The same from any material's parameters (a node's own material).
    static void FillShadingState(const TessarineResource::MaterialParameters& parameters,
                                 MaterialShadingState& state, Scenegraph::RenderContext* context = nullptr);

    // The material of a geometry node's "Material" input: its first enabled
    // link that is a material node, or null.
    static MaterialNode* FromInput(const Scenegraph::NodeInput& input);

    // Smallest magnitude of the normal-map strength the shaders divide by.
    static constexpr float kMinNormalMapStrength = 0.001f;
    static constexpr float kMinRoughness = 0.0002f;
};

} // namespace Tessarine::Fwd
