/*
 * Connects the variables of a shader effect to the values of a draw through their semantic
 * strings. After an effect is created, OnAfterCreate goes through its variables once, turns each
 * known semantic into a numeric id kept beside its parameter, and fills lookup maps by semantic
 * and by name. Before a draw, BindStandardSemantics walks that list and passes each entry down a
 * chain of binders, one per group of values, which read the RenderContext and write the parameter.
 * The shader therefore gets what the context holds at that moment, so the context must be filled
 * first. The other methods set single variables by semantic, run compute or full-screen passes,
 * and make effects from sources built into the program.
 */
#include "fwd/render/BaseShader.h"

#include "core/math/Matrix44.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "core/system/LogMessage.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/cameras/UVCameraNode.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace Tessarine::Fwd {

namespace {

// Numeric ids for the semantics, so that a draw switches on a number and compares no strings.
// kNone must stay first: its value 0 is what LookupStandardSemantic returns for an unknown
// semantic, and OnAfterCreate tests for it. Several names here also exist in MaterialShadingState
// as texture slots with their own values, which is why the binders write those with their
// qualifier.
enum Semantic : uint32_t {
    kNone,
    kWorld, kLocal, kParentWorld, kPreviousWorld, kView, kPreviousView, kProjection, kProjectionInverse,
    kWorldView, kPreviousWorldView, kWorldViewProjection, kPreviousWorldViewProjection, kViewProjection,
    kPreviousViewProjection, kWorldInverse, kPreviousWorldInverse, kViewInverse, kWorldViewInverse,
    kViewProjectionInverse, kWorldViewProjectionInverse, kWorldInverseTranspose, kEyePosition, kTime,
    kPreviousTime, kGrowTime, kGrowBackTime, kMotionBlurVelocityScale, kFogNear, kFogFar, kFogRange,
    kInvFogRange, kFogColour, kDofDistance, kDofSpread, kDofParams, kDofParamsTransformed, kMaterialIndex,
    kMaterialIndex2, kObjectIndex, kMaterialColour, kMaterialSpecularColour, kColourTexture, kUVOffset,
    kUVScale, kDiffuseTexture, kLuminosity, kTransparencyTexture, kNormalMap, kSpecularMap, kDisplacementMap,
    kUVRemapTexture, kRoughnessMap, kMetallicnessMap, kEmissivenessMap, kNormalMapStrength,
    kNormalMapNormalScale, kUVCrop, kFlipPolygons, kMaterialParameters, kMaterialParameters2, kScreenResolution,
    kInvScreenResolution, kViewportWidth, kViewportHeight, kInverseProjectionScale, kInverseProjectionValues,
    kCameraNear, kCameraFar, kCameraBackProject, kExponentialShadowK, kHemisphereColour0, kHemisphereColour1,
    kPositionBuffer, kPreviousPositionBuffer, kUndeformedPositionBuffer, kNormalBuffer, kVertexNormalBuffer,
    kUVBuffer, kColourBuffer, kColourRecordBuffer, kIndexBuffer, kHasIndexBuffer, kHasVertexNormals, kHasVertexUVs,
    kMaxTessellationFactor, kClipBoxTransform, kNumMultiViewports, kCurrentEyeIndex, kCurrentMultiViewIndex,
    kCurrentMultiViewOffset, kMultiProjections, kMultiViewProjections, kMultiViewTransforms,
    kMultiViewInverseTransforms, kMultiViewEyePositions, kCurrentMultiProjection, kPickingAddress,
    kCurrentLayerDepthBuffer, kJitterSamples, kToneMapValue, kInvToneMapValue, kInvToneMapValueScaled,
    kSceneBrightnessScale, kSceneBrightnessMax, kInverseProjectionValuesLeft, kInverseProjectionValuesRight,
    kMultiCameraBackProject, kShadowView, kShadowProjection, kShadowViewProjection, kShadowWorldView,
    kShadowWorldViewInverse, kShadowViewInverse, kShadowWorldViewProjection, kOpacityShadowZValues, kUVCameraFlip,
    kUVCameraChannel, kUVRenderFlag, kDiffuseUVOffset, kDiffuseUVScale, kDisplacement, kDisplacementBias,
    kColourTextureMipBias, kUVDerivativeScale, kMappingType, kMappingSourceChannel, kMappingTransform,
    kColourCorrectionTransform, kProceduralTextureTransform, kProceduralTextureParameter, kProceduralTextureWeight,
    kNormalSmoothing,
    kUseVertexUVsForDisplacement, kColourTexture2, kDiffuseTexture2, kNormalMap2, kMaterialSelectTexture,
    kMaterialSelectThreshold, kMaterialSelectHardness, kMaterialSelectFalloffTransform, kMaterialSelectFalloffPower,
    kMaterialSelectFalloffMode, kMaxSubdivisionDistance, kMinSubdivisionDistance, kUVOutputScale, kUVOutputOffset,
    kCloneUVScaleDelta, kCloneUVOffsetDelta, kCloneUVCropDelta, kCloneUVDeltaStride, kEnvironmentMap,
    kDiffuseEnvironmentMap, kTangentBuffer, kDiffuseUVBuffer, kVertexUVBuffer, kIndexColourBuffer,
    kBakeColourBuffer, kUsePerIndexColours, kWingedEdgeBuffer, kLineThickness, kLineNormalDifference, kLineZBias,
    kLineNormalDifferenceFade, kLineSilhouetteFade, kLineWeights0, kLineMode, kLineUseVertexColours,
    kSceneTriangleIndexOffset, kSceneTriangleBuffer, kSceneTriangleCount, kDeepPixelBufferRW,
    kDeepNormalDepthPixelBufferRW, kDeepPixelCountBufferRW, kDeepPixelBuffer, kDeepPixelBufferSize,
    kDeepPixelCellCountTexture, kDeepPixelCellOffsetTexture, kDeepOpaqueShadowMapRW, kCloneTransformBuffer,
    kCloneTransformInverseTransposeBuffer, kCloneColourBuffer, kClonePreviousTransformBuffer, kCloneTransform,
    kCloneTransformInverseTranspose, kClonePreviousTransform, kPointShadowTransforms,
    kPointShadowPositionAttenuation, kInterocular360Params, kInterocular360ParamsAll, kOITOffsetCountTexture,
    kOITAccumulationCountTextureRW, kOITSampleBufferRW, kOITGBufferRW, kPointCachePositionBuffer,
    kPointCacheVertexCount, kPointCacheFrameCount, kPointCacheFrameRate, kPointCacheFrameRateRandomness,
    kSpotShadowBuffer, kViewportShadingMode, kVoxelTargetRW, kVoxelNormalTargetRW, kVoxelPointBufferRW,
    kVoxelTargetResolution, kInvVoxelTargetResolution, kVoxelNormalTargetActive, kCornerListBuffer, kHasCornerList,
    kCornerUVRecordBuffer, kCornerFirst, kCornerListFirst,
    kRecognisedOnly,
};

// One accepted spelling and the id it stands for. Several spellings may share an id: "eyepos" and
// "campos" both give kEyePosition. A new id needs an entry in the table, or no effect can ask for
// it, and a case in exactly one of the binders.
struct Entry {
    const char* m_name;
    Semantic m_id;
};

// Names compare without regard to case; the first match wins.
const Entry kTable[] = {
    {"world", kWorld}, {"local", kLocal}, {"localTransform", kLocal}, {"parentWorld", kParentWorld},
    {"parentWorldTransform", kParentWorld}, {"previousworld", kPreviousWorld}, {"view", kView},
    {"previousview", kPreviousView}, {"projection", kProjection}, {"proj", kProjection},
    {"projectioninverse", kProjectionInverse}, {"worldview", kWorldView}, {"previousworldview", kPreviousWorldView},
    {"worldviewproj", kWorldViewProjection}, {"worldviewprojection", kWorldViewProjection},
    {"previousworldviewproj", kPreviousWorldViewProjection},
    {"previousworldviewprojection", kPreviousWorldViewProjection}, {"viewprojection", kViewProjection},
    {"viewproj", kViewProjection}, {"previousviewprojection", kPreviousViewProjection},
    {"previousviewproj", kPreviousViewProjection}, {"worldinverse", kWorldInverse},
    {"previousworldinverse", kPreviousWorldInverse}, {"viewinverse", kViewInverse},
    {"worldviewinverse", kWorldViewInverse}, {"viewprojinverse", kViewProjectionInverse},
    {"viewprojectioninverse", kViewProjectionInverse}, {"worldviewprojinverse", kWorldViewProjectionInverse},
    {"worldviewprojectioninverse", kWorldViewProjectionInverse},
    {"worldinversetranspose", kWorldInverseTranspose}, {"eyeposition", kEyePosition}, {"eyepos", kEyePosition},
    {"camposition", kEyePosition}, {"campos", kEyePosition}, {"camerapos", kEyePosition},
    {"cameraposition", kEyePosition}, {"time", kTime}, {"currenttime", kTime}, {"previoustime", kPreviousTime},
    {"fertilizertime", kGrowTime}, {"fertilizer", kGrowTime}, {"growtime", kGrowTime},
    {"fertilizerbacktime", kGrowBackTime}, {"fertilizerback", kGrowBackTime}, {"growbacktime", kGrowBackTime},
    {"motionblurvelocityscale", kMotionBlurVelocityScale}, {"fognear", kFogNear}, {"fogmin", kFogNear},
    {"fogfar", kFogFar}, {"fogmax", kFogFar}, {"fogrange", kFogRange}, {"invfogrange", kInvFogRange},
    {"inversefogrange", kInvFogRange}, {"fogcolour", kFogColour}, {"fogcolor", kFogColour},
    {"dofdistance", kDofDistance}, {"dofspread", kDofSpread}, {"dofparams", kDofParams},
    {"depthoffieldparameters", kDofParams}, {"dofparameters", kDofParams}, {"depthoffieldparams", kDofParams},
    {"dofparamstransformed", kDofParamsTransformed}, {"depthoffieldparameterstransformed", kDofParamsTransformed},
    {"dofparameterstransformed", kDofParamsTransformed}, {"depthoffieldparamstransformed", kDofParamsTransformed},
    {"materialindex", kMaterialIndex}, {"MATERIALINDEX2", kMaterialIndex2}, {"objectindex", kObjectIndex},
    {"materialcolour", kMaterialColour}, {"materialspecularcolour", kMaterialSpecularColour},
    {"colourtexture", kColourTexture}, {"materialcolourtexture", kColourTexture}, {"texture", kColourTexture},
    {"uvoffset", kUVOffset}, {"colouruvoffset", kUVOffset}, {"uvscale", kUVScale}, {"colouruvscale", kUVScale},
    {"diffusetexture", kDiffuseTexture}, {"materialdiffusetexture", kDiffuseTexture},
    {"materialluminosity", kLuminosity}, {"luminosity", kLuminosity},
    {"materialtransparencytexture", kTransparencyTexture}, {"transparencytexture", kTransparencyTexture},
    {"alphatexture", kTransparencyTexture}, {"materialalphatexture", kTransparencyTexture},
    {"materialbumptexture", kNormalMap}, {"bumptexture", kNormalMap}, {"bumpmap", kNormalMap},
    {"normalmap", kNormalMap}, {"materialspeculartexture", kSpecularMap}, {"speculartexture", kSpecularMap},
    {"specularmap", kSpecularMap}, {"displacementmap", kDisplacementMap}, {"UVREMAPTEXTURE", kUVRemapTexture},
    {"ROUGHNESSMAP", kRoughnessMap}, {"METALLICNESSMAP", kMetallicnessMap}, {"EMISSIVENESSMAP", kEmissivenessMap},
    {"materialnormalmapstrength", kNormalMapStrength}, {"normalmapstrength", kNormalMapStrength},
    {"NORMALMAPNORMALSCALE", kNormalMapNormalScale}, {"UVCROP", kUVCrop}, {"FLIPPOLYGONSENABLED", kFlipPolygons},
    {"CURRENTMATERIALPARAMETERS", kMaterialParameters}, {"CURRENTMATERIALPARAMETERS2", kMaterialParameters2},
    {"tonemapvalue", kToneMapValue}, {"invtonemapvalue", kInvToneMapValue},
    {"invtonemapvaluescaled", kInvToneMapValueScaled}, {"scenebrightnessscale", kSceneBrightnessScale},
    {"scenebrightnessmax", kSceneBrightnessMax}, {"jittersamples", kJitterSamples},
    {"screenresolution", kScreenResolution}, {"VIEWPORTSIZE", kScreenResolution},
    {"invscreenresolution", kInvScreenResolution}, {"INVVIEWPORTSIZE", kInvScreenResolution},
    {"VIEWPORTWIDTH", kViewportWidth}, {"VIEWPORTHEIGHT", kViewportHeight},
    {"INVERSEPROJECTIONSCALE", kInverseProjectionScale}, {"INVERSEPROJECTIONVALUES", kInverseProjectionValues},
    {"INVERSEPROJECTIONVALUESLEFT", kInverseProjectionValuesLeft},
    {"INVERSEPROJECTIONVALUESRIGHT", kInverseProjectionValuesRight},
    {"MULTICAMERABACKPROJECT", kMultiCameraBackProject}, {"shadowlightview", kShadowView},
    {"shadowview", kShadowView}, {"shadowprojection", kShadowProjection},
    {"shadowlightprojection", kShadowProjection}, {"shadowlightviewprojection", kShadowViewProjection},
    {"shadowviewprojection", kShadowViewProjection}, {"shadowworldview", kShadowWorldView},
    {"shadowworldviewinverse", kShadowWorldViewInverse}, {"shadowviewinverse", kShadowViewInverse},
    {"shadowlightworldviewprojection", kShadowWorldViewProjection},
    {"shadowworldviewprojection", kShadowWorldViewProjection}, {"opacityshadowzvalues", kOpacityShadowZValues},
    {"UVCAMERAFLIP", kUVCameraFlip}, {"UVCAMERACHANNEL", kUVCameraChannel}, {"UVRENDERFLAG", kUVRenderFlag},
    {"CAMERANEAR", kCameraNear},
    {"CAMERAFAR", kCameraFar}, {"CAMERABACKPROJECT", kCameraBackProject},
    {"exponentialshadowk", kExponentialShadowK}, {"HEMISPHERECOLOUR0", kHemisphereColour0},
    {"HEMISPHERECOLOUR1", kHemisphereColour1}, {"DEFORMEDVERTEXBUFFER", kPositionBuffer},
    {"OBJECTVERTEXBUFFER", kPositionBuffer}, {"OBJECTPOSITIONBUFFER", kPositionBuffer},
    {"PREVIOUSDEFORMEDVERTEXBUFFER", kPreviousPositionBuffer}, {"PREVIOUSOBJECTVERTEXBUFFER", kPreviousPositionBuffer},
    {"PREVIOUSOBJECTPOSITIONBUFFER", kPreviousPositionBuffer}, {"UNDEFORMEDVERTEXBUFFER", kUndeformedPositionBuffer},
    {"OBJECTUNDEFORMEDVERTEXBUFFER", kUndeformedPositionBuffer},
    {"OBJECTUNDEFORMEDPOSITIONBUFFER", kUndeformedPositionBuffer}, {"DEFORMEDNORMALBUFFER", kNormalBuffer},
    {"OBJECTNORMALBUFFER", kNormalBuffer}, {"DEFORMEDVERTEXNORMALBUFFER", kVertexNormalBuffer},
    {"OBJECTVERTEXNORMALBUFFER", kVertexNormalBuffer}, {"DEFORMEDUVBUFFER", kUVBuffer}, {"OBJECTUVBUFFER", kUVBuffer},
    {"DEFORMEDCOLOURBUFFER", kColourBuffer}, {"OBJECTCOLOURBUFFER", kColourBuffer},
    {"DEFORMEDCOLOURFLOAT4BUFFER", kColourRecordBuffer}, {"OBJECTCOLOURFLOAT4BUFFER", kColourRecordBuffer},
    {"OBJECTINDEXBUFFER", kIndexBuffer}, {"OBJECTHASINDEXBUFFER", kHasIndexBuffer},
    {"OBJECTHASVERTEXNORMALS", kHasVertexNormals}, {"OBJECTHASVERTEXUVS", kHasVertexUVs},
    {"OBJECTCORNERLISTBUFFER", kCornerListBuffer}, {"OBJECTHASCORNERLIST", kHasCornerList},
    {"OBJECTCORNERUVBUFFER", kUVBuffer}, {"OBJECTCORNERUVRECORDBUFFER", kCornerUVRecordBuffer},
    {"OBJECTCORNERFIRST", kCornerFirst}, {"OBJECTCORNERLISTFIRST", kCornerListFirst},
    {"MAXTESSELLATIONFACTOR", kMaxTessellationFactor}, {"CLIPBOXTRANSFORM", kClipBoxTransform},
    {"NUMMULTIVIEWPORTS", kNumMultiViewports}, {"CURRENTEYEINDEX", kCurrentEyeIndex},
    {"CURRENTMULTIVIEWINDEX", kCurrentMultiViewIndex}, {"CURRENTMULTIVIEWOFFSET", kCurrentMultiViewOffset},
    {"MULTIPROJECTIONS", kMultiProjections}, {"MULTIVIEWPROJECTIONS", kMultiViewProjections},
    {"MULTIVIEWTRANSFORMS", kMultiViewTransforms}, {"MULTIVIEWINVERSETRANSFORMS", kMultiViewInverseTransforms},
    {"MULTIVIEWEYEPOSITIONS", kMultiViewEyePositions}, {"CURRENTMULTIPROJECTION", kCurrentMultiProjection},
    {"PICKINGADDRESSVALUE", kPickingAddress}, {"CURRENTLAYERDEPTHBUFFER", kCurrentLayerDepthBuffer},
    {"diffuseuvoffset", kDiffuseUVOffset}, {"diffuseuvscale", kDiffuseUVScale}, {"displacement", kDisplacement},
    {"displacementbias", kDisplacementBias}, {"COLOURTEXTUREMIPBIAS", kColourTextureMipBias},
    {"UVDERIVATIVESCALE", kUVDerivativeScale}, {"MAPPINGTYPE", kMappingType},
    {"MAPPINGSOURCECHANNEL", kMappingSourceChannel}, {"MAPPINGTRANSFORM", kMappingTransform},
    {"COLOURCORRECTIONTRANSFORM", kColourCorrectionTransform},
    {"PROCEDURALTEXTURETRANSFORM", kProceduralTextureTransform},
    {"PROCEDURALTEXTUREPARAMETER", kProceduralTextureParameter},
    {"PROCEDURALTEXTUREWEIGHT", kProceduralTextureWeight}, {"NORMALSMOOTHING", kNormalSmoothing},
    {"OBJECTUSEVERTEXUVSFORDISPLACEMENT", kUseVertexUVsForDisplacement},
    {"MATERIALCOLOURTEXTURE2", kColourTexture2}, {"MATERIALDIFFUSETEXTURE2", kDiffuseTexture2},
    {"NORMALMAP2", kNormalMap2}, {"MATERIALSELECTTEXTURE", kMaterialSelectTexture},
    {"MATERIALSELECTTHRESHOLD", kMaterialSelectThreshold}, {"MATERIALSELECTHARDNESS", kMaterialSelectHardness},
    {"MATERIALSELECTFALLOFFTRANSFORM", kMaterialSelectFalloffTransform},
    {"MATERIALSELECTFALLOFFPOWER", kMaterialSelectFalloffPower},
    {"MATERIALSELECTFALLOFFMODE", kMaterialSelectFalloffMode},
    {"MAXSUBDIVISIONDISTANCE", kMaxSubdivisionDistance}, {"MINSUBDIVISIONDISTANCE", kMinSubdivisionDistance},
    {"UVOUTPUTSCALE", kUVOutputScale}, {"UVOUTPUTOFFSET", kUVOutputOffset},
    {"CLONEUVSCALEDELTA", kCloneUVScaleDelta}, {"CLONEUVOFFSETDELTA", kCloneUVOffsetDelta},
    {"CLONEUVCROPDELTA", kCloneUVCropDelta}, {"CLONEUVDELTASTRIDE", kCloneUVDeltaStride},
    {"envmap", kEnvironmentMap}, {"environmentmap", kEnvironmentMap}, {"envmaptexture", kEnvironmentMap},
    {"diffuseenvmap", kDiffuseEnvironmentMap}, {"diffuseenvironmentmap", kDiffuseEnvironmentMap},
    {"diffuseenvmaptexture", kDiffuseEnvironmentMap}, {"DEFORMEDTANGENTBUFFER", kTangentBuffer},
    {"OBJECTTANGENTBUFFER", kTangentBuffer}, {"DEFORMEDDIFFUSEUVBUFFER", kDiffuseUVBuffer},
    {"OBJECTDIFFUSEUVBUFFER", kDiffuseUVBuffer}, {"DEFORMEDVERTEXUVBUFFER", kVertexUVBuffer},
    {"OBJECTVERTEXUVBUFFER", kVertexUVBuffer}, {"DEFORMEDINDEXCOLOURBUFFER", kIndexColourBuffer},
    {"OBJECTINDEXCOLOURBUFFER", kIndexColourBuffer}, {"DEFORMEDBAKECOLOURBUFFER", kBakeColourBuffer},
    {"OBJECTBAKECOLOURBUFFER", kBakeColourBuffer}, {"OBJECTUSEPERINDEXCOLOURS", kUsePerIndexColours},
    {"OBJECTWINGEDEDGEBUFFER", kWingedEdgeBuffer}, {"OBJECTLINETHICKNESS", kLineThickness},
    {"OBJECTLINENORMALDIFFERENCE", kLineNormalDifference}, {"OBJECTLINEZBIAS", kLineZBias},
    {"OBJECTLINENORMALDIFFERENCEFADE", kLineNormalDifferenceFade},
    {"OBJECTLINESILHOUETTEFADE", kLineSilhouetteFade}, {"OBJECTLINEWEIGHTS0", kLineWeights0},
    {"OBJECTLINEMODE", kLineMode}, {"OBJECTLINEUSEVERTEXCOLOURS", kLineUseVertexColours},
    {"SCENETRIANGLEINDEXOFFSET", kSceneTriangleIndexOffset}, {"RWSCENETRIANGLEBUFFER", kSceneTriangleBuffer},
    {"SCENETRIANGLECOUNT", kSceneTriangleCount}, {"RWDEEPPIXELBUFFER", kDeepPixelBufferRW},
    {"RWDEEPNORMALDEPTHPIXELBUFFER", kDeepNormalDepthPixelBufferRW},
    {"RWDEEPPIXELCOUNTBUFFER", kDeepPixelCountBufferRW}, {"DEEPPIXELBUFFER", kDeepPixelBuffer},
    {"DEEPPIXELBUFFERSIZE", kDeepPixelBufferSize}, {"DEEPPIXELCELLCOUNTTEXTURE", kDeepPixelCellCountTexture},
    {"DEEPPIXELCELLOFFSETTEXTURE", kDeepPixelCellOffsetTexture}, {"RWDEEPOPAQUESHADOWMAP", kDeepOpaqueShadowMapRW},
    {"CLONETRANSFORMBUFFER", kCloneTransformBuffer},
    {"CLONETRANSFORMINVERSETRANSPOSEBUFFER", kCloneTransformInverseTransposeBuffer},
    {"CLONECOLOURBUFFER", kCloneColourBuffer}, {"CLONEPREVIOUSTRANSFORMBUFFER", kClonePreviousTransformBuffer},
    {"CLONETRANSFORM", kCloneTransform}, {"CLONETRANSFORMINVERSETRANSPOSE", kCloneTransformInverseTranspose},
    {"CLONEPREVIOUSTRANSFORM", kClonePreviousTransform}, {"POINTSHADOWTRANSFORMS", kPointShadowTransforms},
    {"POINTSHADOWPOSITIONATTENUATION", kPointShadowPositionAttenuation},
    {"INTEROCCULAR360PARAMS", kInterocular360Params}, {"INTEROCCULAR360PARAMSALL", kInterocular360ParamsAll},
    {"OITOFFSETCOUNTTEXTURE", kOITOffsetCountTexture},
    {"RWOITACCUMULATIONCOUNTTEXTURE", kOITAccumulationCountTextureRW}, {"RWOITSAMPLEBUFFER", kOITSampleBufferRW},
    {"RWOITGBUFFER", kOITGBufferRW}, {"VERTEXANIMMDDPOSITIONBUFFER", kPointCachePositionBuffer},
    {"VERTEXANIMNUMMDDVERTICES", kPointCacheVertexCount}, {"VERTEXANIMNUMMDDFRAMES", kPointCacheFrameCount},
    {"VERTEXANIMMDDANIMATIONFRAMERATE", kPointCacheFrameRate},
    {"VERTEXANIMMDDANIMATIONFRAMERATERANDOMNESS", kPointCacheFrameRateRandomness},
    {"FORWARDRENDERSPOTSHADOWBUFFER", kSpotShadowBuffer}, {"VIEWPORTSHADINGMODE", kViewportShadingMode},
    {"RWVOXELTARGETBUFFER", kVoxelTargetRW}, {"RWVOXELNORMALTARGETBUFFER", kVoxelNormalTargetRW},
    {"RWVOXELPOINTBUFFER", kVoxelPointBufferRW}, {"VOXELTARGETRESOLUTION", kVoxelTargetResolution},
    {"INVVOXELTARGETRESOLUTION", kInvVoxelTargetResolution}, {"VOXELNORMALTARGETACTIVE", kVoxelNormalTargetActive},
    // Recognised, binding nothing.
    {"viewprojectioninverse0", kRecognisedOnly}, {"viewprojectioninverse1", kRecognisedOnly},
    {"submaterialcolours", kRecognisedOnly}, {"morphcolourtexture", kRecognisedOnly},
    {"materialdiffuse", kRecognisedOnly}, {"diffuse", kRecognisedOnly}, {"materialtransparency", kRecognisedOnly},
    {"transparency", kRecognisedOnly}, {"alpha", kRecognisedOnly}, {"materialalpha", kRecognisedOnly},
    {"shininess", kRecognisedOnly}, {"specularpower", kRecognisedOnly},
};

D3D11::Texture* TextureOf(const MaterialShadingState& m, MaterialShadingState::TextureSlot slot)
{
    // The slot is used as an index without a range check, so it must be one of the enumerators of
    // TextureSlot. The result may be null where the material has no such texture.
    return m.m_textures[slot];
}

// (1 / P00, 1 / P11, P20, P21) of a projection.
void SetInverseProjectionValues(D3D11::ShaderParam* p, const Core::Matrix44& m)
{
    // The first two values undo the projection's scale and the last two carry its off-centre
    // shift, which is 0 for a symmetric view. With P00 = 2 and P11 = 4 the result starts 0.5,
    // 0.25. Both diagonal terms must be non-zero.
    const float v[4] = {1.0f / m.m[0][0], 1.0f / m.m[1][1], m.m[2][0], m.m[2][1]};
    p->SetFloat4(v);
}

// (f / (f - n), -n f / (f - n), n, f).
void BackProject(float n, float f, float out[4])
{
    // The first two numbers turn a depth d back into a view distance: z = out[1] / (d - out[0]).
    // With n = 1 and f = 5 they are 1.25 and -1.25, so d = 0 gives -1.25 / -1.25 = 1 and d = 1
    // gives -1.25 / -0.25 = 5, the two planes again. The planes must differ, or the division is by
    // zero.
    out[0] = f / (f - n);
    out[1] = -n * f / (f - n);
    out[2] = n;
    out[3] = f;
}

// The count is of matrices and is cast to unsigned, so it must not be negative, and m must point
// to at least that many.
void SetMatrices(D3D11::ShaderParam* p, const Core::Matrix44* m, int32_t count) { p->SetMatrixArray(m, uint32_t(count)); }

void SetStructured(D3D11::ShaderParam* p, D3D11::StructuredBuffer* buffer) { p->SetStructuredBuffer(buffer); }

// A stream read by triangle corner (or, with `list`, the corner list): the
// draw's slice of it while a draw by corner binds its corners a slice at a
// time, else the whole buffer.
void SetCornerStream(D3D11::ShaderParam* p, D3D11::StructuredBuffer* buffer, const ObjectGeometryState& g,
                     bool list = false)
{
    // The corner streams and the corner list are cut by separate pairs of numbers, since the same
    // slice of a draw has a different start and length in each.
    const uint32_t count = list ? g.m_cornerListSliceCount : g.m_cornerSliceCount;
    // With no corner list, or a slice length of 0, the draw is not being cut up and the shader
    // sees the whole buffer. A null buffer also goes this way and is handed on as null, which
    // replaces what the variable held before.
    if (!buffer || !g.m_cornerListBuffer || count == 0) return SetStructured(p, buffer);
    const uint32_t first = list ? g.m_cornerListSliceFirst : g.m_cornerSliceFirst;
    const uint32_t elements = buffer->GetElementCount();
    // The slice is cut to the end of the buffer. With 1000 elements, a start of 900 and a count of
    // 300, n is 100. The test of first against elements comes before the subtraction because both
    // are unsigned: a start of 1200 would otherwise wrap round to a huge count.
    const uint32_t n = first < elements ? std::min(count, elements - first) : 0;
    // A slice that lies wholly past the end binds a null view instead of asking the buffer for a
    // range of no elements.
    p->SetShaderResourceView(n ? buffer->GetRangeShaderResourceView(first, n) : nullptr);
}

// The standard parameters that may hold per-corner streams or a slice's
// numbers.
bool IsCornerParameter(uint32_t id)
{
    // This list has to agree with BindGeometrySemantic: it names the ids bound there through
    // SetCornerStream, plus the two slice starts. If a stream becomes sliced there and is left out
    // here, BindCornerStreams will not move it on, and the shader reads the previous slice's
    // corners. kHasCornerList is not listed because its value is the same for each slice.
    switch (id) {
    case kNormalBuffer: case kVertexNormalBuffer: case kUVBuffer: case kIndexBuffer: case kCornerListBuffer:
    case kCornerFirst: case kCornerListFirst: case kTangentBuffer: case kDiffuseUVBuffer: case kVertexUVBuffer:
    case kBakeColourBuffer: return true;
    default: return false;
    }
}

// A buffer's unordered-access view; null unbinds what an earlier draw left.
void SetUnordered(D3D11::ShaderParam* p, const D3D11::StructuredBuffer* buffer)
{
    p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
}

// What the standard semantics of a draw read: the render context, and the
// viewport's size (taken once for the whole list).
struct SemanticSources {
    // Held by reference, so the struct must not outlive the context. The binders read the
    // context's current members through it when each entry is bound.
    RenderContext& m_context;
    // Both sizes are 0 when there is no render device, and the code that divides by them has to
    // allow for that.
    float m_viewportWidth;
    float m_viewportHeight;
};

// The draw's transforms: world, view and projection, their products, inverses and previous frame's.
// False when the entry is none of these.
bool BindTransformSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    // The parameter is used without a null test here and in the other binders. OnAfterCreate keeps
    // to this by listing only parameters that exist; a list built elsewhere must do the same.
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    switch (entry.m_id) {
    case kWorld: p->SetMatrix(c.m_world); break;
    case kLocal: p->SetMatrix(c.m_local); break;
    case kParentWorld: p->SetMatrix(c.m_parentWorld); break;
    case kPreviousWorld: p->SetMatrix(c.m_previousWorld); break;
    case kView: p->SetMatrix(c.m_view); break;
    case kPreviousView: p->SetMatrix(c.m_previousView); break;
    case kProjection: p->SetMatrix(c.m_projection); break;
    // Inverted again for each entry that asks for it, unlike the view inverse, which is read
    // ready-made from the context. The previous world inverse below is handled the same way.
    case kProjectionInverse: p->SetMatrix(Core::MatrixInverse(nullptr, c.m_projection)); break;
    case kWorldView: p->SetMatrix(c.m_worldView); break;
    case kPreviousWorldView: p->SetMatrix(c.m_previousWorldView); break;
    case kWorldViewProjection: p->SetMatrix(c.m_worldViewProjection); break;
    case kPreviousWorldViewProjection: p->SetMatrix(c.m_previousWorldViewProjection); break;
    case kViewProjection: p->SetMatrix(c.m_viewProjection); break;
    case kPreviousViewProjection: p->SetMatrix(c.m_previousViewProjection); break;
    case kWorldInverse: p->SetMatrix(c.GetWorldInverse()); break;
    case kPreviousWorldInverse: p->SetMatrix(Core::MatrixInverse(nullptr, c.m_previousWorld)); break;
    case kViewInverse: p->SetMatrix(c.m_viewInverse); break;
    case kWorldViewInverse: p->SetMatrix(c.GetWorldViewInverse()); break;
    case kViewProjectionInverse: p->SetMatrix(c.m_viewProjectionInverse); break;
    case kWorldViewProjectionInverse: p->SetMatrix(c.GetWorldViewProjectionInverse()); break;
    case kWorldInverseTranspose:
        // The returned inverse is dropped: the call is made for its effect on the context, ahead
        // of the read of m_worldInverseTranspose. Keep this order, or the transpose may belong to
        // an earlier world matrix.
        c.GetWorldInverse();
        p->SetMatrix(c.m_worldInverseTranspose);
        break;
    case kEyePosition: {
        const float v[3] = {c.m_cameraPosition.x, c.m_cameraPosition.y, c.m_cameraPosition.z};
        p->SetFloat3(v);
        break;
    }
    case kClipBoxTransform: {
        // Outside a clip box the shaders get the zero matrix, whose w of
        // 0 they read as "nothing clipped".
        Core::Matrix44 none;
        // All sixteen elements are written, so the result does not depend on what a
        // default-constructed Matrix44 contains.
        std::fill(&none.m[0][0], &none.m[0][0] + 16, 0.0f);
        p->SetMatrix(c.m_clipBoxEnabled ? c.m_clipBoxTransform : none);
        break;
    }
    // False passes the entry on to the next binder in BindStandardSemantic. A case that forgets
    // its break would fall into the next one and write the parameter a second time with the wrong
    // value.
    default: return false;
    }
    return true;
}

