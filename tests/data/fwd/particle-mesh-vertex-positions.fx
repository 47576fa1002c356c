// Test effect: only the shared particle mesh vertex-position kernel.
#include "ParticleMeshVertexPositions.fxh"
