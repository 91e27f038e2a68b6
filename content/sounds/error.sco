; not allowed: two low soft buzzes
i "Tone" 0 0.12 196 185 0.5 0.005 0 0 2 0
i "Tone" 0.15 0.16 185 165 0.5 0.005 0 0 2 0
