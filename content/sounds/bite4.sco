; a bigger chomp
i "Crunch" 0 0.22 30 1800 0.8 120
