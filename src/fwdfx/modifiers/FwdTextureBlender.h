#pragma once
// "Texture Blender": the node type of the run-time texture blender, which
// mixes the textures of the texture resource modifiers linked to it and
// hands the result on; this type sets how the receiving material applies
// it ("Apply Type") and binds "Brightness" and "Contrast" to the run-time
// envelopes, renewed every frame. No "Current Value". Its rows go to its
// own node on every update, not in the apply step, so they are declared
// with no run-time node (DeclareFirst) and applied by the type.

#include "fwd/images/TextureBlenderNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <iterator>

namespace Tessarine::FwdFX {

struct TextureBlenderRows {
    FXBase::PropertyRowsOf<Fwd::TextureBlenderNode>* m_rows = nullptr;
};

// A document-side class for answers of its own (DescribeProperty), an update step of its own, values it keeps itself.
class FwdTextureBlender
    : public NodeTypeOf<FwdTextureBlender, FwdBaseModifier, Fwd::TextureBlenderNode, TextureBlenderRows> {
public:
    using N = Fwd::TextureBlenderNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "E7F2DE5F-F52F-4979-9172-DD740F1C1675";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr const char* kApplyType = "Apply Type";
    static constexpr FXBase::PropertyChoice kApplyTypes[] = {
            {0, "Colour Map"}, {1, "Diffuse Lightmap"}, {2, "Diffuse Projected Lightmap"}};
    static constexpr Row kBlendRows[] = {
            Row{"Attributes", kApplyType, "1"}.Copies(&N::m_applyType).Choices(kApplyTypes),
            Row{"Attributes", "Brightness", "1"}.Drives(&N::m_brightness),
            Row{"Attributes", "Contrast", "1"}.Drives(&N::m_contrast),
    };

    static void DeclareFirst(FwdBaseModifier& type, TextureBlenderRows& values)
    {
        values.m_rows = &FXBase::AddPropertyRows(type, kBlendRows, std::size(kBlendRows), nullptr);
    }

    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::TextureBlenderNode& GetBlender() { return m_node; }
};

} // namespace Tessarine::FwdFX
