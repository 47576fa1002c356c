/*
 * Turns the enabled children of a meshing root into a distance function in the shader text and
 * adds a statement that uses its negated result. EmitNodeCode generates and places the function,
 * then appends the statement; SetShaderParameters later sends the values for that code and
 * compares the tree with what the generator recorded. Both look the root up anew through FindRoot,
 * so a relinked or disabled root takes effect at the next call. The generator's records and the
 * variable names link the two steps, so generation has to come before the parameters are set.
 */
#include "fwd/shading/ProceduralShadingNode.h"

#include "core/system/LogMessage.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_proceduralShadingNodeListed =
        Scenegraph::ListParameterTable("ProceduralShadingNode", kProceduralShadingNodeParameters);

} // namespace

namespace {

const char* const kSource = "ProceduralShadingNode.cpp";

// Keeps the order of the children and looks at direct children only; the generator is given this
// list both when code is written and when it is checked for changes, so both must filter alike.
std::vector<Scenegraph::BaseNode*> EnabledChildren(const Scenegraph::BaseNode& root)
{
    std::vector<Scenegraph::BaseNode*> children;
    for (uint32_t i = 0; i < root.GetNumChildren(); ++i)
        if (Scenegraph::BaseNode* child = root.GetChild(i); child && child->m_enabled) children.push_back(child);
    return children;
}

} // namespace

ProceduralShadingNode::ProceduralShadingNode()
{
    m_proceduralRoot.AddAcceptedType(kMeshingRootPrime);
    Scenegraph::DeclareParameters(*this, kProceduralShadingNodeParameters);
}

ProceduralShadingNode::~ProceduralShadingNode() = default;

int32_t ProceduralShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    // The 1 stands for the input pushed above; the base class adds the count of its own.
    return 1 + ShadingBaseNode::GetNodeInputs(out);
}

Scenegraph::BaseNode* ProceduralShadingNode::FindRoot() const
{
    Scenegraph::BaseNode* root = nullptr;
    for (uint32_t i = 0; i < m_proceduralRoot.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_proceduralRoot.GetNode(i);
        // The loop does not stop at a match, so a later link replaces an earlier one: with links
        // A, B and a disabled C, the result is B.
        if (node && node->m_enabled && node->IsKindOf(kMeshingRootPrime)) root = node;
    }
    return root;
}

namespace {

void ToNodeList(const std::vector<Scenegraph::BaseNode*>& children, Scenegraph::NodeList& list)
{
    for (Scenegraph::BaseNode* child : children) list.PushBack(child);
}

} // namespace

std::string ProceduralShadingNode::GenerateDistanceFieldCode(const std::vector<Scenegraph::BaseNode*>& children)
{
    Scenegraph::NodeList list;
    ToNodeList(children, list);
    std::string code;
    // The generated text has to come before the overload appended below, whose body calls the
    // function with pos.xyz and so needs the float3 version already defined.
    m_generator.GenerateShaderCode(code, list, false, true);
    // The shading coordinates are float4 positions.
    // Appended piece by piece: GCC 12 takes the temporaries of a chain of
    // + for an overrun at -O2 (-Warray-bounds).
    code += "float ";
    code += kDistanceFunction;
    code += "(float4 pos)\n{\n\treturn ";
    code += kDistanceFunction;
    code += "(pos.xyz);\n}\n";
    return code;
}

void ProceduralShadingNode::SetDistanceFieldParameters(const std::vector<Scenegraph::BaseNode*>& children,
                                                       RenderContext* context, BaseShader* effect)
{
    // A tree whose structure no longer matches the written code is written
    // again at the material's next look at the node.
    Scenegraph::NodeList list;
    ToNodeList(children, list);
    uint32_t index = 0;
    // The index is compared with the number of records so that leftovers count as a change too: a
    // tree that matches three of four records, its last child being gone, is still marked dirty.
    if (m_generator.HasListChanged(list, index, true) || index != m_generator.GetRecords().size())
        m_codeDirty = 1;
    // The structure check above runs even without an effect; only the sending of values depends on
    // one.
    if (effect) m_generator.SetNodeParameters(context, FindRoot(), effect);
}

