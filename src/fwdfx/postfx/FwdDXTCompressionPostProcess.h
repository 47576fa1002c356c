#pragma once
// "DXT Compression": the layer's image through BC1 coding and back.

#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdCompressionPostProcess.h"

namespace Tessarine::FwdFX {

using FwdDXTCompressionPostProcess = DeclaredNodeType<Fwd::DXTCompressionPostProcessType, CompressionTypeOf>;

} // namespace Tessarine::FwdFX
