#pragma once
// A tracker module (".xm", ".it", ".mod", ".s3m"): the sound device renders
// it once through (the platform decoder plays modules) and plays it like
// any sound stream.

#include "fxbase/application/SoundStream.h"

#include <cstdint>

namespace Tessarine::FXBase {

class SoundMod : public SoundStream {
public:
    SoundMod() = default;
    ~SoundMod() override = default;

    int32_t GetType() const override { return TYPE_MOD; }

    // Loads the module into the sound device; bit 2 of the flags (the
    // player's loop flag) loops it.
    bool Load(const std::string& path, uint32_t flags);
};

} // namespace Tessarine::FXBase
