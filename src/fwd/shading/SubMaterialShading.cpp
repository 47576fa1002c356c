/*
 * Brings a material's parameters into a sub-material's current state while keeping texture
 * reference counts right. UpdateMaterialTextureInputs is meant to run first, as it stores the
 * textures that FillSubMaterialState then copies across.
 */
#include "fwd/shading/SubMaterialShading.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/render/RenderContext.h"
#include "resource/MaterialParameters.h"
#include "resource/SubMaterial.h"

#include <array>

namespace Tessarine::Fwd {

namespace {

// The current state holds one reference on each of its textures: writing
// parameters into it swaps pointers only, so the counts follow the swap.
class CountedTextures {
public:
    explicit CountedTextures(const TessarineResource::MaterialShadingState& state)
    {
        for (size_t i = 0; i < m_before.size(); ++i) m_before[i] = state.m_textures[i].m_texture;
    }
    // Expects the state given to the constructor, after it was rewritten. A slot going from A to B
    // adds a reference to B and drops one from A; an unchanged slot is skipped.
    void Settle(const TessarineResource::MaterialShadingState& state) const
    {
        for (size_t i = 0; i < m_before.size(); ++i) {
            Core::BaseTexture* now = state.m_textures[i].m_texture;
            if (now == m_before[i]) continue;
            if (now) now->AddRef();
            if (m_before[i]) m_before[i]->Release();
        }
    }

private:
    std::array<Core::BaseTexture*, TessarineResource::MaterialShadingState::kNumTextureSlots> m_before{};
};

} // namespace

void UpdateMaterialTextureInputs(TessarineResource::MaterialParameters& parameters)
{
    for (int32_t i = 0; i < TessarineResource::MaterialParameters::kNumTextureInputs; ++i) {
        // Starting from null means an input that resolves to nothing clears its texture instead of
        // keeping the previous one.
        D3D11::Texture* texture = nullptr;
        ResolveTextureSlot(texture, parameters.m_textureInputs[size_t(i)].get(), false);
        parameters.SetTexture(i, texture);
    }
}

void FillSubMaterialState(const TessarineResource::MaterialParameters& parameters,
                          TessarineResource::SubMaterial& subMaterial, RenderContext* context, bool allTextures)
{
    // The snapshot has to precede the fill, which overwrites the old pointers; afterwards nothing
    // would tell which textures to release.
    const CountedTextures counted(subMaterial.m_currentState);
    parameters.FillShadingState(subMaterial.m_currentState, context, allTextures);
    counted.Settle(subMaterial.m_currentState);
}

} // namespace Tessarine::Fwd
