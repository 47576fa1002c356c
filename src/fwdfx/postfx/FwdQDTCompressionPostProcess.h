#pragma once
// "QDT Compression": the first two channels of the layer's image through
// the engine's two-channel block coding and back.

#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

class FwdQDTCompressionPostProcess
    : public CompressionTypeOf<FwdQDTCompressionPostProcess, Fwd::QDTCompressionPostProcess> {
public:
    static constexpr const char* kClassId = "78E14778-EB7B-4BDF-AC3B-CFF782245294";
};

} // namespace Tessarine::FwdFX
