#include "resource/LineMaterial.h"

#include <cstring>

namespace Tessarine::TessarineResource {

LineMaterial::LineMaterial()
{
    for (Scenegraph::Envelope* e : Envelopes()) e->Evaluate(0.0f); // every value starts at its default
}

std::array<Scenegraph::Envelope*, LineMaterial::kNumEnvelopes> LineMaterial::Envelopes()
{
    return {&m_visible,        &m_alpha,       &m_thickWidth,       &m_normalDifferenceAngle,
            &m_normalFadeSharpness, &m_depthBias, &m_unsharedWeight, &m_silhouetteWeight,
            &m_normalDifferenceWeight, &m_otherWeight, &m_silhouetteFadeSharpness};
}

int32_t LineMaterial::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    for (Scenegraph::Envelope* e : Envelopes()) out.PushBack(e);
    return kNumEnvelopes;
}

Scenegraph::Envelope* LineMaterial::FindEnvelope(const char* name)
{
    if (!name) return nullptr;
    for (Scenegraph::Envelope* e : Envelopes())
        if (std::strcmp(e->GetName(), name) == 0) return e;
    return nullptr;
}

int32_t* LineMaterial::FindOption(const char* name)
{
    if (!name) return nullptr;
    const struct {
        const char* m_name;
        int32_t* m_word;
    } kOptions[] = {{"Thick Lines", &m_expanded},
                    {"Blend Mode", &m_blendMode},
                    {"Use Vertex Colours", &m_useVertexColours},
                    {"Line Kind Mask", &m_lineKindMask}};
    for (const auto& option : kOptions)
        if (std::strcmp(option.m_name, name) == 0) return option.m_word;
    return nullptr;
}

} // namespace Tessarine::TessarineResource
