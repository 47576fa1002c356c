#pragma once
// "QDT Compression": the first two channels of the layer's image through
// the engine's two-channel block coding and back.

#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

class FwdQDTCompressionPostProcess : public FwdCompressionPostProcess {
public:
    FwdQDTCompressionPostProcess() : FwdCompressionPostProcess("QDT Compression") { Attach(m_compressor); }
    ~FwdQDTCompressionPostProcess() override { BindSceneNode(nullptr); }

    Fwd::QDTCompressionPostProcess& GetPostProcess() { return m_compressor; }

private:
    Fwd::QDTCompressionPostProcess m_compressor;
};

} // namespace Tessarine::FwdFX
