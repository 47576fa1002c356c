#pragma once
// The image plane: a flat, textured two-unit square (-1 to 1 in the node's
// local X and Y, normal (0, 0, -1), texture coordinate (0, 0) at the local
// top-left corner) drawn through the default uber shader as a material
// surface: lit or unlit, casting shadows or not, opaque, alpha-tested
// (alpha to coverage) or blended with one of the blend functions.
//
// Its picture comes, in order of precedence, from the image-producing node
// linked to "Video Node", from a movie advanced by the node's time, or from
// its own texture (an image or screen resource); without any, the loader
// handler's 1 x 1 white texture. On top: texture-animation pages, UV offset
// and scale, a crop rectangle, scaling by the picture's aspect ratio, an
// alpha image and a UV-remap image.
//
// All image planes share one quad (positions, normals, texture coordinates
// and indices in structured buffers): the first plane that draws makes it,
// the last one alive frees it. The document node type writes the fields and binds
// the envelopes.

#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/ImageSource.h"
#include "scenegraph/ColourEnvelope.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/Node.h"

#include <array>
#include <cstdint>

namespace Tessarine::Core {
class Video;
}

namespace Tessarine::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::TessarineResource {
class BaseObjectLoaderHandler;
}

namespace Tessarine::Fwd {

class BaseGeometry;
class Shader;
class VideoProcessingBaseNode;

class ImagePlaneNode : public Scenegraph::WithParameters<ImagePlaneNode, Scenegraph::Node>, public ImageSource {
public:
    static constexpr uint32_t kPrime = kImagePlanePrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);

    enum BlendMode : int32_t { kOpaque, kAlphaToCoverage, kAlphaBlend };
    // The shared quad's buffers.
    enum QuadBuffer : int32_t {
        kPositions, kCornerNormals, kVertexNormals, kCornerUVs, kVertexUVs, kIndices, kQuadBufferCount,
    };

