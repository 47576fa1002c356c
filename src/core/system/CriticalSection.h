#pragma once
// The engine's lock for data shared between threads: recursive, so the
// thread that holds it may enter again (each Enter needs its Leave).

#include "platform/os/CriticalSection.h"

namespace Tessarine::Core {

using CriticalSection = Platform::CriticalSection;

} // namespace Tessarine::Core
