/*
 * Draws a textured quad as a material surface and also serves its picture to image inputs that
 * link to it. Render sends requests to the linked nodes, chooses the picture, fills the context's
 * material and geometry state, and hands the manager one render element. The quad's buffers and
 * geometry sit in file-wide slots; a plane takes its references at the first draw that gets that
 * far and gives them back in its destructor. Textures and shaders set from outside are swapped
 * through ImagePlaneHold, which keeps the reference counts balanced.
 */
#include "fwd/images/ImagePlaneNode.h"

#include "core/renderer/Video.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/images/ImageRules.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objectbase/ObjectLoaderProvider.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "fwd/render/Shader.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_imagePlaneNodeListed =
        Scenegraph::ListParameterTable("ImagePlaneNode", kImagePlaneNodeParameters);

} // namespace

namespace {

// Kinds the three image inputs take besides those of every image input.
constexpr uint32_t kExtraInputKinds[] = {ImageNodeInput::kVideoProcessingPrime, ImageNodeInput::kFieldPrime,
                                         ImageNodeInput::kRenderToTexturePrime, 1597,
                                         ImageNodeInput::kGeneratorPrime};

// The quad shared by every image plane, and the plane's own count of it.
BaseGeometry* g_planeGeometry = nullptr;
// Indexed by QuadBuffer. GetSharedBuffer returns these pointers without adding a reference.
D3D11::StructuredBuffer* g_buffers[ImagePlaneNode::kQuadBufferCount] = {};

// Streams hold four records when read by point and six when read by triangle corner, at 16 bytes
// for a float4 and 4 bytes for an index. A value outside the listed buffers gives null.
D3D11::StructuredBuffer* MakeQuadBuffer(ImagePlaneNode::QuadBuffer which)
{
    // Points in order: top left, bottom left, top right, bottom right. The indices and both
    // texture coordinate tables rely on this order.
    static const float kPositions[4][4] = {{-1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 1, 0, 0}, {1, -1, 0, 0}};
    static const float kNormals[6][4] = {{0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0},
                                         {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
    // Texture coordinates as (u, v, 0, 0): the shaders read every stream as
    // float4 records.
    static const float kCornerUVs[6][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0},
                                           {1, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    // By point, u is (x + 1) / 2 and v is (1 - y) / 2: point 3 at (1, -1) gets (1, 1).
    static const float kVertexUVs[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
    // Two triangles, 2-1-0 and 3-1-2. kCornerUVs is this list looked up in kVertexUVs, for example
    // corner 3 is point 3 with (1, 1), so a change of order here must be made there too.
    static const uint32_t kIndices[6] = {2, 1, 0, 3, 1, 2};
    switch (which) {
    case ImagePlaneNode::kPositions: return ObjectCompute::Make(4, 16, kPositions);
    case ImagePlaneNode::kCornerNormals: return ObjectCompute::Make(6, 16, kNormals);
    // Reads the first four of the six normals, which works because they are all equal.
    case ImagePlaneNode::kVertexNormals: return ObjectCompute::Make(4, 16, kNormals);
    case ImagePlaneNode::kCornerUVs: return ObjectCompute::Make(6, 16, kCornerUVs);
    case ImagePlaneNode::kVertexUVs: return ObjectCompute::Make(4, 16, kVertexUVs);
    case ImagePlaneNode::kIndices: return ObjectCompute::Make(6, 4, kIndices);
    default: return nullptr;
    }
}

// The quad reads its points through the indices: positions, normals and
// texture coordinates by point.
BaseGeometry* MakePlaneGeometry()
{
    auto* geometry = new BaseGeometry();
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    geometry->SetBounds(lo, hi);
    geometry->m_vertexCount = 6;
    geometry->m_primitiveCount = 2;
    geometry->m_indexCount = 6;
    // Read from the shared slots, so the buffers must exist before this function runs;
    // TakeSharedQuad takes them first.
    geometry->m_positions = g_buffers[ImagePlaneNode::kPositions];
    geometry->m_normals = g_buffers[ImagePlaneNode::kCornerNormals];
    geometry->m_uvs = g_buffers[ImagePlaneNode::kVertexUVs];
    geometry->m_indices = g_buffers[ImagePlaneNode::kIndices];
    return geometry;
}

// Adds the new reference before dropping the old one. Setting the object already held takes a
// count of 1 to 2 and back to 1, where the other order would destroy it midway. A null value just
// clears the member.
template <class T> void ImagePlaneHold(T*& member, T* value)
{
    if (value) value->AddRef();
    if (member) member->Release();
    member = value;
}

} // namespace

ImagePlaneNode::ImagePlaneNode()
{
    for (ImageNodeInput* input : {&m_videoNode, &m_alphaImage, &m_uvRemapImage})
        for (uint32_t kind : kExtraInputKinds) input->AddAcceptedType(kind);
    m_colour.SetChannelEnvelopes(&m_colourChannels[0], &m_colourChannels[1], &m_colourChannels[2],
                                 &m_colourChannels[3]);
    // The channels are evaluated before the colour, because the colour envelope reads their
    // values.
    for (Scenegraph::Envelope& e : m_colourChannels) e.Evaluate(0.0f);
    m_colour.Evaluate(0.0f);
    Scenegraph::DeclareParameters(*this, kImagePlaneNodeParameters);
    m_defaultShader = Shader::AcquireDefaultUberShader();
    m_loaderHandler = ObjectLoaderProvider::Acquire();
}

// m_planeGeometry is set last and marks the whole quad as taken, so later draws return at once and
// don't add references. Without a device nothing is taken, and the next draw tries again.
bool ImagePlaneNode::TakeSharedQuad()
{
    if (m_planeGeometry) return true;
    if (!D3D11::RenderDevice::GetInstance()) return false;
    for (int32_t i = 0; i < kQuadBufferCount; ++i)
        m_buffers[size_t(i)] = TakeShared(g_buffers[i], [i] { return MakeQuadBuffer(QuadBuffer(i)); });
    m_planeGeometry = TakeShared(g_planeGeometry, [] { return MakePlaneGeometry(); });
    return m_planeGeometry != nullptr;
}

// Gives the geometry back before the buffers it points to, the reverse of the order in which they
// were taken.
ImagePlaneNode::~ImagePlaneNode()
{
    ReleaseShared(m_planeGeometry, g_planeGeometry);
    for (int32_t i = 0; i < kQuadBufferCount; ++i) ReleaseShared(m_buffers[size_t(i)], g_buffers[i]);
    ImagePlaneHold<D3D11::Texture>(m_defaultTexture, nullptr);
    if (m_loaderHandler) m_loaderHandler->Release();
    ImagePlaneHold<D3D11::Texture>(m_ownTexture, nullptr);
    ImagePlaneHold<D3D11::Texture>(m_normalMapTexture, nullptr);
    ImagePlaneHold<Shader>(m_shader, nullptr);
    // The default shader goes back through its own release function. The reference m_shader may
    // hold on the same shader is a separate one, dropped just above.
    if (m_defaultShader) Shader::ReleaseDefaultUberShader();
}

// Appends this node's three inputs ahead of the base class's and returns the total, so a new input
// must be added both to the list and to the 3.
int32_t ImagePlaneNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_videoNode);
    out.PushBack(&m_alphaImage);
    out.PushBack(&m_uvRemapImage);
    return 3 + Node::GetNodeInputs(out);
}

const BaseGeometry* ImagePlaneNode::GetSharedPlaneGeometry()
{
    return g_planeGeometry;
}

D3D11::StructuredBuffer* ImagePlaneNode::GetSharedBuffer(QuadBuffer which)
{
    return which >= 0 && which < kQuadBufferCount ? g_buffers[which] : nullptr;
}

// ---- pictures

void ImagePlaneNode::SetOwnTexture(D3D11::Texture* texture)
{
    // Compared before the swap below changes the member. Setting the same texture again leaves the
    // revision as it was.
    if (texture != m_ownTexture) ++m_imageRevision;
    ImagePlaneHold(m_ownTexture, texture);
}

void ImagePlaneNode::SetNormalMapTexture(D3D11::Texture* texture)
{
    ImagePlaneHold(m_normalMapTexture, texture);
}

void ImagePlaneNode::SetShader(Shader* shader)
{
    ImagePlaneHold(m_shader, shader);
}

void ImagePlaneNode::SetImageSource(Core::Video* video)
{
    // The pointer is kept without a reference, so the movie must outlive its use here or be
    // cleared with null. A movie texture that is not a D3D11 one leaves the own texture null.
    m_imageSource = video;
    SetOwnTexture(video ? dynamic_cast<D3D11::Texture*>(video->GetTexture()) : nullptr);
}

D3D11::Texture* ImagePlaneNode::GetTexture()
{
    // With planes A and B linked to each other, A asks B, B asks A, and A answers null here. B
    // then falls back to its own texture, which A returns; if B has none, A uses its own.
    if (m_resolvingTexture) return nullptr;
    m_resolvingTexture = true;
    D3D11::Texture* linked = m_videoNode.GetTexture();
    m_resolvingTexture = false;
    return linked ? linked : m_ownTexture;
}

D3D11::Texture* ImagePlaneNode::InputImage(const RenderContext*, Core::Matrix44* transform)
{
    D3D11::Texture* texture = GetTexture();
    // The matrix is written only along with a texture; otherwise the caller's value stays.
    if (texture && transform) *transform = m_worldMatrix;
    return texture;
}

Core::Matrix44& ImagePlaneNode::GetAspectScaleMatrix(Core::Matrix44& out, const D3D11::Texture* texture) const
{
    // With no texture there is no size to work from, so the disabled mode is used in place of the
    // node's own.
    if (!texture) return ImageRules::AspectScaleMatrix(out, ImageRules::kAspectDisabled, 0, 0);
    return ImageRules::AspectScaleMatrix(out, m_aspectMode, texture->GetWidth(), texture->GetHeight());
}

VideoProcessingBaseNode* ImagePlaneNode::GetLinkedVideoNode() const
{
    for (uint32_t i = 0; i < m_videoNode.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_videoNode.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(VideoProcessingBaseNode::kTypeId)) continue;
        auto* video = static_cast<VideoProcessingBaseNode*>(node);
        // A video node without a kept output doesn't end the search.
        if (video->HasKeptOutput()) return video;
    }
    return nullptr;
}

D3D11::Texture* ImagePlaneNode::DefaultTexture()
{
    // Asked for once and then kept; while the result is null, the next call asks again.
    if (!m_defaultTexture && m_loaderHandler) {
        // The handler hands out a reference of its own.
        m_defaultTexture = dynamic_cast<D3D11::Texture*>(m_loaderHandler->GetDefaultTexture());
    }
    return m_defaultTexture;
}

// ---- drawing

void ImagePlaneNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context) return;
    // Linked video nodes keep their output for the plane from now on.
    for (ImageNodeInput* input : {&m_videoNode, &m_alphaImage, &m_uvRemapImage}) input->Resolve();
    // From here on GetShader returns the default shader if none was set. Clearing the shader later
    // brings the default back at the next draw.
    if (!m_shader) SetShader(m_defaultShader);
    context->m_materialState.Reset();
    D3D11::Texture* picture = m_ownTexture ? m_ownTexture : DefaultTexture();
    // TakeSharedQuad stands last so that the quad is not made for a plane that fails an earlier
    // test.
    if (!m_shader || !context->m_drawEnabled || !picture || !manager || !TakeSharedQuad()) return;

    // Times before the node's start count as 0.
    const float localTime = std::max(m_localTime, 0.0f);
    const float frameRate = m_frameRate.GetValue(), frameOffset = m_frameOffset.GetValue();
    if (m_imageSource) {
        // At 25 frames a second, 2 seconds in and with an offset of 10, the movie is set to frame
        // 25 * 2 + 10 = 60.
        m_imageSource->SetFrame(frameRate * localTime + frameOffset, frameRate, context->m_deltaTime, true);
        SetOwnTexture(dynamic_cast<D3D11::Texture*>(m_imageSource->GetTexture()));
        if (m_ownTexture) picture = m_ownTexture;
    }
    D3D11::Texture* video = m_videoNode.GetTexture();
    D3D11::Texture* alpha = m_alphaImage.GetTexture();
    D3D11::Texture* remap = m_uvRemapImage.GetTexture();

    ImageRules::UVTransform uv;
    if (m_textureAnimationPage != 0)
        uv = ImageRules::AnimationPageTransform(frameRate, localTime, frameOffset, m_framesX, m_framesY,
                                                m_loopEndFrame.GetValue());
    // The offset is measured in pages, so it is scaled by the page's size before the user's scale
    // is multiplied in. With a page scale of 0.25, an offset of 0.5 moves 0.125, half a page; a UV
    // scale of 2 then makes the scale 0.5 and leaves that offset alone.
    uv.m_offset[0] += m_uvOffsetX.GetValue() * uv.m_scale[0];
    uv.m_offset[1] += m_uvOffsetY.GetValue() * uv.m_scale[1];
    uv.m_scale[0] *= m_uvScaleX.GetValue();
    uv.m_scale[1] *= m_uvScaleY.GetValue();

    D3D11::Texture* image = video ? video : picture;
    Core::Matrix44 aspect;
    // Taken from the image really drawn, so a linked video sets the aspect and not the own texture
    // it replaces.
    GetAspectScaleMatrix(aspect, image);
    context->m_world = aspect * m_worldMatrix;
    // Uses the current aspect for the previous matrix too, so a picture of another shape adds no
    // movement between the two.
    context->m_previousWorld = aspect * m_previousWorldMatrix;
    context->UpdateWorldMatrices();

    MaterialShadingState& m = context->m_materialState;
    const float alphaValue = m_alpha.GetValue();
    for (int c = 0; c < 4; ++c) m.m_colour[c] = m_colourChannels[c].GetValue();
    m.m_colour[3] *= alphaValue;
    m.m_textures[MaterialShadingState::kColourTexture] = image;
    m.m_textureNodes[MaterialShadingState::kColourTexture] = &m_videoNode;
    m.m_mappingTransform.SetIdentity();
    // Only the Alpha value is multiplied in, not the colour's own alpha. With red 0.8, Colour A
    // 0.5 and Alpha 0.5, red becomes 0.4 and the alpha 0.25.
    if (ImageRules::PremultipliesColour(m_blendFunction))
        for (int c = 0; c < 3; ++c) m.m_colour[c] *= alphaValue;
    // The blend code decides the blend state of a blended plane; opaque and
    // alpha-tested planes draw without blending.
    m.m_blendIndex = m_blendMode == kAlphaBlend ? ImageRules::BlendCodeOfFunction(m_blendFunction) : 0;
    // Mode 0 uses no normal map, mode 1 the map alone, and modes from 2 up add parallax.
    m.m_parallax = m_normalMapMode >= 2 ? 1 : 0;
    m.m_lit = m_lit != 0 ? 1 : 0;
    if (m_normalMapMode != 0) m.m_textures[MaterialShadingState::kNormalMap] = m_normalMapTexture;
    m.m_displacement = m_displacement.GetValue();
    const float specular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    std::copy(specular, specular + 4, m.m_specularColour);
    m.m_specularity = m_specularity.GetValue();
    m.m_luminosity = m_luminosity.GetValue();
    m.m_roughness = m_roughness.GetValue();
    m.m_metallicness = m_metallicness.GetValue();
    // The order is left, right, top, bottom: the two horizontal edges' values first, then the two
    // vertical ones.
    const float crop[4] = {m_cropLeft.GetValue(), m_cropRight.GetValue(), m_cropTop.GetValue(),
                           m_cropBottom.GetValue()};
    std::copy(crop, crop + 4, m.m_uvCrop);
    m.m_uvCropEnabled = m_cropEnabled != 0 ? 1 : 0;
    m.m_textures[MaterialShadingState::kTransparencyTexture] = alpha;
    m.m_textureNodes[MaterialShadingState::kTransparencyTexture] = &m_alphaImage;
    m.m_textures[MaterialShadingState::kUVRemapTexture] = remap;
    m.m_textureNodes[MaterialShadingState::kUVRemapTexture] = &m_uvRemapImage;
    m.m_colourTextureMipBias = m_textureMipBias.GetValue();
    std::copy(uv.m_scale, uv.m_scale + 2, m.m_uvScale);
    std::copy(uv.m_offset, uv.m_offset + 2, m.m_uvOffset);
    // Neutral values: the page, offset and scale worked out above travel in m_uvScale and
    // m_uvOffset alone.
    m.m_diffuseUVScale[0] = m.m_diffuseUVScale[1] = 1.0f;
    m.m_diffuseUVOffset[0] = m.m_diffuseUVOffset[1] = 0.0f;
    m.m_mappingType = 0;
    m.m_proceduralMode = 0;

    ObjectGeometryState& g = context->m_objectDeformContext;
    g.Reset();
    g.m_objectPositionBuffer = m_buffers[kPositions];
    // Normals and texture coordinates go in by corner, with the coordinates by point alongside in
    // m_vertexUVBuffer.
    g.m_normalBuffer = m_buffers[kCornerNormals];
    g.m_uvBuffers[0] = m_buffers[kCornerUVs];
    g.m_vertexUVBuffer = m_buffers[kVertexUVs];
    g.m_indexBuffer = m_buffers[kIndices];

    // The manager may return no element, in which case the settings below are skipped but the
    // clean-up after them still runs.
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_planeGeometry, m_shader)) {
        element->m_node = this;
        // At most one of the two flags is set: blending for kAlphaBlend, alpha to coverage for
        // kAlphaToCoverage, and neither for kOpaque.
        element->m_blended = m_blendMode == kAlphaBlend;
        element->m_alphaMode = m_blendMode == kAlphaToCoverage ? 1 : 0;
        element->m_sortPriority = m_alphaSortBias.GetValue();
        element->m_castsShadows = m_castsShadows != 0;
        element->m_lit = m_lit != 0;
    }
    // The context is shared with whatever draws next, so this plane's buffers must not stay in it.
    // This has to wait until the element has been added.
    g.Reset();
    // Advances even when no element was added; the early returns above leave it unchanged.
    context->m_objectIndex += 1;
    // Switched off again so that the crop doesn't carry over to a later user of the same material
    // state.
    m.m_uvCropEnabled = 0;
}

} // namespace Tessarine::Fwd
