; a stone shatters: a thump, then pebbles
i "Thud" 0 0.3 160 60 0.9 0.5 3000
i "Crowd" 0.01 0.45 90 2500 1.2 0.05