// The frame's values: time, fog, depth of field, tone mapping, jitter and the hemisphere's colours.
// False when the entry is none of these.
bool BindFrameValueSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    switch (entry.m_id) {
    case kTime: p->SetFloat(c.m_time); break;
    case kPreviousTime: p->SetFloat(c.m_previousTime); break;
    case kMotionBlurVelocityScale: p->SetFloat(c.m_motionBlurVelocityScale); break;
    case kFogNear: p->SetFloat(c.m_fogNear); break;
    case kFogFar: p->SetFloat(c.m_fogFar); break;
    // The plain difference, not limited in any way: it is 0 when both distances are equal and
    // negative when far lies below near.
    case kFogRange: p->SetFloat(c.m_fogFar - c.m_fogNear); break;
    // The difference is held to at least 0.001 before dividing. Fog from 10 to 60 gives 1 / 50 =
    // 0.02, while equal or reversed distances give 1000 and no division by zero. In that case this
    // value is not the reciprocal of the fog range sent above.
    case kInvFogRange: p->SetFloat(1.0f / std::max(c.m_fogFar - c.m_fogNear, 0.001f)); break;
    case kFogColour: p->SetFloat4(c.m_fogColour); break;
    case kDofDistance: p->SetFloat(c.m_dofDistance); break;
    case kDofSpread: p->SetFloat(c.m_dofSpread); break;
    case kDofParams: p->SetFloat4(c.m_dofParams); break;
    // Divisions are done once here in place of once per pixel. From parameters 10, 2, 4 the shader
    // gets 10, 2, 1/4 and 1/(2 + 4), about 0.167. The fourth parameter is not passed on. The
    // third, and the sum of the second and third, must be non-zero.
    case kDofParamsTransformed: {
        const float* d = c.m_dofParams;
        const float v[4] = {d[0], d[1], 1.0f / d[2], 1.0f / (d[1] + d[2])};
        p->SetFloat4(v);
        break;
    }
    case kToneMapValue: p->SetFloat(c.m_toneMapValue); break;
    // The tone map value must be non-zero for this and the scaled form below. A value of 1.2 gives
    // about 0.833 here and 0.6 / 1.2 = 0.5 there.
    case kInvToneMapValue: p->SetFloat(1.0f / c.m_toneMapValue); break;
    case kInvToneMapValueScaled: p->SetFloat(0.6f / c.m_toneMapValue); break;
    // In spite of its name the shader variable receives the inverse square of the context's scale,
    // and the maximum below receives the plain inverse. A scale of 2 gives 0.25 here and 0.5
    // there, so changing one without the other breaks the relation between the two.
    case kSceneBrightnessScale: p->SetFloat(1.0f / (c.m_sceneBrightnessScale * c.m_sceneBrightnessScale)); break;
    case kSceneBrightnessMax: p->SetFloat(1.0f / c.m_sceneBrightnessScale); break;
    // The count is in float4s, so 64 means that 256 floats are read starting at the first sample.
    // The array in the context must be at least that large.
    case kJitterSamples: p->SetFloat4Array(&c.m_jitterSamples[0][0], 64); break;
    case kExponentialShadowK: p->SetFloat(c.m_exponentialShadowK); break;
    case kHemisphereColour0: p->SetFloat4(c.m_hemisphereColours[0]); break;
    case kHemisphereColour1: p->SetFloat4(c.m_hemisphereColours[1]); break;
    default: return false;
    }
    return true;
}

