; a small crowd claps
i "Crowd" 0 1.6 120 1600 1.5 0.12
