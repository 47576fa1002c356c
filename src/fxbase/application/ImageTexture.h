#pragma once
// What an image resource needs of its texture: a reference count and a
// name. The renderer's textures reach the document model through it (the
// engine's image importer wraps its textures), so the document model needs
// no renderer.

#include "core/system/RefCounter.h"

#include <string>

namespace Tessarine::FXBase {

class ImageTexture : public Core::RefCounter {
public:
    ~ImageTexture() override = default;

    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
};

} // namespace Tessarine::FXBase
