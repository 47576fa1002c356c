tess_fuzz(wav_file LIBS tess_core)
