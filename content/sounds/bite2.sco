; softer bite
i "Crunch" 0 0.14 36 2000 0.7 150
