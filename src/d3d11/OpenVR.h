#pragma once
// The OpenVR headset output, a placeholder that loads no runtime: its
// initialisation answers false, so the render device releases it at once
// and reports the initialisation failure. It keeps the shape of a working
// output (eye textures, stored eye matrices, a fixed projection) so that
// the rest of the engine treats both outputs alike. Main thread only.

#include "core/math/Matrix44.h"
#include "d3d11/BaseHMD.h"

#include <cstdint>

namespace Tessarine::D3D11 {

class OpenVR : public BaseHMD {
public:
    OpenVR();
    ~OpenVR() override;

    bool Update() override { return false; }
    // The stored eye matrix (identity until an eye pose is known), in the
    // engine's frame.
    Core::Matrix44 GetEyeMatrix(int32_t eye) override;
    // The identity with its third row negated, whatever the arguments.
    Core::Matrix44 GetProjection(int32_t eye, float zNear, float zFar) override;
    bool Initialise() override { return false; }
    bool Connect() override { return false; }
    void Shutdown() override;
    bool SubmitFrame(Texture*) override { return false; }

private:
    uint32_t m_word = 0;
    Texture* m_eyeTextures[2] = {};
    Core::Matrix44 m_headMatrix;
    Core::Matrix44 m_eyeMatrices[2]; // identity: never set by this class
    uint32_t m_words[4] = {};
    uint32_t m_width = 2664;
    uint32_t m_height = 1586;
    Core::RefCounter* m_held = nullptr;
    uint32_t m_connected = 0;
};

} // namespace Tessarine::D3D11
