#pragma once
// "DXT Compression": the layer's image through BC1 coding and back.

#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

class FwdDXTCompressionPostProcess
    : public CompressionTypeOf<FwdDXTCompressionPostProcess, Fwd::DXTCompressionPostProcess> {
public:
    static constexpr const char* kClassId = "2339B976-0DEA-4374-88EC-1A1F4366BAAE";
};

} // namespace Tessarine::FwdFX
