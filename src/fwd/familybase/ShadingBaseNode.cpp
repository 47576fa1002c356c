/*
 * Turns a tree of shading nodes into HLSL text and later writes the values that text reads.
 * GenerateShadingCode walks the tree once for declarations and then once per stage for statements,
 * parents before children, so a child's blend works on what its parent left. The names stored
 * while declaring link the two halves: the setters look them up in the compiled effect, so
 * generation has to come before drawing.
 */
#include "fwd/familybase/ShadingBaseNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "core/system/LogMessage.h"
#include "fwd/render/BaseShader.h"

#include <cstdio>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_shadingBaseNodeListed =
        Scenegraph::ListParameterTable("ShadingBaseNode", kShadingBaseNodeParameters);

} // namespace

namespace {

const char* const kShadingBaseSource = "ShadingBaseNode.cpp";

// Indexed by MappingType, so the order must follow that enum. Positions and texture coordinates
// carry w = 1 to pick up a transform's translation; the normal carries 0, so it is not shifted.
const char* const kCoordinates[] = {
    "float4(worldPosition.xyz,1.0f)", "float4(localPosition.xyz,1.0f)", "float4(viewPosition.xyz,1.0f)",
    "float4(uv.xy,0,1.0f)", "float4(worldNormal, 0.0f)"};

const char* const kStageFunctions[ShadingBaseNode::kStageCount] = {
    "EvaluateVertexShadingNodes", "EvaluateTessellationShadingNodes", "EvaluatePixelShadingNodes"};

const char* Target(int32_t channel)
{
    switch (channel) {
    case ShadingBaseNode::kColourRGB: return "colour.xyz";
    case ShadingBaseNode::kColourAlpha: return "colour.w";
    case ShadingBaseNode::kNormal: return "worldNormal.xyz";
    case ShadingBaseNode::kUV: return "uv.xy";
    case ShadingBaseNode::kPosition: return "worldPosition.xyz";
    // kColourRGBA lands here too, as does an unknown channel, and all four components are written.
    default: return "colour";
    }
}

template <class Visit> void ForEachShadingChild(const Scenegraph::BaseNode& node, Visit visit)
{
    for (uint32_t i = 0; i < node.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node.GetChild(i);
        // Children of other kinds are skipped together with everything below them, so a shading
        // node under a plain group takes no part.
        if (child && child->IsKindOf(ShadingBaseNode::kPrime)) visit(*static_cast<ShadingBaseNode*>(child));
    }
}

} // namespace

ShadingBaseNode::ShadingBaseNode() { Scenegraph::DeclareParameters(*this, kShadingBaseNodeParameters); }

ShadingBaseNode::~ShadingBaseNode() = default;

void ShadingBaseNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    ForEachShadingChild(*this, [&](ShadingBaseNode& child) { child.SetShaderParameters(context, effect); });
}

int32_t ShadingBaseNode::StatementStage() const
{
    // The normal's statement takes screen-space derivatives, which exist
    // only in pixel code: anywhere else it would break the whole shader.
    return m_outputChannel == kNormal ? int32_t(kPixelStage) : m_shaderStage;
}

void ShadingBaseNode::EmitCode(std::string& text, int32_t stage)
{
    m_codeDirty = 0;
    const int32_t statementStage = StatementStage();
    // Logging only in the pass for the node's own stage keeps it to one message. A normal output
    // set to the vertex stage logs in pass 0 and writes its statement in pass 2.
    if (stage == m_shaderStage && statementStage != m_shaderStage)
        TESS_LOG(1, kShadingBaseSource, "") << "A shading node's \"Normal\" output is written in the pixel stage only, "
                                    "not in stage "
                                 << m_shaderStage << ".";
    if (stage == statementStage) EmitNodeCode(text, stage);
    // Children are visited even when this node wrote nothing, because a pixel-stage child may sit
    // below a vertex-stage parent.
    ForEachShadingChild(*this, [&](ShadingBaseNode& child) { child.EmitCode(text, stage); });
}

void ShadingBaseNode::EmitDeclarations(std::string& text, uint32_t& counter)
{
    EmitNodeDeclarations(text, counter);
    ForEachShadingChild(*this, [&](ShadingBaseNode& child) { child.EmitDeclarations(text, counter); });
}

bool ShadingBaseNode::GenerateShadingCode()
{
    std::string declarations;
    uint32_t counter = 0;
    // One counter runs through the whole tree, so nodes that share a prefix still get different
    // names. This pass runs before the statements because it stores the names they can refer to.
    EmitDeclarations(declarations, counter);
    std::string functions;
    for (int32_t stage = 0; stage < kStageCount; ++stage) {
        functions += "void ";
        functions += kStageFunctions[stage];
        functions += "(inout float3 worldPosition, float3 localPosition, float3 viewPosition, inout float2 uv, "
                     "inout float3 worldNormal, inout float4 colour) {\n";
        EmitCode(functions, stage);
        functions += "}\n";
    }
    std::string text = declarations + functions;
    // The first call returns true, since the three function shells alone make the text non-empty.
    if (text == m_generatedCode) return false;
    m_generatedCode = std::move(text);
    return true;
}

