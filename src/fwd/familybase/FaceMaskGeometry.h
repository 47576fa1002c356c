#pragma once
// The face mesh a video face tracker fills with the landmarks it finds and
// draws as its mask. The geometry family makes it and installs its maker
// beside its class; while none is installed, a tracker has no mask.

#include "fwd/familybase/InstalledInterface.h"

#include <memory>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class RenderContext;

class FaceMaskGeometry {
public:
    virtual ~FaceMaskGeometry() = default;
    // New landmarks, 68 points of x, y in -1 .. 1 of the tracker's image.
    virtual void SetMaskLandmarks(const float (*points)[2]) = 0;
    // Draws the mask into the bound target, the texture (or none) as its
    // source; false when there is nothing to draw.
    virtual bool DrawMask(RenderContext* context, D3D11::Texture* sourceTexture) = 0;

    // A new face mesh; null while no maker is installed.
    static std::unique_ptr<FaceMaskGeometry> Create();
};

// What makes the face mesh, installed by the geometry family.
class FaceMaskMaker : public InstalledInterface<FaceMaskMaker> {
public:
    virtual ~FaceMaskMaker() = default;
    virtual std::unique_ptr<FaceMaskGeometry> MakeFaceMask() = 0;
};

inline std::unique_ptr<FaceMaskGeometry> FaceMaskGeometry::Create()
{
    FaceMaskMaker* maker = FaceMaskMaker::Installed();
    return maker ? maker->MakeFaceMask() : nullptr;
}

} // namespace Tessarine::Fwd
