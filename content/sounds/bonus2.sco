; score pop, a third higher
i "Bell" 0 0.3 988 0.4 2 1.2 0.28
