; a switch: two clicks, the second lower
i "Tick" 0 0.05 2600 1 0.02
i "Tick" 0.06 0.06 1500 1 0.03
