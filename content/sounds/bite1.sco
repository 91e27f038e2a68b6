; crunchy bite
i "Crunch" 0 0.16 42 2600 0.7 180
