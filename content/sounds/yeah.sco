; "yeah!": higher, gliding up more
i "Voice" 0 0.42 320 520 0.5 700 1800 800 1200 0.03
