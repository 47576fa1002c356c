/*
 * Makes the line settings reachable by name through one parameter table: construction declares its
 * entries on the object, GetEnvelopes lists them in table order and FindEnvelope searches them.
 * Option words are plain integers outside that table, so FindOption keeps its own list.
 */
#include "resource/LineMaterial.h"

#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_lineMaterialParametersListed =
        Scenegraph::ListParameterTable("LineMaterial", kLineMaterialParameters);

} // namespace

LineMaterial::LineMaterial()
{
    Scenegraph::DeclareParameters(*this, kLineMaterialParameters); // every value starts at its default
}

int32_t LineMaterial::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    return Scenegraph::ListParameters(out, *this, kLineMaterialParameters);
}

Scenegraph::Envelope* LineMaterial::FindEnvelope(const char* name)
{
    if (!name) return nullptr;
    // The table holds member pointers, so applying a matched entry to this yields the object's own
    // envelope. The comparison is case-sensitive.
    for (const Scenegraph::Parameter<LineMaterial>& p : kLineMaterialParameters)
        if (std::strcmp(p.m_name, name) == 0) return &(this->*p.m_member);
    return nullptr;
}

int32_t* LineMaterial::FindOption(const char* name)
{
    if (!name) return nullptr;
    // Rebuilt on each call because it holds addresses inside this object.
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
