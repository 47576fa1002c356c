/*
 * Writes the shader code of a tree of meshing nodes as one distance function, compiles it in front
 * of a template's source, and feeds the nodes' values to it. Generation walks the enabled nodes in
 * depth-first order and leaves one record for each emitted node, holding its settings, its
 * variable names and later its resolved parameters. NeedsRecompile repeats the same walk against
 * those records, so both walks must visit, skip and number nodes alike. SetNodeParameters then
 * uses the records to write matrices, sizes and weights, which can therefore change without a
 * compile. Records are rebuilt whenever text is generated, and m_generation tells ResolveParams
 * that its lookups are out of date.
 */
#include "fwd/meshingbase/ProceduralShaderGenerator.h"

#include "core/system/Digest.h"
#include "core/system/StringUtils.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingDummyNode.h"
#include "fwd/meshingbase/MeshingDomainNodes.h"
#include "fwd/meshingbase/MeshingPrimitiveNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/effects/EffectVariable.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Tessarine::Fwd {

using Core::FormatString;
using ProceduralRecord = MeshingNodeRecord;

namespace {

constexpr uint32_t kBaseId = MeshingBaseNode::kTypeId;

// When a name or declaration of a kind applies.
enum When : int8_t {
    kAlways = 0,
    kIfOption1,     // option1 non-zero
    kIfOption2,     // option2 non-zero
    kUnlessOption1, // option1 zero
    // This and the next two divide the primitive shapes among them: for a given shape exactly one
    // applies. The size variable's declaration and the call that sets it both rely on this.
    kSphereSize,    // primitive shapes by option1
    kFloat2Size,
    kFloat4Size,
    kIfMelt,
    kUnlessMelt,
};

// The slot is an index into the record's texts, where the finished name is kept, and into its
// params, where the variable of that name is kept after ResolveParams.
struct NameEntry {
    int8_t slot;
    const char* format; // "%s" takes the prefix, "%d" the counter
    When when;
};

// The first %s is the variable's name as already stored in the record's slot, and the second
// builds the semantic from the node's prefix. A format with a single %s leaves the prefix unused,
// which suits variables that several nodes share.
struct DeclarationEntry {
    const char* format; // two "%s": the name, then the prefix
    int8_t slot;
    When when;
};

// Entries left out of a list are zero-initialised, and their null format ends the loops in
// FillNames and AppendDeclarations. A list can hold twelve entries at most, and an entry placed
// after a gap would not be reached.
struct KindText {
    NameEntry names[12];
    DeclarationEntry declarations[12];
};

// With the prefix Primitive0, the first line below gives "float4x4 Primitive0Transform :
// Primitive0TRANSFORM;". The generator looks node variables up by name, so the name must match the
// text in the record's slot exactly.
constexpr const char* kMatrix = "float4x4 %s : %sTRANSFORM;\n";
constexpr const char* kScale = "float4 %s : %sTRANSFORMSCALE;\n";
constexpr const char* kWeight = "float %s : %sBLENDWEIGHT;\n";
constexpr const char* kColourDecl = "float4 %s : %sCOLOUR;\n";
constexpr const char* kEnabledDecl = "uint %s : %sENABLED;\n";
constexpr const char* kIterMatrix = "float4x4 %s : %sITERTRANSFORM;\n";
constexpr const char* kInvMatrix = "float4x4 %s : %sINVTRANSFORM;\n";

// The names and declarations of each kind (KindTextOf gives them by kind
// code). The fluid and Voronoi kinds declare their blend weight too, so that
// the blending modes compile on them.
const KindText kObjectVolume = {{{0, "%sTransform", kAlways},
                                        {1, "%sTransformScale", kAlways},
                                        {2, "%sInvTransform", kAlways},
                                        {3, "%sTexture", kAlways},
                                        {4, "%sColourTexture", kIfOption1},
                                        {5, "%sUvTexture", kIfOption2},
                                        {7, "%sThickness", kAlways},
                                        {8, "%sShellThickness", kAlways},
                                        {10, "%sCSGBlendWeight", kAlways},
                                        {11, "SDFColour%d", kAlways},
                                        {15, "SDFEnabled%d", kAlways}},
                                       {{kMatrix, 0, kAlways},
                                        {kInvMatrix, 2, kAlways},
                                        {kScale, 1, kAlways},
                                        {kWeight, 10, kAlways},
                                        {"float %s : %sTHICKNESS;\n", 7, kAlways},
                                        {"float %s : %sSHELLTHICKNESS;\n", 8, kAlways},
                                        {kColourDecl, 11, kAlways},
                                        {kEnabledDecl, 15, kAlways},
                                        {"Texture3D <float> %s : %sTEXTURE;\n", 3, kAlways},
                                        {"Texture3D <float4> %s : %sCOLOURTEXTURE;\n", 4, kIfOption1},
                                        {"Texture3D <float2> %s : %sUVTEXTURE;\n", 5, kIfOption2}}};
// Slot 9 has three declarations with the conditions that exclude one another, so a sphere gets a
// float, a cylinder, cone or torus a float2, and the other shapes a float4. GeneratePrimitiveCode
// uses the value with swizzles that fit the chosen type.
const KindText kPrimitive = {{{0, "%sTransform", kAlways},
                                     {1, "%sTransformScale", kAlways},
                                     {8, "PrimitiveShellThickness%d", kAlways},
                                     {9, "PrimitiveSize%d", kAlways},
                                     {10, "%sCSGBlendWeight", kAlways},
                                     {11, "PrimitiveColour%d", kAlways},
                                     {15, "PrimitiveEnabled%d", kAlways}},
                                    {{kMatrix, 0, kAlways},
                                     {kScale, 1, kAlways},
                                     {kWeight, 10, kAlways},
                                     {kColourDecl, 11, kAlways},
                                     {"float %s : %sSHELLTHICKNESS;\n", 8, kAlways},
                                     {"float %s : %sSIZE;\n", 9, kSphereSize},
                                     {"float2 %s : %sSIZE;\n", 9, kFloat2Size},
                                     {"float4 %s : %sSIZE;\n", 9, kFloat4Size},
                                     {kEnabledDecl, 15, kAlways}}};
// Slots carry different things from kind to kind: 7 is a time here and a thickness for a volume, 9
// a gain here and a size for a primitive. Code that reads a slot by number must know the record's
// kind.
const KindText kFractal = {{{0, "%sTransform", kAlways},
                                   {1, "%sTransformScale", kAlways},
                                   {2, "%sIterTransform", kAlways},
                                   {7, "%sAnimTime", kAlways},
                                   {8, "%sDistanceOffset", kAlways},
                                   {9, "%sGain", kAlways},
                                   {10, "%sCSGBlendWeight", kAlways},
                                   {11, "FractalColour%d", kAlways},
                                   {14, "%sLacunarity", kAlways},
                                   {15, "FractalEnabled%d", kAlways}},
                                  {{kMatrix, 0, kAlways},
                                   {kScale, 1, kAlways},
                                   {kIterMatrix, 2, kAlways},
                                   {"float %s : %sDISTANCEOFFSET;\n", 8, kAlways},
                                   {kWeight, 10, kAlways},
                                   {kColourDecl, 11, kAlways},
                                   {"float %s : %sGAIN;\n", 9, kAlways},
                                   {"float %s : %sLACUNARITY;\n", 14, kAlways},
                                   {"float %s : %sANIMTIME;\n", 7, kAlways},
                                   {kEnabledDecl, 15, kAlways}}};
const KindText kHeightMap = {{{0, "%sTransform", kAlways},
                                     {1, "%sTransformScale", kAlways},
                                     {3, "%sTexture", kAlways},
                                     {4, "%sColourTexture", kAlways},
                                     {7, "%sThickness", kAlways},
                                     {8, "%sShellThickness", kAlways},
                                     {10, "%sCSGBlendWeight", kAlways},
                                     {11, "HeightmapColour%d", kAlways},
                                     {14, "%sPower", kAlways},
                                     {15, "HeightmapEnabled%d", kAlways}},
                                    {{"Texture2D <float4> %s : %sTEXTURE;\n", 3, kAlways},
                                     {"Texture2D <float4> %s : %sCOLOURTEXTURE;\n", 4, kAlways},
                                     {kMatrix, 0, kAlways},
                                     {kScale, 1, kAlways},
                                     {kWeight, 10, kAlways},
                                     {"float %s : %sTHICKNESS;\n", 7, kAlways},
                                     {"float %s : %sSHELLTHICKNESS;\n", 8, kAlways},
                                     {"float %s : %sPOWER;\n", 14, kAlways},
                                     {kColourDecl, 11, kAlways},
                                     {kEnabledDecl, 15, kAlways}}};
// The variable in slot 3 is a volume of distances, whatever its name suggests, so the shader
// samples it as a texture.
const KindText kParticleBlobs = {{{0, "%sTransform", kAlways},
                                         {3, "%sBuffer", kAlways},
                                         {4, "%sColourBuffer", kAlways},
                                         {7, "%sPotentialCutoff", kAlways},
                                         {10, "%sCSGBlendWeight", kAlways},
                                         {11, "ParticleColour%d", kAlways},
                                         {13, "%sGridSize", kAlways},
                                         {14, "%sParticleSize", kAlways},
                                         {15, "ParticleEnabled%d", kAlways},
                                         {16, "%sIndexBuffer", kAlways}},
                                        {{kWeight, 10, kAlways},
                                         {"Texture3D <float> %s : %sDISTANCETEXTURE;\n", 3, kAlways},
                                         {kMatrix, 0, kAlways},
                                         {kColourDecl, 11, kAlways},
                                         {"int3 %s : %sBUFFERSIZE;\n", 13, kAlways},
                                         {"float %s : %sPOTENTIALCUTOFF;\n", 7, kAlways},
                                         {"float %s : %sPARTICLESIZE;\n", 14, kAlways},
                                         {kEnabledDecl, 15, kAlways}}};
// There is no enabled variable: a group's fragment opens without a test, and its children carry
// their own.
const KindText kGroup = {
        {{0, "%sTransform", kAlways}, {10, "%sCSGBlendWeight", kAlways}, {11, "DummyColour%d", kAlways}},
        {{kMatrix, 0, kAlways}, {kWeight, 10, kAlways}, {kColourDecl, 11, kAlways}}};
// Slot 2 is a float3 with the spacing and slot 7 a float3 with the counts, although the semantic
// of the first speaks of a transform. The lookup goes by name, so the semantic does not matter to
// the generator.
const KindText kRepeat = {{{0, "%sTransform", kAlways},
                                  {2, "%sRepeatSize", kAlways},
                                  {7, "%sRepeatCount", kAlways},
                                  {10, "%sCSGBlendWeight", kAlways},
                                  {11, "RepeatColour%d", kAlways}},
                                 {{kWeight, 10, kAlways},
                                  {kMatrix, 0, kAlways},
                                  {"float3 %s : %sITERTRANSFORM;\n", 2, kAlways},
                                  {"float3 %s : %sREPEATCOUNT;\n", 7, kAlways},
                                  {kColourDecl, 11, kAlways}}};
// A cloner has no matrix in slot 0. Its fragment moves the position by the step matrix in slot 2
// between one copy and the next.
const KindText kCloner = {{{2, "%sIterTransform", kAlways},
                                  {10, "%sCSGBlendWeight", kAlways},
                                  {11, "ClonerColour%d", kAlways},
                                  {12, "ClonerCount%d", kAlways},
                                  {15, "ClonerEnabled%d", kAlways}},
                                 {{kWeight, 10, kAlways},
                                  {kIterMatrix, 2, kAlways},
                                  {kColourDecl, 11, kAlways},
                                  {"int %s : %sCLONERCOUNT;\n", 12, kAlways},
                                  {kEnabledDecl, 15, kAlways}}};
// One name has two declarations, a structured buffer when option1 is set and a volume when it is
// zero. Since option1 is part of the compared keys, switching the source rebuilds the text.
const KindText kVoronoi = {{{0, "%sTransform", kAlways},
                                   {3, "%sBuffer", kAlways},
                                   {10, "%sCSGBlendWeight", kAlways},
                                   {11, "%sColour", kAlways},
                                   {12, "%sParticleIndex", kAlways},
                                   {13, "%sNumParticles", kAlways},
                                   {15, "VoronoiEnabled%d", kAlways}},
                                  {{"StructuredBuffer <float4> %s : %sBUFFER;\n", 3, kIfOption1},
                                   {"Texture3D <float4> %s : %sBUFFER;\n", 3, kUnlessOption1},
                                   {kMatrix, 0, kAlways},
                                   {"uint %s : %sBUFFERSIZE;\n", 13, kAlways},
                                   {"uint %s : %sPARTICLEINDEX;\n", 12, kAlways},
                                   {kColourDecl, 11, kAlways},
                                   {kEnabledDecl, 15, kAlways},
                                   {kWeight, 10, kAlways}}};
// Every particle shape of a root appends to the same two lists (their
// cells hold where their entries start), declared once: any number of
// shapes fits the stage's storage-buffer limit.
const KindText kParticleShapes = {{{3, "%sBuffer", kAlways},
                                          {4, "ParticleShapeList", kAlways},
                                          {6, "ParticleShapeRotationList", kAlways},
                                          {7, "%sPotentialCutoff", kAlways},
                                          {10, "%sCSGBlendWeight", kAlways},
                                          {11, "ParticleColour%d", kAlways},
                                          {13, "%sGridSize", kAlways},
                                          {14, "%sParticleSize", kAlways},
                                          {15, "ParticleEnabled%d", kAlways}},
                                         {{kWeight, 10, kAlways},
                                          {"Texture3D <uint2> %s : %sBUFFER;\n", 3, kAlways},
                                          {"StructuredBuffer <float4> %s : PARTICLESHAPELISTBUFFER;\n", 4, kAlways},
                                          {"StructuredBuffer <float4> %s : PARTICLESHAPEROTATIONLISTBUFFER;\n", 6,
                                           kAlways},
                                          {kColourDecl, 11, kAlways},
                                          {"int3 %s : %sBUFFERSIZE;\n", 13, kAlways},
                                          {"float %s : %sPOTENTIALCUTOFF;\n", 7, kAlways},
                                          {"float %s : %sPARTICLESIZE;\n", 14, kAlways},
                                          {kEnabledDecl, 15, kAlways}}};
// Both directions are needed: the inverse takes the position into the grid, where it is displaced,
// and the transform brings it back for the children.
const KindText kFluid = {{{0, "%sTransform", kAlways},
                                 {2, "%sInvTransform", kAlways},
                                 {3, "%sPositionTexture", kAlways},
                                 {10, "%sCSGBlendWeight", kAlways},
                                 {11, "FluidColour%d", kAlways},
                                 {15, "FluidEnabled%d", kAlways}},
                                {{kMatrix, 0, kAlways},
                                 {kInvMatrix, 2, kAlways},
                                 {kColourDecl, 11, kAlways},
                                 {"Texture3D <float4> %s : %sPOSITIONTEXTURE;\n", 3, kAlways},
                                 {kEnabledDecl, 15, kAlways},
                                 {kWeight, 10, kAlways}}};
// Slots 10 and 11 hold two colours here instead of a blend weight and a colour. The kind changes
// the distance directly and does not go through AppendCsgCombination, which would take slot 10 for
// a weight.
const KindText kFbm = {{{0, "%sTransform", kAlways},
                               {1, "%sNoiseScale", kAlways},
                               {2, "%sAmplitude", kAlways},
                               {8, "%sLacunarity", kAlways},
                               {10, "%sColour0", kAlways},
                               {11, "%sColour1", kAlways},
                               {14, "%sGain", kAlways}},
                              {{kMatrix, 0, kAlways},
                               {"float %s : %sNOISESCALE;\n", 1, kAlways},
                               {"float %s : %sAMPLITUDE;\n", 2, kAlways},
                               {"float %s : %sLACUNARITY;\n", 8, kAlways},
                               {"float %s : %sGAIN;\n", 14, kAlways},
                               {"float4 %s : %sCOLOUR0;\n", 10, kAlways},
                               {"float4 %s : %sCOLOUR1;\n", 11, kAlways}}};
// The three free parameters lie in slots 8, 14 and 2, in this order. GenerateEditableCode and the
// node's own setter have to agree on it.
const KindText kEditable = {{{0, "%sTransform", kAlways},
                                    {1, "%sTransformScale", kAlways},
                                    {2, "EditableParam2_%d", kAlways},
                                    {8, "EditableParam0_%d", kAlways},
                                    {10, "%sCSGBlendWeight", kAlways},
                                    {11, "EditableColour%d", kAlways},
                                    {14, "EditableParam1_%d", kAlways},
                                    {15, "EditableEnabled%d", kAlways}},
                                   {{kEnabledDecl, 15, kAlways},
                                    {kMatrix, 0, kAlways},
                                    {kScale, 1, kAlways},
                                    {kWeight, 10, kAlways},
                                    {kColourDecl, 11, kAlways},
                                    {"float %s : %sEDITABLEPARAM0;\n", 8, kAlways},
                                    {"float %s : %sEDITABLEPARAM1;\n", 14, kAlways},
                                    {"float %s : %sEDITABLEPARAM2;\n", 2, kAlways}}};
// This kind draws its number from the same counter as the height maps. The numbers may have gaps
// within a kind, but the names stay distinct because the prefixes differ.
const KindText kTextureMap = {{{0, "%sTransform", kAlways},
                                      {2, "%sUvTransform", kAlways},
                                      {4, "%sColourTexture", kAlways},
                                      {7, "%sFalloff", kAlways},
                                      {10, "%sBlendWeight", kAlways},
                                      {11, "%sColour", kAlways},
                                      {14, "%sPower", kAlways},
                                      {15, "TextureNodeEnabled%d", kAlways}},
                                     {{"Texture2D <float4> %s : %sCOLOURTEXTURE;\n", 4, kAlways},
                                      {kMatrix, 0, kAlways},
                                      {"float4x4 %s : %sUVTRANSFORM;\n", 2, kAlways},
                                      {kWeight, 10, kAlways},
                                      {"float %s : %sFALLOFF;\n", 7, kAlways},
                                      {"float %s : %sPOWER;\n", 14, kAlways},
                                      {kColourDecl, 11, kAlways},
                                      {kEnabledDecl, 15, kAlways}}};
const KindText kPyroclastic = {{{0, "%sTransform", kAlways},
                                       {1, "%sNoiseScale", kAlways},
                                       {2, "%sAmplitude", kAlways},
                                       {3, "%sTexture", kAlways},
                                       {10, "%sColour0", kAlways},
                                       {11, "%sColour1", kAlways}},
                                      {{kMatrix, 0, kAlways},
                                       {"float %s : %sNOISESCALE;\n", 1, kAlways},
                                       {"float %s : %sAMPLITUDE;\n", 2, kAlways},
                                       {"Texture3D <float> %s : %sTEXTURE;\n", 3, kAlways},
                                       {"float4 %s : %sCOLOUR0;\n", 10, kAlways},
                                       {"float4 %s : %sCOLOUR1;\n", 11, kAlways}}};
// Used for spherical inversion as well, which leaves slot 2 unset. The matrix in slot 1 is the
// inverse of the one in slot 0; as slot 0 receives the inverse world matrix, slot 1 receives the
// world matrix itself.
const KindText kMirror = {{{0, "%sTransform", kAlways},
                                  {1, "%sInverseTransform", kAlways},
                                  {2, "%sMirrorOffset", kAlways},
                                  {10, "%sCSGBlendWeight", kAlways},
                                  {11, "RepeatColour%d", kAlways}},
                                 {{kWeight, 10, kAlways},
                                  {kMatrix, 0, kAlways},
                                  {"float4x4 %s : %sINVERSETRANSFORM;\n", 1, kAlways},
                                  {"float3 %s : %sMIRROROFFSET;\n", 2, kAlways},
                                  {kColourDecl, 11, kAlways}}};
const KindText kField = {{{0, "%sTransform", kAlways},
                                 {1, "%sTransformScale", kAlways},
                                 {2, "%sIterTransform", kAlways},
                                 {3, "%sFieldTexture", kAlways},
                                 {10, "%sCSGBlendWeight", kAlways},
                                 {11, "FractalColour%d", kAlways},
                                 {15, "FieldEnabled%d", kAlways}},
                                {{kMatrix, 0, kAlways},
                                 {kScale, 1, kAlways},
                                 {kIterMatrix, 2, kAlways},
                                 {kColourDecl, 11, kAlways},
                                 {"Texture3D <float4> %s : %sFIELDTEXTURE;\n", 3, kAlways},
                                 {kWeight, 10, kAlways},
                                 {kEnabledDecl, 15, kAlways}}};
// The melt kind reads a float volume where reaction-diffusion reads two
// channels; the rest is the same.
const KindText kReactionDiffusion = {{{0, "%sTransform", kAlways},
                                             {1, "%sTransformScale", kAlways},
                                             {2, "%sInvTransform", kAlways},
                                             {3, "%sTexture", kAlways},
                                             {4, "%sColourTexture", kAlways},
                                             {7, "%sThickness", kAlways},
                                             {8, "%sShellThickness", kAlways},
                                             {10, "%sCSGBlendWeight", kAlways},
                                             {11, "SDFColour%d", kAlways},
                                             {15, "SDFEnabled%d", kAlways}},
                                            {{kMatrix, 0, kAlways},
                                             {kInvMatrix, 2, kAlways},
                                             {kScale, 1, kAlways},
                                             {kWeight, 10, kAlways},
                                             {"float %s : %sTHICKNESS;\n", 7, kAlways},
                                             {"float %s : %sSHELLTHICKNESS;\n", 8, kAlways},
                                             {kColourDecl, 11, kAlways},
                                             {kEnabledDecl, 15, kAlways},
                                             {"Texture3D <float2> %s : %sTEXTURE;\n", 3, kUnlessMelt},
                                             {"Texture3D <float> %s : %sTEXTURE;\n", 3, kIfMelt},
                                             {"Texture3D <float> %s : %sTEXTURE;\n", 4, kAlways}}};
const KindText kCells = {{{0, "%sTransform", kAlways},
                                 {1, "%sTransformScale", kAlways},
                                 {2, "%sIterTransform", kAlways},
                                 {8, "%sDistanceOffset", kAlways},
                                 {9, "%sJitter", kAlways},
                                 {10, "%sCSGBlendWeight", kAlways},
                                 {11, "FractalColour%d", kAlways},
                                 {14, "%sSize", kAlways},
                                 {15, "FractalEnabled%d", kAlways}},
                                {{kMatrix, 0, kAlways},
                                 {kScale, 1, kAlways},
                                 {kIterMatrix, 2, kAlways},
                                 {"float %s : %sDISTANCEOFFSET;\n", 8, kAlways},
                                 {kWeight, 10, kAlways},
                                 {kColourDecl, 11, kAlways},
                                 {"float %s : %sJITTER;\n", 9, kAlways},
                                 {"float %s : %sSIZE;\n", 14, kAlways},
                                 {kEnabledDecl, 15, kAlways}}};

// The names and declarations of a kind code (a primitive's for a code of no
// kind).
const KindText& KindTextOf(int32_t kind)
{
    // Indexed by kind code, so the order must follow the codes. A code added without an entry at
    // its place would leave a null pointer here. Mirror and spherical inversion share a text, as
    // do reaction-diffusion and melt.
    static const KindText* const kByKind[kMeshingKindCount] = {
            &kObjectVolume, &kPrimitive, &kFractal,  &kHeightMap,         &kParticleBlobs,
            &kGroup,        &kRepeat,    &kCloner,   &kVoronoi,           &kParticleShapes,
            &kFluid,        &kFbm,       &kEditable, &kTextureMap,        &kPyroclastic,
            &kMirror,       &kMirror,    &kField,    &kReactionDiffusion, &kReactionDiffusion,
            &kCells};
    // The range test keeps an unexpected code from reading outside the table.
    return *kByKind[kind >= 0 && kind < kMeshingKindCount ? kind : kMeshingKindPrimitive];
}

bool Applies(When when, const ProceduralRecord& record)
{
    switch (when) {
    case kAlways:
        return true;
    case kIfOption1:
        return record.option1 != 0;
    case kIfOption2:
        return record.option2 != 0;
    case kUnlessOption1:
        return record.option1 == 0;
    case kSphereSize:
        return record.option1 == MeshingPrimitiveNode::kSphere;
    case kFloat2Size:
        return record.option1 == MeshingPrimitiveNode::kCylinder || record.option1 == MeshingPrimitiveNode::kCone
               || record.option1 == MeshingPrimitiveNode::kTorus;
    case kFloat4Size:
        // Defined as the remainder of the other two, so box, plane, pyramid and an unknown shape
        // number still get a size variable.
        return !Applies(kSphereSize, record) && !Applies(kFloat2Size, record);
    case kIfMelt:
        return record.kind == kMeshingKindMelt;
    case kUnlessMelt:
        return record.kind != kMeshingKindMelt;
    }
    return false;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Core::CompareNoCase(a, b) == 0;
}

} // namespace

