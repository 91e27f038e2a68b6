; a sadder sniff, with a little sob
i "Air" 0 0.18 2000 3000 2400 0.8 0.5 0.4 0
i "Voice" 0.22 0.3 330 250 0.25 500 1100 400 900 0.06
