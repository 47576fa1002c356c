// The deferred lighting functions for effects outside the renderer: the
// G-buffer (one sample and multisampled), tile and sample records, surface
// decoding, material evaluation and the light of one record (all from the
// renderer's own lighting header), the ray tests, and the reconstruction of
// a pixel's world position from its depth.
#ifndef DEFERRED_LIGHTING_FUNCTIONS_H
#define DEFERRED_LIGHTING_FUNCTIONS_H

#include "RaytracePrimitivesShader.h"
#include "DeferredLightingCommon.h"

// The world position of the point a pixel shows: its centre in pixels of
// the layer (RENDERLAYERSIZE) and its depth-buffer depth, through the
// inverse view-projection.
float3 ReconstructWorldPosition(float2 pixelCentre, float depth) { return WorldPosition(pixelCentre, depth); }

// The same from a texture coordinate of the layer (0..1, v down).
float3 ReconstructWorldPositionFromUV(float2 uv, float depth) { return WorldPosition(uv * LayerSize, depth); }

// The view-space distance of a point, for effects that fade by depth.
float ViewDistance(float3 worldPosition) { return length(worldPosition - EyePosition); }

#endif
