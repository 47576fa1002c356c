/*
 * Default surface behaviour: resizing does nothing and presenting reports success.
 */
#include "core/renderer/BaseSwapChain.h"

namespace Tessarine::Core {

void BaseSwapChain::Resize(SwapChainRect) {}

bool BaseSwapChain::Present(uint32_t) { return true; }

} // namespace Tessarine::Core
