// The fern generator. GenerateFerns0 grows one fern per thread group (64
// threads): thread t writes stem segment t, then a frond of 20 segments
// from that segment's start, each with a leaf of 10 segments, as line
// records into an append buffer (1 + 20 + 200 lines a thread, 14,144 a
// fern). DrawLines draws every line as a soft, noisy quad (six vertices per
// line, by vertex id), added to the target; a line starts to show when
// 0.1 x CURRENTTIME reaches its time stamp and is complete 0.2 later.
//
// The line record is declared with scalar members so that its 36 bytes are
// laid out alike in HLSL and in the storage-buffer layout of the GPU layer.

float CurrentTime : CURRENTTIME;
float BlendAmount : BLENDAMOUNT;
float Length : LENGTH;
float LengthRandomness : LENGTHRANDOMNESS;
float LineWidth : LINEWIDTH;
float ChildLengthScale : CHILDLENGTHSCALE;
float Bend : BEND;
float4 SpawnPoints[32] : SPAWNPOINTS;
int NumSpawnPoints : NUMSPAWNPOINTS;

struct FernLine {
    float Pos0X, Pos0Y;   // start point, clip space
    float Pos1X, Pos1Y;   // end point
    float LatX, LatY;     // unit vector across the line
    float Width0, Width1; // half widths at the start and the end
    float Time;           // growth time stamp
};

AppendStructuredBuffer<FernLine> RWFernLineBuffer : RWFERNLINEBUFFER;
StructuredBuffer<FernLine> FernLineBuffer : FERNLINEBUFFER;

BlendState AddLines {
    BlendEnable[0] = TRUE; SrcBlend[0] = ONE; DestBlend[0] = ONE; BlendOp[0] = ADD;
    SrcBlendAlpha[0] = ONE; DestBlendAlpha[0] = ONE; BlendOpAlpha[0] = ADD;
};
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; };