bool ProceduralShadingNode::InsertDistanceFieldCode(std::string& functions, const std::string& code)
{
    // The function's name is the test for an existing definition, so the name must not turn up in
    // the text for another reason before the code is placed.
    if (functions.find(kDistanceFunction) == std::string::npos) {
        functions.insert(0, code);
        return true;
    }
    // One definition per tree: a second node of the same field shares it.
    return functions.compare(0, code.size(), code) == 0;
}

void ProceduralShadingNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    Scenegraph::BaseNode* root = FindRoot();
    if (!root) return;
    // Comes after the root test, since the root is dereferenced here.
    SetDistanceFieldParameters(EnabledChildren(*root), context, effect);
    SetMatrixVariable(effect, m_transformName, m_localMatrix);
    SetFloatVariable(effect, m_thresholdName, m_threshold.GetValue());
    // Floors keep both values above zero: a ramp power of 0 is sent as 0.0001, and a noise scale
    // of -2 as 0.000001.
    SetFloatVariable(effect, m_rampPowerName, std::max(m_rampPower.GetValue(), kMinRampPower));
    SetFloatVariable(effect, m_scaleName, std::max(m_noiseScale.GetValue(), kMinNoiseScale));
    SetFloatVariable(effect, m_offsetScaleName, m_offsetScale.GetValue());
    SetFloatVariable(effect, m_amountName, m_blendAmount.GetValue());
    ShadingBaseNode::SetShaderParameters(context, effect);
}

void ProceduralShadingNode::EmitNodeCode(std::string& text, int32_t)
{
    Scenegraph::BaseNode* root = FindRoot();
    if (!root) return;
    const std::string code = GenerateDistanceFieldCode(EnabledChildren(*root));
    // Serves overrides of GenerateDistanceFieldCode; the version in this class appends its float4
    // overload in any case, so its result is not empty.
    if (code.empty()) {
        TESS_LOG(1, kSource, "") << "Procedural shading node: no distance-field code for its tree, no statement.";
        return;
    }
    // The definition is settled before any statement is appended, so a refused field leaves the
    // text as it was and no statement calls another node's field.
    if (!InsertDistanceFieldCode(text, code)) {
        TESS_LOG(1, kSource, "") << "Procedural shading node: the tree already has another distance field, "
                                    "no statement.";
        return;
    }
    // Appended, not a chain of + from a short temporary (GCC 12 takes it for
    // an overrun at -O2, -Warray-bounds).
    std::string value = "(-";
    // The minus turns a distance of -0.25 into a value of 0.25. The outer brackets keep it
    // together with the call when the value is placed inside a larger expression.
    value += kDistanceFunction;
    value += '(';
    value += CoordinateExpression(m_mappingType);
    value += "))";
    text += ComposeStatement(value, m_amountName);
}

void ProceduralShadingNode::EmitNodeDeclarations(std::string& text, uint32_t& counter)
{
    // The names stored here are the ones SetShaderParameters looks up, and the blend amount's name
    // also goes into the statement, so both depend on this having run.
    DeclareVariable(text, counter, "ProceduralTransform", "float4x4", m_transformName);
    DeclareVariable(text, counter, "ProceduralThreshold", "float", m_thresholdName);
    DeclareVariable(text, counter, "ProceduralPowerRamp", "float", m_rampPowerName);
    DeclareVariable(text, counter, "ProceduralScale", "float", m_scaleName);
    DeclareVariable(text, counter, "ProceduralOffsetScale", "float", m_offsetScaleName);
    DeclareVariable(text, counter, "BlendAmount", "float", m_amountName);
}

} // namespace Tessarine::Fwd
