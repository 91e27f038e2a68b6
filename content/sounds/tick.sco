; a clock tick
i "Tick" 0 0.05 4000 1 0.02
