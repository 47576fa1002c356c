#pragma once
// FbxDisplayLayer: an exclusive collection with display switches (colour, show, freeze, level-of-detail box); an
// object belongs to one display layer at most. FbxAudioLayer: a collection of audio clips with mixing switches.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/scene/FbxCollection.h"

namespace Tessarine::fbx {

class FbxDisplayLayer : public FbxCollectionExclusive {
public:
    FBX_DECLARE_CLASS(FbxDisplayLayer);

    FbxObjectProperty Color;
    FbxObjectProperty Show;
    FbxObjectProperty Freeze;
    FbxObjectProperty LODBox;

    void InitPropertyValues(bool force) override;

    FbxDisplayLayer(FbxManager* manager, const char* name);
    ~FbxDisplayLayer() override;
};

class FbxAudioLayer : public FbxCollection {
public:
    FBX_DECLARE_CLASS(FbxAudioLayer);

    FbxObjectProperty Mute;
    FbxObjectProperty Solo;
    FbxObjectProperty Volume;
    FbxObjectProperty Lock;
    FbxObjectProperty Color;

    void InitPropertyValues(bool force) override;
    // Mute, Solo and Lock false, Volume 0, Color 0.8 grey, each through the setter with notifications.
    void Reset();

    FbxAudioLayer(FbxManager* manager, const char* name);
    ~FbxAudioLayer() override;
};

} // namespace Tessarine::fbx
