#pragma once
// "QDT Compression": the first two channels of the layer's image through
// the engine's two-channel block coding and back.

#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

using FwdQDTCompressionPostProcess = DeclaredNodeType<Fwd::QDTCompressionPostProcessType, CompressionTypeOf>;

} // namespace Tessarine::FwdFX
