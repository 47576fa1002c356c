// A light list made on the GPU: a multi-point or mesh area light node's
// frame's lights (DeferredLight records) and their count. Needs
// DeferredLightingStructures.h.
#ifndef GPU_LIGHT_LIST_H
#define GPU_LIGHT_LIST_H

StructuredBuffer<DeferredLight> GPULightBuffer : GPULIGHTBUFFER;
struct LightCount { uint Value; };
StructuredBuffer<LightCount> GPULightCountBuffer : GPULIGHTCOUNTBUFFER;

// The count, within the list's length.
uint GpuLightCount()
{
    uint lights, counts, stride;
    GPULightBuffer.GetDimensions(lights, stride);
    GPULightCountBuffer.GetDimensions(counts, stride);
    return counts > 0 ? min(GPULightCountBuffer[0].Value, lights) : 0;
}

#endif
