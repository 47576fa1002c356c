#pragma once
// A photometric profile as the lights use it: once the reader has parsed
// the file, the vertical intensity distribution of its first horizontal
// plane becomes a 1,024-texel R32_FLOAT look-up (texel j at j * 180 / 1024
// degrees from the light's axis, normalised so the brightest texel is 1).

#include "resource/IESLightFile.h"

#include <vector>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class IESLightFile : public TessarineResource::IESLightFile {
public:
    static constexpr int kLookupWidth = 1024;

    IESLightFile();
    // Releases the look-up texture.
    ~IESLightFile() override;

    // Builds the look-up texture; a profile without usable candela values
    // has none. Always true.
    bool OnDataLoaded() override;

    // The look-up, or null. Owned by the profile.
    D3D11::Texture* GetLookupTexture() const { return m_lookupTexture; }

    // The 1,024 normalised samples of the profile's first plane; empty when
    // it has no values or its length differs from the vertical angles'.
    static std::vector<float> BuildLookup(const std::vector<double>& verticalAngles,
                                          const std::vector<std::vector<double>>& candela);

private:
    void ReleaseLookup();

    D3D11::Texture* m_lookupTexture = nullptr;
};

} // namespace Tessarine::Fwd
