#pragma once
// The texture a capture device's frames are written into from the capture
// thread; the device's texture path derives from it.

#include "core/system/RefCounter.h"

#include <cstdint>

namespace Tessarine::TessarineVideo {

class MediaFoundationCaptureTexture : public Core::RefCounter {
public:
    // One frame of 32-bit pixels; the base takes none.
    virtual bool UpdateTexture(const void*, uint32_t) { return false; }
};

} // namespace Tessarine::TessarineVideo
