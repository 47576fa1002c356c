#pragma once
// The document's handle on one audio file: owns its sound (a stream or a
// module) and writes the beat markers of the stream's analysis back into
// its importer before the document is saved.

#include "fxbase/application/Resource.h"

namespace Tessarine::FXBase {

class Sound;

class SoundResource : public Resource {
public:
    static const char* const kTypeId;
    static const char* const kPlaySoundClassId;

    explicit SoundResource(ResourceImporter* importer);
    ~SoundResource() override;

    std::string GetTypeId() const override { return kTypeId; }
    // The sound's path without drive and leading separators.
    std::string GetName() const override;
    std::string GetTypeName() const override { return "Sound"; }
    std::string GetNodeClassId() const override { return kPlaySoundClassId; }
    // A "Play Sound" node's "Sound" property is set to this resource.
    void ConfigureNode(Node* node) override;
    // The analysis's markers into the importer's "Markers" ("%d", ", ").
    void PrepareSave() override;
    int32_t GetCategory() const override { return 1; }

    // Takes ownership, deleting the previous sound; null is refused.
    bool SetSound(Sound* sound);
    Sound* GetSound() const { return m_sound; }

private:
    Sound* m_sound = nullptr;
};

} // namespace Tessarine::FXBase
