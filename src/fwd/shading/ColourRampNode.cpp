/*
 * Picks the ramp's colour for a given time or mode and keeps its textures current for consumers.
 * Render, ProcessFrame and the image-source calls all lead to ColourRampTexture::Update, which
 * returns early when nothing is dirty, so they may run in any order and more than once a frame.
 * The colour getters read m_colours directly and need no texture.
 */
#include "fwd/shading/ColourRampNode.h"

#include "core/math/Truncate.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_colourRampNodeListed =
        Scenegraph::ListParameterTable("ColourRampNode", kColourRampNodeParameters);

} // namespace

ColourRampNode::ColourRampNode() { Scenegraph::DeclareParameters(*this, kColourRampNodeParameters); }

ColourRampNode::~ColourRampNode() = default;

void ColourRampNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager*)
{
    if (m_enabled) ColourRampTexture::Update();
}

void ColourRampNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    // A null context counts as active here. The update below tests m_enabled alone, so an enabled
    // ramp stays current outside its active time too.
    if (!m_enabled || (context && !IsActiveAt(context))) ReleaseFrameResources();
    if (m_enabled) ColourRampTexture::Update();
}

uint32_t ColourRampNode::SelectedIndex() const
{
    // Clamped again because Update may not have run yet; a count of 0 would make the modulo below
    // divide by zero.
    const uint32_t n = std::clamp<uint32_t>(m_numColours, 1, kMaxColours);
    // Adding a half before truncating rounds to the nearest index, and negative results become 0.
    // With 4 colours, 5.6 gives 6, which wraps to colour 2.
    const int32_t index = std::max(Core::TruncateToInt(m_singleColourIndex.GetValue() + 0.5f), 0);
    return uint32_t(index) % n;
}

D3D11::Texture* ColourRampNode::SlotImage()
{
    // Refreshed here so that a consumer asking before this node's own Render still gets current
    // texels. The result is null if the texture could not be made.
    ColourRampTexture::Update();
    return GetRampTexture();
}

D3D11::Texture* ColourRampNode::InputImage(const RenderContext*, Core::Matrix44*) { return SlotImage(); }

float* ColourRampNode::GetColour(float* out)
{
    const uint32_t i = m_selectionMode == kSingleColourSelection ? SelectedIndex() : 0;
    std::memcpy(out, m_colours[i], 4 * sizeof(float));
    return out;
}

float* ColourRampNode::GetColourAtTime(const Scenegraph::RenderContext* context, float* out) const
{
    return GetColourAtTime(context ? context->m_time : 0.0f, out);
}

float* ColourRampNode::GetColourAtTime(float time, float* out) const
{
    const uint32_t n = std::clamp<uint32_t>(m_numColours, 1, kMaxColours);
    const double t = std::max(double(time), 0.0);
    const double f = std::fmod(t, double(n));
    uint32_t i = 0;
    switch (m_selectionMode) {
    case kIndividualColours: i = uint32_t(f) % n; break;
    case kGradient:
    case 2: {
        i = uint32_t(f) % n;
        const uint32_t j = (i + 1) % n;
        // The fraction of the current second is the weight of the next colour. With 3 colours at
        // time 5.25, f is 2.25, so i is 2, j wraps to 0 and the result is 0.75 of colour 2 plus
        // 0.25 of colour 0.
        const float w = float(std::fmod(f, 1.0));
        for (int c = 0; c < 4; ++c) out[c] = m_colours[i][c] * (1.0f - w) + m_colours[j][c] * w;
        return out;
    }
    case kSingleColourSelection: i = SelectedIndex(); break;
    default: break;
    }
    std::memcpy(out, m_colours[i], 4 * sizeof(float));
    return out;
}

} // namespace Tessarine::Fwd
