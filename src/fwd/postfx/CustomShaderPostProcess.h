#pragma once
// "Custom Shader Post Effect": runs an author's compiled effect over the
// layer's image. One full-screen triangle is drawn with the technique
// "ApplyPostProcess" (else the effect's first technique) into a new target
// of the input's size, format and sample count; the input is bound to
// INPUTBUFFER and "Blend Amount" to BLENDAMOUNT (one float). The blend-mode
// values of the other effects are not bound.
//
// Every scalar variable of the effect that the engine does not fill itself
// becomes an envelope of the node, named after the variable (default 0),
// whose value is written to that variable each frame. The engine fills the
// variables that carry a semantic; "BlendAmount" (in any case) is never a
// parameter. The list is rebuilt whenever the document assigns an effect.
//
// The node does not own the effect: the document's shader resource does.
// Without an effect, a technique or the input, the image passes unchanged.

#include "fwd/familybase/BasePostProcessNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Tessarine::D3D11 {
class ShaderParam;
class ShaderTechnique;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class CustomShaderPostProcess : public BasePostProcessNode {
public:
    static constexpr const char* kTechnique = "ApplyPostProcess";
    static constexpr const char* kBlendAmountName = "BlendAmount";

    CustomShaderPostProcess();
    ~CustomShaderPostProcess() override;

    // "Active", "Blend Amount", then the parameter envelopes in order: they
    // are made from the effect's variables at run time, so no table has them.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The effect the document assigns (null: none); it becomes the effect
    // in use. BuildParameters follows every assignment.
    void AssignEffect(BaseShader* effect);
    BaseShader* GetAssignedEffect() const { return m_assignedEffect; }
    // Rebuilds the parameter envelopes from the effect in use. A parameter
    // whose name the new effect still has keeps the nodes linked to its
    // envelope; the others' links go with them.
    void BuildParameters();

    int32_t GetParameterCount() const { return int32_t(m_parameterEnvelopes.size()); }
    // Null for an index out of range.
    Scenegraph::Envelope* GetParameterEnvelope(int32_t index) const;
    Scenegraph::Envelope* FindParameterEnvelope(const char* name) const;

    // The technique the node draws with: "ApplyPostProcess", else the first.
    static D3D11::ShaderTechnique* SelectTechnique(BaseShader* effect);
    // Whether the variable becomes a parameter: a scalar (float, int, uint
    // or bool, not an array) without a semantic, not named "BlendAmount".
    static bool IsParameterVariable(D3D11::ShaderParam* variable);

private:
    BaseShader* m_assignedEffect = nullptr; // not owned
    std::vector<std::string> m_parameterNames;
    // Their names point into m_parameterNames (reserved before filling).
    std::vector<std::unique_ptr<Scenegraph::Envelope>> m_parameterEnvelopes;
};

} // namespace Tessarine::Fwd
