; merge: a round plucked web strand, the "p" dropping like a drop of water
i "Pluck" 0 0.28 587 0.8 1.8 0.45
