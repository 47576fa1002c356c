#pragma once
// The "UV Camera" node type: draws objects in their texture space instead
// of through a lens ("UV Channel": the colour or the light-map
// coordinates; "Flip X", "Flip Y" mirror the layout, "Invert Normals"
// turns the surfaces over) and spreads the result "UV Border (Pixels)"
// texels into the gutter around each island. "Object Nodes" limits it to
// some objects. Older documents name the border "Gutter Fill Amount
// (Pixels)". Declared by its catalogue row and rows (CameraTypeOf); the
// border, a property with an older name, is its own.

#include "fwd/cameras/UVCameraNode.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A document-side class for an old property name it still reads (the border), an apply step of its own.
class FwdUVCamera : public CameraTypeOf<FwdUVCamera, Fwd::UVCameraNode> {
public:
    using N = Fwd::UVCameraNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "64FE2F45-2BFE-4A28-B7D6-7FBA86742317";
    static constexpr FXBase::PropertyChoice kUVChannels[] = {{0, "Colour"}, {1, "Diffuse (Lightmap)"}};
    static constexpr Row kRows[] = {
            Row{CameraNames::kAttributes, "UV Channel", "0"}.Copies(&N::m_uvChannel).NumberedChoices(kUVChannels),
            Row{CameraNames::kAttributes, "Flip X", "0"}.Copies(&N::m_flipX).Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Flip Y", "0"}.Copies(&N::m_flipY).Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Invert Normals", "0"}
                    .Copies(&N::m_invertNormals)
                    .Widget(CameraNames::kCheckBox),
    };
    // Declared after the border.
    static constexpr Row kPriority[] = {{CameraNames::kAttributes, "Priority", "0", &N::m_priority}};

    FwdUVCamera();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    int32_t m_uvBorderPixels = 0;
};

} // namespace Tessarine::FwdFX
