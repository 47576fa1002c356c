#include "fwdfx/base/ObjectLayerChoices.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/MaterialTarget.h"
#include "resource/Material.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/SubMaterial.h"

#include <algorithm>
#include <string>

namespace Tessarine::FwdFX {

namespace {

FXBase::PropertyListEntry Entry(int32_t value, const std::string& text)
{
    return {value, std::to_string(value), text};
}

} // namespace

void ListObjectLayers(std::vector<FXBase::PropertyListEntry>& entries, const TessarineResource::Object* object)
{
    entries.clear();
    if (object)
        for (size_t i = 0; i < object->m_layers.size(); ++i) {
            const std::string& name = object->m_layers[i]->m_name;
            const int32_t number = int32_t(i) + 1;
            entries.push_back(Entry(number, std::to_string(number) + " : " + (name.empty() ? "<unnamed>" : name)));
        }
    if (entries.empty())
        for (int32_t number = 1; number <= 64; ++number)
            entries.push_back(Entry(number, std::to_string(number) + " : <unnamed>"));
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.m_value < b.m_value; });
    entries.push_back(Entry(0, "<none>"));
}

std::vector<std::unique_ptr<FXBase::MaterialDescription>> DescribeObjectMaterials(
    const TessarineResource::Object* object)
{
    std::vector<std::unique_ptr<FXBase::MaterialDescription>> descriptions;
    if (!object) return descriptions;
    for (const TessarineResource::Material* material : object->m_materials) {
        auto description = std::make_unique<FXBase::MaterialDescription>();
        if (material && !material->m_subMaterials.empty() && material->m_subMaterials[0]) {
            const TessarineResource::SubMaterial& first = *material->m_subMaterials[0];
            description->m_name = first.m_name;
            // The overlay starts from the surface the model file gave the
            // material, not from white.
            const TessarineResource::MaterialShadingState& loaded = first.m_loadedState;
            FXBase::MaterialDefaults& surface = description->m_surface;
            std::copy(loaded.m_colour, loaded.m_colour + 4, surface.m_diffuse);
            std::copy(loaded.m_specularColour, loaded.m_specularColour + 4, surface.m_specular);
            surface.m_useDiffuseMapAsAmbientOcclusion = loaded.m_useDiffuseMapAsAmbientOcclusion;
            surface.m_normalMapMode = loaded.m_normalMapMode;
            std::copy(loaded.m_uvScale, loaded.m_uvScale + 2, surface.m_uvScale);
            std::copy(loaded.m_uvOffset, loaded.m_uvOffset + 2, surface.m_uvOffset);
            std::copy(loaded.m_diffuseUvScale, loaded.m_diffuseUvScale + 2, surface.m_diffuseUvScale);
            std::copy(loaded.m_diffuseUvOffset, loaded.m_diffuseUvOffset + 2, surface.m_diffuseUvOffset);
        }
        if (description->m_name.empty()) description->m_name = "Material " + std::to_string(descriptions.size() + 1);
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

} // namespace Tessarine::FwdFX
