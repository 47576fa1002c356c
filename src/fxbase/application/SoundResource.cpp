/*
 * Holds the one sound of a resource and carries its data outwards: the resource's id into a node's
 * property when the node is configured, the analysis markers into the importer before a save.
 * Until SetSound supplies a sound, the name is empty and PrepareSave changes nothing.
 */
#include "fxbase/application/SoundResource.h"

#include "core/sound/AudioAnalysisBuffer.h"
#include "core/system/LogMessage.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/ResourceHelpers.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/Sound.h"

namespace Tessarine::FXBase {

const char* const SoundResource::kTypeId = "16C5111F-1E64-483f-9D96-159B8041E2E9";
const char* const SoundResource::kPlaySoundClassId = "8B4DFFEE-2744-4b60-B682-2B03CD3CCE4E";

SoundResource::SoundResource(ResourceImporter* importer) : Resource(importer) {}

SoundResource::~SoundResource()
{
    delete m_sound;
}

std::string SoundResource::GetName() const
{
    return m_sound ? Core::GetPathWithoutDrive(m_sound->GetFilePath()) : std::string();
}

bool SoundResource::SetSound(Sound* sound)
{
    if (!sound) {
        TESS_LOG(2, "Resource\\SoundResource", "false") << "invalid sound";
        return false;
    }
    // Handing in the sound already held must not delete it, or the member would point at freed
    // memory.
    if (sound != m_sound) delete m_sound;
    m_sound = sound;
    return true;
}

void SoundResource::ConfigureNode(Node* node)
{
    if (!node || node->IsInstance() || node->GetClassId() != kPlaySoundClassId) return;
    SetNodePropertyText(node, "Attributes", "Sound", std::to_string(GetId()));
}

void SoundResource::PrepareSave()
{
    if (!m_sound) return;
    const Core::AudioAnalysisBuffer* analysis = m_sound->GetAnalysis();
    if (!analysis || !GetImporter()) return;
    // Markers 10 and 20 become "10, 20"; an analysis without markers writes an empty text,
    // replacing earlier ones.
    std::string text;
    for (int32_t i = 0; i < analysis->GetNumMarkers(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(analysis->GetMarker(i));
    }
    SetPropertyText(*GetImporter(), "", "Markers", text);
}

} // namespace Tessarine::FXBase
