// The world point a layer's depth sample shows, and the eye that sees it,
// for passes that work on a layer after its geometry is drawn. Depth is
// taken back at the pixel's centre: through the layer's view, or, in a
// multi-view layer, through the view of the pixel's cell into the camera's
// view space (where the second eye of a stereo panorama, views 6 and up,
// moved every point sideways: that move is undone) and on into the world.
// The eye is the view's own eye; for the second eye of a stereo panorama
// it stands where the sideways move of the point puts it, so that the ray
// from it to the world point is the ray the view drew.
#ifndef SURFACE_WORLD_POSITION_FXH
#define SURFACE_WORLD_POSITION_FXH

#include "MatrixInverse.h"
#include "MultiViewCells.fxh"
#include "StereoPanoramaOffset.h"

float4x4 SurfaceViewProjectionInverse : VIEWPROJINVERSE;
float4x4 SurfaceView : VIEW;
float4x4 SurfaceViewInverse : VIEWINVERSE;
float3 SurfaceCameraPosition : CAMERAPOSITION;
// The panorama's stereo settings whichever eye is current.
float4 SurfaceStereoParams : INTEROCCULAR360PARAMSALL = float4(0, 0, 0.1, 1);

// The views of the second eye of a stereo panorama.
#define SURFACE_FIRST_SECOND_EYE_VIEW 6u

float3 SurfaceWorldFromDepthIn(float2 pixelCentre, float depth, float2 layerSize)
{
    const MultiViewCell cell = FindMultiViewCell(pixelCentre, layerSize);
    const float4 clip = float4(MultiViewCellNdc(cell), depth, 1.0);
    if (!cell.multiView) {
        const float4 h = mul(clip, SurfaceViewProjectionInverse);
        return h.xyz / (abs(h.w) > 1e-20 ? h.w : 1.0);
    }
    const float4 h = mul(clip, MatrixInverse(MultiViewProjections[cell.view]));
    float3 view = h.xyz / (abs(h.w) > 1e-20 ? h.w : 1.0);
    if (cell.view >= SURFACE_FIRST_SECOND_EYE_VIEW)
        view = StereoUnoffsetBy(view, SurfaceStereoParams);
    return mul(float4(view, 1.0), SurfaceViewInverse).xyz;
}

// The eye of the pixel's view (the camera's without multi-view), before
// any stereo move.
float3 SurfaceViewEyeIn(float2 pixelCentre, float2 layerSize)
{
    const MultiViewCell cell = FindMultiViewCell(pixelCentre, layerSize);
    return cell.multiView ? MultiViewEyePositions[cell.view].xyz : SurfaceCameraPosition;
}

// The eye from which the pixel's view sees the world point.
float3 SurfaceEyeForIn(float2 pixelCentre, float3 world, float2 layerSize)
{
    const MultiViewCell cell = FindMultiViewCell(pixelCentre, layerSize);
    if (!cell.multiView)
        return SurfaceCameraPosition;
    float3 eye = MultiViewEyePositions[cell.view].xyz;
    if (cell.view >= SURFACE_FIRST_SECOND_EYE_VIEW) {
        const float3 p = mul(float4(world, 1.0), SurfaceView).xyz;
        const float3 moved = StereoOffsetBy(p, SurfaceStereoParams) - p;
        eye -= mul(float4(moved, 0.0), SurfaceViewInverse).xyz;
    }
    return eye;
}

#endif
