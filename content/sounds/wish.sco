; the food loader reloads: a quick swish
i "Air" 0 0.25 900 2600 1600 0.7 0.8 0.5 1
