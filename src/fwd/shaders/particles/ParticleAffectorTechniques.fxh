// The four techniques of an affector that acts on particles, trail points
// and 2D and 3D velocity fields. The including effect defines the entry
// points GenerateAffectorVelocitiesCS, GenerateTrailAffectorVelocitiesCS,
// GenerateField2DVelocitiesPS and, unless AFFECTOR_NO_FIELD3D is defined,
// GenerateField3DVelocitiesPS.
#ifndef PARTICLE_AFFECTOR_TECHNIQUES_FXH
#define PARTICLE_AFFECTOR_TECHNIQUES_FXH

technique11 GenerateAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateAffectorVelocitiesCS())); }
}

technique11 GenerateTrailAffectorVelocities
{
    pass p0 { SetComputeShader(CompileShader(cs_5_0, GenerateTrailAffectorVelocitiesCS())); }
}

technique11 GenerateField2DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorFieldVS()));
        SetGeometryShader(NULL);
        SetPixelShader(CompileShader(ps_5_0, GenerateField2DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}

#ifndef AFFECTOR_NO_FIELD3D
technique11 GenerateField3DVelocities
{
    pass p0
    {
        SetVertexShader(CompileShader(vs_5_0, AffectorVolumeVS()));
        SetGeometryShader(CompileShader(gs_5_0, AffectorVolumeGS()));
        SetPixelShader(CompileShader(ps_5_0, GenerateField3DVelocitiesPS()));
        SetBlendState(AdditiveBlend, float4(0.0, 0.0, 0.0, 0.0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepthState, 0);
        SetRasterizerState(DefaultRasterState);
    }
}
#endif

#endif
