#pragma once
// The "Multi Camera" node type: the cameras linked into its "Camera Nodes"
// input are drawn side by side in one frame, each in a cell of a grid of
// four cells a row. "Width Resolution" and "Height Resolution" give the
// cell's size (0: the output width shared among the cameras, and the
// output height); both are capped at 8192. Declared by its catalogue row
// and rows (CameraTypeOf); the caps are its own apply step.

#include "fwd/cameras/MultiCameraNode.h"
#include "fwdfx/cameras/CameraTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// The cell sizes as the document gives them, brought into range on apply.
struct MultiCameraValues {
    int32_t m_widthResolution = 0;
    int32_t m_heightResolution = 0;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMultiCamera : public CameraTypeOf<FwdMultiCamera, Fwd::MultiCameraNode, MultiCameraValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::MultiCameraNode, MultiCameraValues>;
    static constexpr uint32_t kMaxResolution = 8192;
    static constexpr const char* kClassId = "FAB5930A-CAB4-434C-B924-EA358832463A";
    static constexpr const char* kWidthResolution = "Width Resolution";
    static constexpr const char* kHeightResolution = "Height Resolution";
    static constexpr Row kRows[] = {
            Row{"Attributes", kWidthResolution, "0"}.Keeps(&MultiCameraValues::m_widthResolution),
            Row{"Attributes", kHeightResolution, "0"}.Keeps(&MultiCameraValues::m_heightResolution),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
