// The variables that the two collision affector effects share (the
// primitive shape and the 3D object's distance volume). An effect includes
// this first, defines its signed distance and cell size, then includes
// FieldCollisionPasses.fxh for the passes.
#ifndef FIELD_COLLISION_COMMON_FXH
#define FIELD_COLLISION_COMMON_FXH

#include "FieldAffectorStages.fxh"

float4x4 World : WORLD;
float4x4 WorldInverse : WORLDINVERSE;
float CollisionVelocity : COLLISIONVELOCITY;
float Radius0 : RADIUS0;
float Radius1 : RADIUS1;
float Hardness : HARDNESS;
float Angle0 : ANGLE0;
float FanBladeWidth : FANBLADEWIDTH;
int ShapeType : SHAPETYPE;
int InvertShape : INVERTSHAPE;
Texture2D<float4> VelocityTarget2D : VELOCITYTARGET2D;
Texture3D<float4> VelocityTarget3D : VELOCITYTARGET3D;
Texture3D<float> SDFVoxelTexture : SDFVOXELBUFFER;

#endif
