; a multiplier is picked up: two rising sparkles
i "Bell" 0 0.2 1319 0.35 2 1.2 0.2
i "Bell" 0.08 0.35 1976 0.35 2 1.2 0.3
