; score pop, lowest
i "Bell" 0 0.3 784 0.4 2 1.2 0.28
