#pragma once
// The engine's reference holder (see platform/os/Ref.h for the whole of it):
// owns one reference to a RefCounter object, a render-device resource or a
// GPU-layer object, and releases it when it goes. Use it wherever a scope
// owns such an object: release-on-failure paths, owned arrays
// (std::vector<Ref<T>> instead of a Release loop), tests.

#include "platform/os/Ref.h"

namespace Tessarine::Core {

using Platform::Ref;

} // namespace Tessarine::Core
