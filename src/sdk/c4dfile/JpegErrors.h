#pragma once

// libjpeg's error handling for the JPEG loader and saver: a fatal error
// returns to the point the codec armed with setjmp, and messages are
// formatted and dropped. The frames between that point and libjpeg hold no
// C++ objects, so the jump skips no destructor.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace Tessarine::c4dfile {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Installs the standard manager with the fatal-error and output hooks replaced.
jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& errors);

} // namespace Tessarine::c4dfile
