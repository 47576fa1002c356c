#include "fxbase/application/SoundMod.h"

#include "core/system/LogMessage.h"

namespace Tessarine::FXBase {

SoundMod::~SoundMod()
{
    delete[] m_data;
}

bool SoundMod::Load(const std::string& path, uint32_t /*flags*/)
{
    SetFilePath(path);
    TESS_LOG(1, "Sound\\SoundMod", "false") << "module playback not available: " << path;
    return false;
}

} // namespace Tessarine::FXBase
