; the level pages slide by: a soft swish and a tap
i "Air" 0 0.18 1200 3000 2000 0.5 0.8 0.5 1
i "Tick" 0.1 0.06 2400 0.6 0.03
