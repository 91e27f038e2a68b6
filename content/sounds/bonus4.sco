; score pop, the octave
i "Bell" 0 0.3 1568 0.4 2 1.2 0.28
