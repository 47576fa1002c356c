/*
 * Chooses the audio analysis for a node and works out where its sound starts. A sound resource
 * that is set decides alone: if it holds no sound the result is null, with no fallback to the
 * scene's sounds.
 */
#include "fwdfx/base/SoundSource.h"

#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Sound.h"
#include "fxbase/application/SoundResource.h"
#include "fxbase/application/Time.h"

#include <cmath>

namespace Tessarine::FwdFX {

const Core::AudioAnalysisBuffer* FindSoundSource(const FXBase::Node& node, FXBase::Resource* soundResource,
                                                 int32_t& start)
{
    // Set first, so that the early returns leave a defined start.
    start = 0;
    if (soundResource) {
        auto* resource = dynamic_cast<FXBase::SoundResource*>(soundResource);
        FXBase::Sound* sound = resource ? resource->GetSound() : nullptr;
        return sound ? sound->GetAnalysis() : nullptr;
    }
    const FXBase::Layer* layer = node.GetLayer();
    const FXBase::Scene* scene = layer ? layer->GetScene() : nullptr;
    if (!scene || scene->GetSoundPairs().empty()) return nullptr;
    const FXBase::Scene::SoundPair& pair = scene->GetSoundPairs().front();
    // Only a "Play Sound" node's pair holds a playable sound; a capture
    // input is no sound of ours.
    FXBase::Node* soundNode = pair.second;
    // This class check is what permits the static_cast below, which tests nothing itself.
    if (!pair.first || !soundNode || soundNode->GetClassId() != FXBase::Scene::PLAY_SOUND_CLASS_ID) return nullptr;
    auto* sound = static_cast<FXBase::Sound*>(pair.first);
    int32_t soundStart = soundNode->GetTime().GetStart();
    if (const FXBase::Layer* soundLayer = soundNode->GetLayer(); soundLayer && soundLayer != layer)
        soundStart = soundLayer->GetTime().LocalToGlobal(soundStart, 0, nullptr);
    const double shifted = double(soundStart) - sound->GetStartOffset();
    // A start of 500 with an offset of 120 gives 380. Values that are not finite or too large
    // become 0, because converting them to int32_t would be undefined.
    start = std::isfinite(shifted) && std::fabs(shifted) < 2.0e9 ? int32_t(shifted) : 0;
    return sound->GetAnalysis();
}

} // namespace Tessarine::FwdFX
