; two quick nibbles
i "Crunch" 0 0.09 50 3000 0.7 200
i "Crunch" 0.12 0.1 46 2600 0.6 190
