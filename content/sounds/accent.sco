; a blocker opens: a bright mallet chord
i "Bell" 0 0.5 784 0.3 1 1.5 0.5
i "Bell" 0.03 0.5 988 0.25 1 1.5 0.5
i "Bell" 0.06 0.5 1175 0.25 1 1.5 0.5
