#pragma once
// "Photon Visualiser": the document side of the photon visualiser. It
// sets the working defaults (a hundred photons a second per light record,
// lines growing one unit a second and fading ten seconds after they
// arrive), clamps the capacities and restarts the simulation when the node
// leaves its time range or the document resets its state. Declared by its
// catalogue row and rows (NodeTypeOf).

#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The shader and capacities the type hands over itself.
struct PhotonVisualiserValues {
    FXBase::Resource* m_shaderResource = nullptr;
    int32_t m_maxPhotons = 1000;
    int32_t m_maxNumBounces = 4;
    int32_t m_numPathsPerRay = 10;
    int32_t m_continuousRaycasting = 0;
};

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdPhotonVisualiserNode
    : public NodeTypeOf<FwdPhotonVisualiserNode, FwdBaseModifier, Fwd::PhotonVisualiserNode, PhotonVisualiserValues> {
public:
    using N = Fwd::PhotonVisualiserNode;
    using V = PhotonVisualiserValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "37615137-F820-4BD9-B116-A3FAB565F73F";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&V::m_shaderResource).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_emissionActive),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_emissionRate),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_roughnessScale),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_growRate),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_fadeStartTime),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_fadeDuration),
            Row::Of("Attributes", Fwd::kPhotonVisualiserNodeParameters, &N::m_preRollTime).Named("Pre-Roll Time"),
            Row{"Attributes", "Max Num Photons", "1000"}.Keeps(&V::m_maxPhotons),
            Row{"Attributes", "Max Num Bounces", "4"}.Keeps(&V::m_maxNumBounces),
            Row{"Attributes", "Num Paths Per Ray", "10"}.Keeps(&V::m_numPathsPerRay),
            Row{"Attributes", "Continuous Raycasting", "0"}
                    .Keeps(&V::m_continuousRaycasting)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    // A document integer compared unsigned (a negative one is the upper
    // bound) and clamped.
    static uint32_t ClampCount(int32_t value, uint32_t low, uint32_t high);

    Fwd::PhotonVisualiserNode& GetPhotonNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
