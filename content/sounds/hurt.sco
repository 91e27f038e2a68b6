; the spider is hit: "ow!"
i "Voice" 0 0.34 440 260 0.6 800 1300 550 900 0.03