// The material's colours, textures and mapping (the draw's first material, or its second where named).
// False when the entry is none of these.
bool BindMaterialSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    // The first material, which all cases use unless the semantic ends in 2; those read
    // m_materialState2. Both must be set in the context before binding.
    const MaterialShadingState& m = s.m_context.m_materialState;
    switch (entry.m_id) {
    case kMaterialColour: p->SetFloat4(m.m_colour); break;
    case kMaterialSpecularColour: p->SetFloat4(m.m_specularColour); break;
    // The slot is written with its class name on purpose of meaning: the semantic id
    // kColourTexture in this file is another enumerator with another value.
    case kColourTexture: p->SetTexture(TextureOf(m, MaterialShadingState::kColourTexture)); break;
    case kUVOffset: p->SetFloat2(m.m_uvOffset); break;
    case kUVScale: p->SetFloat2(m.m_uvScale); break;
    case kDiffuseTexture: p->SetTexture(TextureOf(m, MaterialShadingState::kDiffuseTexture)); break;
    case kLuminosity: p->SetFloat(m.m_luminosity); break;
    case kTransparencyTexture: p->SetTexture(TextureOf(m, MaterialShadingState::kTransparencyTexture)); break;
    case kNormalMap: p->SetTexture(TextureOf(m, MaterialShadingState::kNormalMap)); break;
    case kSpecularMap: p->SetTexture(TextureOf(m, MaterialShadingState::kSpecularTexture)); break;
    case kDisplacementMap: p->SetTexture(TextureOf(m, MaterialShadingState::kDisplacementTexture)); break;
    case kUVRemapTexture: p->SetTexture(TextureOf(m, MaterialShadingState::kUVRemapTexture)); break;
    case kRoughnessMap: p->SetTexture(TextureOf(m, MaterialShadingState::kRoughnessTexture)); break;
    case kMetallicnessMap: p->SetTexture(TextureOf(m, MaterialShadingState::kMetallicnessTexture)); break;
    case kEmissivenessMap: p->SetTexture(TextureOf(m, MaterialShadingState::kEmissivenessTexture)); break;
    // The shader gets the reciprocal, so a strength of 0.5 is sent as 2 and a weaker map gets a
    // larger number. At 0.001 and below, zero and negative strengths included, it is fixed at
    // 1000, which is also the value the reciprocal reaches at that limit, so there is no jump.
    case kNormalMapStrength:
        p->SetFloat(m.m_normalMapStrength > 0.001f ? 1.0f / m.m_normalMapStrength : 1000.0f);
        break;
    // The flip mask has one bit per axis: 1 for x, 2 for y, 4 for z. A mask of 5 gives (-1, 1,
    // -1), and a mask of 0 leaves the normal as it is.
    case kNormalMapNormalScale: {
        const float v[3] = {(m.m_normalFlip & 1) ? -1.0f : 1.0f, (m.m_normalFlip & 2) ? -1.0f : 1.0f,
                            (m.m_normalFlip & 4) ? -1.0f : 1.0f};
        p->SetFloat3(v);
        break;
    }
    case kUVCrop: p->SetFloat4(m.m_uvCrop); break;
    // Mirroring reverses the winding of triangles, so the flip modes 0 and 1 trade places:
    // unmirrored, mode 0 sends 0 and mode 1 sends 1, while mirrored, mode 0 sends 1 and mode 1
    // sends 0. Any other mode sends 1 in both cases.
    case kFlipPolygons:
        if (c.m_mirroredRendering) p->SetInt(m.m_flipMode != 1 ? 1 : 0);
        else p->SetInt(m.m_flipMode != 0 ? 1 : 0);
        break;
    case kMaterialParameters:
    case kMaterialParameters2: {
        // The whole material goes over as one block of bytes, filled by the same WriteRecord that
        // DrawCallBatch offers for its records. The effect's variable must have the layout of
        // ShaderShared::MaterialProperties byte for byte, since a raw copy converts nothing; a
        // field added on one side only shifts all that follow it.
        ShaderShared::MaterialProperties record;
        DrawCallBatch(entry.m_id == kMaterialParameters ? m : c.m_materialState2).WriteRecord(record);
        p->SetRawValue(&record, sizeof(record));
        break;
    }
    case kDiffuseUVOffset: p->SetFloat2(m.m_diffuseUVOffset); break;
    case kDiffuseUVScale: p->SetFloat2(m.m_diffuseUVScale); break;
    case kDisplacement: p->SetFloat(m.m_displacement); break;
    // The flag becomes an offset to add, -0.5 or 0, so the shader needs no branch. The derivative
    // flag below is likewise sent as a factor of 1 or 0.
    case kDisplacementBias: p->SetFloat(m.m_displacementBias ? -0.5f : 0.0f); break;
    case kColourTextureMipBias: p->SetFloat(m.m_colourTextureMipBias); break;
    case kUVDerivativeScale: p->SetFloat(m.m_uvDerivatives ? 1.0f : 0.0f); break;
    case kMappingType: p->SetInt(m.m_mappingType); break;
    case kMappingSourceChannel: p->SetInt(m.m_mappingSourceChannel); break;
    case kMappingTransform: p->SetMatrix(m.m_mappingTransform); break;
    case kColourCorrectionTransform: p->SetMatrix(m.m_colourCorrection); break;
    case kProceduralTextureTransform: p->SetMatrix(m.m_proceduralTransform); break;
    case kProceduralTextureParameter: p->SetFloat(m.m_proceduralParameter); break;
    // Only mode 1 gives the procedural texture any weight. The other modes send 0, although the
    // transform and parameter above are still bound for them.
    case kProceduralTextureWeight: p->SetFloat(m.m_proceduralMode == 1 ? 1.0f : 0.0f); break;
    case kNormalSmoothing: p->SetFloat(m.m_normalSmoothing); break;
    case kUseVertexUVsForDisplacement: p->SetInt(m.m_useVertexUVsForDisplacement); break;
    // If the second material has no colour texture, null is bound and the first material's is not
    // used in its place. The diffuse texture below behaves the same way, but the normal map does
    // not.
    case kColourTexture2: p->SetTexture(TextureOf(c.m_materialState2, MaterialShadingState::kColourTexture)); break;
    case kDiffuseTexture2:
        p->SetTexture(TextureOf(c.m_materialState2, MaterialShadingState::kDiffuseTexture));
        break;
    case kNormalMap2: {
        // A second material without its own normal map takes the first one's, so the surface
        // relief carries on across the blend. Null is bound only when neither has one.
        D3D11::Texture* second = TextureOf(c.m_materialState2, MaterialShadingState::kNormalMap);
        p->SetTexture(second ? second : TextureOf(m, MaterialShadingState::kNormalMap));
        break;
    }
    default: return false;
    }
    return true;
}

