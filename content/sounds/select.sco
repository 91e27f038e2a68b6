; a button: a bright soft blip upwards
i "Tone" 0 0.1 660 990 0.5 0.003 0 0 2 0.04
