; slurping a berry
i "Slurp" 0 0.38 350 1100 14 0.7
