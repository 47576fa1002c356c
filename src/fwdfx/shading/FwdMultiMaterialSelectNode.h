#pragma once
// "Multi Material": two linked materials on one surface, mixed by a
// selection image ("Select Image", or a node linked to "Select Texture")
// with a threshold and a sharpness, optionally only near a falloff node.
// Drawing nodes take it wherever they take a material.

#include "fwd/shading/MultiMaterialSelectNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/application/Image.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct MultiMaterialSelectImage {
    FXBase::Resource* m_selectImage = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdMultiMaterialSelectNode : public NodeTypeOf<FwdMultiMaterialSelectNode, FwdBaseModifier,
                                                     Fwd::MultiMaterialSelectNode, MultiMaterialSelectImage> {
public:
    using N = Fwd::MultiMaterialSelectNode;
    using Row = FXBase::PropertyRow<N, MultiMaterialSelectImage>;
    static constexpr const char* kClassId = "B0C27082-241A-43D3-BED1-56CA9077F3AB";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static inline const char* const kImageTypes[] = {FXBase::Image::kTypeId, nullptr};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Select Image", "0"}.Keeps(&MultiMaterialSelectImage::m_selectImage).Accepts(kImageTypes),
            Row::Of("Attributes", Fwd::kMultiMaterialSelectNodeParameters, &N::m_selectThreshold),
            Row::Of("Attributes", Fwd::kMultiMaterialSelectNodeParameters, &N::m_blendSharpness).Default("0.5"),
            Row::Of("Falloff", Fwd::kMultiMaterialSelectNodeParameters, &N::m_falloffPower),
    };

    FwdMultiMaterialSelectNode() { SetColour(0x808080); }

    // The rows, then the selection image's texture.
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::MultiMaterialSelectNode& GetSelectNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
