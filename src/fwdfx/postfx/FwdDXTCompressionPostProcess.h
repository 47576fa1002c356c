#pragma once
// "DXT Compression": the layer's image through BC1 coding and back.

#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

class FwdDXTCompressionPostProcess : public FwdCompressionPostProcess {
public:
    FwdDXTCompressionPostProcess() : FwdCompressionPostProcess("DXT Compression") { Attach(m_compressor); }
    ~FwdDXTCompressionPostProcess() override { BindSceneNode(nullptr); }

    Fwd::DXTCompressionPostProcess& GetPostProcess() { return m_compressor; }

private:
    Fwd::DXTCompressionPostProcess m_compressor;
};

} // namespace Tessarine::FwdFX
