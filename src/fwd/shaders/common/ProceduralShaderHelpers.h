// What the generated shading code of a material's shading nodes calls: the
// hash and noise functions and the sampler the nodes' textures are read
// with. The evaluation functions of the individual node kinds join here.
#ifndef PROCEDURAL_SHADER_HELPERS_H
#define PROCEDURAL_SHADER_HELPERS_H

#include "ShaderRandom.h"

SamplerState ProceduralShadingNodeLinearWrapSampler
{
    Filter = MIN_MAG_MIP_LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

#endif
