; the cannon catches: a soft thump and a pluck
i "Thud" 0 0.2 200 110 0.7 0.15 1200
i "Pluck" 0.02 0.25 392 0.5 1.3 0.6
