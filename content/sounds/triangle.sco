; a star lights up: an orchestra triangle
i "Bell" 0 1.0 2794 0.4 1.43 1.5 0.95
