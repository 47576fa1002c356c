#pragma once
// The base of the shading nodes: a tree of them below a material node adds
// HLSL of the document's own to the material shader. Each node contributes
// one statement at one shader stage: a value computed from a coordinate
// (world, local or view position, texture coordinate or normal, moved into
// the node's own transform) applied with a blend mode and amount to one
// output channel of the surface. The root generates the text the uber
// shader includes as "GeneratedProceduralShaderCode.h": the declarations of
// every node's variables, then EvaluateVertexShadingNodes,
// EvaluateTessellationShadingNodes and EvaluatePixelShadingNodes. When a
// surface is drawn the root writes the variables' current values into the
// compiled effect by name.

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class ShadingBaseNode : public Scenegraph::WithParameters<ShadingBaseNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1657;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    enum MappingType : int32_t { kWorldPosition, kLocalPosition, kViewPosition, kTextureCoordinate, kWorldNormal };
    enum OutputChannel : int32_t { kColourRGBA, kColourRGB, kColourAlpha, kNormal, kUV, kPosition };
    enum BlendMode : int32_t { kReplace, kAdd, kSubtract, kMultiply, kBlend, kMax, kMin, kScreen };
    enum Stage : int32_t { kVertexStage, kTessellationStage, kPixelStage, kStageCount };

    ShadingBaseNode();
    ~ShadingBaseNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Own variables first (in subclasses), then every shading child's.
    virtual void SetShaderParameters(RenderContext* context, BaseShader* effect);
    // Clears the dirty flag; the node's statement when the stage is its
    // statement's stage; then the shading children's.
    virtual void EmitCode(std::string& text, int32_t stage);
    // The node's declarations, then the shading children's.
    virtual void EmitDeclarations(std::string& text, uint32_t& counter);
    virtual void EmitNodeCode(std::string& text, int32_t stage) = 0;
    virtual void EmitNodeDeclarations(std::string& text, uint32_t& counter) = 0;

    // Builds the text of the tree rooted here; true when it differs from the
    // stored one (which it then replaces).
    bool GenerateShadingCode();
    // This node's flag or any shading descendant's.
    bool IsCodeDirty() const;
    // The statement that applies the value to the node's output channel.
    std::string ComposeStatement(const std::string& value, const std::string& amountName) const;

    // The stage whose function gets the node's statement: its own, except
    // that a "Normal" output is always written in the pixel function (its
    // derivatives exist nowhere else); the move is logged once a generation.
    int32_t StatementStage() const;

    const std::string& GetGeneratedCode() const { return m_generatedCode; }

    // The coordinate expression a mapping type reads (the world position for
    // an unknown type).
    static const char* CoordinateExpression(int32_t mappingType);
    // "mul(coordinate,transform)".
    static std::string TransformedCoordinate(int32_t mappingType, const std::string& transformName);
    // Names the next variable (prefix and the counter in lower-case hex),
    // stores the name, counts on and appends its declaration.
    static void DeclareVariable(std::string& text, uint32_t& counter, const char* prefix, const char* type,
                                std::string& name);
    // Writes a variable the compiled effect has; one it lacks is skipped.
    static void SetFloatVariable(BaseShader* effect, const std::string& name, float value);
    static void SetMatrixVariable(BaseShader* effect, const std::string& name, const Core::Matrix44& value);

    Scenegraph::Envelope m_blendAmount;
    int32_t m_mappingType = kWorldPosition; // read by the concrete nodes
    int32_t m_blendMode = kReplace;
    int32_t m_outputChannel = kColourRGBA;
    int32_t m_shaderStage = kPixelStage;
    int32_t m_codeDirty = 0;

protected:
    std::string m_generatedCode;
};

inline constexpr Scenegraph::Parameter<ShadingBaseNode> kShadingBaseNodeParameters[] = {
        {&ShadingBaseNode::m_blendAmount, "Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const ShadingBaseNode*) { return kShadingBaseNodeParameters; }

} // namespace Tessarine::Fwd
