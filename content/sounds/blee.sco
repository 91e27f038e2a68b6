; wrong food: "bleh", a disgusted falling voice
i "Voice" 0 0.38 260 180 0.6 600 1500 450 900 0.04