// The draw's own settings: growth, indices, material selection, subdivision distances and clone UV deltas.
// False when the entry is none of these.
bool BindDrawSettingSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    switch (entry.m_id) {
    case kGrowTime: p->SetFloat(c.m_drawSettings.m_growTime); break;
    case kGrowBackTime: p->SetFloat(c.m_drawSettings.m_growBackTime); break;
    case kMaterialIndex: p->SetInt(c.m_drawSettings.m_materialIndex); break;
    case kMaterialIndex2: p->SetInt(c.m_drawSettings.m_materialIndex2); break;
    case kObjectIndex: p->SetInt(c.m_objectIndex); break;
    // The variable is a uint2; the id fills the first half and the second is set to 0. The id
    // belongs to m_currentNode, so the context must already point to the node being drawn.
    case kPickingAddress:
        // An index into the frame's node-id table: a pointer does not fit.
        p->SetUInt2(c.GetPickingNodeId(c.m_currentNode), 0);
        break;
    case kMaterialSelectTexture:
        // The setting holds an untyped const pointer, and this cast checks nothing. Whoever fills
        // m_materialSelectTexture must store a D3D11::Texture pointer as such, or null: a pointer
        // to a different base or derived type stored through void would come back wrong.
        p->SetTexture(static_cast<D3D11::Texture*>(const_cast<void*>(c.m_drawSettings.m_materialSelectTexture)));
        break;
    case kMaterialSelectThreshold: p->SetFloat(c.m_drawSettings.m_materialSelectThreshold); break;
    case kMaterialSelectHardness: p->SetFloat(c.m_drawSettings.m_materialSelectHardness); break;
    case kMaterialSelectFalloffTransform: p->SetMatrix(c.m_drawSettings.m_materialSelectFalloff); break;
    case kMaterialSelectFalloffPower: p->SetFloat(c.m_drawSettings.m_materialSelectFalloffPower); break;
    case kMaterialSelectFalloffMode: p->SetInt(c.m_drawSettings.m_materialSelectFalloffMode); break;
    case kMaxSubdivisionDistance: p->SetFloat(c.m_drawSettings.m_maxSubdivisionDistance); break;
    case kMinSubdivisionDistance: p->SetFloat(c.m_drawSettings.m_minSubdivisionDistance); break;
    case kUVOutputScale: p->SetFloat2(c.m_drawSettings.m_uvOutputScale); break;
    case kUVOutputOffset: p->SetFloat2(c.m_drawSettings.m_uvOutputOffset); break;
    case kCloneUVScaleDelta: p->SetFloat2(c.m_drawSettings.m_cloneUVScaleDelta); break;
    case kCloneUVOffsetDelta: p->SetFloat2(c.m_drawSettings.m_cloneUVOffsetDelta); break;
    case kCloneUVCropDelta: p->SetFloat4(c.m_drawSettings.m_cloneUVCropDelta); break;
    case kCloneUVDeltaStride: p->SetInt(int32_t(c.m_drawSettings.m_cloneUVDeltaStride)); break;
    default: return false;
    }
    return true;
}

