/*
 * Works on stereo images that hold the left and right views side by side. One node estimates
 * disparity for both eyes and delivers a disparity image, a mask or a diagnostic view; the other
 * aligns the right view to the left and joins them again. Both borrow intermediate targets from
 * the device's cache, let the shared vision utilities fill them and give back all but the one
 * handed out as outColour. The input target stays the caller's and is not returned here.
 */
#include "fwd/video/VideoStereoNodes.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/familybase/VisionProcessingUtils.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_videoDepthFromStereoNodeListed =
        Scenegraph::ListParameterTable("VideoDepthFromStereoNode", kVideoDepthFromStereoNodeParameters);
[[maybe_unused]] const bool g_videoStereoRectificationNodeListed =
        Scenegraph::ListParameterTable("VideoStereoRectificationNode", kVideoStereoRectificationNodeParameters);

} // namespace

namespace {

D3D11::RenderTargetCache* StereoNodeCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::RenderTarget* BorrowStereoTarget(int32_t width, int32_t height, Platform::Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = StereoNodeCache();
    return cache && width > 0 && height > 0 ? cache->GetRenderTarget(width, height, format, 1) : nullptr;
}

// Null is accepted, as in the volume version below, so the cleanup at the end of ProcessImage
// needs no test of which steps succeeded.
void GiveBackStereoTarget(D3D11::RenderTarget* target)
{
    if (D3D11::RenderTargetCache* cache = StereoNodeCache(); cache && target) cache->UnlockRenderTarget(target);
}

void GiveBackStereoVolume(D3D11::TextureArray* volume)
{
    if (D3D11::RenderTargetCache* cache = StereoNodeCache(); cache && volume) cache->UnlockTextureArray(volume);
}

// The left (or right) half of the image as its own target.
D3D11::RenderTarget* CopyHalf(VisionProcessingUtils& vision, D3D11::RenderTarget* input, bool right,
                              RenderContext* context)
{
    const int32_t width = int32_t(input->GetWidth());
    const int32_t height = int32_t(input->GetHeight());
    const int32_t half = width / 2;
    D3D11::RenderTarget* target = BorrowStereoTarget(half, height, input->GetFormat());
    if (!target) return nullptr;
    // Rectangles are left, top, right, bottom. For a 1920 x 1080 input the right view is read from
    // 960, 0, 1920, 1080 and written to 0, 0, 960, 1080.
    const int32_t destination[4] = {0, 0, half, height};
    const int32_t source[4] = {right ? half : 0, 0, right ? width : half, height};
    vision.CopyRegion(target, input->GetTexture(), destination, source, context);
    return target;
}

} // namespace

// ---- depth from a stereo pair

VideoDepthFromStereoNode::~VideoDepthFromStereoNode() { SetStereoEffect(nullptr); }

// The effect is handed to the utilities that GetVisionUtils returns and isn't stored in the node;
// the destructor passes null to take it out of use.
void VideoDepthFromStereoNode::SetStereoEffect(BaseShader* effect) { GetVisionUtils().SetStereoEffectInUse(effect); }

VideoDepthFromStereoNode::VideoDepthFromStereoNode()
{
    Scenegraph::NameParameters(*this, kVideoDepthFromStereoNodeParameters);
}

