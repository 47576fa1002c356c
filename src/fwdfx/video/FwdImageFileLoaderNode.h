#pragma once
// "Image File Loader": a video chain source reading a picture from the disk,
// named by "Filename" or by a linked feed node; "Force Reload" reads the
// same file again on each rise through 0.5. Declared by its catalogue row
// and rows (NodeTypeOf); its own step hands the file name over.

#include "fwd/video/ImageFileLoaderNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// A class: an apply step of its own.
class FwdImageFileLoaderNode : public NodeTypeOf<FwdImageFileLoaderNode, FwdBaseModifier, Fwd::ImageFileLoaderNode> {
public:
    using Row = FXBase::PropertyRow<Fwd::ImageFileLoaderNode>;
    static constexpr const char* kClassId = "B7CC2CC0-9094-4F9A-AEFD-54878DEBB4E1";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    // The row of the file name, which the apply step copies.
    static constexpr size_t kFileNameRow = 0;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Filename", ""}.Kind(FXBase::kRowText),
            Row::Of("Attributes", Fwd::kImageFileLoaderNodeParameters, &Fwd::ImageFileLoaderNode::m_forceReload),
    };

    FwdImageFileLoaderNode() { SetColour(0xE6DC8A); }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // True while a picture is loaded.
    bool IsSourceAvailable() const override;
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;

    Fwd::ImageFileLoaderNode& GetLoader() { return m_node; }
};

} // namespace Tessarine::FwdFX