// clang-format off
const ProceduralShaderGenerator::KindInfo ProceduralShaderGenerator::kKinds[kKindCount] = {
    {kMeshingKindGroup, Scenegraph::Node::kTypeId * MeshingKindFactor::kGroup, "Dummy%d", kCounterGroup, true, true},
    {kMeshingKindRepeat, kBaseId * MeshingKindFactor::kRepeat, "Dummy%d", kCounterGroup, true, true},
    {kMeshingKindMirror, kBaseId * MeshingKindFactor::kMirror, "Dummy%d", kCounterGroup, true, true},
    {kMeshingKindSphericalInversion, kBaseId * MeshingKindFactor::kSphericalInversion, "Dummy%d", kCounterGroup, true, true},
    {kMeshingKindFluid, kBaseId * MeshingKindFactor::kFluid, "Fluid%d", kCounterGroup, true, true},
    {kMeshingKindFbm, kBaseId * MeshingKindFactor::kFbm, "Fbm%d", kCounterGroup, false, false},
    {kMeshingKindPyroclastic, kBaseId * MeshingKindFactor::kPyroclastic, "Pyro%d", kCounterGroup, false, false},
    {kMeshingKindEditable, kBaseId * MeshingKindFactor::kEditable, "Editable%d", kCounterGroup, false, false},
    {kMeshingKindCloner, kBaseId * MeshingKindFactor::kCloner, "Cloner%d", kCounterGroup, true, true},
    {kMeshingKindPrimitive, kBaseId * MeshingKindFactor::kPrimitive, "Primitive%d", kCounterPrimitive, true, false},
    {kMeshingKindFractal, kBaseId * MeshingKindFactor::kFractal, "Fractal%d", kCounterFractal, true, false},
    {kMeshingKindCells, kBaseId * MeshingKindFactor::kCells, "Cells%d", kCounterFractal, true, false},
    {kMeshingKindHeightMap, kBaseId * MeshingKindFactor::kHeightMap, "Heightmap%d", kCounterHeightmap, true, false},
    {kMeshingKindObjectVolume, kBaseId * MeshingKindFactor::kObjectVolume, "SDF%d", kCounterVolume, true, false},
    {kMeshingKindReactionDiffusion, kBaseId * MeshingKindFactor::kReactionDiffusion, "ReactionDiffusion%d", kCounterVolume, true, false},
    {kMeshingKindMelt, kBaseId * MeshingKindFactor::kMelt, "Melt%d", kCounterVolume, true, false},
    {kMeshingKindParticleBlobs, kBaseId * MeshingKindFactor::kParticleBlobs, "Particle%d", kCounterParticle, true, false},
    {kMeshingKindParticleShapes, kBaseId * MeshingKindFactor::kParticleShapes, "Particle%d", kCounterParticle, true, false},
    {kMeshingKindVoronoi, kBaseId * MeshingKindFactor::kVoronoi, "Voronoi%d", kCounterVoronoi, true, false},
    {kMeshingKindTextureMap, kBaseId * MeshingKindFactor::kTextureMap, "TextureNode%d", kCounterHeightmap, false, false},
    {kMeshingKindField, kBaseId * MeshingKindFactor::kField, "Field%d", kCounterFractal, true, false},
};
// clang-format on

