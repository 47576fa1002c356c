/*
 * Makes engine images for the document layer's image importer and loads their textures from files.
 */
#include "fwdfx/resources/LoadImageA.h"

#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "fwdfx/resources/Image.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kLoadImageASource = "Resource\\LoadImage";
}

FXBase::Image* LoadImageA::CreateImage()
{
    return new Image(this);
}

Core::BaseTexture* LoadImageA::LoadTexture(const std::string& fileName)
{
    auto* texture = new D3D11::Texture();
    // On success the caller receives the creation reference; on failure it is released here, so no
    // half-loaded texture gets out.
    if (texture->LoadFromFile(fileName)) return texture;
    TESS_LOG(2, kLoadImageASource, "false") << "unable to load texture: " << fileName;
    texture->Release();
    return nullptr;
}

} // namespace Tessarine::FwdFX
