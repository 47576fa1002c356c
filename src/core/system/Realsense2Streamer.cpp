#include "core/system/Realsense2Streamer.h"

namespace Tessarine::Core {

Realsense2Streamer* Realsense2Streamer::m_instance = nullptr;

} // namespace Tessarine::Core
