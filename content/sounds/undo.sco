; undo: a little tune falling back
i "Tone" 0 0.09 880 880 0.5 0.004 0 0 2 0
i "Tone" 0.08 0.09 740 740 0.5 0.004 0 0 2 0
i "Tone" 0.16 0.16 587 560 0.5 0.004 0 0 2 0