ProceduralShaderGenerator::ProceduralShaderGenerator() { m_records.reserve(16); }

ProceduralShaderGenerator::~ProceduralShaderGenerator() = default;

const ProceduralShaderGenerator::KindInfo* ProceduralShaderGenerator::FindKind(const Scenegraph::BaseNode* node)
{
    if (!node) return nullptr;
    // The first matching row wins, so the order of the table settles the kind of a node that
    // answers to more than one of the type ids.
    for (const KindInfo& info : kKinds)
        if (node->IsKindOf(info.typeId)) return &info;
    return nullptr;
}

// ---- records

namespace {

// A node the generator skips besides those of no kind: a meshing node with
// nothing to emit now.
bool MeshingSkipped(Scenegraph::BaseNode* node)
{
    // A plain group is not a meshing node and is therefore not skipped here. Generation and change
    // detection both ask this question, so a node that gains or loses its data shifts the walk
    // against the records and causes a recompile.
    auto* meshing = node->IsKindOf(MeshingBaseNode::kTypeId) ? static_cast<MeshingBaseNode*>(node) : nullptr;
    return meshing && !meshing->HasGeneratorData();
}

// Kind, node, CSG mode, flags, custom code and the kind's own settings.
void FillRecordKeys(ProceduralRecord& record, Scenegraph::BaseNode* node, const ProceduralShaderGenerator::KindInfo& info,
                    bool first)
{
    // The same function fills the records during generation and the expected keys during change
    // detection. A setting that shapes the text belongs here or in FillGeneratorRecord, and in
    // SameKeys too, or a change to it goes unnoticed.
    record.kind = info.kind;
    record.node = node;
    // A group is cast to its own class and leaves early, because the cast to MeshingBaseNode below
    // does not hold for it. Its options, colour flag and custom code stay at the record's
    // defaults.
    if (info.kind == kMeshingKindGroup) {
        record.csgMode = first || !info.combines ? 0 : static_cast<MeshingDummyNode*>(node)->m_csgMode;
        return;
    }
    auto* meshing = static_cast<MeshingBaseNode*>(node);
    // The first node of a scope has nothing to combine with, so its mode is forced to 0, which
    // replaces the running distance. Kinds that do not combine are stored as 0 too, which keeps a
    // mode they do not use from causing recompiles.
    record.csgMode = first || !info.combines ? 0 : meshing->GetGeneratorCsgMode();
    record.affectColour = meshing->m_affectColour;
    record.alwaysEnabled = meshing->m_alwaysEnabled;
    record.texts[ProceduralRecord::kCustomCsgCode] = meshing->m_customCsgCode;
    meshing->FillGeneratorRecord(record);
}

bool SameKeys(const ProceduralRecord& a, const ProceduralRecord& b)
{
    // Only what the text depends on is compared. The generated variable names are left out, since
    // the expected record has none, and so are animated values, which reach the shader as
    // parameters.
    return a.kind == b.kind && a.node == b.node && a.csgMode == b.csgMode && a.option0 == b.option0
           && a.option1 == b.option1 && a.option2 == b.option2 && a.affectColour == b.affectColour
           && a.alwaysEnabled == b.alwaysEnabled && a.texts[ProceduralRecord::kCustomCsgCode] == b.texts[ProceduralRecord::kCustomCsgCode]
           && a.texts[ProceduralRecord::kEditableCode] == b.texts[ProceduralRecord::kEditableCode];
}

} // namespace

void ProceduralShaderGenerator::CollectChildren(Scenegraph::BaseNode* node, NodeList& out)
{
    if (!node) return;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node->GetChild(i);
        // Disabled children are dropped from the text altogether, so switching one on or off needs
        // a recompile. Being outside its time range is handled differently, through an enabled
        // variable set on each parameter pass.
        if (child && child->m_enabled) out.PushBack(child);
    }
}

