#pragma once
// "Desktop Window Grabber": relief of the desktop as it is when the node is
// activated, drawn by the document's "Shader" (which reaches the run-time
// node every frame); see Fwd::DesktopWindowGrabber. Declared by its
// catalogue row and rows (GeometryTypeOf).

#include "fwd/geometry/DesktopWindowGrabber.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an update step of its own,
// hooks of its own.
class FwdDesktopWindowGrabberNode
    : public GeometryTypeOf<FwdDesktopWindowGrabberNode, Fwd::DesktopWindowGrabber, GeometryShaderValue> {
public:
    using Row = FXBase::PropertyRow<Fwd::DesktopWindowGrabber, GeometryShaderValue>;
    static constexpr const char* kClassId = "F4E112CD-A6C7-4816-B1F5-D209C5FAEA26";
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Shader", "0"}
                    .Keeps(&GeometryShaderValue::m_shader)
                    .Accepts(kShaderResourceTypes),
    };

    // Takes a new snapshot of the desktop, then the base's activation.
    bool Activate() override;
    void Update(FXBase::UpdateContext& context) override;

    Fwd::DesktopWindowGrabber& GetGrabberNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