    ImagePlaneNode();
    ~ImagePlaneNode() override;
    ImagePlaneNode(const ImagePlaneNode&) = delete;
    ImagePlaneNode& operator=(const ImagePlaneNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The texture of "Video Node" when it yields one, else the own texture.
    D3D11::Texture* GetTexture();
    // As an image source: that texture, in a texture slot or an image input
    // (with the node's world matrix); its answer ends an image input's
    // search for a first image, even without one.
    D3D11::Texture* SlotImage() override { return GetTexture(); }
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;
    bool EndsImageSearch() const override { return true; }
    // The aspect-based scale of the texture under the node's aspect mode.
    Core::Matrix44& GetAspectScaleMatrix(Core::Matrix44& out, const D3D11::Texture* texture) const;
    // The first node linked to "Video Node" that is an enabled video
    // processing node holding a kept output; null when none.
    VideoProcessingBaseNode* GetLinkedVideoNode() const;
    // The movie advanced before each draw (not owned); the own texture
    // becomes its current frame's texture, or null with no movie.
    void SetImageSource(Core::Video* video);
    Core::Video* GetImageSource() const { return m_imageSource; }
    // Each holds one reference on the texture (null clears).
    void SetOwnTexture(D3D11::Texture* texture);
    void SetNormalMapTexture(D3D11::Texture* texture);
    D3D11::Texture* GetOwnTexture() const { return m_ownTexture; }
    // Changes whenever another own texture takes the picture's place, so
    // that a user can keep what it made from a still picture.
    uint32_t GetImageRevision() const { return m_imageRevision; }
    D3D11::Texture* GetNormalMapTexture() const { return m_normalMapTexture; }
    // The uber shader to draw with (one reference; null: the default one).
    void SetShader(Shader* shader);
    Shader* GetShader() const { return m_shader; }

    // The shared quad (null while no image plane is alive).
    static const BaseGeometry* GetSharedPlaneGeometry();
    static D3D11::StructuredBuffer* GetSharedBuffer(QuadBuffer which);

    ImageNodeInput m_videoNode{"Video Node", 1};
    ImageNodeInput m_alphaImage{"Alpha Image", 1000};
    ImageNodeInput m_uvRemapImage{"UV Remap Image", 1000};

    Scenegraph::Envelope m_alpha;
    Scenegraph::Envelope m_frame;
    Scenegraph::Envelope m_alphaSortBias;
    Scenegraph::Envelope m_colourChannels[4] = {
        Scenegraph::Envelope("Colour R", 1.0f), Scenegraph::Envelope("Colour G", 1.0f),
        Scenegraph::Envelope("Colour B", 1.0f), Scenegraph::Envelope("Colour A", 1.0f)};
    Scenegraph::ColourEnvelope m_colour{"Colour"};

    int32_t m_blendMode = kAlphaBlend;
    int32_t m_blendFunction = 0;
    int32_t m_castsShadows = 0;
    int32_t m_lit = 0;
    int32_t m_normalMapMode = 0;
    int32_t m_aspectMode = 0;
    int32_t m_cropEnabled = 1;
    int32_t m_uvRemapFiltering = 1;
    int32_t m_textureAnimationPage = 0;
    int32_t m_framesX = 1;
    int32_t m_framesY = 1;

    Scenegraph::Envelope m_displacement;
    Scenegraph::Envelope m_roughness;
    Scenegraph::Envelope m_specularity;
    Scenegraph::Envelope m_luminosity;
    Scenegraph::Envelope m_metallicness;
    Scenegraph::Envelope m_uvOffsetX;
    Scenegraph::Envelope m_uvOffsetY;
    Scenegraph::Envelope m_uvScaleX;
    Scenegraph::Envelope m_uvScaleY;
    Scenegraph::Envelope m_textureMipBias;
    Scenegraph::Envelope m_cropLeft;
    Scenegraph::Envelope m_cropRight;
    Scenegraph::Envelope m_cropTop;
    Scenegraph::Envelope m_cropBottom;
    Scenegraph::Envelope m_frameOffset;
    Scenegraph::Envelope m_frameRate;
    Scenegraph::Envelope m_loopEndFrame;

protected:
    // The loader handler's white texture, drawn when there is no picture.
    D3D11::Texture* DefaultTexture();

private:
    // One reference on each shared quad object, made when missing; false
    // without a device.
    bool TakeSharedQuad();

    D3D11::Texture* m_ownTexture = nullptr;       // one reference
    uint32_t m_imageRevision = 0;
    Core::Video* m_imageSource = nullptr;         // not owned
    D3D11::Texture* m_normalMapTexture = nullptr; // one reference
    Shader* m_shader = nullptr;                   // one reference
    Shader* m_defaultShader = nullptr;            // one reference
    D3D11::Texture* m_defaultTexture = nullptr;   // one reference, taken at the first draw
    TessarineResource::BaseObjectLoaderHandler* m_loaderHandler = nullptr;
    // The quad's shared objects, one reference each.
    BaseGeometry* m_planeGeometry = nullptr;
    std::array<D3D11::StructuredBuffer*, kQuadBufferCount> m_buffers{};
    // Set while GetTexture runs: a loop of image planes linked to each
    // other's "Video Node" answers null instead of recursing for ever.
    bool m_resolvingTexture = false;
};

inline constexpr Scenegraph::Parameter<ImagePlaneNode> kImagePlaneNodeParameters[] = {
        // The colour's channels and the colour lead: the colour envelope
        // reads its channels' values.
        Scenegraph::ListedBlock<ImagePlaneNode, &ImagePlaneNode::m_colourChannels>(),
        Scenegraph::ListedBlock<ImagePlaneNode, &ImagePlaneNode::m_colour>(),
        {&ImagePlaneNode::m_alpha, "Alpha", "1"},
        {&ImagePlaneNode::m_alphaSortBias, "Alpha Sort Bias"},
        {&ImagePlaneNode::m_frame, "Frame"},
        {&ImagePlaneNode::m_uvOffsetX, "UV Offset X"},
        {&ImagePlaneNode::m_uvOffsetY, "UV Offset Y"},
        {&ImagePlaneNode::m_uvScaleX, "UV Scale X", "1"},
        {&ImagePlaneNode::m_uvScaleY, "UV Scale Y", "1"},
        {&ImagePlaneNode::m_textureMipBias, "Texture Mip Bias"},
        {&ImagePlaneNode::m_displacement, "Displacement", "0.5"},
        {&ImagePlaneNode::m_roughness, "Roughness"},
        {&ImagePlaneNode::m_specularity, "Specularity"},
        {&ImagePlaneNode::m_luminosity, "Luminosity"},
        {&ImagePlaneNode::m_metallicness, "Metallicness"},
        {&ImagePlaneNode::m_frameRate, "Frame Rate", "25"},
        {&ImagePlaneNode::m_frameOffset, "Frame Offset"},
        {&ImagePlaneNode::m_loopEndFrame, "Loop End Frame", "10000"},
        {&ImagePlaneNode::m_cropLeft, "Crop Left"},
        {&ImagePlaneNode::m_cropRight, "Crop Right", "1"},
        {&ImagePlaneNode::m_cropTop, "Crop Top"},
        {&ImagePlaneNode::m_cropBottom, "Crop Bottom", "1"},
};
constexpr const auto& ParametersOf(const ImagePlaneNode*) { return kImagePlaneNodeParameters; }

} // namespace Tessarine::Fwd