void ProceduralShaderGenerator::FillNames(ProceduralRecord& record, const char* prefix, int32_t counter)
{
    for (const NameEntry& entry : KindTextOf(record.kind).names) {
        if (!entry.format) break;
        if (!Applies(entry.when, record)) continue;
        // The prefix already contains the counter, so a format needs one or the other. With
        // counter 2, "%sTransform" becomes Primitive2Transform and "PrimitiveColour%d" becomes
        // PrimitiveColour2. A format with neither gives a fixed name, and the surplus argument is
        // ignored.
        const std::string format = entry.format;
        record.texts[entry.slot] = format.find("%s") != std::string::npos ? FormatString(entry.format, prefix)
                                                                          : FormatString(entry.format, counter);
    }
}

void ProceduralShaderGenerator::AppendDeclarations(const ProceduralRecord& record, const char* prefix)
{
    for (const DeclarationEntry& entry : KindTextOf(record.kind).declarations) {
        if (!entry.format) break;
        // The same test guards the name in FillNames, so a conditional declaration does not meet
        // an empty name.
        if (!Applies(entry.when, record)) continue;
        // A variable that several records share is declared once.
        if (!m_declaredNames.insert(record.texts[entry.slot]).second) continue;
        m_declarations += FormatString(entry.format, record.texts[entry.slot].c_str(), prefix);
    }
}

// ---- change detection

bool ProceduralShaderGenerator::NeedsRecompile(BaseShader* templateShader, Scenegraph::BaseNode* root)
{
    // The template is compared by address. SetPrecompiledShader does not set it, so the first
    // check after it can ask for a generation, which Compile then settles by comparing text.
    if (!m_shader || templateShader != m_templateShader) return true;
    uint32_t index = 0;
    if (HasTreeChanged(root, index, true)) return true;
    // The walk can end early without a mismatch when nodes at the end of the tree were removed.
    // Five records against a walk that matched three means that two nodes are gone.
    return index != m_records.size();
}

bool ProceduralShaderGenerator::HasTreeChanged(Scenegraph::BaseNode* root, uint32_t& index, bool first)
{
    NodeList list;
    CollectChildren(root, list);
    return HasListChanged(list, index, first);
}

bool ProceduralShaderGenerator::HasListChanged(const NodeList& list, uint32_t& index, bool first)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        Scenegraph::BaseNode* node = list[i];
        const KindInfo* info = FindKind(node);
        // These tests must stay the same as those in GenerateNodeList, or the index would drift
        // away from the records and each frame would recompile.
        if (!info || MeshingSkipped(node)) continue;
        // More nodes than records: something was added at the end.
        if (index >= m_records.size()) return true;
        ProceduralRecord expected;
        // Equals the test on empty records during generation: an index of 0 here is the moment
        // when no record had been made there.
        FillRecordKeys(expected, node, *info, first || index == 0);
        if (!SameKeys(expected, m_records[index])) return true;
        // Advanced before descending, since a parent's record stands in front of those of its
        // children.
        ++index;
        first = false;
        if (info->kind == kMeshingKindCloner) {
            // A cloner writes its children twice, once before the loop and once inside it, and
            // each writing leaves its own records. The second pass is not a first one, so its
            // leading child keeps its real combination mode.
            if (HasTreeChanged(node, index, true) || HasTreeChanged(node, index, false)) return true;
        } else if (info->evaluatesChildren) {
            if (HasTreeChanged(node, index, true)) return true;
        }
    }
    return false;
}

// ---- generation and compile

void ProceduralShaderGenerator::CompileForChildren(BaseShader* templateShader, Scenegraph::BaseNode* root, bool octree,
                                                   bool worldSpaceInput)
{
    NodeList list;
    CollectChildren(root, list);
    Compile(templateShader, list, octree, worldSpaceInput);
}

void ProceduralShaderGenerator::Compile(BaseShader* templateShader, const NodeList& list, bool octree,
                                        bool worldSpaceInput)
{
    if (!templateShader) return;
    // The text is built in the order in which the compiler needs it: declarations, the generated
    // functions, then the template's own source, which can call them.
    std::string text = "float CurrentTime : CURRENTTIME;\n";
    GenerateShaderCode(text, list, octree, worldSpaceInput);
    text += templateShader->GetSource();
    // Set before the early return below, so that NeedsRecompile is satisfied even when the
    // compiled shader is kept.
    m_templateShader = templateShader;
    // Different trees can yield the same text, and a stored shader may already match it. The
    // records were rebuilt all the same, but GenerateShaderCode has advanced m_generation, so
    // their parameters are looked up again in the kept shader.
    if (m_shader && EqualNoCase(m_shaderText, text)) return;

    Core::Ref<BaseShader> shader(new BaseShader());
    ShaderInclude include;
    // Preprocessing runs first so that the includes are resolved through ShaderInclude, and the
    // compiler is then given one self-contained text.
    if (shader->Preprocess(kEffectName, text.c_str(), text.size(), &include, nullptr)) {
        const std::string& preprocessed = shader->GetPreprocessedSource();
        shader->Compile(kEffectName, preprocessed.c_str(), preprocessed.size(), 0);
    }
    // The new effect takes over even if a step above failed. NeedsRecompile then finds a shader
    // and a matching tree, so a tree with broken custom code is not compiled again on each frame
    // but waits for the next change.
    m_shader = shader;
    m_shaderText = std::move(text);
    ++m_compileCount;
    ++m_generation;
}

void ProceduralShaderGenerator::SetPrecompiledShader(const char* text, const void* bytes, size_t size)
{
    const std::string source = text ? text : "";
    // The text acts as the key of the stored bytes. Compile reuses the shader when the tree
    // produces this text, and compiles afresh when it does not.
    if (m_shader && EqualNoCase(m_shaderText, source)) return;
    Core::Ref<BaseShader> shader(new BaseShader());
    // Bytes that make no effect (damaged, or of another format) are not
    // kept: without a shader the tree's text is compiled at the next
    // generation, as if nothing had been stored.
    const bool created = bytes && size && shader->Create(kEffectName, bytes, size, 0);
    m_shader = created ? shader : Core::Ref<BaseShader>();
    m_shaderText = source;
    ++m_generation;
}

void ProceduralShaderGenerator::GenerateShaderCode(std::string& out, const NodeList& list, bool octree,
                                                   bool worldSpaceInput)
{
    // Names, numbers and declarations start over for each generation, so the same tree yields the
    // same text, which the comparison in Compile depends on.
    m_records.clear();
    for (int32_t& counter : m_counters) counter = 0;
    m_worldSpaceInput = worldSpaceInput;
    m_declarations.clear();
    m_declaredNames.clear();
    m_function.clear();
    // Clearing the records also threw away their resolved parameters. Advancing the generation
    // here, and not just after a compile, makes ResolveParams fill them in again when the shader
    // itself stays the same.
    ++m_generation;

    m_function += "float EvaluateDistanceFieldLinear(float3 originalInputPos, inout float4 closestObjectColour, inout "
                  "float2 closestObjectUv)\n";
    m_function += "{\n";
    // World-space input is used as it comes and is taken into the particle grid by a matrix.
    // Otherwise the input is a grid position in -1..1: it is moved to 0..1, so that -1 becomes 0
    // and 0 becomes 0.5, and that value both samples the particles and goes through the
    // grid-to-world matrix.
    if (worldSpaceInput) {
        m_function += "\tfloat3 pos = originalInputPos.xyz;\n";
        m_function +=
                "\tfloat3 particleSamplePos = mul(float4(originalInputPos.xyz,1.0f),ParticleGridTransform).xyz;\n";
    } else {
        m_function += "\tfloat3 pos = mul(float4(originalInputPos.xyz* 0.5 + 0.5,1.0f),GridToWorldTransform).xyz;\n";
        m_function += "\tfloat3 particleSamplePos = originalInputPos* 0.5 + 0.5; \n";
    }
    // A distance far larger than a scene's, so that a tree with no nodes reads as empty space. The
    // closest-object distance below is kept apart from it because it selects the colour and
    // follows the nearest surface, whatever the combination modes do.
    m_function += "\tfloat sdfValue = 1000000.0f;\n";
    m_function += "\tclosestObjectColour = float4(1.0f,1.0f,1.0f,1.0f);\n";
    m_function += "\tclosestObjectUv = float2(0.0f,0.0f);\n";
    m_function += "\tfloat closestObjectDistance = 10000.0f;\n";
    std::string body;
    // Runs before the header lines are added to the output, since this call is what fills
    // m_declarations. It passes false for first, yet the leading node still replaces the distance,
    // because no record exists at that point.
    GenerateNodeList(list, body, false, octree);
    m_function += body;
    m_function += "\treturn sdfValue;\n";
    m_function += "}\n";

    out += "#include \"FastBicubicFilter.h\"\n";
    out += "#include \"FastPerlinShader.h\"\n";
    out += "#include \"SimplexNoise.h\"\n";
    out += "#include \"QuaternionFunctions.h\"\n";
    out += "#include \"ShaderRandom.h\"\n";
    out += "#include \"WorleyNoiseShader.h\"\n";
    // The template's source follows this text, so it can test the two defines to see what it was
    // compiled with.
    out += "#define USE_GENERATED_SHADER\n";
    if (octree) out += "#define OCTREE_FUNCTIONS_ENABLED\n";
    out += "float DistanceScale : DISTANCESCALE;\n";
    out += "uint OctreeLevelOffsetFromLeaf : OCTREELEVELOFFSETFROMLEAF;\n";
    out += "float4x4 GridToWorldTransform : GRIDTOWORLDTRANSFORM;\n";
    out += "float4x4 ParticleGridTransform : PARTICLEGRIDTRANSFORM;\n";
    // Placed in front of the samplers and functions, because the fragments in m_function refer to
    // these variables and the language wants them declared before use.
    out += m_declarations;

    static const struct {
        const char* name;
        const char* filter;
        const char* address[3];
    } kSamplers[] = {
            {"PointFilterWrapSampler", "Min_Mag_Mip_Point", {"Wrap", "Wrap", "Wrap"}},
            {"LinearFilterSampler", "Min_Mag_Linear_Mip_Point", {"Clamp", "Clamp", "Clamp"}},
            {"LinearFilterWrapSampler", "Min_Mag_Linear_Mip_Point", {"Wrap", "Wrap", "Wrap"}},
            {"TextureMapLinearWrapSampler", "Min_Mag_Mip_Linear", {"Wrap", "Wrap", "Clamp"}},
            {"ParticleDistanceFieldSampler", "Min_Mag_Linear_Mip_Point", {"Clamp", "Clamp", "Clamp"}},
            {"BorderLinearFilterSampler", "Min_Mag_Linear_Mip_Point", {"Border", "Border", "Border"}},
    };
    for (const auto& s : kSamplers) {
        out += FormatString(
                "sampler %s \n { \n    Filter = %s;\n    AddressU = %s;\n    AddressV = %s;\n    AddressW = %s;\n",
                s.name, s.filter, s.address[0], s.address[1], s.address[2]);
        // Reading outside a volume with the border sampler returns 1000, which counts as far from
        // any surface. With a clamped sampler the values at the edge would be smeared outwards.
        out += std::string(s.address[0]) == "Border" ? "  BorderColor = float4(1000.0f,1000.0f,1000.0f,1000.0f);  };\n"
                                                     : "    };\n";
    }
    // The result takes the sign of the divisor, unlike the built-in fmod: GLSLMod(-0.5, 2) is 1.5
    // where fmod gives -0.5. The repeat fragments need this for an even spacing across zero.
    out += "float GLSLMod(float a, float b) {  return a - b * floor(a/b); }\n";
    out += "float2 GLSLMod(float2 a, float2 b) {  return a - b * floor(a/b); }\n";
    out += "float3 GLSLMod(float3 a, float3 b) {  return a - b * floor(a/b); }\n";
    out += "float4 GLSLMod(float4 a, float4 b) {  return a - b * floor(a/b); }\n";
    // The cell holds a weighted sum of positions in xyz and the weight in w, hence the division.
    // The falloff is (1 - d*d/r*r) cubed: at half the particle size it is 0.75 cubed, about 0.42,
    // and at the full size it reaches 0. The position is returned multiplied by the density so
    // that several cells can be summed and averaged afterwards.
    out += "float4 EvaluateParticleCellDensity(float4 posLife, float3 gridWorldPos, float invParticleSize)\n {\n"
           " \tif(posLife.w > 0.0f)\n"
           " \t{\n"
           " \t\tfloat3 avgPos = posLife.xyz / posLife.w;\n"
           " \t\tfloat3 d = gridWorldPos - avgPos;\n"
           " \t\tfloat density = saturate(1.0f - dot(d,d) * invParticleSize * invParticleSize);\n"
           " \t\tdensity = density * density * density;\n"
           " \t\tdensity *= posLife.w;\n"
           " \t\treturn float4(avgPos * density, density);\n"
           " \t}\n"
           " \telse\n"
           " \t\treturn float4(0.0f, 0.0f, 0.0f, 0.0f);\n"
           " }\n";
    out += m_function;
    // The shorter overloads come after the full function because they call it. They serve callers
    // that want no texture coordinate or no colour.
    out += "float EvaluateDistanceFieldLinear(float3 pos, inout float4 closestObjectColour)\n";
    out += "{\n";
    out += "\t\tfloat2 uv;\n";
    out += "\t\treturn EvaluateDistanceFieldLinear(pos, closestObjectColour, uv);\n";
    out += "}\n";
    out += "float EvaluateDistanceFieldLinear(float3 pos)\n";
    out += "{\n";
    out += "\t\tfloat4 col;\n";
    out += "\t\treturn EvaluateDistanceFieldLinear(pos, col);\n";
    out += "}\n";
}

