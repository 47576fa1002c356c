#pragma once
// A shading node whose value is the negated signed distance of a procedural
// meshing tree (the root linked to "Procedural Root") at the surface point.
// The distance-field code comes from the meshing tree's shader generator and
// is placed once at the head of the tree's functions, so that several of
// these nodes in one tree never define EvaluateDistanceFieldLinear twice.
// The tree's code is written by the node's own ProceduralShaderGenerator
// (positions in world space), which also sets the tree's values every frame;
// a change of the tree's structure marks the node's code dirty, so the
// material writes it again. Without an enabled root the node writes no
// statement and sets no parameters for itself or its shading children; its
// settings are kept all the same.

#include "fwd/familybase/ShadingBaseNode.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"
#include "fwd/shading/FractalNoiseShadingNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <string>
#include <vector>

namespace Tessarine::Fwd {

class ProceduralShadingNode : public Scenegraph::WithParameters<ProceduralShadingNode, ShadingBaseNode> {
public:
    static constexpr uint32_t kMeshingRootPrime = 601;
    static constexpr float kMinRampPower = 0.0001f;
    static constexpr float kMinNoiseScale = 0.000001f;
    // The function the distance-field code defines and the value calls.
    static constexpr const char* kDistanceFunction = "EvaluateDistanceFieldLinear";

    ProceduralShadingNode();
    ~ProceduralShadingNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    // The last enabled link of "Procedural Root" that is a meshing root.
    Scenegraph::BaseNode* FindRoot() const;
    // Puts the distance-field code at the head of the functions text unless
    // the text already defines the function; false, and nothing written,
    // when it holds another definition than this code.
    static bool InsertDistanceFieldCode(std::string& functions, const std::string& code);

    Scenegraph::NodeInput m_proceduralRoot{"Procedural Root", 1};
    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_rampPower;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_offsetScale;
    int32_t m_octaves = 4;   // kept from the document; the value does not use it
    int32_t m_noiseType = 0; // likewise

    std::string m_transformName, m_thresholdName, m_rampPowerName, m_scaleName, m_offsetScaleName, m_amountName;

protected:
    // The distance-field code of the root's enabled children, defining
    // EvaluateDistanceFieldLinear (also for a float4 position).
    virtual std::string GenerateDistanceFieldCode(const std::vector<Scenegraph::BaseNode*>& children);
    // The tree's own parameters on the effect.
    virtual void SetDistanceFieldParameters(const std::vector<Scenegraph::BaseNode*>& children,
                                            RenderContext* context, BaseShader* effect);

    ProceduralShaderGenerator m_generator;
};

inline constexpr Scenegraph::Parameter<ProceduralShadingNode> kProceduralShadingNodeParameters[] = {
        {&ProceduralShadingNode::m_threshold, "Threshold"},
        {&ProceduralShadingNode::m_rampPower, "Ramp Power"},
        {&ProceduralShadingNode::m_noiseScale, "Noise Scale"},
        {&ProceduralShadingNode::m_offsetScale, "Offset Scale"},
};
constexpr const auto& ParametersOf(const ProceduralShadingNode*) { return kProceduralShadingNodeParameters; }

struct ProceduralShadingNodeType : Scenegraph::NodeTypeDeclaration<ProceduralShadingNode> {
    using N = ProceduralShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"A720A079-2B61-4506-928C-8C5F39607B6E",
                                                            "Procedural Shading Node",
                                                            "Procedural Shading Node",
                                                            "WIP",
                                                            0x808080,
                                                            "FwdProceduralShadingNode"};
    static constexpr const char* kTypeName = "Procedural";
    static constexpr const char* kAttributes = FractalNoiseRows<ProceduralShadingNode>::kAttributes;
    static constexpr const auto& kRows = FractalNoiseRows<ProceduralShadingNode>::kRows;
};

} // namespace Tessarine::Fwd
