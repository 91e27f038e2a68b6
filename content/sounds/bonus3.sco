; score pop, a fifth
i "Bell" 0 0.3 1175 0.4 2 1.2 0.28
