; a short, high slurp
i "Slurp" 0 0.3 450 1400 18 0.7
