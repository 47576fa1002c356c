/*
 * Plays a list of numbers as a curve over time. SetSampleText parses the text and rewinds, Step
 * moves the play position on by the frame time, and GetValue reads the samples at that position
 * without changing any state.
 */
#include "fwd/geometry/JSONGraphSourceNode.h"

#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_jSONGraphSourceNodeListed =
        Scenegraph::ListParameterTable("JSONGraphSourceNode", kJSONGraphSourceNodeParameters);

} // namespace

JSONGraphSourceNode::JSONGraphSourceNode() { Scenegraph::DeclareParameters(*this, kJSONGraphSourceNodeParameters); }

void JSONGraphSourceNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* manager)
{
    BaseGraphSourceNode::Update(parent, context, manager);
    if (context) Step(context->m_deltaTime);
}

void JSONGraphSourceNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (context) Step(context->m_deltaTime);
}

std::vector<float> JSONGraphSourceNode::ParseSamples(const std::string& text)
{
    std::vector<float> samples;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' ')) ++i;
        if (i >= text.size()) break;
        const size_t end = text.find_first_of(", ", i);
        const std::string piece = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // A piece that is no number gives 0 and still takes its place: "1,x,3" becomes 1, 0, 3.
        samples.push_back(float(std::atof(piece.c_str())));
        i = end == std::string::npos ? text.size() : end;
    }
    return samples;
}

void JSONGraphSourceNode::SetSampleText(const std::string& text)
{
    // Setting the same text again must not restart the curve.
    if (text == m_sampleText) return;
    m_sampleText = text;
    m_samples = ParseSamples(text);
    m_playPosition = 0.0f;
}

void JSONGraphSourceNode::Step(float frameDelta)
{
    const float duration = m_duration.GetValue();
    // The negated test turns away a NaN duration too; a frame time that is not finite would spoil
    // the position for good.
    if (!(duration > 0.0f) || !std::isfinite(frameDelta)) return;
    m_playPosition += frameDelta / duration;
}

float JSONGraphSourceNode::GetValue()
{
    float value = 0.0f;
    const size_t n = m_samples.size();
    if (n > 0) {
        // Sample i sits at i / n: the position in samples, held at the last.
        const double at = std::clamp(double(m_playPosition) * double(n), 0.0, double(n - 1));
        // With 4 samples and a play position of 0.6, at is 2.4: sample 2 plus 0.4 of the way to
        // sample 3. From 0.75 on, the last sample holds.
        const size_t i = size_t(at);
        const double f = at - double(i);
        // The last sample is its own successor, so nothing is read past the end.
        const float next = i + 1 < n ? m_samples[i + 1] : m_samples[i];
        value = float(double(m_samples[i]) + (double(next) - double(m_samples[i])) * f);
    }
    // Within the range; a range given the wrong way round keeps its minimum.
    return std::max(std::min(value, m_valueRangeMax.GetValue()), m_valueRangeMin.GetValue());
}

} // namespace Tessarine::Fwd