// Smooths the input, builds and refines a disparity volume per eye, reduces each to one image and
// then picks a single output. The choices are tried in order: luma mask, disparity grid, depth
// mask, plain disparity.
void VideoDepthFromStereoNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                            D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    VisionProcessingUtils& vision = GetVisionUtils();
    D3D11::Texture* input = inColour->GetTexture();
    // Smooth delivers a separate target, so the two further passes in place leave the input
    // unchanged for the refinement and the mask.
    D3D11::RenderTarget* smoothed = vision.Smooth(input, context, nullptr);
    if (smoothed) {
        vision.SmoothInPlace(smoothed, context);
        vision.SmoothInPlace(smoothed, context);
    }
    D3D11::Texture* smoothedTexture = smoothed ? smoothed->GetTexture() : nullptr;
    // Entry 2 * eye is the raw volume and 2 * eye + 1 the refined one, with the left eye first: 0
    // and 1 are left, 2 and 3 right.
    D3D11::TextureArray* volumes[4] = {};
    D3D11::RenderTarget* disparities[2] = {};
    for (int eye = 0; eye < 2; ++eye) {
        const bool left = eye == 0;
        volumes[2 * eye] = vision.GenerateDisparityArray(m_maxSeparation.GetValue(), smoothedTexture,
                                                         m_backPlaneBias.GetValue(), left, context);
        // The raw volume was made from the smoothed image, but refinement gets the unsmoothed
        // input together with the edge threshold.
        volumes[2 * eye + 1] =
                vision.RefineDisparityPyramid(input, volumes[2 * eye], m_edgeThreshold.GetValue(), left, context);
        disparities[eye] = vision.GetBestDisparityWeight(volumes[2 * eye + 1], context);
    }

    D3D11::RenderTarget* lumaMask = nullptr;
    if (m_showLumaMask || m_applyLumaMask) {
        // The luma mask is built from the left view alone; the copied half is needed just for this
        // and goes back at once.
        if (D3D11::RenderTarget* half = CopyHalf(vision, inColour, false, context)) {
            lumaMask = vision.Greyscale(m_lumaMaskHardness.GetValue(), half->GetTexture(), context,
                                        m_lumaMaskThreshold.GetValue());
            GiveBackStereoTarget(half);
        }
    }

    // These flags tell the cleanup which disparity image has become the output; in the other
    // branches both go back.
    bool keepLeft = false, keepRight = false;
    // If the luma mask could not be made, the choice falls through to the branches below.
    if (m_showLumaMask && lumaMask) {
        outColour = lumaMask;
        // Clearing the local pointer hands the target over; otherwise the cleanup would return the
        // image just delivered.
        lumaMask = nullptr;
    } else if (m_visualiseDisparities) {
        D3D11::RenderTarget* grid = BorrowStereoTarget(kGridWidth, kGridHeight, Platform::Gpu::FORMAT_R8G8B8A8_UNORM);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        if (grid && device) {
            grid->Clear(0.0f, 0.0f, 0.0f, 0.0f);
            if (device->PushRenderTargets(&grid, 1, nullptr, false)) {
                // Indices 1 and 3 are the refined volumes of the left and right eye.
                D3D11::TextureArray* shown = m_showRightEye ? volumes[3] : volumes[1];
                for (int32_t i = 0; i < VisionProcessingUtils::kDisparityCandidates; ++i)
                    vision.CopyDisparityToScreen(shown, i, context);
                // The pop belongs to a successful push, so it stays inside the condition. If the
                // push fails, the cleared grid is still the output.
                device->PopRenderTargets();
            }
        }
        outColour = grid;
    } else if (m_outputMask) {
        // Without both disparity images (no stereo effect) there is no mask.
        D3D11::RenderTarget* mask =
                disparities[0] && disparities[1]
                        ? vision.GenerateMaskFromDisparity(disparities[0]->GetTexture(), disparities[1]->GetTexture(),
                                                           input, m_nearClip.GetValue(), m_farClip.GetValue(), context)
                        : nullptr;
        if (mask && lumaMask && m_applyLumaMask) {
            // The distance field is derived from the depth mask and is an extra input to the
            // combination; when it can't be made, null is passed in its place.
            D3D11::RenderTarget* field = vision.CombineSignedDistanceFieldLevels(mask->GetTexture(), context);
            D3D11::RenderTarget* combined = vision.CombineDepthAndLumaMasks(
                    mask->GetTexture(), field ? field->GetTexture() : nullptr, lumaMask->GetTexture(),
                    m_lumaMaskApplyThreshold.GetValue(), m_lumaMaskApplyRange.GetValue(), context);
            GiveBackStereoTarget(field);
            GiveBackStereoTarget(mask);
            // The uncombined mask has already gone back, so the pointer must move on to the new
            // image, which may be null.
            mask = combined;
        }
        outColour = mask;
    } else {
        // Exactly one flag ends up set: with m_showRightEye on, disparities[1] is delivered and
        // disparities[0] goes back below.
        keepRight = m_showRightEye != 0;
        keepLeft = !keepRight;
        outColour = disparities[keepRight ? 1 : 0];
    }
    if (!keepLeft) GiveBackStereoTarget(disparities[0]);
    if (!keepRight) GiveBackStereoTarget(disparities[1]);
    // The volumes are released after the branches above because the grid view still reads them.
    for (D3D11::TextureArray* volume : volumes) GiveBackStereoVolume(volume);
    GiveBackStereoTarget(smoothed);
    GiveBackStereoTarget(lumaMask);
}

