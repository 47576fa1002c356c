tess_fuzz(audio_files LIBS tess_core)
