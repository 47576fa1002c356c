#pragma once
// "Global Material List": edits the materials of every node of its layer by
// material name (see FXBase::GlobalMaterialNode); its shader properties take
// compiled uber-shader resources and its colour texture image resources.

#include "fxbase/effect/GlobalMaterialNode.h"

namespace Tessarine::FwdFX {

// Kept by hand: its properties and type name are its base's; it adds only the resource kinds they take.
// A document-side class for answers of its own (DescribeProperty).
class FwdGlobalMaterialNode : public FXBase::GlobalMaterialNode {
public:
    static constexpr const char* kUberShaderResourceType = "E7D95F1F-F293-4266-B369-EC3C5865317C";
    static constexpr const char* kImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";

    FwdGlobalMaterialNode();
    ~FwdGlobalMaterialNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
