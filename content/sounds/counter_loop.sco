; the results count up; loops, so every tick has died away before the next and the file ends in quiet
i "Bell" 0 0.06 2093 0.4 2 0.8 0.05
i "Bell" 0.0625 0.06 2093 0.35 2 0.8 0.05
i "Bell" 0.125 0.06 2093 0.4 2 0.8 0.05
i "Bell" 0.1875 0.06 2093 0.35 2 0.8 0.05
i "Bell" 0.25 0.06 2093 0.4 2 0.8 0.05
i "Bell" 0.3125 0.06 2093 0.35 2 0.8 0.05
i "Bell" 0.375 0.06 2093 0.4 2 0.8 0.05
i "Bell" 0.4375 0.0625 2093 0.35 2 0.8 0.05
