#pragma once
// Which sound a sound-driven node type follows: the sound of its "Sound"
// resource when one is set (start 0), else the first sound that its
// scene's sound pre-pass paired with a "Play Sound" node, started where
// that node starts on the global timeline less the sound's own start
// offset (hundredths of a second).

#include <cstdint>

namespace Tessarine::Core {
class AudioAnalysisBuffer;
}

namespace Tessarine::FXBase {
class Node;
class Resource;
} // namespace Tessarine::FXBase

namespace Tessarine::FwdFX {

// The analysis to read and its start in start; null (start 0) when there
// is no sound, the resource holds no analysed sound or the scene plays none.
const Core::AudioAnalysisBuffer* FindSoundSource(const FXBase::Node& node, FXBase::Resource* soundResource,
                                                 int32_t& start);

} // namespace Tessarine::FwdFX