bool ShadingBaseNode::IsCodeDirty() const
{
    if (m_codeDirty) return true;
    bool dirty = false;
    ForEachShadingChild(*this, [&](ShadingBaseNode& child) { dirty = dirty || child.IsCodeDirty(); });
    return dirty;
}

std::string ShadingBaseNode::ComposeStatement(const std::string& value, const std::string& amountName) const
{
    std::string out;
    std::string v = value;
    // The braces give each statement its own scope, so several nodes can declare aaa in one
    // function. The value must fit a float here, as both offsets are built from a single height.
    if (m_outputChannel == kNormal) {
        out += "{\n    float aaa = " + v + ";\n";
        out += "\tfloat3 nrmOffset = normalize(ddx_fine(worldPosition)) * ddx_fine(aaa)*10.0f + "
               "normalize(ddy_fine(worldPosition)) * ddy_fine(aaa)*10.0f;\n";
        v = "nrmOffset";
    } else if (m_outputChannel == kPosition) {
        out += "{\n    float aaa = " + v + ";\n";
        out += "\tfloat3 posOffset = worldNormal * aaa;\n";
        v = "posOffset";
    }
    const std::string t = Target(m_outputChannel);
    const std::string& a = amountName;
    // The value is pasted in without brackets, so a sum must arrive bracketed or the amount scales
    // only its last term. An amount of 0 leaves the target unchanged except in kReplace, which
    // ignores it. Target 0.8, value 0.5 and amount 0.5 give lerp(0.8, 0.4, 0.5) = 0.6 for
    // kMultiply and 1 - 0.2 * 0.75 = 0.85 for kScreen.
    switch (m_blendMode) {
    case kReplace: out += "\t" + t + " = " + v + ";\n"; break;
    case kAdd: out += "\t" + t + " += " + v + " * " + a + ";\n"; break;
    case kSubtract: out += "\t" + t + " -= " + v + " * " + a + ";\n"; break;
    case kMultiply: out += "\t" + t + " = lerp(" + t + ", " + t + " * " + v + ", " + a + ");\n"; break;
    case kBlend: out += "\t" + t + " = lerp(" + t + ", " + v + ", " + a + ");\n"; break;
    case kMax: out += "\t" + t + " = lerp(" + t + ", max(" + t + ", " + v + "), " + a + ");\n"; break;
    case kMin: out += "\t" + t + " = lerp(" + t + ", min(" + t + ", " + v + "), " + a + ");\n"; break;
    case kScreen: out += "\t" + t + " = 1.0f - (1.0f-" + t + ") * (1.0f-(" + v + " * " + a + "));\n"; break;
    default: break;
    }
    if (m_outputChannel == kNormal) {
        out += "\tworldNormal = normalize(worldNormal); \n";
        out += "}\n";
    } else if (m_outputChannel == kPosition) {
        out += "}\n";
    }
    return out;
}

const char* ShadingBaseNode::CoordinateExpression(int32_t mappingType)
{
    return mappingType >= 0 && mappingType <= kWorldNormal ? kCoordinates[mappingType] : kCoordinates[0];
}

std::string ShadingBaseNode::TransformedCoordinate(int32_t mappingType, const std::string& transformName)
{
    return std::string("mul(") + CoordinateExpression(mappingType) + "," + transformName + ")";
}

void ShadingBaseNode::DeclareVariable(std::string& text, uint32_t& counter, const char* prefix, const char* type,
                                      std::string& name)
{
    char number[16];
    // Prefix "amount" with the counter at 26 gives "amount1a". A 32-bit value needs at most eight
    // digits and a terminator.
    std::snprintf(number, sizeof(number), "%x", counter++);
    name = std::string(prefix) + number;
    text += std::string(type) + " " + name + ";\n";
}

void ShadingBaseNode::SetFloatVariable(BaseShader* effect, const std::string& name, float value)
{
    // A name stays empty until DeclareVariable fills it, so setting values before any generation
    // does nothing.
    if (!effect || name.empty()) return;
    if (D3D11::ShaderParam* param = effect->GetVariableByName(name.c_str())) param->SetFloat(value);
}

void ShadingBaseNode::SetMatrixVariable(BaseShader* effect, const std::string& name, const Core::Matrix44& value)
{
    if (!effect || name.empty()) return;
    if (D3D11::ShaderParam* param = effect->GetVariableByName(name.c_str())) param->SetMatrix(value);
}

} // namespace Tessarine::Fwd