// The viewport, the camera and its views (multi-view, stereo and UV cameras).
// False when the entry is none of these.
bool BindViewSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    // The state of the active set of views. Its arrays have room for kMaxViews, of which the first
    // m_viewCount are in use.
    const MultiViewState& views = s.m_context.m_activeViewState;
    const float viewportWidth = s.m_viewportWidth;
    const float viewportHeight = s.m_viewportHeight;
    // The near and far planes of the context's own camera, used wherever no separate view supplies
    // its own.
    const float n = s.m_context.m_nearPlane;
    const float f = s.m_context.m_farPlane;
    switch (entry.m_id) {
    case kScreenResolution: {
        const float v[2] = {viewportWidth, viewportHeight};
        p->SetFloat2(v);
        break;
    }
    // A size of 0, as when there is no device, gives 0 and not infinity. A viewport of 800 by 500
    // gives 0.00125 and 0.002.
    case kInvScreenResolution: {
        const float v[2] = {viewportWidth > 0 ? 1.0f / viewportWidth : 0.0f,
                            viewportHeight > 0 ? 1.0f / viewportHeight : 0.0f};
        p->SetFloat2(v);
        break;
    }
    case kViewportWidth: p->SetFloat(viewportWidth); break;
    case kViewportHeight: p->SetFloat(viewportHeight); break;
    case kInverseProjectionScale: {
        // The same two numbers that start the inverse projection values below, without the
        // off-centre shift. It is enough only for a symmetric projection.
        const float v[2] = {1.0f / c.m_projection.m[0][0], 1.0f / c.m_projection.m[1][1]};
        p->SetFloat2(v);
        break;
    }
    case kInverseProjectionValues: SetInverseProjectionValues(p, c.m_projection); break;
    case kInverseProjectionValuesLeft:
    case kInverseProjectionValuesRight:
        // With fewer than two views there is no stereo pair, and both eyes are given the context's
        // projection, so an effect written for stereo still works in a plain view. Otherwise view
        // 0 is the left eye and view 1 the right.
        if (views.m_viewCount < 2) SetInverseProjectionValues(p, c.m_projection);
        else SetInverseProjectionValues(p, views.m_projections[entry.m_id == kInverseProjectionValuesLeft ? 0 : 1]);
        break;
    case kMultiCameraBackProject: {
        float v[MultiViewState::kMaxViews][4];
        // Every slot is filled, because the whole array is sent. Slots past the active views take
        // the main camera's planes, so the planes of an unused view, which might be equal or zero,
        // are not divided by.
        for (int32_t i = 0; i < MultiViewState::kMaxViews; ++i) {
            if (i < views.m_viewCount) BackProject(views.m_nearPlanes[i], views.m_farPlanes[i], v[i]);
            else BackProject(n, f, v[i]);
        }
        p->SetFloat4Array(&v[0][0], MultiViewState::kMaxViews);
        break;
    }
    case kUVCameraFlip:
    case kUVCameraChannel: {
        // The kind is checked before the cast, since static_cast itself checks nothing. Without a
        // camera, or with one of another kind, uv is null and the shader gets channel 0 or no
        // flips, replacing what a UV camera set before.
        const auto* uv = c.m_camera && c.m_camera->IsKindOf(Scenegraph::UVCameraNode::kTypeId)
                             ? static_cast<const Scenegraph::UVCameraNode*>(c.m_camera)
                             : nullptr;
        if (entry.m_id == kUVCameraChannel) p->SetInt(uv ? uv->m_uvChannel : 0);
        else if (uv) p->SetUInt3(uint32_t(uv->m_flipX), uint32_t(uv->m_flipY), uint32_t(uv->m_invertNormals));
        else p->SetUInt3(0, 0, 0);
        break;
    }
    // Any non-zero value becomes exactly 1, so that the shader can compare with 1.
    case kUVRenderFlag: p->SetUInt(c.m_uvRender != 0 ? 1u : 0u); break;
    case kCameraNear: p->SetFloat(n); break;
    case kCameraFar: p->SetFloat(f); break;
    case kCameraBackProject: {
        float v[4];
        BackProject(n, f, v);
        p->SetFloat4(v);
        break;
    }
    case kNumMultiViewports: p->SetUInt(uint32_t(views.m_viewCount)); break;
    case kCurrentEyeIndex: p->SetUInt(uint32_t(c.m_currentEyeIndex)); break;
    case kCurrentMultiViewIndex: p->SetUInt(uint32_t(c.m_currentMultiViewIndex)); break;
    case kCurrentMultiViewOffset: {
        // An index of an active view gives the corner of that view's viewport. Otherwise the
        // offset is a cell in a grid four columns wide, counted in cells and not in pixels: index
        // 6 gives column 2, row 1.
        const int32_t i = c.m_currentMultiViewIndex;
        if (i >= 0 && i < views.m_viewCount && i < MultiViewState::kMaxViews)
            p->SetUInt2(uint32_t(views.m_viewports[i].m_x), uint32_t(views.m_viewports[i].m_y));
        else
            p->SetUInt2(uint32_t(i % 4), uint32_t(i / 4));
        break;
    }
    // These arrays go over at full length whatever m_viewCount is. The elements past the active
    // views are whatever the state holds there, and the number of views that count is sent
    // separately as kNumMultiViewports.
    case kMultiProjections: SetMatrices(p, views.m_projections, MultiViewState::kMaxViews); break;
    case kMultiViewProjections: SetMatrices(p, views.m_viewProjections, MultiViewState::kMaxViews); break;
    case kMultiViewTransforms: SetMatrices(p, views.m_viewTransforms, MultiViewState::kMaxViews); break;
    case kMultiViewInverseTransforms:
        SetMatrices(p, views.m_inverseViewTransforms, MultiViewState::kMaxViews);
        break;
    // The count is again in float4s: each eye position takes four floats, so the stride here must
    // stay four.
    case kMultiViewEyePositions: p->SetFloat4Array(&views.m_eyePositions[0][0], MultiViewState::kMaxViews); break;
    case kCurrentMultiProjection: {
        // A single view, or an index outside the active views, uses the context's projection. With
        // two views and index 1 it is the second one's projection.
        const int32_t i = c.m_currentMultiViewIndex;
        p->SetMatrix(views.m_viewCount >= 2 && i >= 0 && i < views.m_viewCount ? views.m_projections[i]
                                                                               : c.m_projection);
        break;
    }
    case kInterocular360Params:
    case kInterocular360ParamsAll: {
        // The values when no panorama camera applies: no eye separation and no convergence
        // distance. The third value keeps its 0.1 in all cases, as the camera replaces only the
        // other three.
        float v[4] = {0.0f, 0.0f, 0.1f, 1.0f};
        // The plain form gives the camera's values to eye 1 only, so eye 0 renders with a
        // separation of 0. The form for all takes them whichever eye is current, for passes that
        // treat both eyes together.
        const bool eye = entry.m_id == kInterocular360ParamsAll || c.m_currentEyeIndex == 1;
        if (eye && c.m_camera && c.m_camera->IsKindOf(Scenegraph::PanoramaCameraNode::kTypeId)) {
            const auto* panorama = static_cast<const Scenegraph::PanoramaCameraNode*>(c.m_camera);
            v[0] = panorama->m_interocularDistance.GetValue();
            v[1] = panorama->m_convergenceDistance.GetValue();
            v[3] = panorama->m_maxNearSeparation.GetValue();
        }
        p->SetFloat4(v);
        break;
    }
    default: return false;
    }
    return true;
}

