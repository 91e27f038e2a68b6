; a rubbery bounce off the wall
i "Thud" 0 0.18 260 150 0.8 0.1 1500
i "Tone" 0 0.16 300 520 0.25 0.004 0 0 1 0.08
