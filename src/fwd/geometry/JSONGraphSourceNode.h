#pragma once
// A graph source that plays a list of numbers as a curve over time: the
// sample text ("1, 2,3") becomes n samples at the positions i / n, and the
// play position runs from 0 to 1 in "Duration" seconds. The value is the
// samples linearly interpolated at the play position (held at the last
// sample past it), kept within "Value Range Min" .. "Value Range Max".

#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/devices/BaseGraphSourceNode.h"

#include <string>
#include <vector>

namespace Tessarine::Fwd {

class JSONGraphSourceNode : public Scenegraph::WithParameters<JSONGraphSourceNode, Scenegraph::BaseGraphSourceNode> {
public:
    static constexpr uint32_t kPrime = 2341;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseGraphSourceNode::kTypeId, kPrime);

    JSONGraphSourceNode();
    ~JSONGraphSourceNode() override = default;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    float GetValue() override;
    // The label text its document node sets; null when empty.
    const char* GetLabel() override { return m_labelText.empty() ? nullptr : m_labelText.c_str(); }
    // True until the play position reached the end.
    bool IsAnimating() override { return m_playPosition < 1.0f; }

    // Nothing when the text equals the one held; otherwise the text's
    // numbers (split at commas and spaces, runs of them counting once)
    // become the samples and the play position goes back to 0.
    void SetSampleText(const std::string& text);
    // The numbers of a sample text, in order.
    static std::vector<float> ParseSamples(const std::string& text);
    // Advances the play position by frameDelta / "Duration" (not at all
    // for a duration of 0 or less).
    void Step(float frameDelta);

    const std::string& GetSampleText() const { return m_sampleText; }
    const std::vector<float>& GetSamples() const { return m_samples; }
    float m_playPosition = 0.0f;
    std::string m_labelText;

    Scenegraph::Envelope m_valueRangeMin;
    // The node type binds all four; these are the values of an unbound node.
    Scenegraph::Envelope m_valueRangeMax;
    Scenegraph::Envelope m_smoothingAmount;
    Scenegraph::Envelope m_duration;

private:
    std::string m_sampleText;
    std::vector<float> m_samples;
};

inline constexpr Scenegraph::Parameter<JSONGraphSourceNode> kJSONGraphSourceNodeParameters[] = {
        {&JSONGraphSourceNode::m_valueRangeMin, "Value Range Min"},
        {&JSONGraphSourceNode::m_valueRangeMax, "Value Range Max"},
        {&JSONGraphSourceNode::m_smoothingAmount, "Smoothing Amount"},
        {&JSONGraphSourceNode::m_duration, "Duration", "1"},
};
constexpr const auto& ParametersOf(const JSONGraphSourceNode*) { return kJSONGraphSourceNodeParameters; }

} // namespace Tessarine::Fwd