// The shadow caster's transforms and buffers.
// False when the entry is none of these.
bool BindShadowSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    switch (entry.m_id) {
    case kShadowView:
    case kShadowProjection:
    case kShadowViewProjection:
    case kShadowWorldView:
    case kShadowWorldViewInverse:
    case kShadowViewInverse:
    case kShadowWorldViewProjection: {
        const int32_t index = c.m_currentShadowIndex;
        // With no valid shadow light the break leaves the switch and the method still returns
        // true: the entry belongs to this group, but its variable keeps its earlier value.
        // Returning false would only send it through the remaining binder for nothing.
        if (index < 0 || index >= c.m_lights.GetCount()) break;
        const Scenegraph::LightRecord& light = c.m_lights[index];
        // The outer labels let just seven ids in, and six are named here, so the default is
        // kShadowWorldViewProjection. An id added to the outer list without a case of its own here
        // would silently get that matrix.
        switch (entry.m_id) {
        case kShadowView: p->SetMatrix(light.view); break;
        case kShadowProjection: p->SetMatrix(light.projection); break;
        case kShadowViewProjection: p->SetMatrix(light.viewProjection); break;
        // Vectors are rows, so transforms apply from left to right: object to world, then world to
        // light. Swapping the factors would give a different matrix.
        case kShadowWorldView: p->SetMatrix(c.m_world * light.view); break;
        case kShadowWorldViewInverse: p->SetMatrix(Core::MatrixInverse(nullptr, c.m_world * light.view)); break;
        case kShadowViewInverse: p->SetMatrix(Core::MatrixInverse(nullptr, light.view)); break;
        default: p->SetMatrix(c.m_world * light.viewProjection); break;
        }
        break;
    }
    case kOpacityShadowZValues: p->SetFloat4(c.m_opacityShadowZValues); break;
    case kPointShadowTransforms:
        // The pointer must lead to six matrices, as the count is fixed. When it is null the
        // variable is left as it was, where most buffers in this file would be set to null.
        if (c.m_pointShadowTransforms) SetMatrices(p, c.m_pointShadowTransforms, 6);
        break;
    case kPointShadowPositionAttenuation: p->SetFloat4(c.m_pointShadowPositionAttenuation); break;
    case kSpotShadowBuffer: {
        const RenderManager* manager = c.GetRenderManager();
        // Without a manager the array variable is not touched and keeps what was bound to it
        // before.
        if (manager) p->SetTextureArray(manager->m_spotShadowArray);
        break;
    }
    default: return false;
    }
    return true;
}

// The object geometry state: position, corner and line buffers and their counts.
// False when the entry is none of these.
bool BindGeometrySemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    // The geometry of the object being drawn. It has to be filled, slice numbers included, before
    // its entries are bound.
    const ObjectGeometryState& g = s.m_context.m_objectDeformContext;
    switch (entry.m_id) {
    case kPositionBuffer: SetStructured(p, g.m_objectPositionBuffer); break;
    // An object with no earlier positions uses its present ones. The difference between the two is
    // then zero, so motion vectors show the movement of its transform but no false deformation.
    case kPreviousPositionBuffer:
        SetStructured(p, g.m_previousPositionBuffer ? g.m_previousPositionBuffer : g.m_objectPositionBuffer);
        break;
    case kUndeformedPositionBuffer: SetStructured(p, g.m_undeformedPositionBuffer); break;
    case kNormalBuffer: SetCornerStream(p, g.m_normalBuffer, g); break;
    // A separate buffer of vertex normals is indexed by vertex, not by corner, so it is bound
    // whole even while the draw goes slice by slice. The normal buffer that stands in for it is a
    // corner stream and has to be sliced.
    case kVertexNormalBuffer:
        if (g.m_vertexNormalBuffer) SetStructured(p, g.m_vertexNormalBuffer);
        else SetCornerStream(p, g.m_normalBuffer, g);
        break;
    // The channel is held to 0..3, the range of the UV buffers, so a setting of 7 reads set 3. If
    // that set is empty, set 0 is used, and if that is empty too, null is bound.
    case kUVBuffer: {
        const int32_t channel = std::clamp(c.m_drawSettings.m_colourUVChannel, 0, 3);
        SetCornerStream(p, g.m_uvBuffers[channel] ? g.m_uvBuffers[channel] : g.m_uvBuffers[0], g);
        break;
    }
    // The vertex colours go to the variable of their layout; the other
    // one is left unbound.
    case kColourBuffer:
        // Both colour variables have to be written for each object. If the one that does not match
        // were merely skipped, it would still hold the colours of an earlier object.
        SetStructured(p, VertexColourLayoutOf(g.m_colourBuffer) == VertexColourLayout::kPackedWords
                             ? g.m_colourBuffer
                             : nullptr);
        break;
    case kColourRecordBuffer:
        SetStructured(p, VertexColourLayoutOf(g.m_colourBuffer) == VertexColourLayout::kFloat4 ? g.m_colourBuffer
                                                                                             : nullptr);
        break;
    case kIndexBuffer: SetCornerStream(p, g.m_indexBuffer, g); break;
    case kHasIndexBuffer: p->SetInt(g.m_indexBuffer ? 1 : 0); break;
    case kHasVertexNormals: p->SetUInt(g.m_hasVertexNormals); break;
    case kHasVertexUVs: p->SetUInt(g.m_hasVertexUVs); break;
    // The last argument selects the corner list's own slice numbers. Without it the list would be
    // cut with the start and length meant for the corner streams.
    case kCornerListBuffer: SetCornerStream(p, g.m_cornerListBuffer, g, true); break;
    // The index in the full stream of the first element of the bound slice: with a start of 900,
    // corner 950 is element 50 of the view. The condition matches the one in SetCornerStream, so
    // when the whole buffer is bound this is 0 and indices need no shift. Change both together.
    case kCornerFirst: p->SetUInt(g.m_cornerListBuffer && g.m_cornerSliceCount ? g.m_cornerSliceFirst : 0u); break;
    // The same rule for the corner list, tested with its own slice length.
    case kCornerListFirst:
        p->SetUInt(g.m_cornerListBuffer && g.m_cornerListSliceCount ? g.m_cornerListSliceFirst : 0u);
        break;
    // Tells the shader which way to find its vertices. It cannot test the buffer itself, since
    // reading an unbound one simply returns zeros.
    case kHasCornerList: p->SetUInt(g.m_cornerListBuffer ? 1u : 0u); break;
    // A draw by point through per-corner indices (no corner list) may
    // carry its corners' own UVs as set 1, float4 records.
    case kCornerUVRecordBuffer: SetStructured(p, g.m_cornerListBuffer ? nullptr : g.m_uvBuffers[1]); break;
    case kMaxTessellationFactor: p->SetFloat(g.m_maxTessellationFactor); break;
    case kTangentBuffer: SetCornerStream(p, g.m_tangentBuffer, g); break;
    case kDiffuseUVBuffer: {
        // The diffuse texture has its own channel setting but draws on the same UV sets, with the
        // same limits and the same fallback to set 0 as the colour texture.
        const int32_t channel = std::clamp(c.m_drawSettings.m_diffuseUVChannel, 0, 3);
        SetCornerStream(p, g.m_uvBuffers[channel] ? g.m_uvBuffers[channel] : g.m_uvBuffers[0], g);
        break;
    }
    // As with the normals, a buffer by vertex is bound whole, and the corner UVs of set 0 that
    // replace it are sliced.
    case kVertexUVBuffer:
        if (g.m_vertexUVBuffer) SetStructured(p, g.m_vertexUVBuffer);
        else SetCornerStream(p, g.m_uvBuffers[0], g);
        break;
    case kIndexColourBuffer: SetStructured(p, g.m_indexColourBuffer); break;
    case kBakeColourBuffer: SetCornerStream(p, g.m_bakeColourBuffer, g); break;
    case kUsePerIndexColours: p->SetInt(g.m_indexColourBuffer ? 1 : 0); break;
    case kWingedEdgeBuffer: SetStructured(p, g.m_wingedEdgeBuffer); break;
    case kLineThickness: p->SetFloat(g.m_lineThickness); break;
    case kLineNormalDifference: p->SetFloat(g.m_lineNormalDifference); break;
    case kLineZBias: p->SetFloat(g.m_lineZBias); break;
    // The setting is squared and multiplied by 100, which gives finer control near zero: 0.1 is
    // sent as 1 and 0.5 as 25. The silhouette fade below uses the same curve, so equal settings
    // fade alike.
    case kLineNormalDifferenceFade:
        p->SetFloat(100.0f * g.m_lineNormalDifferenceFade * g.m_lineNormalDifferenceFade);
        break;
    case kLineSilhouetteFade: p->SetFloat(100.0f * g.m_lineSilhouetteFade * g.m_lineSilhouetteFade); break;
    case kLineWeights0: p->SetFloat4(g.m_lineWeights0); break;
    case kLineMode: p->SetUInt(g.m_lineMode); break;
    case kLineUseVertexColours: p->SetUInt(g.m_lineUseVertexColours); break;
    default: return false;
    }
    return true;
}

