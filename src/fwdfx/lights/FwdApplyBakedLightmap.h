#pragma once
// "Apply Baked Lightmap": the objects below it draw with a baked lightmap,
// from a linked "Render To Texture" node or from a ".bla" lightmap
// animation ("Lightmap Animation"). Apply type, animation and the
// "Brightness"/"Contrast" envelopes reach the run-time node every frame in
// Update, so they take effect from the first frame on.

#include "fwd/lights/ApplyBakedLightmapNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdApplyBakedLightmap : public FwdBaseModifier {
public:
    FwdApplyBakedLightmap();
    ~FwdApplyBakedLightmap() override;

    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Apply Baked Lightmap"; }

    Fwd::ApplyBakedLightmapNode& GetApplyNode() { return m_node; }

private:
    Fwd::ApplyBakedLightmapNode m_node;
    FXBase::Resource* m_animation = nullptr;
    int32_t m_applyType = 0;
};

} // namespace Tessarine::FwdFX
