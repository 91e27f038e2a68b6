; typing: a tiny click
i "Tick" 0 0.04 3200 1 0.015