// The frame's shared resources: environment maps, scene triangles, deep pixels, clones, order-independent
// transparency, point caches and voxel targets.
// False when the entry is none of these.
bool BindSceneResourceSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    D3D11::ShaderParam* p = entry.m_param;
    RenderContext& c = s.m_context;
    switch (entry.m_id) {
    case kCurrentLayerDepthBuffer:
        // Two outcomes to keep apart: without a current layer the variable is left alone, but a
        // layer that has no depth buffer sets it to null, so no depth from another layer is read.
        if (c.m_currentRenderLayer) {
            D3D11::DepthStencil* depth = c.m_currentRenderLayer->GetDepthStencil(&c);
            p->SetTexture(depth ? depth->GetTexture() : nullptr);
        }
        break;
    case kEnvironmentMap: p->SetTexture(c.m_environmentMap); break;
    case kDiffuseEnvironmentMap: p->SetTexture(c.m_diffuseEnvironmentMap); break;
    case kSceneTriangleIndexOffset: p->SetUInt(c.m_sceneTriangleIndexOffset); break;
    case kSceneTriangleBuffer: SetUnordered(p, c.m_sceneTriangles); break;
    case kSceneTriangleCount: {
        const RenderManager* manager = c.GetRenderManager();
        // Without a manager the count is 0, so a loop over the triangles does nothing.
        p->SetUInt(manager ? manager->m_sceneTriangleCount : 0u);
        break;
    }
    // A frame without deep pixels binds null, which also drops the view left by an earlier pass.
    // The buffer size further down is different: it is left unchanged when there are no deep
    // pixels.
    case kDeepPixelBufferRW: SetUnordered(p, c.m_deepPixels ? c.m_deepPixels->m_pixels : nullptr); break;
    case kDeepNormalDepthPixelBufferRW:
        SetUnordered(p, c.m_deepPixels ? c.m_deepPixels->m_normalDepthPixels : nullptr);
        break;
    case kDeepPixelCountBufferRW: SetUnordered(p, c.m_deepPixels ? c.m_deepPixels->m_pixelCounts : nullptr); break;
    // The same buffer that kDeepPixelBufferRW binds for writing. Direct3D 11 does not allow a
    // resource to be bound for reading and writing at once, so the writing view must be released
    // before a pass that reads through this one.
    case kDeepPixelBuffer: SetStructured(p, c.m_deepPixels ? c.m_deepPixels->m_pixels : nullptr); break;
    case kDeepPixelBufferSize:
        if (c.m_deepPixels) p->SetUInt2(c.m_deepPixels->m_size[0], c.m_deepPixels->m_size[1]);
        break;
    case kDeepPixelCellCountTexture: p->SetTexture(c.m_deepPixels ? c.m_deepPixels->m_cellCounts : nullptr); break;
    case kDeepPixelCellOffsetTexture:
        p->SetTexture(c.m_deepPixels ? c.m_deepPixels->m_cellOffsets : nullptr);
        break;
    case kDeepOpaqueShadowMapRW:
        p->SetUnorderedAccessView(c.m_deepOpaqueShadowMap ? c.m_deepOpaqueShadowMap->GetUnorderedAccessView()
                                                          : nullptr);
        break;
    case kCloneTransformBuffer: SetStructured(p, c.m_cloneInstances.m_transformBuffer); break;
    case kCloneTransformInverseTransposeBuffer:
        SetStructured(p, c.m_cloneInstances.m_inverseTransposeBuffer);
        break;
    case kCloneColourBuffer: SetStructured(p, c.m_cloneInstances.m_colourBuffer); break;
    // Clones without earlier transforms use the present ones, so they show no motion of their own,
    // much as objects without earlier positions do.
    case kClonePreviousTransformBuffer: {
        const CloneInstanceContext& clones = c.m_cloneInstances;
        SetStructured(p, clones.m_previousTransformBuffer ? clones.m_previousTransformBuffer
                                                          : clones.m_transformBuffer);
        break;
    }
    case kCloneTransform: p->SetMatrix(c.m_cloneInstances.m_transform); break;
    case kCloneTransformInverseTranspose: p->SetMatrix(c.m_cloneInstances.m_inverseTranspose); break;
    case kClonePreviousTransform: p->SetMatrix(c.m_cloneInstances.m_previousTransform); break;
    case kOITOffsetCountTexture:
        // The texture read here is the one the accumulation semantic below binds for writing, so
        // the pass that counts and the pass that reads must be separate, with the writing view
        // released in between.
        if (c.m_currentRenderLayer) p->SetTexture(c.m_currentRenderLayer->m_oitCountTexture);
        break;
    case kOITAccumulationCountTextureRW: {
        const D3D11::Texture* t = c.m_currentRenderLayer ? c.m_currentRenderLayer->m_oitCountTexture : nullptr;
        p->SetUnorderedAccessView(t ? t->GetUnorderedAccessView() : nullptr);
        break;
    }
    case kOITSampleBufferRW:
        SetUnordered(p, c.m_currentRenderLayer ? c.m_currentRenderLayer->m_oitSampleBuffer : nullptr);
        break;
    case kOITGBufferRW:
        SetUnordered(p, c.m_currentRenderLayer ? c.m_currentRenderLayer->m_oitGBuffer : nullptr);
        break;
    // With no point cache the variables of its buffer, counts and rate are left as they were. The
    // randomness is a member of the context itself and is bound either way.
    case kPointCachePositionBuffer: if (c.m_pointCache) SetStructured(p, c.m_pointCache->m_positions); break;
    case kPointCacheVertexCount: if (c.m_pointCache) p->SetUInt(c.m_pointCache->m_vertexCount); break;
    case kPointCacheFrameCount: if (c.m_pointCache) p->SetUInt(c.m_pointCache->m_frameCount); break;
    // The stored rate is multiplied by 25 on the way, so a rate of 2 reaches the shader as 50.
    // Code that fills m_frameRate must not apply the factor itself.
    case kPointCacheFrameRate: if (c.m_pointCache) p->SetFloat(c.m_pointCache->m_frameRate * 25.0f); break;
    case kPointCacheFrameRateRandomness: p->SetFloat(c.m_pointCacheFrameRateRandomness); break;
    case kViewportShadingMode: {
        const RenderManager* manager = c.GetRenderManager();
        p->SetUInt(manager ? uint32_t(manager->m_viewportShadingMode) : 0u);
        break;
    }
    case kVoxelTargetRW:
    case kVoxelNormalTargetRW: {
        // Target 0 belongs to the plain semantic and target 1 to the normals. A missing target
        // binds a null view, to which writes have no effect.
        const D3D11::VolumeTexture* t = c.m_voxelTargets[entry.m_id == kVoxelTargetRW ? 0 : 1];
        p->SetUnorderedAccessView(t ? t->GetUnorderedAccessView() : nullptr);
        break;
    }
    case kVoxelPointBufferRW: SetUnordered(p, c.m_voxelPoints); break;
    // Lets the shader leave out the work for normals when the second target is missing and its
    // view is null.
    case kVoxelNormalTargetActive: p->SetUInt(c.m_voxelTargets[1] ? 1u : 0u); break;
    case kVoxelTargetResolution:
    case kInvVoxelTargetResolution: {
        // The resolution is that of target 0, and with no such target the variable keeps its
        // earlier value. The second target is not looked at, so it has to be the same size for
        // this to hold for both.
        if (!c.m_voxelTargets[0]) break;
        const auto& d = c.m_voxelTargets[0]->GetDesc();
        float v[3] = {float(d.Width), float(d.Height), float(d.Depth)};
        // The inverse is taken per axis, with 0 in place of infinity for an empty axis. A target
        // of 100 by 50 by 25 gives 0.01, 0.02 and 0.04.
        if (entry.m_id == kInvVoxelTargetResolution)
            for (float& x : v) x = x > 0.0f ? 1.0f / x : 0.0f;
        p->SetFloat3(v);
        break;
    }
    default: return false;
    }
    return true;
}

// One entry bound by the group it belongs to; false for an entry of none
// (one recognised only), which binds nothing.
bool BindStandardSemantic(const StandardParameter& entry, const SemanticSources& s)
{
    // The first binder that returns true ends the chain. No id is handled by two of them, so their
    // order affects only how many switches an entry passes through and not what is bound. An id
    // without a case in any of them costs a trip through all eight on each bind.
    return BindTransformSemantic(entry, s) || BindGeometrySemantic(entry, s) || BindMaterialSemantic(entry, s) ||
           BindFrameValueSemantic(entry, s) || BindViewSemantic(entry, s) || BindDrawSettingSemantic(entry, s) ||
           BindShadowSemantic(entry, s) || BindSceneResourceSemantic(entry, s);
}

} // namespace

// Each comparison adds 1 or 0, so this counts variables and not distinct semantics: an effect with
// both "time" and "currenttime" counts 2. A result of 0 means that none of the standard time
// values reaches the effect. A new time semantic must be added here as well as to its binder.
int32_t BaseShader::CountTimeVariables() const
{
    int32_t count = 0;
    for (const StandardParameter& entry : GetStandardParameters())
        count += entry.m_id == kTime || entry.m_id == kPreviousTime || entry.m_id == kGrowTime
                 || entry.m_id == kGrowBackTime;
    return count;
}

// Works as a list of permitted ids, so a semantic added later makes the answer false until it is
// entered here, which is the cautious result. The previous frame's matrices and anything of the
// object, material or time also give false, as do names that are recognised but bind nothing. An
// empty list gives true, and semantics outside the table are not seen here at all.
bool BaseShader::ReadsViewSemanticsOnly() const
{
    for (const StandardParameter& entry : GetStandardParameters())
        switch (entry.m_id) {
        case kView:
        case kProjection:
        case kProjectionInverse:
        case kViewProjection:
        case kViewInverse:
        case kViewProjectionInverse:
        case kEyePosition:
        case kScreenResolution:
        case kInvScreenResolution:
        case kViewportWidth:
        case kViewportHeight:
        case kInverseProjectionScale:
        case kInverseProjectionValues:
        case kCameraNear:
        case kCameraFar:
        // This break leaves only the switch; the loop goes on to the next variable.
        case kCameraBackProject: break;
        default: return false;
        }
    return true;
}

// Walks the table and compares without regard to case, so "WorldViewProj" and "WORLDVIEWPROJ" both
// give kWorldViewProjection. Null, empty and unknown strings give 0. The search is linear, which
// is acceptable because OnAfterCreate does it once per variable and draws then use the stored id.
uint32_t BaseShader::LookupStandardSemantic(const char* semantic)
{
    if (!semantic || !*semantic) return 0;
    for (const Entry& e : kTable)
        if (strcasecmp(e.m_name, semantic) == 0) return e.m_id;
    return 0;
}

