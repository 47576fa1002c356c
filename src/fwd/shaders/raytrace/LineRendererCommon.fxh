// The line record the photon visualiser writes and the line renderer draws:
// 56 bytes, start float3 at 0, end float3 at 12, start colour float4 at 24,
// end colour float4 at 40. Kept as fourteen floats so that the buffer's
// layout is the same on every backend (a float3 member would be padded).
#ifndef LINE_RENDERER_COMMON_FXH
#define LINE_RENDERER_COMMON_FXH

struct LineElement {
    float m_words[14];
};

float3 LineStart(LineElement e) { return float3(e.m_words[0], e.m_words[1], e.m_words[2]); }
float3 LineEnd(LineElement e) { return float3(e.m_words[3], e.m_words[4], e.m_words[5]); }
float4 LineStartColour(LineElement e) { return float4(e.m_words[6], e.m_words[7], e.m_words[8], e.m_words[9]); }
float4 LineEndColour(LineElement e) { return float4(e.m_words[10], e.m_words[11], e.m_words[12], e.m_words[13]); }

LineElement MakeLineElement(float3 start, float3 end, float4 startColour, float4 endColour)
{
    LineElement e;
    e.m_words[0] = start.x; e.m_words[1] = start.y; e.m_words[2] = start.z;
    e.m_words[3] = end.x; e.m_words[4] = end.y; e.m_words[5] = end.z;
    e.m_words[6] = startColour.x; e.m_words[7] = startColour.y; e.m_words[8] = startColour.z;
    e.m_words[9] = startColour.w;
    e.m_words[10] = endColour.x; e.m_words[11] = endColour.y; e.m_words[12] = endColour.z;
    e.m_words[13] = endColour.w;
    return e;
}

#endif
