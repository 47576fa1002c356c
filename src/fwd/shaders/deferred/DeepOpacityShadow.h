// Deep opacity shadows of area lights: the layers of partly transparent
// casters that a shadow-map texel sees, and the transmittance volume made
// from them.
//
// The counter texture is twice the map's size each way: map texel (x, y)
// owns the four words (2x + (k & 1), 2y + (k >> 1)), k = 0 to 3, which keep
// its four nearest layers, nearest first. A layer is one 32-bit word: the
// stored depth d (0 to 1) as 1 - d in the top 24 bits, the caster's alpha
// in the low 8 bits; 0 is an empty word. Larger words are nearer, so a
// layer goes in by an atomic maximum down the four words, each carrying on
// the word it pushed out.
//
// The volume has DEEP_SHADOW_SLICES slices over the stored depth (area
// lights are projected orthographically, so over the distance from the
// light); slice s holds the share of light that passes every layer in
// front of its centre, (s + 0.5) / DEEP_SHADOW_SLICES.
#ifndef TESS_DEEP_OPACITY_SHADOW_H
#define TESS_DEEP_OPACITY_SHADOW_H

#define DEEP_SHADOW_SLICES 128
#define DEEP_SHADOW_LAYERS 4

// The counter word of layer k of a map texel.
uint2 DeepLayerAddress(uint2 texel, uint k) { return texel * 2 + uint2(k & 1, k >> 1); }

// A layer's word; never 0 for a layer that lets less than all light pass.
uint PackDeepLayer(float depth, float alpha)
{
    uint nearness = (uint)(saturate(1.0 - depth) * 16777215.0 + 0.5);
    uint opacity = (uint)(saturate(alpha) * 255.0 + 0.5);
    return (nearness << 8) | opacity;
}

float DeepLayerDepth(uint word) { return 1.0 - (word >> 8) / 16777215.0; }
float DeepLayerAlpha(uint word) { return (word & 255) / 255.0; }

// The depth of the centre of a slice.
float DeepSliceDepth(uint slice) { return (slice + 0.5) / DEEP_SHADOW_SLICES; }

#endif
