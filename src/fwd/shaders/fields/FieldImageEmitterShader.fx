// The image emitter: an image stamped into a field's colour, its alpha
// scaled by AMOUNT. A texel's clip point goes through IMAGETRANSFORM (the
// inverse of the emitter's local transform) and the image is read at
// ((q.x + 1)/2, (q.y + 1)/2), so its first row lies at the bottom of the
// field; a 3D field samples it at every slice's own depth.
#include "FieldEmitterSlices.fxh"

float Amount : AMOUNT;
float4x4 ImageTransform : IMAGETRANSFORM;
Texture2D ImageTexture : IMAGETEXTURE;
// Without an image the colour is zero.
int HasImage : FIELDHASIMAGE;

float4 StampImage(float3 uvw, bool volume)
{
    float4 p = FieldClipPoint(uvw);
    if (!volume)
        p.z = 0.0;
    float4 q = mul(p, ImageTransform);
    float4 image = HasImage != 0 ? ImageTexture.SampleLevel(FieldLinearClamp, 0.5 * q.xy + 0.5, 0) : float4(0, 0, 0, 0);
    return float4(image.rgb, image.a * Amount);
}

float4 EmitImage2DPS(FieldVertex i) : SV_Target { return StampImage(i.uvw, false); }
float4 EmitImage3DPS(FieldSliceVertex i) : SV_Target { return StampImage(i.uvw, true); }

FIELD_EMIT_2D(EmitImage2D, EmitImage2DPS, CurrentBlendState)
FIELD_EMIT_3D(EmitImage3D, EmitImage3DPS, CurrentBlendState)
