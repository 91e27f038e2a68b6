; a throw: air sweeping up and away
i "Air" 0 0.45 400 2200 700 0.8 0.7 0.45 1
