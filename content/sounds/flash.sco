; the level restarts: a shimmering sweep down
i "Air" 0 0.5 5000 3500 1500 0.6 0.6 0.1 0
i "Bell" 0 0.5 1568 0.2 3.01 2 0.5
