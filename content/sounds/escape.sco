; a happy critter scurries off: a rising whistle over air
i "Tone" 0 0.35 700 1500 0.35 0.01 9 0.02 2 0.3
i "Air" 0.05 0.3 800 2400 1200 0.5 0.8 0.4 1
