#pragma once
// The engine's image importer (the "Image" row of the importer table): the
// document layer's image importer making engine images whose textures load
// on the GPU.

#include "fxbase/application/LoadImageA.h"

namespace Tessarine::FwdFX {

class LoadImageA : public FXBase::LoadImageA {
public:
    LoadImageA() = default;
    ~LoadImageA() override = default;

    FXBase::Image* CreateImage() override;
    // A texture decoded from the file (by its extension), or null with
    // "unable to load texture: " and the path logged.
    Core::BaseTexture* LoadTexture(const std::string& fileName) override;
};

} // namespace Tessarine::FwdFX
