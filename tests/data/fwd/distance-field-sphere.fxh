float EvaluateDistanceFieldLinear(float4 p) { return length(p.xyz) - 1.0f; }
