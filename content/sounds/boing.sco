; a spring: a wobbly upward glide
i "Tone" 0 0.4 180 420 0.6 0.004 14 0.06 2 0.12
