// Bad digital: each line breaks at random points inside the affected span
// and either jumps ahead in its source (shifting the rest of the line) or
// smears one pixel over a random length. The pattern depends only on the
// line index and the parameters.
#include "GlitchHash.fxh"
#include "LineGlitchCommon.fxh"

float BreakThreshold : BREAKTHRESHOLD;
int MinEffectPixel : MINEFFECTPIXEL;
int MaxEffectPixel : MAXEFFECTPIXEL;
int MaxRepeatLength : MAXREPEATLENGTH;


void LineGlitchLine(int lineIndex, int length, bool vertical)
{
    uint seed = uint(lineIndex) * uint(length);
    int hold = 0;
    int source = 0;
    float4 colour = LineGlitchRead(lineIndex, 0, vertical);
    for (int x = 0; x < length; ++x) {
        if (hold <= 0) {
            // A negative source lies off the line (transparent black).
            colour = LineGlitchRead(lineIndex, source >= 0 ? source % length : -1, vertical);
            if (x >= MinEffectPixel && x < MaxEffectPixel) {
                if (float(GlitchHash(seed)) / 2147483648.0 > BreakThreshold) {
                    // A repeat length of 0 takes no pixels from the hash:
                    // the break is one pixel short (a repeat of nothing, or
                    // a jump one pixel back).
                    const int len = MaxRepeatLength != 0 ? int(GlitchHash(seed + 3u) % uint(MaxRepeatLength)) : -1;
                    if (GlitchHash(seed + 7u) < 1073741824u) {
                        source += len;
                        hold = 0;
                    } else {
                        hold = len;
                    }
                }
                seed += 9u;
            }
            source += 1;
        }
        LineGlitchWrite(lineIndex, x, vertical, colour);
        hold -= 1;
    }
}
