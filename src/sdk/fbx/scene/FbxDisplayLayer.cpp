/*
 * Declares the switches of display and audio layers as properties below each layer's root and
 * keeps their handles in public members. InitPropertyValues lets the base class go first, then
 * fills each handle through FbxSceneInitProperty, whose callback writes the default value. Reset
 * writes through those same handles, so it belongs after InitPropertyValues.
 */
#include "sdk/fbx/scene/FbxDisplayLayer.h"

#include "sdk/fbx/scene/FbxScenePropertyInit.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxDisplayLayer, DisplayLayer);
FBX_IMPLEMENT_CLASS(FbxAudioLayer, AudioLayer);

namespace {

// Shared by both layer kinds and by Reset, so a change here moves all of these defaults together.
constexpr double kLayerGrey[3] = {0.8, 0.8, 0.8};

FbxObjectProperty LayerBool(const FbxObjectProperty& root, const char* name, bool value, bool force)
{
    return FbxSceneInitProperty(root, FbxDataTypeIndex::Bool, name, force, 0,
                                [value](FbxObjectProperty& property) { property.SetBool(value); });
}

FbxObjectProperty LayerColor(const FbxObjectProperty& root, bool force)
{
    return FbxSceneInitProperty(root, FbxDataTypeIndex::Color, "Color", force, 0,
                                [](FbxObjectProperty& property) { property.SetDouble3(kLayerGrey); });
}

} // namespace

FbxDisplayLayer::FbxDisplayLayer(FbxManager* manager, const char* name) : FbxCollectionExclusive(manager, name) {}
FbxDisplayLayer::~FbxDisplayLayer() = default;

void FbxDisplayLayer::InitPropertyValues(bool force)
{
    FbxCollectionExclusive::InitPropertyValues(force);
    Color = LayerColor(RootProperty(), force);
    // Show is the one switch that starts true; a new layer is visible, not frozen and not drawn as
    // a box.
    Show = LayerBool(RootProperty(), "Show", true, force);
    Freeze = LayerBool(RootProperty(), "Freeze", false, force);
    LODBox = LayerBool(RootProperty(), "LODBox", false, force);
}

FbxAudioLayer::FbxAudioLayer(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxAudioLayer::~FbxAudioLayer() = default;

void FbxAudioLayer::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    Mute = LayerBool(RootProperty(), "Mute", false, force);
    Solo = LayerBool(RootProperty(), "Solo", false, force);
    Lock = LayerBool(RootProperty(), "Lock", false, force);
    // Volume is animatable (flag 2).
    Volume = FbxSceneInitProperty(RootProperty(), FbxDataTypeIndex::Number, "Volume", force, 2,
                                  [](FbxObjectProperty& property) { property.SetDouble(0.0); });
    Color = LayerColor(RootProperty(), force);
}

void FbxAudioLayer::Reset()
{
    // These values repeat the defaults in InitPropertyValues and must be changed together with
    // them; only the colour comes from a shared constant.
    Mute.SetBool(false);
    Solo.SetBool(false);
    Lock.SetBool(false);
    Volume.SetDouble(0.0);
    Color.SetDouble3(kLayerGrey);
}

} // namespace Tessarine::fbx
