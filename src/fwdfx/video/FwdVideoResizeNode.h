#pragma once
// "Resize": copies a source rectangle of the video image onto an output of
// a fixed size. Declared by its catalogue row and rows (VideoTypeOf); the
// rectangle and size are its own code.

#include "fwd/video/VideoResizeNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct VideoResizeValues {
    int32_t m_sourceX = 0;
    int32_t m_sourceY = 0;
    int32_t m_sourceWidth = 0;
    int32_t m_sourceHeight = 0;
    int32_t m_destinationWidth = 0;
    int32_t m_destinationHeight = 0;
};

// A class: it keeps values of its own and has an apply step of its own.
class FwdVideoResizeNode : public VideoTypeOf<FwdVideoResizeNode, Fwd::VideoResizeNode, VideoResizeValues> {
public:
    using Row = FXBase::PropertyRow<Fwd::VideoResizeNode, VideoResizeValues>;
    using V = VideoResizeValues;
    static constexpr const char* kClassId = "18B5CB3A-315F-4EB0-BD85-3594EDF7AD07";
    static constexpr const char* kTypeName = "Video Resize";
    // The apply step turns them into the embedded node's rectangle and size.
    static constexpr Row kRows[] = {
            Row{"Source", "Source X", "0"}.Keeps(&V::m_sourceX),
            Row{"Source", "Source Y", "0"}.Keeps(&V::m_sourceY),
            Row{"Source", "Source Width", "0"}.Keeps(&V::m_sourceWidth),
            Row{"Source", "Source Height", "0"}.Keeps(&V::m_sourceHeight),
            Row{"Destination", "Destination Width", "0"}.Keeps(&V::m_destinationWidth),
            Row{"Destination", "Destination Height", "0"}.Keeps(&V::m_destinationHeight),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