// The integer hash in [0, 1).
float FernHash(int value)
{
    uint n = uint(value);
    n = (n << 13) ^ n;
    return float((n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu) / 2147483648.0;
}

float FernCorner(float2 i, float c)
{
    return frac(sin(i.x + 57.0 * i.y + c) * 43758.5469);
}

// Value noise: smoothly interpolated random corner values.
float FernValueNoise(float2 p)
{
    float2 i = floor(p);
    float2 f = frac(p);
    float2 w = f * f * (3.0 - 2.0 * f);
    float bottom = lerp(FernCorner(i, 0.0), FernCorner(i, 1.0), w.x);
    float top = lerp(FernCorner(i, 57.0), FernCorner(i, 58.0), w.x);
    return lerp(bottom, top, w.y);
}

void AppendLine(float2 p0, float2 p1, float2 lat, float w0, float w1, float time)
{
    FernLine record;
    record.Pos0X = p0.x;
    record.Pos0Y = p0.y;
    record.Pos1X = p1.x;
    record.Pos1Y = p1.y;
    record.LatX = lat.x;
    record.LatY = lat.y;
    record.Width0 = w0;
    record.Width1 = w1;
    record.Time = time;
    RWFernLineBuffer.Append(record);
}

// v turned counter-clockwise by angle a.
float2 Turn(float2 v, float a)
{
    float s = sin(a), c = cos(a);
    return float2(c * v.x - s * v.y, s * v.x + c * v.y);
}

[numthreads(64, 1, 1)]
void GenerateFernsCS(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID)
{
    int g = int(group.x);
    int t = int(thread.x);
    int G = 64 * g + t;
    float4 S = SpawnPoints[group.x & 31u];
    float2 D = S.zw - S.xy;
    float len = length(D);
    // A control node on its child's position has no stem direction: that
    // fern is not grown.
    if (!(len > 1e-12) || !(len < 1e30)) return;
    float2 dir = D / len;

    float sw = (0.01 + 0.03 * FernHash(15743 * g + 511)) * LineWidth;
    float T0 = 0.6 * FernHash(28015 * g + 6423) + float(t) / 64.0;
    float taper = 1.0 - 0.7 * float(t) / 64.0;
    float2 base = float2(S.x + 0.05 * (2.0 * FernValueNoise(30.5 * S.xy + float2(0.5, 0.7)) - 1.0), S.y);
    float2 P0 = base + dir * len * float(t) / 64.0;
    float2 P1 = P0 + dir * len / 64.0;
    AppendLine(P0, P1, float2(-dir.y, dir.x), sw * taper, sw * taper, T0);

    float side = (t & 1) != 0 ? -1.0 : 1.0;
    float2 d0 = normalize(side * float2(-dir.y, dir.x) +
                          float2(2.0 * FernHash(9 * G + 131) - 1.0, 2.0 * FernHash(19 * G + 2131) - 1.0));
    float2 fd = normalize(dir * (0.5 * FernValueNoise(0.5 * P0 + float2(0.5, 0.7)) + 0.5) + 0.5 * d0);
    float b = 0.005 * FernHash(9 * G + 131) * abs(Bend);
    float ts = 0.2 + 0.3 * FernHash(15 * G + 1234);
    float L = len * taper * ChildLengthScale *
              (1.0 - LengthRandomness + LengthRandomness * FernHash(912 * G + 511));
    float frondStep = L / 20.0;
    float ll = L * ChildLengthScale;
    float qa = FernHash(493800 * G + 643);
    float q = qa / max(max(FernHash(8278 * (40 * G + 1) + 375), qa), 1e-9);
    float a = FernHash(855520 * G + 123);
    float2 pos = P0;
    float w = sw;
    float B = 0.0;
    float T = T0 + 0.2;
    float bendSign = (t & 1) != 0 ? 1.0 : -1.0;

    for (int k = 0; k < 20; ++k) {
        float2 end = pos + fd * frondStep;
        AppendLine(pos, end, float2(-fd.y, fd.x), w, 0.92 * w, T);

        int leaf = 20 * G + k;
        float r1 = 0.8 + 0.3 * FernHash(2478 * leaf + 23);
        float r2 = 2.0 * FernHash(18 * leaf + 131) - 1.0;
        float2 v = Turn(fd, 1.5707963 - a);
        float2 ld = normalize(fd * FernValueNoise(2.5 * pos + float2(0.5, 0.7)) + 0.1 * v);
        float leafStep = 0.1 * ll * r1 * q;
        float curl = 0.01 * r2;
        float2 lp = pos;
        float lw = 0.9 * w;
        float lt = T;
        for (int m = 0; m < 10; ++m) {
            float2 le = lp + ld * leafStep;
            AppendLine(lp, le, float2(-ld.y, ld.x), lw, 0.92 * lw, lt);
            ld.y += curl * (2.0 * FernValueNoise(35.0 * le) - 1.0);
            ld = normalize(ld);
            lt += 0.03 * ts;
            lp = le;
            lw = 0.8 * lw;
        }

        fd = Turn(fd, -B);
        B += b * bendSign;
        T += 0.05 * ts;
        ll = 0.92 * ll;
        pos = end;
        w = 0.88 * w;
    }
}

struct LineVertex {
    float4 position : SV_Position;
    float2 clip : TEXCOORD0;
    float across : TEXCOORD1;
    float time : TEXCOORD2;
};

static const uint kCorners[6] = {0, 1, 2, 2, 1, 3};

LineVertex DrawLinesVS(uint id : SV_VertexID)
{
    LineVertex o;
    uint count, stride;
    FernLineBuffer.GetDimensions(count, stride);
    uint index = id / 6u;
    uint corner = kCorners[id % 6u];
    if (index >= count) {
        o.position = float4(0.0, 0.0, 0.0, 1.0);
        o.clip = float2(0.0, 0.0);
        o.across = 0.0;
        o.time = 1e30;
        return o;
    }
    FernLine record = FernLineBuffer[index];
    bool start = corner < 2u;
    float2 end = start ? float2(record.Pos0X, record.Pos0Y) : float2(record.Pos1X, record.Pos1Y);
    float width = start ? record.Width0 : record.Width1;
    float grow = saturate((0.1 * CurrentTime - record.Time) * 5.0);
    bool odd = (corner & 1u) != 0u;
    float2 p = end + (odd ? 1.0 : -1.0) * float2(record.LatX, record.LatY) * width * grow;
    o.position = float4(p, 0.0, 1.0);
    o.clip = p;
    o.across = odd ? -1.0 : 1.0;
    o.time = record.Time;
    return o;
}

float4 DrawLinesPS(LineVertex v) : SV_Target
{
    float j = FernHash(int(v.position.y * 13121.0 + v.position.x)) * 0.6 + v.across;
    float a = 1.0 - abs(j);
    float value = a - 0.7 * FernValueNoise(71.3 * v.clip);
    float g = 0.1 * CurrentTime - v.time;
    return saturate(8.0 * value) * saturate(10.0 * g) * BlendAmount;
}

technique11 GenerateFerns0
{
    pass p0
    {
        SetComputeShader(CompileShader(cs_5_0, GenerateFernsCS()));
    }
}

technique11 DrawLines
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, DrawLinesVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, DrawLinesPS()));
        SetBlendState(AddLines, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
