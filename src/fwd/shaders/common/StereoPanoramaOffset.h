// The second eye of an omnidirectional stereo camera sees the scene from
// beside the first: a view-space point moves sideways (at right angles to
// its own direction and to up) by the interocular distance times a weight
// that is 0 at the convergence distance, rises to the largest near
// separation nearer and falls to -1 beyond.
#ifndef STEREO_PANORAMA_OFFSET_H
#define STEREO_PANORAMA_OFFSET_H

// Interocular distance, convergence distance, 0.1, largest near separation;
// the distance is 0 except for the second eye of a stereo panorama.
float4 Interocular360Params : INTEROCCULAR360PARAMS = float4(0, 0, 0.1, 1);

bool HasStereoOffset() { return abs(Interocular360Params.x) > 1e-6; }

// The point p moved as the camera of params moves the second eye's scene.
float3 StereoOffsetBy(float3 p, float4 params)
{
    if (abs(params.x) <= 1e-6)
        return p;
    float d = length(p);
    if (d <= 0)
        return p;
    float3 side = cross(p / d, float3(0, 1, 0));
    float ls = length(side);
    if (ls <= 0)
        return p;
    float weight = clamp((params.y - d) * params.z, -1.0, params.w);
    return p + side / ls * params.x * weight;
}

float3 StereoOffset(float3 p) { return StereoOffsetBy(p, Interocular360Params); }

// The point that StereoOffsetBy moved to q: the move is small and changes
// slowly with the point, so a few fixed-point steps find it.
float3 StereoUnoffsetBy(float3 q, float4 params)
{
    if (abs(params.x) <= 1e-6)
        return q;
    float3 p = q;
    [unroll] for (int i = 0; i < 8; ++i)
        p = q - (StereoOffsetBy(p, params) - p);
    return p;
}

#endif
