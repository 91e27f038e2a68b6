; ice breaks: high glassy chimes and cracks
i "Bell" 0 0.4 2637 0.3 3.5 2 0.35
i "Bell" 0.05 0.35 3136 0.25 3.5 2 0.3
i "Crowd" 0 0.2 300 5000 0.8 0.02
