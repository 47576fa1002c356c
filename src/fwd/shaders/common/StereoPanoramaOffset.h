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

float3 StereoOffset(float3 p)
{
    if (!HasStereoOffset())
        return p;
    float d = length(p);
    if (d <= 0)
        return p;
    float3 side = cross(p / d, float3(0, 1, 0));
    float ls = length(side);
    if (ls <= 0)
        return p;
    float weight = clamp((Interocular360Params.y - d) * Interocular360Params.z, -1.0, Interocular360Params.w);
    return p + side / ls * Interocular360Params.x * weight;
}

#endif
