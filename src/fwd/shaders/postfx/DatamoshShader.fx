// Pixel sorting: along each line every run of pixels at least as bright as
// the threshold is sorted by brightness. Runs longer than the scratch array
// are resampled to 32 entries and stretched back with linear interpolation.
#include "LineGlitchCommon.fxh"

float BrightnessThreshold : BRIGHTNESSTHRESHOLD;

#define DATAMOSH_SLOTS 32

float DatamoshBrightness(float4 c)
{
    return (c.r + c.g + c.b) * 0.3333;
}

void LineGlitchLine(int lineIndex, int length, bool vertical)
{
    float4 slots[DATAMOSH_SLOTS];
    int i = 0;
    while (i < length - 1) {
        int start = i;
        while (start < length && DatamoshBrightness(LineGlitchRead(lineIndex, start, vertical)) < BrightnessThreshold)
            ++start;
        int end = start + 1;
        while (end < length && DatamoshBrightness(LineGlitchRead(lineIndex, end, vertical)) >= BrightnessThreshold) ++end;
        const int n = end - start;

        slots[0] = LineGlitchRead(lineIndex, start, vertical);
        if (n < DATAMOSH_SLOTS) {
            for (int k = 1; k <= n; ++k) slots[k] = LineGlitchRead(lineIndex, start + k, vertical);
        } else {
            for (int k = 1; k < DATAMOSH_SLOTS; ++k)
                slots[k] = LineGlitchRead(lineIndex, start + (k * n) / DATAMOSH_SLOTS, vertical);
        }

        const int sorted = min(n, DATAMOSH_SLOTS) - 1;
        for (int j = 1; j < sorted; ++j) {
            const float4 key = slots[j];
            const float weight = dot(key, float4(0.3333, 0.3333, 0.3333, 0.3333));
            int m = j - 1;
            while (m >= 0 && dot(slots[m], float4(0.33333, 0.33333, 0.33333, 0.33333)) > weight) {
                slots[m + 1] = slots[m];
                --m;
            }
            slots[m + 1] = key;
        }

        for (int k = 0; k <= n; ++k) {
            float4 colour;
            if (n < DATAMOSH_SLOTS) {
                colour = slots[k];
            } else {
                const float t = float(k) * 31.0 / float(n);
                const int index = min(int(floor(t)), DATAMOSH_SLOTS - 1);
                const int next = min(index + 1, DATAMOSH_SLOTS - 1);
                colour = lerp(slots[index], slots[next], t - float(index));
            }
            LineGlitchWrite(lineIndex, start + k, vertical, colour);
        }
        i = end + 1;
    }
}