// ---- rectification

VideoStereoRectificationNode::~VideoStereoRectificationNode() = default;

VideoStereoRectificationNode::VideoStereoRectificationNode()
{
    Scenegraph::NameParameters(*this, kVideoStereoRectificationNodeParameters);
}

// Leaves the left view as the reference and transforms the right one, then outputs either the
// rejoined pair or a difference image for adjusting the settings.
void VideoStereoRectificationNode::ProcessImage(RenderContext* context, D3D11::RenderTarget*& outColour,
                                                D3D11::RenderTarget* inColour)
{
    if (!inColour) return;
    VisionProcessingUtils& vision = GetVisionUtils();
    const int32_t width = int32_t(inColour->GetWidth());
    const int32_t height = int32_t(inColour->GetHeight());
    const int32_t half = width / 2;
    D3D11::RenderTarget* left = CopyHalf(vision, inColour, false, context);
    D3D11::RenderTarget* right = CopyHalf(vision, inColour, true, context);
    // One copy may have succeeded, so both are offered back; outColour stays unset.
    if (!left || !right) {
        GiveBackStereoTarget(left);
        GiveBackStereoTarget(right);
        return;
    }

    // Texture space to -1..1, scaled, turned and moved there, and back.
    Core::Matrix44 toNormalised, transform, rotation, toTexture;
    // The offsets sit in the last row, so this maps 0 to -1, 0.5 to 0 and 1 to 1. Scaling and
    // rotation then act about the centre of the view instead of its corner.
    toNormalised.SetRows(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1);
    transform.SetScale(m_scaleX.GetValue(), m_scaleY.GetValue(), 1.0f);
    rotation.SetRotationZ(m_rotate.GetValue());
    transform = transform * rotation;
    // The offset is written after scale and rotation are multiplied, so neither changes it. It
    // counts in the -1..1 space, where the view is 2 wide: 0.1 takes a centre coordinate of 0.5 to
    // 0.55.
    transform.m[3][0] = m_translateX.GetValue();
    transform.m[3][1] = m_translateY.GetValue();
    // The inverse of toNormalised: -1 goes back to 0 and 1 to 1, so with neutral settings the
    // whole correction is the identity.
    toTexture.SetRows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    const Core::Matrix44 correction = toNormalised * transform * toTexture;
    D3D11::RenderTarget* corrected = vision.TransformVideoMatrix(right->GetTexture(), context, correction);

    if (corrected && m_showLineup) {
        // The difference replaces the pair as output and shows where the corrected right view
        // still departs from the left.
        outColour = vision.FrameDifference(left->GetTexture(), corrected->GetTexture(), context, 10.0f, true);
    } else if (corrected) {
        D3D11::RenderTarget* pair = BorrowStereoTarget(width, height, inColour->GetFormat());
        if (pair) {
            // Both sources are half-width targets, so they share one source rectangle and differ
            // in the destination: at a width of 1920 the left fills 0 to 960 and the right 960 to
            // 1920.
            const int32_t whole[4] = {0, 0, half, height};
            const int32_t leftSide[4] = {0, 0, half, height};
            const int32_t rightSide[4] = {half, 0, width, height};
            vision.CopyRegion(pair, left->GetTexture(), leftSide, whole, context);
            vision.CopyRegion(pair, corrected->GetTexture(), rightSide, whole, context);
        }
        outColour = pair;
    }
    // The output is a target of its own in both branches, so the two halves and the corrected view
    // can all go back.
    GiveBackStereoTarget(left);
    GiveBackStereoTarget(right);
    GiveBackStereoTarget(corrected);
}

} // namespace Tessarine::Fwd
