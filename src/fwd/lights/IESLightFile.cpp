/*
 * Resamples the first candela plane of a parsed profile to evenly spaced angles, scales it to a
 * peak of 1 and uploads it as a one-row float texture. OnDataLoaded drops the old texture before
 * it builds the new one, so a profile that yields no samples, or a texture that cannot be created,
 * leaves none.
 */
#include "fwd/lights/IESLightFile.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {
const char* const kIESSource = "IESLightFile";
}

IESLightFile::IESLightFile() = default;

IESLightFile::~IESLightFile()
{
    ReleaseLookup();
}

void IESLightFile::ReleaseLookup()
{
    if (m_lookupTexture) m_lookupTexture->Release();
    m_lookupTexture = nullptr;
}

std::vector<float> IESLightFile::BuildLookup(const std::vector<double>& verticalAngles,
                                             const std::vector<std::vector<double>>& candela)
{
    if (candela.empty() || candela.front().empty()) return {};
    const std::vector<double>& values = candela.front();
    const size_t n = verticalAngles.size();
    // The interpolation reads one value per vertical angle: a plane of
    // another length cannot be matched to its angles.
    if (values.size() != n) {
        TESS_LOG(1, kIESSource, "lengths") << "IES: " << values.size() << " candela values for " << n
                                           << " vertical angles; the profile is not used";
        return {};
    }
    std::vector<float> lookup(kLookupWidth);
    // Carried over from texel to texel: theta only grows, so one walk through the angles serves
    // the whole table. This relies on the angles being in ascending order.
    size_t i = 0;
    for (int j = 0; j < kLookupWidth; ++j) {
        // Texel 512 is 90 degrees and the last, 1023, about 179.8; 180 itself is not sampled.
        const double theta = double(j) * (1.0 / kLookupWidth) * 180.0;
        while (i < n && theta > verticalAngles[i]) ++i;
        double value;
        // Past the last angle the last value is held, and before the first angle the first one.
        if (i == n) {
            value = values[n - 1];
        } else if (i == 0) {
            value = values[0];
        } else {
            const double span = verticalAngles[i] - verticalAngles[i - 1];
            // With angles 0 and 90, theta 45 gives t = 0.5, the mean of the two values.
            const double t = span != 0.0 ? (theta - verticalAngles[i - 1]) / span : 1.0;
            value = (1.0 - t) * values[i - 1] + t * values[i];
        }
        lookup[size_t(j)] = float(value);
    }
    float largest = 0.0f;
    for (float v : lookup) largest = std::max(largest, v);
    // An all-dark profile stays at zero instead of being divided by zero.
    if (largest > 0.0f)
        for (float& v : lookup) v /= largest;
    return lookup;
}

bool IESLightFile::OnDataLoaded()
{
    ReleaseLookup();
    const std::vector<float> lookup = BuildLookup(m_verticalAngles, m_candela);
    if (lookup.empty()) return true;
    auto* texture = new D3D11::Texture();
    if (!texture->Create(kLookupWidth, 1, 1, Platform::Gpu::FORMAT_R32_FLOAT, false, lookup.data(),
                         kLookupWidth * sizeof(float), Platform::Gpu::FORMAT_UNKNOWN, false,
                         Platform::Gpu::FORMAT_UNKNOWN)) {
        texture->Release();
        return true;
    }
    m_lookupTexture = texture;
    return true;
}

} // namespace Tessarine::Fwd
