// The GPU records that cloners read from their sources, one text for the
// engine (C++) and the effects (HLSL):
//
// SplineStruct (88 bytes): one per spline point; record k describes the
// segment from point k to point k + 1 as a cubic Hermite curve.
// PointGPUElem (48 bytes): one entry of a transform array.
//
// OpenGL's storage-buffer layout would align a float3 that follows another
// on 16 bytes, so on the HLSL side both records are arrays of floats (the
// same bytes as the C++ members) read through the accessors below.
#ifndef CLONE_SOURCE_RECORDS_H
#define CLONE_SOURCE_RECORDS_H

#define SPLINE_STRUCT_FLOATS 22
#define POINT_GPU_ELEM_FLOATS 12

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>

namespace Tessarine::Fwd {

struct SplineStruct {
    float m_position[3];
    float m_nextPosition[3];
    float m_incomingTangent[3]; // at the segment's end (the next point's incoming tangent)
    float m_outgoingTangent[3]; // at the segment's start
    float m_up[3];
    float m_scale[3];
    float m_time;
    float m_nextTime;
    float m_lengthTime;
    float m_nextLengthTime;
};

struct PointGPUElem {
    float m_position[3];
    float m_rotation[3]; // pitch, heading, bank
    float m_scale[3];
    float m_active; // the entry gets a clone when above 0
    float m_pads[2];
};

static_assert(sizeof(SplineStruct) == SPLINE_STRUCT_FLOATS * 4 && offsetof(SplineStruct, m_up) == 48 &&
              offsetof(SplineStruct, m_time) == 72 && offsetof(SplineStruct, m_nextLengthTime) == 84);
static_assert(sizeof(PointGPUElem) == POINT_GPU_ELEM_FLOATS * 4 && offsetof(PointGPUElem, m_active) == 36);

} // namespace Tessarine::Fwd
#else

struct SplineStruct {
    float m_values[SPLINE_STRUCT_FLOATS];
};

struct PointGPUElem {
    float m_values[POINT_GPU_ELEM_FLOATS];
};

float3 SplineRecordFloat3(SplineStruct s, uint i) { return float3(s.m_values[i], s.m_values[i + 1], s.m_values[i + 2]); }
float3 SplinePosition(SplineStruct s) { return SplineRecordFloat3(s, 0); }
float3 SplineNextPosition(SplineStruct s) { return SplineRecordFloat3(s, 3); }
float3 SplineIncomingTangent(SplineStruct s) { return SplineRecordFloat3(s, 6); }
float3 SplineOutgoingTangent(SplineStruct s) { return SplineRecordFloat3(s, 9); }
float3 SplineUp(SplineStruct s) { return SplineRecordFloat3(s, 12); }
float3 SplineScale(SplineStruct s) { return SplineRecordFloat3(s, 15); }
float SplineTime(SplineStruct s) { return s.m_values[18]; }
float SplineNextTime(SplineStruct s) { return s.m_values[19]; }
float SplineLengthTime(SplineStruct s) { return s.m_values[20]; }
float SplineNextLengthTime(SplineStruct s) { return s.m_values[21]; }

float3 PointElemFloat3(PointGPUElem e, uint i) { return float3(e.m_values[i], e.m_values[i + 1], e.m_values[i + 2]); }
float3 PointElemPosition(PointGPUElem e) { return PointElemFloat3(e, 0); }
float3 PointElemRotation(PointGPUElem e) { return PointElemFloat3(e, 3); }
float3 PointElemScale(PointGPUElem e) { return PointElemFloat3(e, 6); }
float PointElemActive(PointGPUElem e) { return e.m_values[9]; }

#endif
#endif
