#pragma once
// The two capture systems behind the capture handlers. Each names its
// process-wide instance through m_instance; a platform with the system
// installs one. Linux has neither: the instances stay null and the handlers
// report capture as not available without opening anything.

#include <string>

namespace Tessarine::TessarineVideo {

class DirectShowHandler;
class MediaFoundationHandler;

class MediaFoundationRuntime {
public:
    static MediaFoundationRuntime* m_instance;
    virtual ~MediaFoundationRuntime() = default;
    virtual bool Startup() = 0;
    virtual bool Shutdown() = 0;
    // Fills the handler's device list, opens the named device (the first
    // one when empty) and gives the handler its capture device and texture.
    virtual bool OpenDevice(MediaFoundationHandler& handler, const std::string& name) = 0;
};

class DirectShowRuntime {
public:
    static DirectShowRuntime* m_instance;
    virtual ~DirectShowRuntime() = default;
    // Builds and runs the capture graph of the named device (the first one
    // when empty) through the handler's transform filter.
    virtual bool BuildCaptureGraph(DirectShowHandler& handler, const std::string& name) = 0;
};

} // namespace Tessarine::TessarineVideo
