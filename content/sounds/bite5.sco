; crisp, bright bite
i "Crunch" 0 0.13 56 3600 0.6 220
