; a changer turns something into something else: a wobbly FM sweep
i "Bell" 0 0.45 440 0.3 1.41 3 0.45
i "Tone" 0 0.4 440 880 0.3 0.01 18 0.04 1 0