void ProceduralShaderGenerator::GenerateNodeList(const NodeList& list, std::string& out, bool first, bool octree)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        Scenegraph::BaseNode* node = list[i];
        if (!node || !node->m_enabled) continue;
        const KindInfo* info = FindKind(node);
        if (!info || MeshingSkipped(node)) continue;

        ProceduralRecord record;
        // An empty record list marks the first node of the whole tree. HasListChanged tests for
        // index 0 instead, and the two must give the same answer.
        FillRecordKeys(record, node, *info, first || m_records.empty());
        int32_t& counter = m_counters[info->counter];
        const std::string prefix = FormatString(info->prefix, counter);
        // Names come first, as the declarations and the fragment both read them from the record.
        FillNames(record, prefix.c_str(), counter);
        AppendDeclarations(record, prefix.c_str());
        if (info->evaluatesChildren) {
            // The record is stored and the counter advanced before the children are generated.
            // That puts parents in front of their children, as the change walk expects, and keeps
            // a nested node of the same counter from getting the same number. The fragment works
            // on the local copy, because growing m_records may move its elements.
            m_records.push_back(record);
            ++counter;
            out += GenerateFragment(record, octree);
        } else {
            out += GenerateFragment(record, octree);
            m_records.push_back(record);
            ++counter;
        }
        // Skipped nodes do not get this far, so the first node that really emits something is the
        // one that replaces the distance.
        first = false;
    }
}

void ProceduralShaderGenerator::GenerateChildCode(Scenegraph::BaseNode* node, std::string& out, bool first, bool octree)
{
    if (!node) return;
    // The list is filtered exactly as for the top level. Operators pass true for first, so that
    // their children start from a distance of their own instead of the one found outside.
    NodeList list;
    CollectChildren(node, list);
    GenerateNodeList(list, out, first, octree);
}

std::string ProceduralShaderGenerator::GenerateFragment(const ProceduralRecord& record, bool octree)
{
    switch (record.kind) {
    case kMeshingKindGroup:
        return GenerateGroupCode(record, octree);
    case kMeshingKindRepeat:
        return GenerateRepeatCode(record, octree);
    case kMeshingKindMirror:
        return GenerateMirrorCode(record, octree);
    case kMeshingKindSphericalInversion:
        return GenerateSphericalInversionCode(record, octree);
    case kMeshingKindCloner:
        return GenerateClonerCode(record, octree);
    case kMeshingKindFluid:
        return GenerateFluidCode(record, octree);
    case kMeshingKindFbm:
        return GenerateFbmCode(record);
    case kMeshingKindPyroclastic:
        return GeneratePyroclasticCode(record);
    case kMeshingKindTextureMap:
        return GenerateTextureMapCode(record);
    case kMeshingKindEditable:
        return GenerateEditableCode(record);
    case kMeshingKindPrimitive:
        return GeneratePrimitiveCode(record);
    // The remaining kinds write their own text. The cast relies on the group, the one kind that is
    // not a MeshingBaseNode, having been handled above.
    default:
        return static_cast<MeshingBaseNode*>(record.node)->GenerateFragment(*this, record, octree);
    }
}

// ---- the combination step

std::string ProceduralShaderGenerator::AppendCsgCombination(const ProceduralRecord& record, const char* colourFactor,
                                                            bool updateColour)
{
    std::string text;
    const char* w = record.texts[ProceduralRecord::kBlendWeight].c_str();
    // The colour goes to the nearest surface so far, judged by the node's own distance before it
    // is combined. The record of the nearest distance is not saved or restored by the operators,
    // so leaves in different groups compete with one another.
    if (updateColour) {
        const char* c = record.texts[ProceduralRecord::kColour].c_str();
        text += colourFactor
                        ? FormatString("\t\tif((dist) < (closestObjectDistance)) { \n\t\t\t\tclosestObjectColour = "
                                       "%s * %s; closestObjectDistance = dist;\n }\n",
                                       c, colourFactor)
                        : FormatString("\t\tif((dist) < (closestObjectDistance)) { \n\t\t\t\tclosestObjectColour = "
                                       "%s; closestObjectDistance = dist;\n }\n",
                                       c);
    }
    switch (record.csgMode) {
    case kCsgReplace:
        text += "\t\tsdfValue = dist;\n";
        break;
    case kCsgUnion:
        text += "\t\tsdfValue = min(sdfValue, dist);\n";
        break;
    case kCsgIntersection:
        text += "\t\tsdfValue = max(sdfValue, dist);\n";
        break;
    // Keeps the solid where the node is absent. Inside both shapes, with sdfValue -0.5 and dist
    // -0.2, the result is 0.2 and the point lies outside.
    case kCsgSubtract:
        text += "\t\tsdfValue = max(sdfValue, -dist);\n";
        break;
    case kCsgBlend:
        text += FormatString("\t\tsdfValue = lerp(sdfValue, dist, %s);\n", w);
        break;
    case kCsgUnionBlend:
        // Uses the weight both to mix the distances and to pull the surfaces together. With weight
        // 0.5, sdfValue 1 and dist 0.2, olds is 1 + 0.075 * 1.8 = 1.135, sdfValue drops by 0.15 to
        // 0.85, the mix is 0.525, and the smaller value, 0.525, is kept.
        text += "\t\t{\n";
        text += FormatString("\t\tfloat olds = sdfValue + %s * 0.15f * max(-(dist-2.0f), 0.0f);\n", w);
        text += FormatString("\t\tsdfValue += min(dist - %s * 0.7f, 0.0f);\n", w);
        text += FormatString("\t\tsdfValue = min(olds, lerp(sdfValue, dist, %s));\n", w);
        text += "\t\t}\n";
        break;
    case kCsgCustomCode:
        // The user's lines go in unaltered, in a block of their own so that their variables do not
        // clash. They find the node's distance in dist, the weight in blendWeight, and are
        // expected to write sdfValue; if they do not, the node has no effect on the shape.
        text += "\t\t{\n";
        text += FormatString("\t\tfloat blendWeight = %s;\n", w);
        text += record.texts[ProceduralRecord::kCustomCsgCode];
        text += "\t\t}\n";
        break;
    case kCsgSmoothUnion:
        // A minimum with a rounded seam of width b. With weight 1, b is 0.2: where both distances
        // are equal, h is 0.5 and the result lies 0.05 below them, while at differences of 0.2 or
        // more it is the plain minimum.
        text += "{\n";
        text += FormatString("\t\tfloat b = %s * 0.2f;\n", w);
        text += "\t\tfloat h = saturate( 0.5+0.5*(dist-sdfValue) / b );\n";
        text += "\t\tsdfValue = lerp(dist, sdfValue, h) - b * h * (1.0f-h);\n";
        text += "}\n";
        break;
    case kCsgSmoothSubtract:
        // The smooth union applied to dist and the negated sdfValue, then negated again, which
        // turns max(sdfValue, -dist) into a version with a rounded seam.
        text += "{\n";
        text += FormatString("\t\tfloat b = %s * 0.2f;\n", w);
        text += "\t\tfloat h = saturate( 0.5+0.5*(dist+sdfValue) / b );\n";
        text += "\t\tsdfValue = -(lerp(dist, -sdfValue, h) - b * h * (1.0f-h));\n";
        text += "}\n";
        break;
    case kCsgOffset:
        // The node's distance is added as a displacement limited to the weight. With weight 0.1, a
        // dist of 3 raises the value by 0.1 and a dist of -0.05 lowers it by 0.05.
        text += FormatString("\t\tsdfValue = sdfValue + clamp(dist, -%s, %s);\n", w, w);
        break;
    default:
        break;
    }
    return text;
}

std::string ProceduralShaderGenerator::LeafOpening(const ProceduralRecord& record)
{
    // An always-enabled node saves the shader a test, but it then ignores its time range. The flag
    // changes the text, which is why it is among the compared keys.
    return record.alwaysEnabled ? std::string("\t{\n")
                                : FormatString("\tif(%s) {\n", record.texts[ProceduralRecord::kEnabled].c_str());
}

// ---- fragments of the primitive and the operators

