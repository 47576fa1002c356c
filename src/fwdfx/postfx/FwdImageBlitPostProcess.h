#pragma once
// "ImageBlit": the document side of the image blit, declared beside its
// run-time class.

#include "fwd/postfx/ImageBlitPostProcess.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

using FwdImageBlitPostProcess = DeclaredNodeType<Fwd::ImageBlitPostProcessType, PostFxTypeOf>;

} // namespace Tessarine::FwdFX
