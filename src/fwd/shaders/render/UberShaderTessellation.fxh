// Tessellated surfaces of the uber shader. With TESSELLATION_ENABLED the
// mesh techniques run two more stages between the vertex and the pixel
// stage: the hull stage takes each triangle of the mesh as a patch of three
// control points (the vertex stage's output) and splits it evenly by the
// object's tessellation factor; the domain stage places each new point by
// interpolating its triangle's corners, lets the material move it (the
// displacement map along the normal, and the tessellation stage of the
// material's shading nodes), and projects it.
//
// MESH_TESSELLATION_STAGES sets both stages in a technique's pass; without
// TESSELLATION_ENABLED it sets nothing. Included after MeshVertex, MeshPoint
// and their packing, View, ViewProjection and the UV transform are declared.
#ifndef UBER_SHADER_TESSELLATION_FXH
#define UBER_SHADER_TESSELLATION_FXH

#ifdef TESSELLATION_ENABLED

// The object's factor (its "Max Tessellation Factor" times the frame's
// resolution scale), bounded to what the hull stage can produce.
float MaxTessellationFactor : MAXTESSELLATIONFACTOR;

#ifdef DISPLACEMENT_MAPPING
Texture2D DisplacementMap : DISPLACEMENTMAP;
float DisplacementAmount : DISPLACEMENT;
float DisplacementBias : DISPLACEMENTBIAS; // -0.5: heights centred on mid-grey
SamplerState DisplacementSampler { Filter = MIN_MAG_MIP_LINEAR; AddressU = WRAP; AddressV = WRAP; };
#endif

struct MeshPatchFactors {
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

float BoundedTessellationFactor()
{
    // NaN fails both comparisons and ends at 1.
    const float f = MaxTessellationFactor;
    return f >= 1.0 ? min(f, 64.0) : 1.0;
}

// One factor for every edge: an edge shared by two triangles is split the
// same way from both sides, so the displaced surface has no cracks.
MeshPatchFactors MeshPatchConstants(InputPatch<MeshVertex, 3> patch)
{
    MeshPatchFactors f;
    const float factor = BoundedTessellationFactor();
    f.edges[0] = factor;
    f.edges[1] = factor;
    f.edges[2] = factor;
    f.inside = factor;
    return f;
}

[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("MeshPatchConstants")]
[maxtessfactor(64.0)]
MeshVertex MeshHS(InputPatch<MeshVertex, 3> patch, uint i : SV_OutputControlPointID)
{
    return patch[i];
}

[domain("tri")]
MeshVertex MeshDS(MeshPatchFactors factors, float3 uvw : SV_DomainLocation,
                  const OutputPatch<MeshVertex, 3> corners)
{
    const MeshPoint patch[3] = {UnpackMeshVertex(corners[0]), UnpackMeshVertex(corners[1]),
                                UnpackMeshVertex(corners[2])};
    MeshPoint o;
#define MESH_PATCH_LERP(member) (patch[0].member * uvw.x + patch[1].member * uvw.y + patch[2].member * uvw.z)
    float3 worldPosition = MESH_PATCH_LERP(worldPosition);
    float3 worldNormal = normalize(MESH_PATCH_LERP(normal));
    float2 uv = MESH_PATCH_LERP(uv);
    o.colour = MESH_PATCH_LERP(colour);
    o.bakedCorner = MESH_PATCH_LERP(bakedCorner);
    o.localPosition = MESH_PATCH_LERP(localPosition);
#ifdef NORMAL_MAPPING
    o.tangent = MESH_PATCH_LERP(tangent);
#endif
#ifdef INSTANCED_TRANSFORM
    // One clone's patch: the same values at every corner.
    o.cloneUv = patch[0].cloneUv;
    o.cloneCrop = patch[0].cloneCrop;
#endif
#ifdef FERTILIZER
    o.growTime = MESH_PATCH_LERP(growTime);
#endif
#ifdef MOTION_BLUR
    o.currentClip = MESH_PATCH_LERP(currentClip);
    o.previousClip = MESH_PATCH_LERP(previousClip);
#endif
#undef MESH_PATCH_LERP
#ifdef DISPLACEMENT_MAPPING
    {
        // The map lies on the surface as the colour texture does.
        const float2 mapUv = uv * UvScale + UvOffset;
        const float height = DisplacementMap.SampleLevel(DisplacementSampler, mapUv, 0).r + DisplacementBias;
        worldPosition += worldNormal * (height * DisplacementAmount);
    }
#endif
#ifdef USE_SHADING_NODES
    {
        // As in the vertex stage, the colour the statements see starts at 0
        // and stays with them.
        float4 colour = float4(0, 0, 0, 0);
        EvaluateTessellationShadingNodes(worldPosition, o.localPosition, mul(float4(worldPosition, 1.0), View).xyz,
                                         uv, worldNormal, colour);
    }
#endif
    o.worldPosition = worldPosition;
    o.normal = worldNormal;
    o.uv = uv;
    o.position = mul(float4(worldPosition, 1.0), ViewProjection);
    o.viewDepth = mul(float4(worldPosition, 1.0), View).z;
    return PackMeshPoint(o);
}

#define MESH_TESSELLATION_STAGES                                                                                       \
    SetHullShader(CompileShader(hs_5_0, MeshHS()));                                                                    \
    SetDomainShader(CompileShader(ds_5_0, MeshDS()));

#else

#define MESH_TESSELLATION_STAGES

#endif // TESSELLATION_ENABLED

#endif // UBER_SHADER_TESSELLATION_FXH