namespace {

// Each operator opens its own braces before these lines, so nested operators can declare the same
// names without a clash. The pair must be used together: without the restoring lines, the next
// node would see the moved position and the children's distance.
const char* const kSaveLines = "\t\tfloat oldSdfValue = sdfValue;\n\t\tfloat3 oldPos = pos;\n";
const char* const kRestoreLines = "\t\tsdfValue = oldSdfValue;\n\t\tpos = oldPos;\n";

} // namespace

std::string ProceduralShaderGenerator::GeneratePrimitiveCode(const ProceduralRecord& record)
{
    // Slot 9 holds the size as ShaderSize packs it. How x, y, z and w are used below has to match
    // that packing shape by shape.
    const char* s = record.texts[9].c_str();
    std::string text = LeafOpening(record);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n", record.texts[0].c_str());
    switch (record.option1) {
    case MeshingPrimitiveNode::kBox:
        // dvec is the distance past each pair of faces, negative inside. The size was reduced by
        // the bevel, so subtracting the bevel from the rounded distance puts the faces back: for
        // size 1 and bevel 0.2, a point at x = 1 has dvec.x 0.2 and a distance of 0.
        text += FormatString("\t\tfloat3 dvec = max(localPos - %s.xyz, -%s.xyz - localPos);\n", s, s);
        text += "\t\tfloat dist = max(max(dvec.x,dvec.y),dvec.z);\n";
        text += FormatString("\t\t[flatten] if(%s.w > 1e-3)\n", s);
        text += FormatString("\t\t\tdist = min(dist, length(max(dvec, 0.0f)) - %s.w);\n", s);
        break;
    case MeshingPrimitiveNode::kCylinder:
        text += FormatString("\t\tfloat dh = max(localPos.y - %s.y, -%s.y - localPos.y);\n", s, s);
        text += "\t\tfloat dp = localPos.x*localPos.x + localPos.z*localPos.z;\n";
        text += FormatString("\t\tfloat dr = sqrt(dp) - %s.x;\n", s);
        text += "\t\tfloat dist = max(dr,dh);\n";
        break;
    case MeshingPrimitiveNode::kSphere:
        text += FormatString("\t\tfloat dist = length(localPos) - %s;\n", s);
        break;
    case MeshingPrimitiveNode::kPlane:
        text += "\t\tfloat dist = dot(localPos, float3(0,1,0));\n";
        break;
    case MeshingPrimitiveNode::kCone:
        // The apex is at y = 1 and the base at y = -1. The three terms are the distance below the
        // base, the distance past the apex along the slope, and the distance from the slope
        // itself; cp2 is the unit slope direction, and (-cp2.y, cp2.x) its outward normal. For
        // radius 1 the rim point (1, -1) gives 0 for the last term.
        text += "\t\tfloat2 cp = float2(length(localPos.xz), localPos.y - 1.0f);\n";
        text += FormatString("\t\tfloat2 cp2 = %s;\n", s);
        text += "\t\tfloat dist = max(-cp.y - 2.0f, max(-dot(cp2, cp), dot(float2(-cp2.y, cp2.x), cp)));";
        break;
    case MeshingPrimitiveNode::kPyramid:
        // The cone's construction done twice, once for the sides facing x with cp2.xy and once for
        // those facing z with cp2.zw. The larger distance is their intersection, a four-sided
        // pyramid.
        text += "\t\tfloat3 cp = float3(abs(localPos.x), localPos.y - 1.0f, abs(localPos.z));\n";
        text += FormatString("\t\tfloat4 cp2 = %s;\n", s);
        text += "\t\tfloat dist0 = max(-cp.y - 2.0f, max(-dot(cp2.xy, cp.xy), dot(float2(-cp2.y, cp2.x), cp.xy)));";
        text += "\t\tfloat dist1 = max(-cp.y - 2.0f, max(-dot(cp2.zw, cp.zy), dot(float2(-cp2.w, cp2.z), cp.zy)));";
        text += "\t\tfloat dist = max(dist0, dist1);";
        break;
    case MeshingPrimitiveNode::kTorus:
        // y is the radius of the ring's centre line and x that of the tube. With 0.25 in x and
        // 0.75 in y, the surface crosses the plane y = 0 at radii 0.5 and 1.
        text += FormatString("\t\tfloat dist = length(float2(length(localPos.xz) - %s.y, localPos.y)) - %s.x;", s, s);
        break;
    default:
        break;
    }
    // The shape was measured in the node's local space, so the distance is scaled back to the size
    // it has outside. SetKindParameters puts one uniform scale in all four components.
    text += FormatString("\t\tdist *= %s.w;\n", record.texts[1].c_str());
    // Keeps a layer around the surface and hollows out the rest. The thickness counts to either
    // side: at 0.05 the wall is 0.1 thick. It comes after the scaling, so the thickness does not
    // grow with the node.
    if (record.option0 == MeshingPrimitiveNode::kShell)
        text += FormatString("\t\tdist = abs(dist) - %s;\n", record.texts[8].c_str());
    text += AppendCsgCombination(record, nullptr, record.affectColour != 0);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateGroupCode(const ProceduralRecord& record, bool octree)
{
    std::string text = "\t{\n";
    text += kSaveLines;
    // The children are evaluated at the position seen from the group, and the old position is put
    // back before the group's result is combined.
    text += FormatString("\t\tpos = mul(float4(pos, 1.0f), %s);\n", record.texts[0].c_str());
    GenerateChildCode(record.node, text, true, octree);
    // The children's finished value becomes this node's dist. It has to be read before the
    // restoring lines overwrite sdfValue. The colour is not updated, since the children have
    // already done so.
    text += "\t\tfloat dist = sdfValue;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateRepeatCode(const ProceduralRecord& record, bool octree)
{
    static const char* const kSwizzles[] = {"x", "y", "z", "xy", "yz", "xz", "xyz"};
    static const char* const kTypes[] = {"float", "float", "float", "float2", "float2", "float2", "float3"};
    // Repetition is done by folding space: the position is moved into one cell and the children
    // are evaluated once, so the cost does not grow with the number of copies. option0 limits the
    // number, option1 repeats towards the positive side alone, and option2 selects the axes.
    std::string text = "\t{\n";
    text += kSaveLines;
    text += FormatString("\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[0].c_str());
    const int32_t mode = record.option2;
    // A mode outside the tables leaves the position unfolded; the children are then evaluated
    // once, without repetition.
    if (mode >= 0 && mode <= 6) {
        const char* s = kSwizzles[mode];
        const char* t = kTypes[mode];
        const bool limit = record.option0 != 0;
        const bool positive = record.option1 != 0;
        text += FormatString("\t\t%s size = %s.%s; %s halfSize = size * 0.5f;\n", t, record.texts[2].c_str(), s, t);
        if (limit) {
            text += FormatString("\t\t%s repeatCount = %s.%s;\n", t, record.texts[7].c_str(), s);
            // The cell number must be taken before the fold below, which discards it.
            text += FormatString("\t\t%s cnt = floor((pos.%s + halfSize)/size);\n", t, s);
        }
        if (!positive || limit) {
            // Cells are centred on multiples of the size. With size 2, a position of 3 becomes
            // GLSLMod(4, 2) - 1 = -1, one unit before the copy at 4.
            text += FormatString("\t\tpos.%s = GLSLMod(pos.%s + halfSize, size) - halfSize;\n", s, s);
            // Copies run from cell 0 up to the count. Past the last cell the surplus distance is
            // added back; below cell 0 the whole offset is, which restores the original position.
            // With size 2, -3 folds to -1 in cell -1 and returns to -3.
            if (limit && positive)
                text += FormatString("\t\tpos.%s = (cnt > repeatCount) ? (pos.%s + size*(cnt - repeatCount)) : ( cnt < "
                                     "0 ? pos.%s + size*(cnt) : pos.%s);\n",
                                     s, s, s, s);
            else if (limit)
                text += FormatString("\t\tpos.%s = (cnt > repeatCount) ? (pos.%s + size*(cnt - repeatCount)) : ( cnt < "
                                     "-repeatCount ? pos.%s + size*(cnt+repeatCount) : pos.%s);\n",
                                     s, s, s, s);
        } else {
            // Without a limit there is no cell number to correct by, so the negative side keeps
            // its position as it is and sees the first copy alone.
            text += FormatString("\t\tpos.%s = pos.%s > 0 ? (GLSLMod(pos.%s + halfSize, size) - halfSize) : pos.%s;\n",
                                 s, s, s, s);
        }
    }
    GenerateChildCode(record.node, text, true, octree);
    text += "\t\tfloat dist = sdfValue;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateMirrorCode(const ProceduralRecord& record, bool octree)
{
    static const char* const kAxes[] = {"x", "y", "z", "xy", "yz", "xz", "xyz", "xy", "yz", "xz"};
    static const char* const kSwaps[] = {"\t\tif(pos.y > pos.x) pos.xy = pos.yx;\n",
                                         "\t\tif(pos.z > pos.y) pos.yz = pos.zy;\n",
                                         "\t\tif(pos.z > pos.x) pos.xz = pos.zx;\n"};
    std::string text = "\t{\n";
    text += kSaveLines;
    text += FormatString("\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[0].c_str());
    const int32_t mode = record.option2;
    if (mode >= 0 && mode <= 9) {
        const char* a = kAxes[mode];
        // Folds both sides onto the positive one, then shifts by the offset. With an offset of 2,
        // positions 3 and -3 both become 1, so the children appear on either side from a single
        // evaluation.
        text += FormatString("\t\tpos.%s = abs(pos.%s) - %s.%s;\n", a, a, record.texts[2].c_str(), a);
        // Modes 7 to 9 add a fold across the diagonal of their plane by ordering the two
        // coordinates. For mode 7 with an offset of 1, (2, -4) becomes (1, 3) and then (3, 1).
        if (mode >= 7) text += kSwaps[mode - 7];
    }
    // This matrix undoes the one applied above the fold, so the children receive a position in the
    // space they would have without the mirror.
    text += FormatString("\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[1].c_str());
    GenerateChildCode(record.node, text, true, octree);
    text += "\t\tfloat dist = sdfValue;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateSphericalInversionCode(const ProceduralRecord& record, bool octree)
{
    std::string text = "\t{\n";
    text += kSaveLines;
    text += FormatString("\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[0].c_str());
    // Inside and outside trade places about a sphere of radius sqrt(10): a point at distance 2 has
    // scale 10 / 4 = 2.5 and moves to distance 5. The variable stays in scope because the distance
    // has to be corrected by it below.
    text += "\t\tfloat scale = 10.0f / dot(pos, pos);";
    text += "\t\tpos *= scale;";
    text += FormatString("\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[1].c_str());
    GenerateChildCode(record.node, text, true, octree);
    // The inversion stretches space by the scale, so the children's distance is divided by it, and
    // the factor of 0.75 makes the result more cautious, as the stretch varies from point to
    // point. With scale 2.5, a distance of 1 comes out as 0.3.
    text += "\t\tfloat dist = sdfValue / scale * 0.75f;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateClonerCode(const ProceduralRecord& record, bool octree)
{
    // Moves the position by the inverse of the cloner's local matrix. Applied again after each
    // copy it accumulates, so copy n is placed by n such steps.
    const std::string step = FormatString("\t\t\tpos = mul(float4(pos,1.0f), %s);\n", record.texts[2].c_str());
    std::string text = LeafOpening(record);
    text += kSaveLines;
    // The first copy stands outside the loop, as its leading child must replace the distance while
    // the later copies combine with what is there. Writing the children twice also gives them two
    // sets of variables and records, and a cloner inside a cloner writes its children four times.
    GenerateChildCode(record.node, text, true, octree);
    text += step;
    // Starts at 1 because one copy is done: a count of 3 runs the loop twice. A count of 0 would
    // still leave the first copy, so SetKindParameters clears the enabled variable in that case.
    text += FormatString("\t\tfor(int i = 1; i < %s; ++i)\n", record.texts[12].c_str());
    text += "\t\t{\n";
    GenerateChildCode(record.node, text, false, octree);
    text += step;
    text += "\t\t}\n";
    text += "\t\tfloat dist = sdfValue;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateFluidCode(const ProceduralRecord& record, bool octree)
{
    std::string text = "\t{ \n";
    text += kSaveLines;
    // When the fluid is switched off, just the displacement is skipped. The children below are
    // evaluated either way, at the undisturbed position.
    text += FormatString("\t  if(%s) {\n", record.texts[15].c_str());
    text += FormatString("\t\tfloat3 gridPos = mul(float4(pos,1.0f), %s);\n", record.texts[2].c_str());
    text += "\t\tfloat3 basePos = gridPos * 0.5f + 0.5f;\n";
    text += "\t\tfloat3 fracPos = frac(basePos);\n";
    text += "\t\tfloat3 sampledGridPos = fracPos;\n";
    text += FormatString("\t\tsampledGridPos = %s.SampleLevel(LinearFilterSampler, fracPos, 0);\n",
                         record.texts[3].c_str());
    // The volume is sampled with the fractional part, and the whole cells are put back afterwards,
    // so the pattern repeats outside the grid. A basePos of 1.3 samples at 0.3; if the volume
    // holds 0.4 there, the result is 1.4, or 1.8 in the grid's signed space.
    text += "\t\tsampledGridPos = ((basePos - fracPos) + sampledGridPos) * 2.0f - 1.0f;\n";
    text += FormatString("\t\tpos = mul(float4(sampledGridPos,1.0f), %s);\n", record.texts[0].c_str());
    text += "\t  } \n";
    GenerateChildCode(record.node, text, true, octree);
    text += "\t\tfloat dist = sdfValue;\n";
    text += kRestoreLines;
    text += AppendCsgCombination(record, nullptr, false);
    text += "\t} \n";
    return text;
}

// ---- fragments of the surface modifiers

namespace {

std::string NearSurfaceOpening(const ProceduralRecord& record, float band)
{
    // Noise matters near a surface alone, so sampling is skipped elsewhere. An always-enabled node
    // gives up this saving and is evaluated everywhere. The band is written into the text as a
    // number, so a different band takes effect with the next generation.
    return record.alwaysEnabled ? std::string("\t{\n") : FormatString("\tif(abs(sdfValue) < %f) {\n", double(band));
}

} // namespace

std::string ProceduralShaderGenerator::GenerateFbmCode(const ProceduralRecord& record)
{
    // Displaces the distance found so far and has no shape of its own, so it affects the nodes
    // before it in the same scope and not those after it.
    std::string text = NearSurfaceOpening(record, m_noiseBand);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n", record.texts[0].c_str());
    text += FormatString("\t\tfloat fbmValue = FbmTexture(localPos * %s, %d, %s, %s);\n", record.texts[1].c_str(),
                         record.option1, record.texts[8].c_str(), record.texts[14].c_str());
    // 0 makes the noise lower the distance everywhere, which swells the surface, 1 makes it raise
    // the distance, which eats into it, and other values leave the sign as it is. This holds for a
    // positive amplitude.
    if (record.option2 == 0) text += "\t\tfbmValue = -abs(fbmValue);";
    else if (record.option2 == 1) text += "\t\tfbmValue = abs(fbmValue);";
    text += FormatString("\t\tsdfValue += fbmValue * %s;\n", record.texts[2].c_str());
    // The colour follows the displacement: noise of 0 mixes at 0.3, noise of -1 reaches the second
    // colour in full, and noise above about 0.43 gives the first colour. The result tints the
    // colour already chosen.
    text += FormatString("\t\tclosestObjectColour.xyz *= lerp(%s, %s, saturate(-fbmValue * 0.7f + 0.3f));\n",
                         record.texts[10].c_str(), record.texts[11].c_str());
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GeneratePyroclasticCode(const ProceduralRecord& record)
{
    std::string text = NearSurfaceOpening(record, m_noiseBand);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n", record.texts[0].c_str());
    text += "\t\tfloat pyroValue = 0;\n";
    // One sample is written without a loop when option1 is 0 or 1. Otherwise each round samples at
    // a position 1.7 times larger, which adds finer detail at equal strength.
    const bool loop = record.option1 > 1;
    if (loop) text += FormatString("\t\tfor(uint pi = 0; pi < %d; ++pi) { \n", record.option1);
    text += FormatString("\t\tpyroValue += %s.SampleLevel(LinearFilterWrapSampler, localPos * %s, 0);\n",
                         record.texts[3].c_str(), record.texts[1].c_str());
    text += "\t\tlocalPos *= 1.7f;\n";
    if (loop) text += "\t}\n";
    text += FormatString("\t\tsdfValue += pyroValue * %s;\n", record.texts[2].c_str());
    text += FormatString("\t\tclosestObjectColour.xyz *= lerp(%s, %s, saturate(-pyroValue * 0.7f + 0.3f));\n",
                         record.texts[10].c_str(), record.texts[11].c_str());
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateTextureMapCode(const ProceduralRecord& record)
{
    const char* falloff = record.texts[7].c_str();
    std::string text = "\t{\n";
    // The running distance stands in for the height, so the texture lies along the surface built
    // so far. The node must therefore come after the shapes it is to colour.
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos.x,sdfValue,pos.z, 1.0f), %s);\n",
                         record.texts[0].c_str());
    text += FormatString("\t\tfloat3 texturePos = mul(float4(pos.x,sdfValue,pos.z, 1.0f), %s);\n",
                         record.texts[2].c_str());
    text += FormatString("\t\tfloat4 textureValue = %s.SampleLevel(TextureMapLinearWrapSampler,float2(texturePos.x,"
                         "texturePos.z)*0.5f+0.5f,0);\n",
                         record.texts[4].c_str());
    // The falloff is the half-size of a box around the node, and the weight grows from its faces
    // inwards. With a falloff of 1, a local position of (0.5, 0, 0) gives tdist -0.5 and, at blend
    // weight 1, a weight of 0.5. Outside the box the weight is 0.
    text += FormatString("\t\tfloat3 dvec = max(localPos - %s, -%s - localPos);\n", falloff, falloff);
    text += "\t\tfloat tdist = max(max(dvec.x,dvec.y),dvec.z);\n";
    text += FormatString("\t\tfloat weight = saturate(-tdist * %s);\n", record.texts[10].c_str());
    text += FormatString("\t\ttextureValue *= %s;\n", record.texts[11].c_str());
    // The colour is added to the one already there, not mixed with it. The power bends the fade
    // between the box's faces and its middle.
    text += FormatString("\t\tclosestObjectColour += float4(textureValue.xyz,1.0f) * saturate(pow(weight, %s));\n",
                         record.texts[14].c_str());
    text += "\t}\n";
    return text;
}

std::string ProceduralShaderGenerator::GenerateEditableCode(const ProceduralRecord& record)
{
    std::string text = LeafOpening(record);
    text += FormatString("\t\tfloat3 localPos = mul(float4(pos, 1.0f), %s);\n", record.texts[0].c_str());
    // Copies the parameters into fixed names, so the user's code does not depend on the number the
    // node happened to get.
    text += FormatString("\t\tfloat param0 = %s;\n", record.texts[8].c_str());
    text += FormatString("\t\tfloat param1 = %s;\n", record.texts[14].c_str());
    text += FormatString("\t\tfloat param2 = %s;\n", record.texts[2].c_str());
    // No combination step follows. The code itself has to change sdfValue, and the colour if it
    // wants to, with the names declared above and those of the surrounding function.
    text += record.texts[ProceduralRecord::kEditableCode];
    text += "\t}\n";
    return text;
}

// ---- the parameter pass

float ProceduralShaderGenerator::UniformScale(const Core::Matrix44& m)
{
    // Measures how long the unit vector along (1, 1, 1) becomes. A uniform scale comes out
    // exactly, with or without rotation; uneven scales give a mean, so 1, 2 and 3 yield sqrt(14 /
    // 3), about 2.16.
    const float k = 0.5773503f;
    float v[3];
    for (int c = 0; c < 3; ++c) v[c] = k * (m.m[0][c] + m.m[1][c] + m.m[2][c]);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void ProceduralShaderGenerator::AxisScales(const Core::Matrix44& m, float out[4])
{
    // The length of each row is the scale along that local axis, and w holds the single mean value
    // for fragments that scale a distance. Scales of 1, 2 and 3 give (1, 2, 3, 2.16).
    for (int r = 0; r < 3; ++r)
        out[r] = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    out[3] = UniformScale(m);
}

uint32_t ProceduralShaderGenerator::EnabledAt(const Scenegraph::BaseNode* node, float time)
{
    // A null node counts as disabled.
    return node && node->IsInRangeAt(time) ? 1u : 0u;
}

Core::Matrix44 ProceduralShaderGenerator::Inverse(const Core::Matrix44& m) { return Core::MatrixInverse(nullptr, m); }

D3D11::Texture* ProceduralShaderGenerator::GetNeutralTexture()
{
    // Made on first use. A failed creation leaves the member empty, so the next call tries again,
    // and without a device the result is null.
    if (!m_neutralTexture && D3D11::RenderDevice::GetGpuDevice()) {
        const uint8_t zeros[4] = {0, 0, 0, 0};
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        if (texture->Create(1, 1, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, zeros, 4,
                            Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN))
            m_neutralTexture = texture;
    }
    return m_neutralTexture.Get();
}

void ProceduralShaderGenerator::ResolveParams(BaseShader* shader)
{
    // Lookups by name are repeated only for another shader or after a new generation. Both must be
    // compared: the shader can stay while its records were rebuilt, and the records can stay while
    // a caller passes another shader.
    if (shader == m_resolvedShader && m_generation == m_resolvedGeneration) return;
    static const char* const kGlobals[kGlobalCount] = {"GRIDTOWORLDTRANSFORM", "DISTANCESCALE", "POTENTIALCUTOFF",
                                                       "OUTPUTPOTENTIALS", "SEALBOUNDARIES"};
    for (int i = 0; i < kGlobalCount; ++i) m_globals[i] = shader->GetVariableBySemantic(kGlobals[i]);
    for (ProceduralRecord& record : m_records)
        for (int slot = 0; slot < ProceduralRecord::kNameSlots; ++slot)
            record.params[slot] =
                    record.texts[slot].empty() ? nullptr : shader->GetVariableByName(record.texts[slot].c_str());
    m_resolvedShader = shader;
    m_resolvedGeneration = m_generation;
}

namespace {

void SetMatrixParam(D3D11::ShaderParam* param, const Core::Matrix44& m)
{
    if (param) param->SetMatrix(m);
}
void SetFloatParam(D3D11::ShaderParam* param, float v)
{
    if (param) param->SetFloat(v);
}
void SetFloat4Param(D3D11::ShaderParam* param, const float* v)
{
    if (param) param->SetFloat4(v);
}
void SetFloat3Param(D3D11::ShaderParam* param, const float* v)
{
    if (param) param->SetFloat3(v);
}
void SetUIntParam(D3D11::ShaderParam* param, uint32_t v)
{
    if (param) param->SetUInt(v);
}

} // namespace

void ProceduralShaderGenerator::SetNodeParameters(RenderContext* context, Scenegraph::BaseNode* root,
                                                  BaseShader* shader)
{
    // A caller can set the same tree's values on another effect that contains the generated code.
    // The records then point into that effect until the next call resolves them anew.
    BaseShader* target = shader ? shader : m_shader.Get();
    if (!target || !context) return;
    ResolveParams(target);
    // The grid matrix is read from the context, so the caller has to put it there before this
    // call.
    SetMatrixParam(m_globals[kGlobalGridToWorld], context->m_world);
    SetFloatParam(m_globals[kGlobalDistanceScale], 1.0f);
    SetFloatParam(m_globals[kGlobalPotentialCutoff], 0.0f);
    // These switches are reset on each call, so a value set for an earlier pass does not linger. A
    // caller that needs another value sets it afterwards.
    if (m_globals[kGlobalOutputPotentials]) m_globals[kGlobalOutputPotentials]->SetInt(0);
    if (m_globals[kGlobalSealBoundaries]) m_globals[kGlobalSealBoundaries]->SetInt(0);
    (void)root; // only the mesh-generator root sets sealed boundaries; it sets them after this call

    MeshingParameterFrame frame;
    frame.context = context;
    frame.shader = target;
    frame.time = context->m_time;
    frame.generator = this;
    // Reads the nodes behind the records, so they must still exist. Checking NeedsRecompile first,
    // and compiling when it says so, keeps the records in step with the tree.
    for (const ProceduralRecord& record : m_records) SetKindParameters(record, frame);
}

uint64_t ProceduralShaderGenerator::ValuesDigest() const
{
    // Returns 0 for "cannot tell", which a caller must treat as changed. It applies here when the
    // parameters were last resolved for another effect, as the values read would not be those of
    // this shader.
    if (!m_shader || m_resolvedShader != m_shader.Get()) return 0;
    uint64_t hash = Core::kDigestSeed;
    // False for a variable whose value cannot be read as bytes.
    const auto fold = [&hash](D3D11::ShaderParam* param) {
        Platform::Gpu::EffectVariable* variable = param ? param->GetVariable() : nullptr;
        // A variable that the shader does not have cannot influence the result, so it is passed
        // over without spoiling the digest.
        if (!variable) return true;
        Platform::Gpu::EffectTypeDesc type;
        std::vector<uint8_t> bytes;
        if (Platform::Gpu::FAILED(variable->GetType()->GetDesc(&type))) return false;
        bytes.resize(type.UnpackedSize);
        if (Platform::Gpu::FAILED(variable->GetRawValue(bytes.data(), 0, type.UnpackedSize))) return false;
        Core::FoldDigest(hash, bytes.data(), bytes.size());
        return true;
    };
    const BaseShader* shader = m_shader.Get();
    // The address and the generation tell apart two shaders that happen to hold equal values.
    // Because of the address, a digest has meaning within the running process alone.
    Core::FoldDigest(hash, &shader, sizeof(shader));
    Core::FoldDigest(hash, &m_generation, sizeof(m_generation));
    for (D3D11::ShaderParam* global : m_globals)
        if (!fold(global)) return 0;
    for (const ProceduralRecord& record : m_records) {
        // The kinds whose every value SetKindParameters writes into the
        // record's numeric variables.
        switch (record.kind) {
        case kMeshingKindGroup:
        case kMeshingKindRepeat:
        case kMeshingKindMirror:
        case kMeshingKindSphericalInversion:
        case kMeshingKindCloner:
        case kMeshingKindPrimitive:
            break;
        default:
            // Other kinds set their values in their own classes, possibly with resources whose
            // contents the variables do not show. One such node makes the whole tree's digest
            // unknown.
            return 0;
        }
        for (int32_t slot = 0; slot < ProceduralRecord::kNameSlots; ++slot) {
            if (slot == ProceduralRecord::kTexture || slot == ProceduralRecord::kColourTexture
                || slot == ProceduralRecord::kUvTexture || slot == ProceduralRecord::kRotationBuffer
                || slot == ProceduralRecord::kIndexBuffer) {
                // A bound resource can change its contents while the binding stays the same, so a
                // named resource slot gives up the digest instead of risking a stale match.
                if (!record.texts[slot].empty()) return 0;
                continue;
            }
            if (!fold(record.params[slot])) return 0;
        }
    }
    // 0 is taken by "cannot tell", so a hash that happens to be 0 is reported as 1.
    return hash == 0 ? 1 : hash;
}

void ProceduralShaderGenerator::SetKindParameters(const ProceduralRecord& record, const MeshingParameterFrame& frame)
{
    Scenegraph::BaseNode* node = record.node;
    // Node-to-world for the current frame. Most fragments want the opposite direction, so its
    // inverse goes into slot 0.
    const Core::Matrix44& world = node->m_worldMatrix;
    switch (record.kind) {
    case kMeshingKindGroup: {
        auto* dummy = static_cast<MeshingDummyNode*>(node);
        SetMatrixParam(record.params[0], Inverse(world));
        SetFloatParam(record.params[10], dummy->m_csgBlendWeight.GetValue());
        return;
    }
    case kMeshingKindRepeat: {
        auto* repeat = static_cast<MeshingRepeatNode*>(node);
        float spacing[3];
        repeat->ShaderSpacing(spacing);
        // The shader compares the counts with whole cell numbers, so fractions from an animated
        // value are dropped: 2.7 repeats like 2.
        const float counts[3] = {std::floor(repeat->m_countX.GetValue()), std::floor(repeat->m_countY.GetValue()),
                                 std::floor(repeat->m_countZ.GetValue())};
        SetFloat3Param(record.params[2], spacing);
        SetFloat3Param(record.params[7], counts);
        SetFloatParam(record.params[10], repeat->m_csgBlendWeight.GetValue());
        SetMatrixParam(record.params[0], Inverse(world));
        return;
    }
    case kMeshingKindMirror:
    case kMeshingKindSphericalInversion: {
        auto* meshing = static_cast<MeshingBaseNode*>(node);
        // The offset exists on the mirror class alone, so it is guarded by the kind; the rest is
        // the same for both operators.
        if (record.kind == kMeshingKindMirror) {
            auto* mirror = static_cast<MeshingMirrorNode*>(node);
            const float offset[3] = {mirror->m_offsetX.GetValue(), mirror->m_offsetY.GetValue(),
                                     mirror->m_offsetZ.GetValue()};
            SetFloat3Param(record.params[2], offset);
        }
        SetFloatParam(record.params[10], meshing->m_csgBlendWeight.GetValue());
        SetMatrixParam(record.params[0], Inverse(world));
        // Slot 1 must be the exact counterpart of slot 0, as the fragment uses it to leave the
        // node's space after folding or inverting the position.
        SetMatrixParam(record.params[1], world);
        return;
    }
    case kMeshingKindCloner: {
        auto* cloner = static_cast<MeshingClonerNode*>(node);
        const int32_t count = cloner->CloneCount();
        SetFloatParam(record.params[10], cloner->m_csgBlendWeight.GetValue());
        if (record.params[12]) record.params[12]->SetInt(count);
        auto* local = static_cast<Scenegraph::Node*>(node);
        // The local matrix is used and not the world matrix, because it is the step from one copy
        // to the next and not a place in the scene.
        SetMatrixParam(record.params[2], Inverse(local->m_localMatrix));
        // The fragment evaluates its first copy before the loop looks at the count, so a count
        // below 1 has to switch off the whole node.
        SetUIntParam(record.params[15], count >= 1 ? EnabledAt(node, frame.time) : 0u);
        return;
    }
    case kMeshingKindPrimitive: {
        auto* primitive = static_cast<MeshingPrimitiveNode*>(node);
        const float s = UniformScale(world);
        // One value fills all four components. The fragment multiplies the distance by w, and an
        // uneven scale is thus corrected by its mean.
        const float scale[4] = {s, s, s, s};
        float size[4];
        primitive->ShaderSize(size);
        SetMatrixParam(record.params[0], Inverse(world));
        SetFloat4Param(record.params[1], scale);
        SetFloatParam(record.params[10], primitive->m_csgBlendWeight.GetValue());
        SetFloat4Param(record.params[11], primitive->m_materialColour);
        SetFloatParam(record.params[8], primitive->m_shellThickness.GetValue());
        SetUIntParam(record.params[15], EnabledAt(node, frame.time));
        if (D3D11::ShaderParam* param = record.params[9]) {
            // The same conditions chose the variable's type in the text, so the call matches the
            // declaration: one float for a sphere, two for a cylinder, cone or torus, four for the
            // others.
            if (Applies(kSphereSize, record)) param->SetFloat(size[0]);
            else if (Applies(kFloat2Size, record)) param->SetFloat2(size);
            else param->SetFloat4(size);
        }
        return;
    }
    default:
        break;
    }
    auto* meshing = static_cast<MeshingBaseNode*>(node);
    // The node writes its own slots here, with the same numbering that its names and declarations
    // use in the tables at the top.
    meshing->SetGeneratorParameters(record, frame);
    // The fluid and Voronoi kinds declare a blend weight for the blending
    // modes; it is set here for both.
    if (record.kind == kMeshingKindFluid || record.kind == kMeshingKindVoronoi)
        SetFloatParam(record.params[10], meshing->m_csgBlendWeight.GetValue());
}

} // namespace Tessarine::Fwd
