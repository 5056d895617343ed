#pragma once
// The particle files read so far (parsed once, again only when their bytes change) and the
// problems with them already logged (each once). Internal: the engine's process reset empties
// both.

namespace engine {

/// Forgets every parsed particle file and every problem already reported.
void forgetParticleFiles();

}  // namespace engine
