/*
 * Picks the 2D or the volume limit by depth, lets ClampDocumentGrid adjust a local array of the
 * sides, and returns them from there.
 */
#include "fwdfx/fields/FieldSides.h"

#include "fwdfx/base/DocumentSizeLimits.h"

#include <algorithm>

namespace Tessarine::FwdFX {

FieldSides ClampFieldSides(const FXBase::Node& node, int32_t width, int32_t height, int32_t depth, int32_t max2D,
                           int32_t max3D)
{
    if (depth <= 1) {
        int32_t sides[2] = {width, height};
        ClampDocumentGrid(node, {kFieldWidth, kFieldHeight}, sides, 1, max2D, kFieldBytesPerCell);
        return {sides[0], sides[1], depth};
    }
    int32_t sides[3] = {width, height, depth};
    ClampDocumentGrid(node, {kFieldWidth, kFieldHeight, kFieldDepth}, sides, 1, max3D, kFieldBytesPerCell);
    // A volume whose depth came back as 1 is returned 2 deep.
    return {sides[0], sides[1], std::max(sides[2], 2)};
}

} // namespace Tessarine::FwdFX
