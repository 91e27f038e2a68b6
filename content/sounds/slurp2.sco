; slurping honey, slower
i "Slurp" 0 0.5 280 900 10 0.7
