// Motion passes of the vision operations: pyramidal optical flow, the
// normal-flow estimator, the temporal blend of two velocity images, their
// displayable conversions and the 8 x 8 block motion estimator. Included by
// VisionProcessingShader.fx after VisionProcessingFilters.fxh (FilterLoad).
//
// A velocity image holds the displacement in pixels from the previous frame
// to the current one in red and green (x right, y down), blue and alpha 0.
// The flow passes read grey levels in the red channel: PyramidTexture is the
// current frame's level, PrevPyramidTexture the previous frame's and
// CurrentDeltaTexture the next coarser level's flow.

#define FLOW_WINDOW 4
#define FLOW_ITERATIONS 10
#define FLOW_MIN_DET 0.00001
#define FLOW_MAX_STEP 4.0
// Iterations stop once a step is below 1/32 pixel: far finer than the flow
// the chains read, and the further steps were most of the pass's time.
#define FLOW_CONVERGED (1.0 / 32.0)

float MotionLoad(Texture2D image, int2 p) { return FilterLoad(image, p).r; }

// The previous level's grey value and its central differences (P, Ix, Iy),
// drawn once per level so that the iterations load one texel per window
// position instead of five.
Texture2D FlowGradientTexture : FLOWGRADIENTTEXTURE;

float4 OpticalFlowGradientsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    const float ix = (MotionLoad(PrevPyramidTexture, p + int2(1, 0)) - MotionLoad(PrevPyramidTexture, p - int2(1, 0))) * 0.5;
    const float iy = (MotionLoad(PrevPyramidTexture, p + int2(0, 1)) - MotionLoad(PrevPyramidTexture, p - int2(0, 1))) * 0.5;
    return float4(MotionLoad(PrevPyramidTexture, p), ix, iy, 0);
}

// The structure tensor of the window (sums of Ix Ix, Ix Iy, Iy Iy over the
// 9 x 9 window, texels outside the level counting 0), summed in two passes:
// along x from the gradients, then along y from the row sums.
Texture2D FlowTensorTexture : FLOWTENSORTEXTURE;

float4 OpticalFlowTensorRowsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float3 sum = float3(0, 0, 0);
    [loop] for (int dx = -FLOW_WINDOW; dx <= FLOW_WINDOW; ++dx) {
        const float3 t = FilterLoad(FlowGradientTexture, p + int2(dx, 0)).xyz;
        sum += float3(t.y * t.y, t.y * t.z, t.z * t.z);
    }
    return float4(sum, 0);
}

float4 OpticalFlowTensorColumnsPS(PassVertex v) : SV_Target
{
    const int2 p = int2(v.position.xy);
    float3 sum = float3(0, 0, 0);
    [loop] for (int dy = -FLOW_WINDOW; dy <= FLOW_WINDOW; ++dy)
        sum += FilterLoad(InputTexture, p + int2(0, dy)).xyz;
    return float4(sum, 0);
}

// Refines the guess g at pixel p by Lucas-Kanade iterations over a 9 x 9
// window; g is returned unchanged where the window has no structure (or
// zero when zeroWhenFlat is set). The current level is sampled bilinearly
// at texel centres displaced by the flow.
float2 MotionTrackFlow(int2 p, float2 g, bool zeroWhenFlat)
{
    const float2 invC = 1.0 / float2(VisionTextureSize(PyramidTexture));
    const float3 tensor = FlowTensorTexture.Load(int3(p, 0)).xyz;
    const float gxx = tensor.x, gxy = tensor.y, gyy = tensor.z;
    const float det = gxx * gyy - gxy * gxy;
    if (abs(det) < FLOW_MIN_DET) return zeroWhenFlat ? float2(0, 0) : g;

    float2 f = g;
    float2 q = float2(p) + 0.5 + g;
    [loop] for (int i = 0; i < FLOW_ITERATIONS; ++i) {
        float bx = 0, by = 0;
        [loop] for (int wy = -FLOW_WINDOW; wy <= FLOW_WINDOW; ++wy) {
            [loop] for (int wx = -FLOW_WINDOW; wx <= FLOW_WINDOW; ++wx) {
                const float3 t = FilterLoad(FlowGradientTexture, p + int2(wx, wy)).xyz;
                const float it = PyramidTexture.SampleLevel(LinearClamp, (q + float2(wx, wy)) * invC, 0).r - t.x;
                bx += t.y * it;
                by += t.z * it;
            }
        }
        const float2 step = clamp(float2(gxy * by - gyy * bx, gxy * bx - gxx * by) / det, -FLOW_MAX_STEP,
                                  FLOW_MAX_STEP);
        f += step;
        q += step;
        if (abs(step.x) < FLOW_CONVERGED && abs(step.y) < FLOW_CONVERGED) break;
    }
    return f;
}

float4 OpticalFlowTrack0PS(PassVertex v) : SV_Target
{
    return float4(MotionTrackFlow(int2(v.position.xy), float2(0, 0), true), 0, 0);
}

// The coarser level's flow is in its own pixels: doubled for this level.
float4 OpticalFlowTrackPS(PassVertex v) : SV_Target
{
    const float2 g = 2.0 * CurrentDeltaTexture.SampleLevel(LinearClamp, v.uv, 0).xy;
    return float4(MotionTrackFlow(int2(v.position.xy), g, false), 0, 0);
}