// Builds everything that the binding and lookup methods depend on, so it has to run for each newly
// made effect before they are used.
bool BaseShader::OnAfterCreate()
{
    // Only the variables of the effect just made.
    m_standardParameters.SetCount(0);
    // The list, the maps and the draw state parameters all hold plain pointers to parameters, so
    // they are emptied together. One left over from an earlier effect would point to variables
    // that are no longer this effect's.
    m_bySemantic.clear();
    m_byName.clear();
    m_drawStateParameters = {};
    const int32_t count = int32_t(GetParamCount());
    for (int32_t i = 0; i < count; ++i) {
        D3D11::ShaderParam* param = GetParam(i);
        if (!param) continue;
        if (const char* semantic = param->GetSemantic()) {
            // Only semantics from the table enter the list that is walked for each draw. Two
            // variables with synonyms, such as "view" on one and "VIEW" on another, each get their
            // own entry and are both filled.
            if (const uint32_t id = LookupStandardSemantic(semantic)) m_standardParameters.PushBack({id, param});
            // Semantics outside the table are stored here too; this is how callers reach the
            // variables that have no standard value, through SetTexture, SetFloat and the others.
            m_bySemantic.emplace(semantic, param);
        }
        if (const char* name = param->GetName()) m_byName.emplace(name, param);
    }
    // These lookups read the maps, so they must come after the loop. A variable that the effect
    // does not have is stored as null, and users of these parameters have to test for that.
    m_drawStateParameters.m_lightBuffer = GetVariableByName("ForwardRenderLightBuffer");
    m_drawStateParameters.m_blendState = GetVariableByName("CurrentBlendState");
    m_drawStateParameters.m_colourSampler = GetVariableByName("CurrentColourTextureSampler");
    m_drawStateParameters.m_uvRemapSampler = GetVariableByName("CurrentUVRemapTextureSampler");
    m_drawStateParameters.m_rasterState = GetVariableByName("CurrentRasterState");
    // The baked lighting semantics are not in the table, so the standard binding does not touch
    // them; they have to be set through these two pointers.
    m_drawStateParameters.m_bakedLightingMode = GetVariableBySemantic("BAKEDLIGHTINGMODE");
    m_drawStateParameters.m_bakedLightingTexture = GetVariableBySemantic("BAKEDLIGHTINGTEXTURE");
    return true;
}

// Join comes before the map is read, because an effect made by CreateFromEmbedded may compile in
// the background and its map is not filled until OnAfterCreate has run. Returns null for a null
// semantic or one the effect does not have.
D3D11::ShaderParam* BaseShader::GetVariableBySemantic(const char* semantic) const
{
    Join();
    // One lookup key kept between calls, so that a lookup allocates nothing.
    static thread_local std::string key;
    // Must stay ahead of the assign, as std::string may not be given a null pointer.
    if (!semantic) return nullptr;
    // Only the first call on a thread allocates. Later ones reuse the room, unless a semantic is
    // longer than 1024 characters and the string has to grow.
    key.reserve(1024);
    key.assign(semantic);
    auto found = m_bySemantic.find(key);
    return found == m_bySemantic.end() ? nullptr : found->second;
}

// The counterpart for variable names, with a map and a key string of its own. Names and semantics
// are separate: a string found here need not be found by GetVariableBySemantic, nor the other way
// round.
D3D11::ShaderParam* BaseShader::GetVariableByName(const char* name) const
{
    Join();
    static thread_local std::string key;
    if (!name) return nullptr;
    key.reserve(1024);
    key.assign(name);
    auto found = m_byName.find(key);
    return found == m_byName.end() ? nullptr : found->second;
}

// A semantic that the effect lacks is passed over without an error, so callers can set the same
// values on effects that use only some of them; a misspelt semantic goes unnoticed for the same
// reason. The same is true of the setters below. Each call does a map lookup, where the standard
// list needs none.
void BaseShader::SetTexture(const char* semantic, D3D11::Texture* texture) const
{
    if (D3D11::ShaderParam* p = GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void BaseShader::SetMultisampleTexture(const char* semantic, D3D11::Texture* texture) const
{
    // Binds the view that reads single samples instead of the one SetTexture would bind, so the
    // variable must be declared as a multisample texture. A null texture clears it.
    if (D3D11::ShaderParam* p = GetVariableBySemantic(semantic))
        p->SetShaderResourceView(texture ? texture->GetMultisampleView() : nullptr);
}

void BaseShader::SetStructuredBuffer(const char* semantic, D3D11::StructuredBuffer* buffer) const
{
    if (D3D11::ShaderParam* p = GetVariableBySemantic(semantic)) p->SetStructuredBuffer(buffer);
}

// The type is not checked against the variable here; the caller chooses the setter that matches
// its declaration.
void BaseShader::SetInt(const char* semantic, int32_t value) const
{
    if (D3D11::ShaderParam* p = GetVariableBySemantic(semantic)) p->SetInt(value);
}

void BaseShader::SetFloat(const char* semantic, float value) const
{
    if (D3D11::ShaderParam* p = GetVariableBySemantic(semantic)) p->SetFloat(value);
}

// Moves a draw that is cut into slices on to its next slice. It picks the corner entries out of
// the list and binds them again, leaving transforms, material and the rest as they are. The full
// list must have been bound once before, and the slice numbers in the context's geometry state
// updated before each call.
void BaseShader::BindCornerStreams(RenderContext& context, const StandardParameterList& list)
{
    StandardParameterList corners;
    for (const StandardParameter& entry : list)
        if (IsCornerParameter(entry.m_id)) corners.PushBack(entry);
    BindStandardSemantics(context, corners);
}

// Binds each entry of the list in turn from the context's present state. The result of each is
// ignored, since false is the normal answer for a semantic that is recognised but has no value.
void BaseShader::BindStandardSemantics(RenderContext& c, const StandardParameterList& list)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The viewport is read from the device at this moment, so it must be set before the call.
    // Changing it later leaves the bound sizes out of date until the next full binding.
    const SemanticSources sources{c, device ? device->GetViewport().Width : 0.0f,
                                  device ? device->GetViewport().Height : 0.0f};
    for (const StandardParameter& entry : list) BindStandardSemantic(entry, sources);
}

// Runs the same number of thread groups through each pass of the current technique, which the
// caller selects beforehand. Values are bound before Begin so that all the passes see them.
void BaseShader::DispatchAllPasses(RenderContext& context, uint32_t x, uint32_t y, uint32_t z)
{
    BindStandardSemantics(context, m_standardParameters);
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    const uint32_t passes = Begin();
    for (uint32_t i = 0; i < passes; ++i) {
        // A pass that does not begin stops the loop without an EndPass, since there is nothing to
        // close. End is still reached, so the Begin above remains paired.
        if (!BeginPass(i)) break;
        // Without a GPU context the passes are opened and closed as usual but do no work.
        if (gpu) gpu->Dispatch(x, y, z);
        EndPass();
    }
    End();
}

// As DispatchAllPasses, but the group counts come from a buffer, so an earlier GPU pass can decide
// them. Null arguments return before anything is bound, leaving the effect's variables unchanged.
void BaseShader::DispatchAllPassesIndirect(RenderContext& context, D3D11::DrawIndirectArgumentBuffer* arguments)
{
    if (!arguments) return;
    BindStandardSemantics(context, m_standardParameters);
    const uint32_t passes = Begin();
    for (uint32_t i = 0; i < passes; ++i) {
        if (!BeginPass(i)) break;
        arguments->Dispatch();
        EndPass();
    }
    End();
}

// Draws one triangle that needs no vertex buffer: the vertex shader has to work out the three
// corners from the vertex number, placed so that the triangle covers the whole viewport. Standard
// semantics are not bound here, so the caller must bind any that the technique reads, and set the
// render target and viewport. False means that nothing was drawn, for want of a GPU context or of
// the technique.
bool BaseShader::DrawFullScreen(const char* technique)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!gpu || !SetTechnique(GetTechnique(technique))) return false;
    const uint32_t passes = Begin();
    for (uint32_t p = 0; p < passes; ++p) {
        if (!BeginPass(p)) break;
        // Clears the layout that an earlier mesh draw may have left, which would expect vertex
        // buffers and inputs that this vertex shader does not have.
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // Three vertices from number 0, so the shader sees the vertex numbers 0, 1 and 2.
        gpu->Draw(3, 0);
        EndPass();
    }
    End();
    return true;
}

// Lets an embedded effect's compile start ahead of its creation. It preprocesses the source,
// offers the resulting text for compiling, and drops the temporary effect on return. The name,
// source, include handler, null macros and flags of 0 are the same as in CreateFromEmbedded; if
// one side changes alone, the texts or options differ and the early compile is of no use to the
// creation.
bool BaseShader::StartEmbeddedCompile(const char* name)
{
    const EmbeddedEffect* source = FindEmbeddedEffect(name);
    // An unknown name is not logged here, unlike in CreateFromEmbedded, which will report it when
    // the effect is really asked for.
    if (!source || !D3D11::RenderDevice::GetInstance()) return false;
    ShaderInclude include;
    Core::Ref<BaseShader> effect(new BaseShader());
    // The text exactly as the creation's compile makes it.
    if (!effect->Preprocess(name, source->m_data, source->m_size, &include, nullptr)) return false;
    // Only the preprocessed text is offered, with all includes already in it, so the compile does
    // not depend on the include handler of this call.
    return D3D11::Shader::OfferCompileOf(effect->GetPreprocessedSource(), name, 0);
}

// Makes a ready-to-use effect from the sources built into the program, or returns null after
// logging the reason. Callers have to test the result.
Core::Ref<BaseShader> BaseShader::CreateFromEmbedded(const char* name)
{
    const EmbeddedEffect* source = FindEmbeddedEffect(name);
    ShaderInclude include;
    Core::Ref<BaseShader> effect(new BaseShader());
    // Set before CreateFromSource, the call that starts the compile. This is also why the lookups
    // call Join before they read their maps.
    effect->SetCompileInBackground(true);
    if (!source) {
        TESS_LOG(2, "BaseShader", name)
            << "shader error: the effect " << name << " is missing: no effect of that name is built into the program";
        return nullptr;
    }
    // Covers failures that the creation itself reports. The errors are read from the effect while
    // the reference still holds it; returning null then releases it.
    if (!effect->CreateFromSource(name, source->m_data, source->m_size, &include, nullptr, 0)) {
        TESS_LOG(2, "BaseShader", name) << "shader error: the effect " << name << " did not compile: "
                                        << effect->GetErrors();
        return nullptr;
    }
    return effect;
}

} // namespace Tessarine::Fwd
