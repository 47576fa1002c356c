#pragma once
// The texture blender's GPU half: draws the mix of the two textures the
// scene-graph blender picks (each with its own brightness, then the
// overall "Brightness") into a render target borrowed for the frame, or
// copies the one texture there is; the target's texture becomes the
// blender's output. With a camera linked to "Projection Camera" it also
// gives the camera the picture's aspect ratio and stores the matrix that
// maps world positions through that camera onto the picture.
//
// The effect "TextureBlenderShader" and the quad are shared by every
// blender: the first makes them, the last one alive frees them.

#include "core/math/Matrix44.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/shading/TextureBlenderNode.h"

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BaseShader;

class TextureBlenderNode : public TessarineResource::TextureBlenderNode {
public:
    static constexpr const char* kEffectName = "TextureBlenderShader.fx";

    TextureBlenderNode();
    ~TextureBlenderNode() override;
    TextureBlenderNode(const TextureBlenderNode&) = delete;
    TextureBlenderNode& operator=(const TextureBlenderNode&) = delete;

    // Texture pointers are D3D11 textures; either may be null.
    void BlendTextures(Scenegraph::RenderContext* context, void* first, void* second, float blend,
                       float firstBrightness, float secondBrightness) override;

    // The matrix that takes clip coordinates (x, y in -1..1, y up) to
    // texture coordinates (0..1, v down): scale (0.5, -0.5, 1), then move
    // by (0.5, 0.5, 0).
    static Core::Matrix44 ClipToTextureMatrix();

    D3D11::RenderTarget* GetBlendTarget() const { return m_blendTarget; }

    // How the receiving material applies the output: 0 colour map,
    // 1 diffuse lightmap, 2 diffuse lightmap projected from the camera.
    enum ApplyType : int32_t { kColourMap = 0, kDiffuseLightmap = 1, kProjectedLightmap = 2 };
    int32_t m_applyType = kDiffuseLightmap;

private:
    // Takes the shared effect and quad when missing and a device exists.
    bool AcquireShared();
    void ReturnBlendTarget();

    D3D11::RenderTarget* m_blendTarget = nullptr; // borrowed from the cache for one frame
    BaseShader* m_shader = nullptr;               // one reference on the shared effect
    BaseGeometry* m_quadGeometry = nullptr;       // one reference on the shared quad
};

// What the blend effect takes of the base's envelopes: the overall
// brightness. The blend and the two textures' brightnesses are the
// selection's, sent as they are.
using TextureBlenderNodeParameter = Scenegraph::Parameter<TextureBlenderNode>;
inline constexpr TextureBlenderNodeParameter kTextureBlenderNodeParameters[] = {
        Scenegraph::Inherited<TextureBlenderNode>(&TextureBlenderNode::m_brightness, "BRIGHTNESS"),
};

} // namespace Tessarine::Fwd
