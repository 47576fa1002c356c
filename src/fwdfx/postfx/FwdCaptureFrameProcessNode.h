#pragma once
// "Capture Image File": saves the image at its place in the post-processing
// chain as PNG files, every "Capture Rate" seconds while "Capture Enabled"
// is 0.5 or more, into "Directory" (the document's folder when empty) under
// "Filename" with a four-digit number ("Generate Incremental Filenames") or
// as one fixed name, replaced at each capture only with "Overwrite File".
// No blend, channel or "Shader" properties: the image passes unchanged.

#include "fwd/postfx/CaptureFramePostProcessNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>
#include <string>

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdCaptureFrameProcessNode : public FwdBasePostProcessNode {
public:
    FwdCaptureFrameProcessNode();
    ~FwdCaptureFrameProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    // The folder the run-time node writes to: "Directory", or the folder of
    // the node's document when it is empty.
    std::string GetCaptureFolder() const;

    Fwd::CaptureFramePostProcessNode& GetPostProcess() { return m_node; }

private:
    std::string m_directory;
    std::string m_fileName = "screenshot_";
    Fwd::CaptureFramePostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
