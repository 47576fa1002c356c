float EvaluateDistanceFieldLinear(float4 p) { return p.y; }
