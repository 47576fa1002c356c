tess_fuzz(comms_messages LIBS tess_fxbase)
