; a small hand bell
i "Bell" 0 0.9 1047 0.4 3.5 1.4 0.85
