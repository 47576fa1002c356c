// An author's effect for "Video Mask": the background is the first frame,
// refreshed as the mean of the history slices; the mask is white where a
// pixel's colour differs from the background by more than 0.1 in a channel.
// In the G-buffer it shows the mask in red, the segmented pixels in green
// and the video's red channel in blue (unlit, in front of the far plane).
Texture2D Video : VIDEOTEXTURE;
Texture2D BlurredVideo : BLURREDVIDEOTEXTURE;
Texture2DArray History : BACKGROUNDTEXTUREARRAY;
Texture2DArray BlurredHistory : BACKGROUNDBLURREDTEXTUREARRAY;
Texture2D Background : BACKGROUNDTEXTURE;
Texture2D PreviousBackground : PREVBACKGROUNDTEXTURE;
Texture2D PreviousMask : PREVIOUSMASKTEXTURE;
Texture2D Mask : MASKTEXTURE;
Texture2D<uint> SegmentIndex : SEGMENTATIONINDEXTEXTURE;
Texture2D<float> SegmentDepth : SEGMENTDEPTHBUFFER;
struct VideoMaskBody { float4 m_position; float4 m_halfSize; float4 m_previous; };
StructuredBuffer<VideoMaskBody> Bodies : STATICRIGIDBODYBUFFER;
int MaterialIndex : MATERIALINDEX;

struct VideoMaskVertex {
    float4 position : SV_Position;
};

VideoMaskVertex FullScreenVS(float3 position : POSITION)
{
    VideoMaskVertex o;
    o.position = float4(position.xy, 0.5, 1);
    return o;
}

float4 Texel(Texture2D t, float4 position) { return t.Load(int3(int2(position.xy), 0)); }

float4 CopyBackgroundPS(VideoMaskVertex i) : SV_Target { return Texel(Video, i.position); }

float4 UpdateBackgroundPS(VideoMaskVertex i) : SV_Target
{
    float4 sum = float4(0, 0, 0, 0);
    for (int s = 0; s < 16; ++s)
        sum += History.Load(int4(int2(i.position.xy), s, 0));
    return sum / 16.0;
}

float4 BackgroundSubtractPS(VideoMaskVertex i) : SV_Target
{
    const float3 d = abs(Texel(Video, i.position).rgb - Texel(Background, i.position).rgb);
    const float m = max(d.r, max(d.g, d.b)) > 0.1 ? 1.0 : 0.0;
    return float4(m, m, m, 1);
}

struct VideoMaskGBuffer {
    float4 colour : SV_Target0;
    float4 normal : SV_Target1;
    float4 specular : SV_Target2;
    float4 bakedLighting : SV_Target3;
};

VideoMaskGBuffer RenderVideoGBuffersPS(VideoMaskVertex i)
{
    const int2 p = int2(i.position.xy);
    const float segmented = SegmentIndex.Load(int3(p, 0)) != 0xFFFFFFFFu ? 1.0 : 0.0;
    VideoMaskGBuffer o;
    o.colour = float4(Mask.Load(int3(p, 0)).r, segmented, Video.Load(int3(p, 0)).r, 0);
    o.normal = float4(0, 0, -1, clamp(MaterialIndex, 0, 255) / 255.0);
    o.specular = float4(1, 0, 0, 0);
    o.bakedLighting = float4(0, 0, 0, 0);
    return o;
}

// The cubes fall outside the view: the test reads the other passes.
float4 CubeVS(float3 position : POSITION, uint instance : SV_InstanceID) : SV_Position
{
    return float4(position.xy + Bodies[instance].m_position.xy, 2, 1);
}

VideoMaskGBuffer CubePS(float4 position : SV_Position)
{
    VideoMaskGBuffer o;
    o.colour = o.normal = o.specular = o.bakedLighting = float4(1, 1, 1, 1);
    return o;
}

RasterizerState VideoMaskNoCull { CullMode = NONE; };
DepthStencilState VideoMaskNoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
DepthStencilState VideoMaskDepthWrite { DepthEnable = TRUE; DepthWriteMask = ALL; DepthFunc = LESS_EQUAL; };
BlendState VideoMaskNoBlend { BlendEnable[0] = FALSE; };

#define VIDEO_MASK_PASS(ps, depth) \
    pass p0 { SetVertexShader(CompileShader(vs_5_0, FullScreenVS())); SetPixelShader(CompileShader(ps_5_0, ps())); \
        SetRasterizerState(VideoMaskNoCull); SetDepthStencilState(depth, 0); \
        SetBlendState(VideoMaskNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }

technique11 CopyBackground { VIDEO_MASK_PASS(CopyBackgroundPS, VideoMaskNoDepth) }
technique11 UpdateBackground { VIDEO_MASK_PASS(UpdateBackgroundPS, VideoMaskNoDepth) }
technique11 BackgroundSubtract { VIDEO_MASK_PASS(BackgroundSubtractPS, VideoMaskNoDepth) }
technique11 RenderVideoGBuffers { VIDEO_MASK_PASS(RenderVideoGBuffersPS, VideoMaskDepthWrite) }
technique11 VisualiseSegmentCubes
{
    pass p0 { SetVertexShader(CompileShader(vs_5_0, CubeVS())); SetPixelShader(CompileShader(ps_5_0, CubePS()));
        SetRasterizerState(VideoMaskNoCull); SetDepthStencilState(VideoMaskDepthWrite, 0);
        SetBlendState(VideoMaskNoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); }
}
