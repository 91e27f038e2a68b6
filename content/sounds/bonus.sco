; the bonus counter counts: a light coin-like ping
i "Bell" 0 0.18 1760 0.4 2 1 0.17
