// The vertex streams of a render mesh: their type numbers (as meshes store
// them) and the texture-coordinate indices they are bound to, read by the
// engine's mesh code (C++) and by effects that take classic vertex streams
// (HLSL). Types 12 to 21 are the instance streams (TEXCOORD5 to 7); types
// 8 to 10 have a format but no semantic.
#ifndef TESS_SHADER_STREAMS_H
#define TESS_SHADER_STREAMS_H

#define STREAM_POSITION 0            // POSITION0, 3 floats
#define STREAM_NORMAL 1              // NORMAL0, packed (see UnpackStreamNormal)
#define STREAM_COLOUR 2              // COLOR0, 4 bytes
#define STREAM_UV 3                  // TEXCOORD0, 2 floats
#define STREAM_DIFFUSE_UV 4          // TEXCOORD4, 2 floats
#define STREAM_TIME 5                // TEXCOORD2, 1 float
#define STREAM_WEIGHTS 6             // TEXCOORD3, 4 bytes
#define STREAM_TANGENT 7             // TANGENT0, 4 bytes
#define STREAM_BLEND_INDICES 11      // COLOR1, 4 unsigned shorts
#define STREAM_FIRST_INSTANCE 12     // instance streams: 12 to 21
#define STREAM_LAST_INSTANCE 21
#define STREAM_SMOOTHED_NORMAL 22    // TEXCOORD1, 4 bytes
#define STREAM_SECOND_POSITION 23    // POSITION0, 3 floats
#define STREAM_SOURCE_VERTEX 24      // TEXCOORD7, 1 unsigned int
#define STREAM_TYPE_COUNT 25

#define STREAM_UV_TEXCOORD 0
#define STREAM_SMOOTHED_NORMAL_TEXCOORD 1
#define STREAM_TIME_TEXCOORD 2
#define STREAM_WEIGHTS_TEXCOORD 3
#define STREAM_DIFFUSE_UV_TEXCOORD 4
#define STREAM_SOURCE_VERTEX_TEXCOORD 7

#ifndef __cplusplus
// A packed normal as the input assembler reads it: the B8G8R8A8 format
// puts x (bits 16-23) in .x, y (bits 8-15) in .y and z (bits 0-7) in .z,
// each stored as n x 0.5 + 0.5.
float3 UnpackStreamNormal(float4 packed)
{
    return packed.xyz * 2.0 - 1.0;
}
#endif

#endif
