#pragma once
// "DXT Compression" and "QDT Compression": one node type in two classes,
// differing only in the run-time compressor they embed. Each shows the
// layer's image as it looks after its block coding. Properties: "Shader"
// (a custom effect in place of the compressor's own) and "Active" (below
// 0.1 the image passes unchanged). Neither has the blend properties: the
// decoded image replaces the layer's whole.

#include "fwd/postfx/BasePostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdCompressionPostProcess : public FwdBaseModifier {
public:
    ~FwdCompressionPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return m_typeName; }

protected:
    // Registers the two properties; the derived type then attaches its
    // embedded compressor.
    explicit FwdCompressionPostProcess(const char* displayName);
    void Attach(Fwd::BasePostProcessNode& node);

private:
    Fwd::BasePostProcessNode* m_node = nullptr;
    const char* m_typeName;
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::PropertyRowsOf<Fwd::BasePostProcessNode, FwdCompressionPostProcess>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