// The normal flow of the pixel: the frame change along the gradient of the
// sum of both frames, ignoring changes of 0.1 and less.
float2 MotionNormalFlow(int2 p, out float2 direction)
{
    const int2 ox = int2(2, 0), oy = int2(0, 2);
    const float gx = ((MotionLoad(PyramidTexture, p + ox) - MotionLoad(PyramidTexture, p - ox)) +
                      (MotionLoad(PrevPyramidTexture, p + ox) - MotionLoad(PrevPyramidTexture, p - ox))) * 0.5;
    const float gy = ((MotionLoad(PyramidTexture, p + oy) - MotionLoad(PyramidTexture, p - oy)) +
                      (MotionLoad(PrevPyramidTexture, p + oy) - MotionLoad(PrevPyramidTexture, p - oy))) * 0.5;
    direction = float2(gx, gy) / sqrt(gx * gx + gy * gy + 0.01);
    const float d = max(abs(MotionLoad(PyramidTexture, p) - MotionLoad(PrevPyramidTexture, p)) - 0.1, 0);
    return d * direction;
}

float4 OpticalFlowSimple0PS(PassVertex v) : SV_Target
{
    float2 n;
    return float4(MotionNormalFlow(int2(v.position.xy), n), 0, 0);
}

float4 OpticalFlowSimplePS(PassVertex v) : SV_Target
{
    float2 n;
    const float2 add = MotionNormalFlow(int2(v.position.xy), n);
    const float2 coarse = CurrentDeltaTexture.SampleLevel(LinearClamp, v.uv, 0).xy;
    const float w = min(saturate(3.0 * dot(coarse, n)) + 0.5, 1.0);
    return float4(coarse + w * add, 0, 0);
}

// c the current velocity, p the previous; the mix weight stays within 0..1.
float4 BlendOpticalFlowPS(PassVertex v) : SV_Target
{
    const int2 pixel = int2(v.position.xy);
    const float2 c = FilterLoad(PyramidTexture, pixel).xy;
    const float2 p = FilterLoad(PrevPyramidTexture, pixel).xy;
    const float2 m = p + OpticalFlowBlend * (c - p);
    const float k = saturate(saturate(dot(p, c) * Threshold * 10.0) + saturate(1.0 - Threshold));
    return float4(c + k * (m - c), 0, 0);
}

float4 GetVelocityAngleMagnitudePS(PassVertex v) : SV_Target
{
    const float2 vel = CurrentDeltaTexture.SampleLevel(LinearClamp, v.uv, 0).xy;
    const float angle = (vel.x == 0 && vel.y == 0) ? 0.0 : atan2(vel.y, vel.x);
    return float4(angle * 0.1608493, length(vel) * ResultScale, 0, 1);
}

float4 GetVelocityMagnitudesPS(PassVertex v) : SV_Target
{
    const float m = length(CurrentDeltaTexture.SampleLevel(LinearClamp, v.uv, 0).xy) * ResultScale;
    return float4(m, m, m, 1);
}

// One output pixel per 8 x 8 block of the current frame (InputTexture):
// the offset whose previous-frame block (PrevPyramidTexture) differs least,
// in whole 1/256 steps of the summed absolute colour difference. Zero is
// the first candidate, then the odd offsets -15..15, dy outer; ties keep
// the earlier one. The result is the displacement, the negated offset.
uint MotionBlockScore(int2 origin, int2 offset)
{
    uint sum = 0;
    [loop] for (int y = 0; y < 8; ++y) {
        [loop] for (int x = 0; x < 8; ++x) {
            const int2 p = origin + int2(x, y);
            const float3 c = FilterLoad(InputTexture, p).rgb;
            const float3 d = abs(FilterLoad(PrevPyramidTexture, p + offset).rgb - c);
            sum += uint(256.0 * (d.r + d.g + d.b));
        }
    }
    return sum;
}

float4 MotionVectorEstimatePS(PassVertex v) : SV_Target
{
    const int2 origin = int2(v.position.xy) * 8;
    int2 best = int2(0, 0);
    uint bestScore = MotionBlockScore(origin, best);
    [loop] for (int dy = -15; dy <= 15 && bestScore > 0; dy += 2) {
        [loop] for (int dx = -15; dx <= 15; dx += 2) {
            const uint score = MotionBlockScore(origin, int2(dx, dy));
            if (score < bestScore) {
                bestScore = score;
                best = int2(dx, dy);
            }
        }
    }
    return float4(-float2(best), 0, 0);
}

technique11 OpticalFlowGradients { VISION_PASS(OpticalFlowGradientsPS, NoBlend) }
technique11 OpticalFlowTensorRows { VISION_PASS(OpticalFlowTensorRowsPS, NoBlend) }
technique11 OpticalFlowTensorColumns { VISION_PASS(OpticalFlowTensorColumnsPS, NoBlend) }
technique11 OpticalFlowTrack0 { VISION_PASS(OpticalFlowTrack0PS, NoBlend) }
technique11 OpticalFlowTrack { VISION_PASS(OpticalFlowTrackPS, NoBlend) }
technique11 OpticalFlowSimple0 { VISION_PASS(OpticalFlowSimple0PS, NoBlend) }
technique11 OpticalFlowSimple { VISION_PASS(OpticalFlowSimplePS, NoBlend) }
technique11 BlendOpticalFlow { VISION_PASS(BlendOpticalFlowPS, NoBlend) }
technique11 GetVelocityAngleMagnitude { VISION_PASS(GetVelocityAngleMagnitudePS, NoBlend) }
technique11 GetVelocityMagnitudes { VISION_PASS(GetVelocityMagnitudesPS, NoBlend) }
technique11 MotionVectorEstimate { VISION_PASS(MotionVectorEstimatePS, NoBlend) }
