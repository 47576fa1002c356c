/*
 * Ties a material property group to one material of a model. Create seeds the group from the
 * material's surface values before copying from overlays of the same name, so earlier settings
 * replace the loaded ones. Apply can then push the group into run-time parameters as often as
 * needed.
 */
#include "fxbase/effect/MaterialOverlay.h"

#include "core/system/LogMessage.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>
#include <cctype>

namespace Tessarine::FXBase {

static const char* const kSource = "Effect\\MaterialOverlay";

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

MaterialOverlay::~MaterialOverlay()
{
    Core::DeleteOwned(m_extraProperties);
}

std::string MaterialOverlay::MatchKey(const std::string& name)
{
    // Cuts at the first dot: "rig.arm.skin" gives "arm.skin".
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

MaterialOverlay* MaterialOverlay::Create(const MaterialDescription* material, Effect* owner, PropertyGroup* parent,
                                         const std::vector<MaterialOverlay*>& existing)
{
    if (!material) {
        TESS_LOG(2, kSource, "material") << "material";
        return nullptr;
    }
    auto* overlay = new MaterialOverlay();
    overlay->m_owner = owner;
    overlay->m_material = material;
    overlay->m_name = material->m_name;
    const std::string key = MatchKey(material->m_name);
    overlay->m_group.AddProperties(owner, material->m_name.c_str(), parent, &material->m_surface);
    // No early exit: when several overlays match, the last one's values stay.
    for (const MaterialOverlay* other : existing)
        if (other && SameText(MatchKey(other->m_name), key)) overlay->CopyFrom(other);
    return overlay;
}

void MaterialOverlay::Apply(MaterialTarget* parameters)
{
    if (!parameters) return;
    m_group.UpdateEnvelopes(m_owner, parameters);
    ++m_applyCount;
}

void MaterialOverlay::CopyFrom(const MaterialOverlay* other)
{
    if (other) m_group.CopyFrom(other->m_group);
}

} // namespace Tessarine::FXBase
