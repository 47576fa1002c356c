/*
 * Loads a module as a stream, keeping only the loop bit.
 */
#include "fxbase/application/SoundMod.h"

namespace Tessarine::FXBase {

bool SoundMod::Load(const std::string& path, uint32_t flags)
{
    return SoundStream::Load(path, (flags & 0x4) != 0);
}

} // namespace Tessarine::FXBase
