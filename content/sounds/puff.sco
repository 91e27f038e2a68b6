; something vanishes in a soft puff of air
i "Air" 0 0.35 1800 900 500 0.8 0.9 0.15 1
