#include "sdk/fbx/scene/FbxUnitScale.h"

#include "sdk/fbx/core/FbxModule.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

namespace {

// A ratio's numerator: a factor whose magnitude is at most 2^-52 is held at +2^-52 when positive, else -2^-52.
double GuardedFactor(double factor)
{
    constexpr double kTiny = 2.220446049250313e-16;
    if (factor <= kTiny && factor >= -kTiny) return factor > 0.0 ? kTiny : -kTiny;
    return factor;
}

// Plural names of the predefined units, in preset order.
const char* const kDescriptions[FbxUnitPresetCount] = {
        "Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers", "Inches", "Feet", "Yards", "Miles"};

} // namespace

const FbxUnitConversionOptions& FbxUnitConversionOptions::Defaults()
{
    static const FbxUnitConversionOptions options;
    return options;
}

double FbxUnitScale::GetConversionFactorFrom(const FbxUnitScale& source) const
{
    return GuardedFactor(source.centimetresPerUnit) / centimetresPerUnit;
}

double FbxUnitScale::FactorRatio(double a, double b) { return GuardedFactor(b) / a; }

FbxText FbxUnitScale::FormatScaleFactor(bool abbreviated) const { return FbxText(GetUnitName(abbreviated)); }

FbxText FbxUnitScale::GetScaleFactorDescription() const
{
    const FbxUnitPreset* presets = FbxUnitPresets();
    for (int i = 0; i < FbxUnitPresetCount; ++i) {
        if (*this == FbxUnitScale(presets[i].centimetresPerUnit, presets[i].multiplier))
            return FbxText(kDescriptions[i]);
    }
    return FbxText("Custom unit");
}

} // namespace Tessarine::fbx
