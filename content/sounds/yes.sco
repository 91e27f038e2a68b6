; a critter is full: "yes!"
i "Voice" 0 0.32 300 420 0.5 500 1700 750 1200 0.02
