; a new record: a sparkling upward arpeggio
i "Bell" 0 0.3 1047 0.3 2 1 0.28
i "Bell" 0.07 0.3 1319 0.3 2 1 0.28
i "Bell" 0.14 0.3 1568 0.3 2 1 0.28
i "Bell" 0.21 0.3 2093 0.3 2 1 0.28
i "Bell" 0.28 0.6 2637 0.3 2 1 0.55
