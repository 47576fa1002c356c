#pragma once
// "Image File Loader": a video chain source reading a picture from the disk,
// named by "Filename" or by a linked feed node; "Force Reload" reads the
// same file again on each rise through 0.5.

#include "fwd/video/ImageFileLoaderNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

class FwdImageFileLoaderNode : public FwdBaseModifier {
public:
    FwdImageFileLoaderNode();
    ~FwdImageFileLoaderNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // True while a picture is loaded.
    bool IsSourceAvailable() const override;
    bool AcceptsInputType(uint32_t runtimeTypeId) const override;
    const char* GetTypeName() const override { return "Image File Loader"; }

    Fwd::ImageFileLoaderNode& GetLoader() { return m_node; }

private:
    Fwd::ImageFileLoaderNode m_node;
    FXBase::PropertyRowsOf<Fwd::ImageFileLoaderNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
