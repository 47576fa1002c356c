#pragma once
// Keeps a camera's projection sound: a projection built from degenerate
// settings (near equal to far, a zero aspect ratio, a region of zero width or
// height, a field of view of 0) has infinite or undefined entries. Such a
// projection is refused: the camera keeps the one it had, and the first
// refusal is logged.

#include <string>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::Scenegraph {

class ProjectionGuard {
public:
    // Copies candidate into projection when every element is finite and
    // returns true; otherwise leaves projection as it was and returns false.
    bool Apply(const Core::Matrix44& candidate, Core::Matrix44& projection, const char* source,
               const std::string& cameraName);

    // Refuses a projection that could not be built at all: logged as Apply
    // logs a non-finite one, once.
    void Refuse(const char* source, const std::string& cameraName);

    bool HasRefused() const { return m_reported; }

private:
    bool m_reported = false;
};

} // namespace Tessarine::Scenegraph
