#pragma once
// Scene unit conversion: the length unit itself (FbxUnitScale, centimetres per unit and a multiplier) is the core
// value type; this header adds the options of its scene conversions. A conversion into a unit scales the
// top-level nodes below a root (translations, scaling, their curves and pivots) and re-expresses what hangs off
// every node below it: limits, skin clusters, light intensities and sizes, camera clip planes, and the poses.

#include "sdk/fbx/core/FbxValueConvert.h"

namespace Tessarine::fbx {

struct FbxUnitConversionOptions {
    // Nodes below the top level that do not inherit their parent's scaling ("InheritType" 2, "Rrs") are
    // compensated.
    bool compensateNonInheritingScale = true;
    bool scaleLimits = true;
    bool convertClusters = true;
    bool convertLightIntensity = true;
    // "illuminanceAt", "disc_radius", "cylinder_radius", "sphere_radius", "rectangle_width", "rectangle_length",
    // "cylinder_axis" of lights.
    bool convertLightSizes = true;
    bool convertCameraClipPlanes = true;

    // Every conversion on.
    static const FbxUnitConversionOptions& Defaults();
};

} // namespace Tessarine::fbx
